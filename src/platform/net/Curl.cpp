#include "platform/net/Curl.h"

#include <dlfcn.h>

using namespace Qt::StringLiterals;

namespace plat::net::curl {
namespace {

struct Loaded {
    Functions functions {};
    bool ok = false;
    QString error;

    Loaded()
    {
        // The soname the development package links against: the same ABI in every build of it.
        void *library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            error = u"libcurl: "_s + QString::fromLocal8Bit(dlerror());
            return;
        }
        bool all = true;
        const auto bind = [&](auto &slot, const char *name) {
            void *symbol = dlsym(library, name);
            all = all && symbol;
            slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(symbol);
        };
        Functions &f = functions;
        bind(f.easy_init, "curl_easy_init");
        bind(f.easy_setopt, "curl_easy_setopt");
        bind(f.easy_perform, "curl_easy_perform");
        bind(f.easy_getinfo, "curl_easy_getinfo");
        bind(f.easy_reset, "curl_easy_reset");
        bind(f.easy_cleanup, "curl_easy_cleanup");
        bind(f.easy_strerror, "curl_easy_strerror");
        bind(f.slist_append, "curl_slist_append");
        bind(f.slist_free_all, "curl_slist_free_all");
        using GlobalInit = CURLcode (*)(long);
        GlobalInit globalInit = nullptr;
        bind(globalInit, "curl_global_init");
        if (!all) {
            error = u"libcurl: a function is missing from libcurl.so.4"_s;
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
