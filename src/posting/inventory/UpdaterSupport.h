// Small helpers the stock table updaters share: the next FLAG, a source
// column's text or number, and Query1 prepared on a statement with its values.
#pragma once
#include "posting/framework/updBASE.h"

#include <QStringList>
#include <QVariantMap>

namespace updaters {

inline QString sourceText(plat::db::Query &query, const QString &column)
{
    return query.fieldByName(column).asString();
}

inline double sourceNumber(plat::db::Query &query, const QString &column)
{
    return query.fieldByName(column).asFloat();
}

// The names of numbered columns: [n] is xPrefix and n in three digits ("LA005"), n up to xLast.
inline QStringList numberedColumns(const QString &xPrefix, int xLast)
{
    using namespace Qt::StringLiterals;
    QStringList names;
    for (int n = 0; n <= xLast; ++n)
        names << xPrefix + QString::number(n).rightJustified(3, u'0');
    return names;
}

// Query1 on a new statement; every parameter named in xRow takes its value,
// FLAG takes NewFlag.
inline void prepare(TBaseUpdateUnit &xUnit, const QStringList &xLines, const QVariantMap &xRow)
{
    using namespace Qt::StringLiterals;
    plat::db::Query &query = xUnit.Query1;
    query.close();
    query.requestLive = false;
    query.setSQL(xLines.join(u"\r\n"_s));
    xUnit.TransSqlCommand(query);
    plat::db::Parameters &parameters = query.parameters();
    for (int i = 0; i < parameters.count(); ++i) {
        plat::db::Parameter &parameter = parameters[i];
        const QString &name = parameter.name;
        if (name.size() == 4 && name.compare(u"FLAG"_s, Qt::CaseInsensitive) == 0)
            parameter.setAsInteger(xUnit.NewFlag);
        else if (const auto value = xRow.constFind(name); value != xRow.cend())
            parameter.setValue(*value);
    }
}

} // namespace updaters
