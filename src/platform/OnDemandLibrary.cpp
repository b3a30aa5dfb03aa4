/*
 * Opens a shared library, looks up names in it and keeps the first failure's message.
 */
#include "platform/OnDemandLibrary.h"

#include <dlfcn.h>

using namespace Qt::StringLiterals;

namespace plat {

OnDemandLibrary::OnDemandLibrary(const char *xSoname) : m_soname(QString::fromLatin1(xSoname))
{
    // The handle is not closed, so functions found through it outlive this object.
    m_handle = dlopen(xSoname, RTLD_NOW | RTLD_LOCAL);
    if (!m_handle)
        m_error = QString::fromLocal8Bit(dlerror());
}

void *OnDemandLibrary::symbol(const char *xName)
{
    if (!m_handle)
        return nullptr;
    void *found = dlsym(m_handle, xName);
    if (!found && m_error.isEmpty())
        m_error = m_soname + u": no "_s + QString::fromLatin1(xName);
    return found;
}

} // namespace plat
