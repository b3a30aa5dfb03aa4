// Filter values of the stock counters bound as statement parameters: the
// warehouse list (entries separated by character 3, each code the text before
// its character 5) as one parameter per code.
#pragma once
#include "core/DbTypes.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace counters {

// The warehouse codes of a list text, in entry order; none for an empty text.
QStringList warehouseCodes(const QString &list);
// The parameter names ":<prefix>0,:<prefix>1,..." of count codes, for an IN list.
QString listParameters(const QString &prefix, qsizetype count);
// Binds the codes to the parameters listParameters named.
void bindList(TADOQuery &query, const QString &prefix, const QStringList &codes);

// Named text parameters of a statement.
using Bindings = QList<std::pair<QString, QString>>;
void bindValues(TADOQuery &query, const Bindings &values);

// The optional conditions of the open-order counters: a day range on dayColumn
// (each bound when given), the factory (MC003) and the warehouse list on
// warehouseColumn, one parameter per code named "<warehouseColumn>_<n>".
struct OrderFilter {
    QString dayColumn;
    std::optional<QString> from, to;
    QString factory;
    QString warehouseColumn;
    QStringList warehouses;
};
void appendOrderFilters(QStringList &lines, Bindings &values, const OrderFilter &filter);

} // namespace counters
