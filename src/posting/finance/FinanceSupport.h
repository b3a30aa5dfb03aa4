// What the finance updaters share beside the line updaters' statement helpers:
// a message key of source columns and the test of a payment line on its note.
#pragma once
#include "platform/TrimText.h"
#include "posting/framework/LineUpdaterSupport.h"

#include <initializer_list>

namespace finance {

// The source's columns joined by single blanks.
inline QString keyOf(plat::db::Query &xSource, std::initializer_list<const char16_t *> xColumns)
{
    QStringList parts;
    for (const char16_t *column : xColumns)
        parts << lineUpdaters::text(xSource, QString::fromUtf16(column));
    return parts.join(u' ');
}

// Whether a payment line (TD005 "8" with note TD016) acts on its note: on a
// confirm only for a note in status "1" or "9", on an un-confirm only for the
// note this payment last moved.
inline bool paymentNoteApplies(TBaseUpdateUnit &xUnit, plat::db::Query &xSource)
{
    using namespace Qt::StringLiterals;
    if (lineUpdaters::text(xSource, u"TD005"_s) != u"8"_s
        || plat::trim(lineUpdaters::text(xSource, u"TD016"_s)).isEmpty())
        return false;
    const QString status = lineUpdaters::text(xSource, u"TC012_NOT"_s);
    return xUnit.Action == u"A"_s
        ? status == u"1"_s || status == u"9"_s
        : lineUpdaters::text(xSource, u"TC026_NOT"_s) == lineUpdaters::text(xSource, u"TC004"_s);
}

// "INSERT INTO $$table (columns) VALUES (:columns)" of the named values.
inline QStringList insertOf(const QString &xTable, const lineUpdaters::Values &xValues)
{
    using namespace Qt::StringLiterals;
    QStringList columns;
    for (const auto &value : xValues)
        columns << value.first;
    return { u"INSERT INTO $$"_s + xTable + u" ("_s + columns.join(u','),
        u" ) VALUES (:"_s + columns.join(u",:"_s) + u")"_s };
}

} // namespace finance
