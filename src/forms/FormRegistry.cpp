/*
 * Keeps a table from upper-cased class names to factories, so forms can be created by name in any
 * letter case.
 */
#include "forms/FormRegistry.h"

#include "forms/frmBase.h"

#include <QHash>

namespace {

QHash<QString, FormRegistry::Factory> &factories()
{
    // Built on first use, so registrations running during static initialization find it ready
    // whatever the order of the source files.
    static QHash<QString, FormRegistry::Factory> all;
    return all;
}

} // namespace

bool FormRegistry::add(const QString &className, Factory factory)
{
    factories().insert(className.toUpper(), std::move(factory));
    return true;
}

bool FormRegistry::contains(const QString &className)
{
    return factories().contains(className.toUpper());
}

TfrmBase *FormRegistry::construct(const QString &className, QWidget *owner)
{
    const auto found = factories().constFind(className.toUpper());
    return found == factories().constEnd() ? nullptr : (*found)(owner);
}

QStringList FormRegistry::classNames()
{
    QStringList names = factories().keys();
    names.sort();
    return names;
}
