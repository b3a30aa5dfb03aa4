// SalesSlipRules: the values behind the slip's lookups: the next invoice number
// of a track, the customer whose invoice data is listed, and the figures of the
// price and credit dialogs.
#include "sales/SalesSlipRules.h"

#include "platform/Errors.h"
#include "platform/TrimText.h"

using namespace Qt::StringLiterals;

QString SalesSlipRules::NextInvoiceNumber(const QVariantList &xRow)
{
    const QString last = plat::trim(xRow.value(1).toString());
    if (last.isEmpty())
        return plat::trim(xRow.value(2).toString());
    const QString digits = last.mid(2);
    bool ok = false;
    const qlonglong number = digits.toLongLong(&ok);
    if (!ok)
        throw plat::ConvertError(u"'"_s + digits + u"' is not a valid integer value"_s);
    return last.left(2) + QString::number(number + 1).rightJustified(8, u'0');
}

QString SalesSlipRules::InvoiceBuyerCode()
{
    return S(u"MA084C"_s) == u"Y"_s ? S(u"MA065C"_s) : S(u"TG004"_s);
}

void SalesSlipRules::PriceListValues(QVariantList &xBefore, QVariantList &xAfter)
{
    const QVariantList prices = Counter(u"PriceList"_s,
        { S(u"TG004"_s), D(u"TH004"_s), D(u"TH009"_s), S(u"TG011"_s), S(u"TG042"_s), S(u"TG017"_s),
            PricingQty(), F(u"TG044"_s) })
                                    .toList();
    xBefore.clear();
    xAfter.clear();
    // Every row shows, a price of 0 included.
    for (int i = 0; i < 9; ++i) {
        xBefore << prices.value(i, 0).toDouble();
        xAfter << prices.value(10 + i, 0).toDouble();
    }
}

QVariantList SalesSlipRules::CreditValues()
{
    const QVariantList answer = Counter(u"CreditCtrl"_s, { S(u"TG004"_s) }).toList();
    QVariantList values;
    for (int i = 0; i < 8; ++i)
        values << answer.value(i, 0).toDouble();
    return values;
}
