#include "platform/net/Curl.h"

#include "platform/OnDemandLibrary.h"

using namespace Qt::StringLiterals;

namespace plat::net::curl {
namespace {

struct Loaded {
    Functions functions {};
    bool ok = false;
    QString error;

    Loaded()
    {
        // The soname a link would record (the build finds it).
        OnDemandLibrary library(QN_CURL_SONAME);
        Functions &f = functions;
        using GlobalInit = CURLcode (*)(long);
        GlobalInit globalInit = nullptr;
        const bool all = library.bind(f.easy_init, "curl_easy_init")
            && library.bind(f.easy_setopt, "curl_easy_setopt")
            && library.bind(f.easy_perform, "curl_easy_perform")
            && library.bind(f.easy_getinfo, "curl_easy_getinfo")
            && library.bind(f.easy_reset, "curl_easy_reset")
            && library.bind(f.easy_cleanup, "curl_easy_cleanup")
            && library.bind(f.easy_strerror, "curl_easy_strerror")
            && library.bind(f.slist_append, "curl_slist_append")
            && library.bind(f.slist_free_all, "curl_slist_free_all")
            && library.bind(globalInit, "curl_global_init");
        if (!all) {
            error = u"libcurl: "_s + library.error();
            return;
        }
        // Once per process, before the first handle.
        if (globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            error = u"libcurl: curl_global_init failed"_s;
            return;
        }
        ok = true;
    }
};

const Loaded &loaded()
{
    static const Loaded instance; // thread-safe, and never unloaded
    return instance;
}

} // namespace

const Functions *functions()
{
    const Loaded &l = loaded();
    return l.ok ? &l.functions : nullptr;
}

QString loadError()
{
    return loaded().error;
}

} // namespace plat::net::curl
