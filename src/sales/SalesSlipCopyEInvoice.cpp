// EInvoiceSlipRules: what a copied e-invoice slip takes for its e-invoice columns.
#include "sales/EInvoiceSlipRules.h"

using namespace Qt::StringLiterals;

QVariant EInvoiceSlipRules::MainDataToCopy(const QString &xField, const QVariant &xValue)
{
    const QVariant value = SalesSlipRules::MainDataToCopy(xField, xValue);
    const QString name = xField.toUpper();
    if (!name.startsWith(u"TG2"_s) || name.size() != 5)
        return value;
    // Dropping the two letters leaves the digits, so TG257 gives 257. A tail that is no number
    // gives 0 and keeps the base answer.
    const int number = name.mid(2).toInt();
    if (number < 251 || number > 272)
        return value;
    if (number == 252)
        return u"0"_s;
    if (number == 272)
        return u"N"_s;
    for (int flag : { 257, 259, 263, 264, 271 })
        if (number == flag)
            return u"N"_s;
    // The remaining columns of the range are blanked, whatever the base rules answered.
    return QString();
}
