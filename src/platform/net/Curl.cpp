/*
 * Binds libcurl's entry points at run time on first use and keeps the outcome until the process
 * ends. functions() and loadError() both read the same static result, so whichever is called first
 * triggers the load, and a failure is remembered, not retried.
 */
#include "platform/net/Curl.h"

#include "platform/OnDemandLibrary.h"

using namespace Qt::StringLiterals;

namespace plat::net::curl {
namespace {

// The functions, and the set-up done once per process before the first handle.
struct Loaded {
    Functions functions {};
    CURLcode (*globalInit)(long) = nullptr;
    QString error;
};

const Loaded &loaded()
{
    static const Loaded instance = [] { // thread-safe, and never unloaded
        Loaded l = openFunctions<Loaded>(QN_CURL_SONAME, [](OnDemandLibrary &library, Loaded &t) {
            Functions &f = t.functions;
            return library.bind(f.easy_init, "curl_easy_init")
                && library.bind(f.easy_setopt, "curl_easy_setopt")
                && library.bind(f.easy_perform, "curl_easy_perform")
                && library.bind(f.easy_getinfo, "curl_easy_getinfo")
                && library.bind(f.easy_reset, "curl_easy_reset")
                && library.bind(f.easy_cleanup, "curl_easy_cleanup")
                && library.bind(f.easy_strerror, "curl_easy_strerror")
                && library.bind(f.slist_append, "curl_slist_append")
                && library.bind(f.slist_free_all, "curl_slist_free_all")
                && library.bind(t.globalInit, "curl_global_init");
        });
        // The error is tested first because globalInit may still be null after a failed load. A
        // refused set-up becomes an error as well, so functions() then answers null although the
        // pointers are bound.
        if (l.error.isEmpty() && l.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            l.error = u"libcurl: curl_global_init failed"_s;
        return l;
    }();
    return instance;
}

} // namespace

const Functions *functions()
{
    const Loaded &l = loaded();
    return l.error.isEmpty() ? &l.functions : nullptr;
}

QString loadError()
{
    return loaded().error;
}

} // namespace plat::net::curl
