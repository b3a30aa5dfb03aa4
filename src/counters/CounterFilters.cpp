/*
 * Turns warehouse lists and optional order conditions into SQL text with named parameters, and
 * binds the values separately. warehouseCodes splits a list, listParameters writes the names for
 * its codes and bindList fills them, so those two need the same prefix and the same number of
 * codes. appendOrderFilters collects its day and factory values for bindValues.
 */
#include "counters/CounterFilters.h"

#include "core/TextUtils.h"
#include "platform/TrimText.h"

using namespace Qt::StringLiterals;

namespace counters {

QStringList warehouseCodes(const QString &list)
{
    QStringList codes;
    QString rest = plat::trim(list);
    while (!rest.isEmpty()) {
        QString entry = CutToken(rest, QString(QChar(3)));
        codes.append(CutToken(entry, QString(QChar(5))));
    }
    return codes;
}

QString listParameters(const QString &prefix, qsizetype count)
{
    QStringList names;
    for (qsizetype i = 0; i < count; ++i)
        names.append(u':' + prefix + QString::number(i));
    return names.join(u',');
}

void bindList(TADOQuery &query, const QString &prefix, const QStringList &codes)
{
    for (qsizetype i = 0; i < codes.size(); ++i)
        query.paramByName(prefix + QString::number(i)).setAsString(codes.at(i));
}

void bindValues(TADOQuery &query, const Bindings &values)
{
    for (const auto &[name, value] : values)
        query.paramByName(name).setAsString(value);
}

void appendOrderFilters(QStringList &lines, Bindings &values, const OrderFilter &filter)
{
    // The lower limit's parameter ends in an extra a, so that it differs from the upper limit on
    // the same column.
    if (filter.from) {
        lines << u"   and "_s + filter.dayColumn + u">=:"_s + filter.dayColumn + u"a  "_s;
        values.append({ filter.dayColumn + u'a', *filter.from });
    }
    if (filter.to) {
        lines << u"   and "_s + filter.dayColumn + u"<=:"_s + filter.dayColumn + u"  "_s;
        values.append({ filter.dayColumn, *filter.to });
    }
    if (!filter.factory.isEmpty()) {
        lines << u"   and MC003=:MC003  "_s;
        values.append({ u"MC003"_s, filter.factory });
    }
    // The codes do not go into values; the caller binds them with bindList and the prefix
    // warehouseColumn plus underscore.
    if (!filter.warehouses.isEmpty())
        lines << u" and ("_s + filter.warehouseColumn + u" in ("_s
                + listParameters(filter.warehouseColumn + u'_', filter.warehouses.size()) + u") ) "_s;
}

} // namespace counters
