#include "posting/engines/SalesOrderTxn.h"

#include "core/NumberUtils.h"
#include "platform/DelphiFormat.h"
#include "platform/Errors.h"
#include "platform/FormatText.h"

using namespace Qt::StringLiterals;

namespace {

// A counter's number: the answer, or the first element of an array answer.
double counterNumber(const QVariant &xAnswer)
{
    return xAnswer.typeId() == QMetaType::QVariantList ? xAnswer.toList().value(0).toDouble()
                                                       : xAnswer.toDouble();
}

} // namespace

std::optional<double> TSalesOrderTxnDM::creditRatio(const QString &xCustomer)
{
    const bool found = openOn(Query1,
        { u"select MA032,MH001,MH007,MA088,MA094 from $$COPMA,$$COPMH WHERE MA001=:MA001 "_s },
        { { u"MA001"_s, xCustomer } });
    const auto column
        = [&](const QString &xColumn) { return found ? lineUpdaters::text(Query1, xColumn) : QString(); };
    const QString ma032 = column(u"MA032"_s);
    std::optional<double> ratio;
    if (ma032 == u"Y"_s && column(u"MH001"_s) == u"3"_s)
        ratio = lineUpdaters::number(Query1, u"MH007"_s);
    else if (ma032 == u"y"_s && column(u"MA088"_s) == u"3"_s)
        ratio = lineUpdaters::number(Query1, u"MA094"_s);
    Query1.close();
    return ratio;
}

double TSalesOrderTxnDM::creditBalance(const QString &xCustomer)
{
    return GetCounter(u"CreditCtrl"_s, QVariantList { xCustomer }).toList().value(7).toDouble();
}

bool TSalesOrderTxnDM::refuseOverBalance(double xAmount, double xBalance)
{
    if (CompareFloat(xAmount, xBalance) != 1)
        return false;
    const QString amount = plat::floatToStr(xAmount), balance = plat::floatToStr(xBalance);
    refuse(plat::format(u"金額 %S 不可大於信用餘額 %S!"_s, { amount, balance }),
        QVariantList { amount, balance }, u"100166"_s);
    return true;
}

QString TSalesOrderTxnDM::typeKind(const QString &xType)
{
    const QString kind = openOn(Query1, { u"select MQ003 from $$CMSMQ "_s, u"where MQ001=:MQ001 "_s },
                             { { u"MQ001"_s, xType } })
        ? lineUpdaters::text(Query1, u"MQ003"_s)
        : QString();
    Query1.close();
    return kind;
}

void TSalesOrderTxnDM::prepareLinePrice(const LinePrice &xLine)
{
    FPRICE = xLine.price;
    if (openOn(Query1,
            { u"select MB013 from $$COPMB where MB001=:MB001 and MB002=:MB002 and MB003=:MB003 and "
              u"MB004=:MB004 "
              u"and MB017<=:MB017 ORDER BY MB017 desc "_s },
            { { u"MB001"_s, xLine.customer }, { u"MB002"_s, xLine.item }, { u"MB003"_s, xLine.unit },
                { u"MB004"_s, xLine.currency }, { u"MB017"_s, xLine.date } })) {
        const QString taxFlag = lineUpdaters::text(Query1, u"MB013"_s);
        try {
            FPRICE = counterNumber(GetCounter(u"ChangeTax"_s,
                QVariantList { xLine.price, taxFlag, xLine.taxKind, xLine.currency, xLine.rate }));
        } catch (const std::exception &) {
            writeLog(u"Call Counter error: ChangeTax ! "_s);
        }
    }
    Query1.close();
    FSQUANTY_COP = xLine.quantity;
    if (GetSystemValue(u"sys024"_s) != u"2"_s)
        return;
    try {
        FSQUANTY_COP = counterNumber(
            GetCounter(u"QtyDTos"_s, QVariantList { xLine.item, xLine.quantity, 0, xLine.unit, xLine.unit }));
    } catch (const std::exception &) {
        writeLog(u" Call Counter error: QtyDToS ! "_s);
    }
}
