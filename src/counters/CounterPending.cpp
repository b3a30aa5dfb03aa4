// Counters whose calculations are built in later steps: each raises a clear
// "not built yet" error until it is.
#include "counters/CounterModule.h"

using namespace Qt::StringLiterals;

QVariant TdmCounter::MOCI03(QVariant &)
{
    plat::notBuiltYet(u"TdmCounter.MOCI03"_s);
}

QVariant TdmCounter::InspectItem(const QString &, const QVariant &, const QString &, const QString &)
{
    plat::notBuiltYet(u"TdmCounter.InspectItem"_s);
}

QVariant TdmCounter::QMSR11(const QString &, const QVariant &, const QVariant &, const QVariant &,
    const QString &, const QString &, const QString &)
{
    plat::notBuiltYet(u"TdmCounter.QMSR11"_s);
}

QVariant TdmCounter::KEYINMONEY(const QString &, const QString &, const QString &, const QString &,
    const QVariant &, const QVariant &, const QVariant &, const QVariant &, const QVariant &, const QString &,
    const QString &, const QString &, const QString &, const QString &, const QString &, double, double,
    double, double)
{
    plat::notBuiltYet(u"TdmCounter.KEYINMONEY"_s);
}

QVariant TdmCounter::BomExtract(QVariant &)
{
    plat::notBuiltYet(u"TdmCounter.BomExtract"_s);
}

double TdmCounter::Count(double, double, double, double, double, bool)
{
    plat::notBuiltYet(u"TdmCounter.Count"_s);
}

double TdmCounter::Count1(double, double, double, double, double, bool)
{
    plat::notBuiltYet(u"TdmCounter.Count1"_s);
}

QString TdmCounter::LevelCode(int)
{
    plat::notBuiltYet(u"TdmCounter.LevelCode"_s);
}

QString TdmCounter::B62(qint64)
{
    plat::notBuiltYet(u"TdmCounter.B62"_s);
}

void TdmCounter::GENE_LRPTB(const QString &, const QString &, const QString &, const QString &,
    const QString &, const QString &, const QString &)
{
    plat::notBuiltYet(u"TdmCounter.GENE_LRPTB"_s);
}
