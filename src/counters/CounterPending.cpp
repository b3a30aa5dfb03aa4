// Counters whose calculations are built in later steps: each raises a clear
// "not built yet" error until it is.
#include "counters/CounterModule.h"

using namespace Qt::StringLiterals;

QVariant TdmCounter::KEYINMONEY(const QString &, const QString &, const QString &, const QString &,
    const QVariant &, const QVariant &, const QVariant &, const QVariant &, const QVariant &, const QString &,
    const QString &, const QString &, const QString &, const QString &, const QString &, double, double,
    double, double)
{
    plat::notBuiltYet(u"TdmCounter.KEYINMONEY"_s);
}
