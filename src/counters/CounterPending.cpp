// Counters whose calculations are built in later steps: each raises a clear
// "not built yet" error until it is.
#include "counters/CounterModule.h"

using namespace Qt::StringLiterals;

// There is no return statement: the body counts on notBuiltYet leaving by an exception. Were it
// ever to come back, control would run off the end of a function that must give a value, which C++
// leaves undefined.
QVariant TdmCounter::OnHand(const QString &, const QString &, const QString &, const QString &)
{
    plat::notBuiltYet(u"TdmCounter.OnHand"_s);
}

QVariant TdmCounter::CopUnitPrice(const QString &, const QString &, const QString &, const QString &,
    const QString &, const QString &, const QVariant &, const QVariant &)
{
    plat::notBuiltYet(u"TdmCounter.CopUnitPrice"_s);
}

QVariant TdmCounter::PurUnitPrice(const QString &, const QString &, const QString &, const QString &,
    const QString &, const QString &, const QVariant &, const QVariant &, const QString &, const QString &)
{
    plat::notBuiltYet(u"TdmCounter.PurUnitPrice"_s);
}

QVariant TdmCounter::PurNTPrice(const QString &, const QString &, const QString &, const QString &)
{
    plat::notBuiltYet(u"TdmCounter.PurNTPrice"_s);
}

// The parameters have types but no names, as nothing reads them; the types alone must match the
// class declaration.
QVariant TdmCounter::OnHold(const QString &, const QString &, const QString &, const QString &,
    const QString &, const QString &, const QString &)
{
    plat::notBuiltYet(u"TdmCounter.OnHold"_s);
}

QVariant TdmCounter::PriceList(const QString &, const QString &, const QString &, const QString &,
    const QString &, const QString &, const QVariant &, const QVariant &)
{
    plat::notBuiltYet(u"TdmCounter.PriceList"_s);
}

QVariant TdmCounter::InvAsOnDate(const QString &, const QString &, const QString &, const QString &,
    const QString &, const QString &, const QString &)
{
    plat::notBuiltYet(u"TdmCounter.InvAsOnDate"_s);
}

QVariant TdmCounter::CopOnOrder(
    const QString &, const QString &, const QString &, const QString &, const QString &, const QString &)
{
    plat::notBuiltYet(u"TdmCounter.CopOnOrder"_s);
}

// The eighth argument is a reference the caller could expect to be filled. It is left as it was,
// because the call raises first.
QVariant TdmCounter::PurOnOrder(const QString &, const QString &, const QString &, const QString &,
    const QString &, const QString &, const QString &, QVariant &, const QString &)
{
    plat::notBuiltYet(u"TdmCounter.PurOnOrder"_s);
}

// The argument is passed by reference and stays unchanged.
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

// As with MOCI03, the caller's variant is not touched before the error.
QVariant TdmCounter::BomExtract(QVariant &)
{
    plat::notBuiltYet(u"TdmCounter.BomExtract"_s);
}

// Raising, rather than giving back 0, keeps a caller from taking a made-up number for a count.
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

// With no return value, an empty body would compile here and look like a finished run. The raised
// error prevents that.
void TdmCounter::GENE_LRPTB(const QString &, const QString &, const QString &, const QString &,
    const QString &, const QString &, const QString &)
{
    plat::notBuiltYet(u"TdmCounter.GENE_LRPTB"_s);
}
