/*
 * Supports credit control and price lookup for sales order engines. A caller asks for the credit
 * ratio, fetches the balance from a counter and hands both an amount and that balance to the
 * refusal test, which records the refusal in the shared result. The price step builds the
 * statement and keys and leaves the reading to the base class.
 */
#include "posting/engines/SalesOrderTxn.h"

#include "core/NumberUtils.h"
#include "platform/Errors.h"
#include "platform/FormatText.h"
#include "platform/NumberText.h"

using namespace Qt::StringLiterals;

std::optional<double> TSalesOrderTxnDM::creditRatio(const QString &xCustomer)
{
    const bool found = openOn(Query1,
        { u"select MA032,MH001,MH007,MA088,MA094 from $$COPMA,$$COPMH WHERE MA001=:MA001 "_s },
        { { u"MA001"_s, xCustomer } });
    // Without a row the columns read as empty text, so neither case below matches and the result
    // stays empty.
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
    // A list with fewer than eight elements gives 0, and then a positive amount is refused.
    return GetCounter(u"CreditCtrl"_s, QVariantList { xCustomer }).toList().value(7).toDouble();
}

bool TSalesOrderTxnDM::refuseOverBalance(double xAmount, double xBalance)
{
    // An amount equal to the balance passes.
    if (CompareFloat(xAmount, xBalance) != 1)
        return false;
    const QString amount = lineUpdaters::amountText(xAmount), balance = lineUpdaters::amountText(xBalance);
    refuse(plat::format(u"金額 %S 不可大於信用餘額 %S!"_s, { amount, balance }),
        QVariantList { amount, balance }, u"100166"_s);
    return true;
}

void TSalesOrderTxnDM::prepareLinePrice(
    const QString &xCustomer, const QString &xDate, const LinePrice &xLine)
{
    TCheckedTxnDM::prepareLinePrice(
        { u"select MB013 from $$COPMB where MB001=:MB001 and MB002=:MB002 and MB003=:MB003 and "
          u"MB004=:MB004 "
          u"and MB017<=:MB017 ORDER BY MB017 desc "_s },
        { { u"MB001"_s, xCustomer }, { u"MB002"_s, xLine.item }, { u"MB003"_s, xLine.unit },
            { u"MB004"_s, xLine.currency }, { u"MB017"_s, xDate } },
        xLine, FPRICE, FSQUANTY_COP);
}
