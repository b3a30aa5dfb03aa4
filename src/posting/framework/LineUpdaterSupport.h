// What the line updaters of the sales and purchase tables share: a source
// column's text or number, and a work query on a new statement with its values.
#pragma once
#include "posting/framework/updBASE.h"

#include <QStringList>
#include <utility>

namespace lineUpdaters {

using Values = QList<std::pair<QString, QVariant>>;

inline QString text(plat::db::Query &xQuery, const QString &xColumn)
{
    return xQuery.fieldByName(xColumn).asString();
}

inline double number(plat::db::Query &xQuery, const QString &xColumn)
{
    return xQuery.fieldByName(xColumn).asFloat();
}

// xQuery on the statement xLines, "$$" expanded, the named parameters set.
inline void prepare(
    TBaseUpdateUnit &xUnit, plat::db::Query &xQuery, const QStringList &xLines, const Values &xValues)
{
    using namespace Qt::StringLiterals;
    xQuery.close();
    xQuery.requestLive = false;
    xQuery.setSQL(xLines.join(u"\r\n"_s));
    xUnit.TransSqlCommand(xQuery);
    for (const auto &[name, value] : xValues)
        xQuery.paramByName(name).setValue(value);
}

// Opens the statement on its first row; false when it finds none.
inline bool open(
    TBaseUpdateUnit &xUnit, plat::db::Query &xQuery, const QStringList &xLines, const Values &xValues)
{
    prepare(xUnit, xQuery, xLines, xValues);
    xQuery.open();
    xQuery.first();
    return !xQuery.isEmpty();
}

inline void exec(
    TBaseUpdateUnit &xUnit, plat::db::Query &xQuery, const QStringList &xLines, const Values &xValues)
{
    prepare(xUnit, xQuery, xLines, xValues);
    xQuery.execSQL();
}

// The end of a call: both work queries closed, Msg handed back.
inline bool finish(TBaseUpdateUnit &xUnit, bool xResult, QVariant &xMsg)
{
    xUnit.Query2.close();
    return xUnit.EndUpdate(xResult, xMsg);
}

} // namespace lineUpdaters
