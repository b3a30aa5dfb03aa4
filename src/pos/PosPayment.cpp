/*
 * Payment arithmetic and text rules as functions without state; std::nearbyint rounds halves to
 * even under the default rounding mode.
 */
#include "pos/PosPayment.h"

#include "platform/NumberText.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace pos {

bool validDiscountRate(double xRate)
{
    return xRate > 0 && xRate < 10;
}

double rateDiscount(double xPrice, double xRate)
{
    // Price 250 at rate 9.5 gives 0.5 * 250 / 10 = 12.5, rounded to 12.
    return std::nearbyint((10 - xRate) * xPrice / 10);
}

bool isCardLastFour(const QString &xText)
{
    int value = 0;
    // The last test turns away a signed text such as "-123".
    return xText.size() == 4 && plat::tryStrToInt(xText, value) && value >= 0;
}

QString cardLastFour(const QString &xEntered)
{
    const QString number = xEntered.size() < 21 ? xEntered : xEntered.mid(2, 16);
    return number.right(4);
}

double negatedWhole(double xValue)
{
    return -std::nearbyint(xValue);
}

QString sqlLiteral(const QString &xValue)
{
    QString quoted = xValue;
    return u'\'' + quoted.replace(u'\'', u"''"_s) + u'\'';
}

QString couponWriteBack(
    const QString &xMember, const QString &xStore, const QString &xBill, const QString &xSerial)
{
    // Accepting the same store and bill again lets a repeated write-back succeed with the same
    // result.
    return u" UPDATE POSWB SET WB005="_s + sqlLiteral(xMember) + u",WB006="_s + sqlLiteral(xStore)
        + u",WB007="_s + sqlLiteral(xBill) + u"  WHERE WB004="_s + sqlLiteral(xSerial)
        + u" AND (COALESCE(WB007,'')='' OR (WB006="_s + sqlLiteral(xStore) + u" AND WB007="_s
        + sqlLiteral(xBill) + u")) "_s;
}

} // namespace pos
