#include "counters/CounterFilters.h"

#include "core/TextUtils.h"
#include "platform/DelphiText.h"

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

} // namespace counters
