// What the manufacturing updaters share: a source key as text and the blank test
// of a source column.
#pragma once
#include "platform/DelphiText.h"
#include "posting/framework/LineUpdaterSupport.h"

#include <QRegularExpression>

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

// An INSERT's statement lines: the column lines as given, then their values
// line for line (each column as its parameter), FLAG 1 at the end.
inline QStringList insertLines(const QString &xTable, const QStringList &xColumnLines)
{
    using namespace Qt::StringLiterals;
    static const QRegularExpression column(u"\\b([A-Z][A-Z0-9_]*)\\b"_s);
    QStringList lines;
    lines << u"INSERT INTO $$"_s + xTable + u" ("_s + xColumnLines.value(0);
    lines << xColumnLines.mid(1);
    lines << u" COMPANY ,CREATOR ,USR_GROUP ,CREATE_DATE ,FLAG ) "_s;
    for (qsizetype i = 0; i < xColumnLines.size(); ++i) {
        QString values = xColumnLines.at(i);
        values.replace(column, u":\\1"_s);
        lines << (i == 0 ? u" VALUES ("_s + values : values);
    }
    lines << u" :COMPANY ,:CREATOR ,:USR_GROUP ,:CREATE_DATE ,1) "_s;
    return lines;
}

} // namespace manufacturing
