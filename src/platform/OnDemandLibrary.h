// A shared library opened on its first use rather than linked: the libraries
// only some features need (transfers, the invoice QR code's cipher, workbooks)
// are not mapped, relocated and initialised at every start of the program.
#pragma once
#include "qn_export.h"

#include <QString>

namespace plat {

class QN_CORE_EXPORT OnDemandLibrary {
public:
    // Opens xSoname (with its dependencies, kept to itself) and keeps it open.
    explicit OnDemandLibrary(const char *xSoname);
    OnDemandLibrary(const OnDemandLibrary &) = delete;
    OnDemandLibrary &operator=(const OnDemandLibrary &) = delete;

    // Sets xSlot to the function xName; false, with error(), when the library
    // or the name is missing.
    template<class Function> bool bind(Function &xSlot, const char *xName)
    {
        void *found = symbol(xName);
        xSlot = reinterpret_cast<Function>(found);
        return found != nullptr;
    }
    // Empty while every bind succeeded.
    QString error() const { return m_error; }

private:
    void *symbol(const char *xName);
    void *m_handle = nullptr;
    QString m_soname;
    QString m_error;
};

// A table of xSoname's functions, filled by xBind(library, table) (true when
// every bind succeeded); otherwise its `error` holds the loader's message.
// Meant for a function-local static: loaded once, on first use.
template<class Table, class Bind> Table openFunctions(const char *xSoname, Bind xBind)
{
    OnDemandLibrary library(xSoname);
    Table table;
    if (!xBind(library, table))
        table.error = library.error();
    return table;
}

} // namespace plat
