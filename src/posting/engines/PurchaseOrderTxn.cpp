/*
 * Looks up a purchase price by item, supplier, currency and unit; sorting MB014 downwards puts the
 * latest row not after xDate first for prepareLinePrice.
 */
#include "posting/engines/PurchaseOrderTxn.h"

using namespace Qt::StringLiterals;

void TPurchaseOrderTxnDM::preparePurchasePrice(
    const QString &xSupplier, const QString &xDate, const LinePrice &xLine)
{
    prepareLinePrice({ u"select MB013 from $$PURMB where MB001=:MB001 and MB002=:MB002 and MB003=:MB003 and "
                       u"MB004=:MB004 and MB014<=:MB014 ORDER BY MB014 desc "_s },
        { { u"MB001"_s, xLine.item }, { u"MB002"_s, xSupplier }, { u"MB003"_s, xLine.currency },
            { u"MB004"_s, xLine.unit }, { u"MB014"_s, xDate } },
        xLine, FPRICE, FSQUANTY_PUR);
}
