// Filter values of the stock counters bound as statement parameters: the
// warehouse list (entries separated by character 3, each code the text before
// its character 5) as one parameter per code.
#pragma once
#include "core/DbTypes.h"

#include <QString>
#include <QStringList>

namespace counters {

// The warehouse codes of a list text, in entry order; none for an empty text.
QStringList warehouseCodes(const QString &list);
// The parameter names ":<prefix>0,:<prefix>1,..." of count codes, for an IN list.
QString listParameters(const QString &prefix, qsizetype count);
// Binds the codes to the parameters listParameters named.
void bindList(TADOQuery &query, const QString &prefix, const QStringList &codes);

} // namespace counters
