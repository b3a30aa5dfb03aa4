#include "platform/db/ConnectionString.h"

// Minimal parser until the full connection-string layer lands.
namespace plat::db {

ConnectionString::ConnectionString(const QString &text)
{
    for (const QString &item : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        if (eq > 0)
            m_items.append({item.left(eq).trimmed(), item.mid(eq + 1).trimmed()});
    }
}

QString ConnectionString::value(const QString &key) const
{
    for (const auto &[k, v] : m_items)
        if (k.compare(key, Qt::CaseInsensitive) == 0)
            return v;
    return QString();
}

ServerKind ConnectionString::serverKind() const
{
    return provider().compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0 ? ServerKind::SQLite : ServerKind::Odbc;
}

} // namespace plat::db
