/*
 * Pure computation for TAXMC vouchers: the step from one serial to the next, what a format code
 * implies, how an amount splits into sales and tax, and the caption lists of the combos. Nothing
 * here reads a database or remembers an earlier call, so callers bring the highest serial, the tax
 * kind and the rate themselves. Rounding to whole numbers is left to WholeAmount and
 * WholeDocument.
 */
#include "tax/TaxVoucher.h"

#include "core/NumberUtils.h"

using namespace Qt::StringLiterals;

namespace TaxVoucher {

namespace {

constexpr qint64 kLastSerial = 9999999;

QString padded(qint64 n)
{
    // Leading zeros make text order equal number order: "0000099" sorts before "0000100", while
    // "99" would sort after "100". Padding never cuts, so a number above kLastSerial would come
    // out eight digits wide.
    return QString::number(n).rightJustified(7, u'0');
}

} // namespace

bool NextSerial(const QString &xHighest, QString &xNext)
{
    const QString highest = xHighest.trimmed();
    if (highest.isEmpty()) {
        xNext = u"0000001"_s;
        return true;
    }
    bool ok = false;
    const qint64 n = highest.toLongLong(&ok);
    if (!ok) {
        xNext.clear();
        return false;
    }
    // A full month still returns true, with xNext empty, so a caller has to test both results:
    // "0000041" gives "0000042", "9999999" gives an empty text.
    xNext = n >= kLastSerial ? QString() : padded(n + 1);
    return true;
}

bool TypedSerial(const QString &xText, QString &xSerial)
{
    if (xText.isEmpty()) {
        xSerial = u"0000001"_s;
        return true;
    }
    if (xText.size() > 7)
        return false;
    xSerial = padded(xText.toLongLong());
    return true;
}

bool IsInput(const QString &xMC004)
{
    return xMC004.startsWith(u'2');
}

QString OriginalFormat(const QString &xMC004)
{
    if (xMC004 == u"23")
        return u"21"_s;
    if (xMC004 == u"24")
        return u"22"_s;
    if (xMC004 == u"33")
        return u"31"_s;
    if (xMC004 == u"34")
        return u"32"_s;
    // The empty text tells a caller that the voucher refers to no earlier invoice, as for "21" or
    // "28".
    return QString();
}

bool IsCertificate(const QString &xMC004)
{
    return xMC004 == u"28" || xMC004 == u"29";
}

bool MaySummarise(const QString &xMC004)
{
    static const QStringList formats { u"22"_s, u"25"_s, u"26"_s, u"27"_s, u"36"_s };
    return formats.contains(xMC004);
}

QString TaxKindOfErp(const QString &xKind)
{
    const QString kind = xKind.trimmed();
    // The size test comes first so that kind[0] exists; the digits are consecutive code units, so
    // '3' less one is '2'.
    if (kind.size() == 1 && kind[0] >= u'1' && kind[0] <= u'4')
        return QString(QChar(kind[0].unicode() - 1));
    return QString();
}

double TaxOf(const QString &xMC012, double xAmount, double xRate)
{
    if (xMC012 == u"0" || xMC012 == u"2" || xMC012 == u"3" || xMC012 == u"D")
        return 0;
    return WholeAmount(xAmount * xRate);
}

double SalesOfLines(const QString &xMC012, double xSum, double xRate)
{
    // Kind "1" at a rate of 0.05: lines summing to 1050 give 1050 / 1.05 = 1000.
    return xMC012 == u"1" ? WholeAmount(xSum / (1 + xRate)) : xSum;
}

void VoucherAmounts(const QString &xMC012, double xAmount, double xTax, double &xMC011, double &xMC013)
{
    // The total and the tax go in, and the sales come back as f.taxable. For an amount of 1000 and
    // a tax of 50, kind "0" gives 1050 and 50, kind "1" gives 1000 and 50, and kind "2" gives 1050
    // and 0.
    const WholeFigures f = WholeDocument(xAmount + xTax, xTax);
    const bool within = xMC012 == u"0" || xMC012 == u"2" || xMC012 == u"3";
    xMC011 = within ? f.total : f.taxable;
    xMC013 = xMC012 == u"2" || xMC012 == u"3" ? 0 : f.tax;
}

QStringList FormatItems(bool xEInvoice)
{
    // For 22, 23 and 33 only the caption depends on xEInvoice; the code after the tab stays the
    // same.
    QStringList items { u"21:進項三聯式、電子計算機統一發票\t21"_s,
        xEInvoice ? u"22:進項二聯式收銀機統一發票、載有稅額之其他憑證\t22"_s
                  : u"22:進載有稅額之其他憑證(含二聯式收銀機發票)\t22"_s,
        xEInvoice ? u"23:三聯式進貨退出或電子發票之折讓證明單\t23"_s : u"23:三聯式進貨退出或折讓證明單\t23"_s,
        u"24:二聯式進貨退出或折讓證明單\t24"_s, u"25:進項三聯式收銀機統一發票\t25"_s,
        u"26:彙總登錄每張稅額伍佰元以下之進項格式21者\t26"_s,
        u"27:彙總登錄每張稅額伍佰元以下之進項格式22者\t27"_s, u"28.進項海關代徵營業稅繳納證\t28"_s,
        u"29.進項海關退還溢繳營業稅申報單\t29"_s, u"31:銷項三聯式、電子計算機統一發票\t31"_s,
        u"32:銷項二聯式、收銀機(二聯式)統一發票\t32"_s,
        xEInvoice ? u"33:一般稅額計算之電子發票之銷貨退回或折讓證明單\t33"_s
                  : u"33:三聯式銷貨退回或折讓證明單\t33"_s,
        u"34:二聯式銷貨退回或折讓證明單\t34"_s, u"35:銷項三聯式收銀機統一發票\t35"_s,
        u"36:銷項免用發票\t36"_s };
    if (xEInvoice)
        items << u"37.銷項特種稅額計算之電子發票\t37"_s
              << u"38.特種稅額計算之電子發票之銷貨退回或折讓證明單\t38"_s;
    return items;
}

QStringList TaxKindItems()
{
    return { u"0:應稅內含\t0"_s, u"1:應稅外加\t1"_s, u"2:零稅率\t2"_s, u"3:免稅\t3"_s, u"D:作廢\tD"_s,
        u"F:作廢\tF"_s, u"G:空白跳號\tG"_s };
}

QStringList DeductionItems()
{
    return { u"1:可扣抵之進貨及費用\t1"_s, u"2:可扣抵之固定資產\t2"_s, u"3:不可扣抵之進貨及費用\t3"_s,
        u"4:不可扣抵之固定資產\t4"_s };
}

QStringList SourceItems()
{
    return { u"1.拋轉\t1"_s, u"2.人工\t2"_s, u"3:匯入暫存 \t3"_s, u"電子發票匯入\t5"_s };
}

QStringList ProofItems()
{
    return { u"1.非經海關\t1"_s, u"2.經海關\t2"_s };
}

} // namespace TaxVoucher
