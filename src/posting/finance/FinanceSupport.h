// What the finance updaters share beside the line updaters' statement helpers:
// a message key of source columns and the remark written on a bill line.
#pragma once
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

// xNote into TB011 of the bill line xSource names (TB001-TB003) in xBillLines.
inline void noteBillLine(
    TBaseUpdateUnit &xUnit, plat::db::Query &xSource, const QString &xBillLines, const QString &xNote)
{
    using namespace Qt::StringLiterals;
    lineUpdaters::exec(xUnit, xUnit.Query2,
        { u"UPDATE $$"_s + xBillLines + u" SET TB011=:TB011 "_s,
            u"  WHERE TB001=:TB001 AND TB002=:TB002 AND TB003=:TB003 "_s },
        { { u"TB011"_s, xNote }, { u"TB001"_s, lineUpdaters::text(xSource, u"TB001"_s) },
            { u"TB002"_s, lineUpdaters::text(xSource, u"TB002"_s) },
            { u"TB003"_s, lineUpdaters::text(xSource, u"TB003"_s) } });
}

// The audit columns of an inserted row.
inline lineUpdaters::Values auditValues(const TBaseUpdateUnit &xUnit)
{
    using namespace Qt::StringLiterals;
    return { { u"COMPANY"_s, xUnit.FCOMPANY }, { u"CREATOR"_s, xUnit.FCREATOR },
        { u"USR_GROUP"_s, xUnit.FUSR_GROUP }, { u"CREATE_DATE"_s, xUnit.FCREATE_DATE } };
}

} // namespace finance
