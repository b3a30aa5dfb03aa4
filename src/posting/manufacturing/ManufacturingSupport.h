// What the manufacturing updaters share: a source key as text and the blank test
// of a source column.
#pragma once
#include "platform/DelphiText.h"
#include "posting/framework/LineUpdaterSupport.h"

namespace manufacturing {

// The columns' values joined by single blanks.
inline QString keyText(plat::db::Query &xQuery, const QStringList &xColumns)
{
    QStringList values;
    for (const QString &column : xColumns)
        values << lineUpdaters::text(xQuery, column);
    return values.join(u' ');
}

// Null, empty or only blanks.
inline bool isBlank(const QString &xText)
{
    return plat::trim(xText).isEmpty();
}

inline bool isBlank(plat::db::Query &xQuery, const QString &xColumn)
{
    return isBlank(lineUpdaters::text(xQuery, xColumn));
}

} // namespace manufacturing
