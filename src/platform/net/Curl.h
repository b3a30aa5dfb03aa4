// libcurl, loaded on the first transfer: a program that sends and fetches
// nothing (most windows, every start-up) does not map it and the two dozen
// libraries it pulls in. The clients here call it through these names only.
#pragma once
#include <QString>
#include <curl/curl.h>

namespace plat::net::curl {

struct Functions {
    CURL *(*easy_init)();
    CURLcode (*easy_setopt)(CURL *, CURLoption, ...);
    CURLcode (*easy_perform)(CURL *);
    CURLcode (*easy_getinfo)(CURL *, CURLINFO, ...);
    void (*easy_reset)(CURL *);
    void (*easy_cleanup)(CURL *);
    const char *(*easy_strerror)(CURLcode);
    curl_slist *(*slist_append)(curl_slist *, const char *);
    void (*slist_free_all)(curl_slist *);
};

// The library's functions, loaded and globally set up once per process; null
// when it cannot be loaded (loadError() says why).
const Functions *functions();
QString loadError();

// A new handle; null when the library is missing or refuses one. The calls
// below take handles and lists made here; on a null handle they answer
// CURLE_FAILED_INIT and do nothing.
inline CURL *easy_init()
{
    const Functions *f = functions();
    return f ? f->easy_init() : nullptr;
}
// Why easy_init() answered null.
inline QString initError()
{
    const QString error = loadError();
    return error.isEmpty() ? QStringLiteral(u"curl_easy_init failed") : error;
}
template<class T> CURLcode easy_setopt(CURL *xHandle, CURLoption xOption, T xValue)
{
    return xHandle ? functions()->easy_setopt(xHandle, xOption, xValue) : CURLE_FAILED_INIT;
}
template<class T> CURLcode easy_getinfo(CURL *xHandle, CURLINFO xInfo, T *xValue)
{
    return xHandle ? functions()->easy_getinfo(xHandle, xInfo, xValue) : CURLE_FAILED_INIT;
}
inline CURLcode easy_perform(CURL *xHandle)
{
    return xHandle ? functions()->easy_perform(xHandle) : CURLE_FAILED_INIT;
}
inline void easy_reset(CURL *xHandle)
{
    if (xHandle)
        functions()->easy_reset(xHandle);
}
inline void easy_cleanup(CURL *xHandle)
{
    if (xHandle)
        functions()->easy_cleanup(xHandle);
}
inline const char *easy_strerror(CURLcode xCode)
{
    const Functions *f = functions();
    return f ? f->easy_strerror(xCode) : "libcurl is not loaded";
}
// Without the library the list stays empty.
inline curl_slist *slist_append(curl_slist *xList, const char *xText)
{
    const Functions *f = functions();
    return f ? f->slist_append(xList, xText) : xList;
}
inline void slist_free_all(curl_slist *xList)
{
    if (xList)
        functions()->slist_free_all(xList); // made by the loaded library
}

} // namespace plat::net::curl
