/*
 * Builds fixed-width voucher media lines and reads declared lines back. FromTAXMC and FromTAXMF
 * bring the columns of two tables into one VoucherLineSource, from which VoucherLine writes its
 * fields in order; the two unused-number layouts share unusedHead. The field widths of each
 * builder add up to the same total, 81 in the wide layout and 80 in the narrow one, and have to
 * stay so, because a field is known by its position alone. ReadDeclaredLine expects the wide
 * positions.
 */
#include "vouchermedia/VoucherMedia.h"

#include "platform/Codepage.h"
#include "platform/TrimText.h"
#include "platform/db/Types.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

QString mediaText(const MediaColumns &xColumns, const QString &xName)
{
    const QVariant value = xColumns(xName);
    return !value.isValid() || plat::db::isNull(value) ? QString() : value.toString();
}

bool isCustoms(const QString &xFormat)
{
    return xFormat == u"28"_s || xFormat == u"29"_s;
}

bool isSummarySales(const QString &xFormat)
{
    return xFormat == u"31"_s || xFormat == u"32"_s || xFormat == u"35"_s;
}

} // namespace

VoucherLineSource VoucherLineSource::FromTAXMC(const QString &xCompany, const MediaColumns &xMC)
{
    VoucherLineSource s;
    s.Company = xCompany;
    s.Format = mediaText(xMC, u"MC004"_s);
    s.Registration = mediaText(xMC, u"MC005"_s);
    s.Serial = mediaText(xMC, u"MC006"_s);
    s.Date = mediaText(xMC, u"MC007"_s);
    s.Buyer = mediaText(xMC, u"MC008"_s);
    s.Seller = mediaText(xMC, u"MC009"_s);
    s.Number = mediaText(xMC, u"MC010"_s);
    s.Amount = xMC(u"MC011"_s);
    s.Kind = mediaText(xMC, u"MC012"_s);
    s.Tax = xMC(u"MC013"_s);
    s.Deduction = mediaText(xMC, u"MC014"_s);
    s.Blank = mediaText(xMC, u"MC015"_s);
    s.Summary = mediaText(xMC, u"MC016"_s);
    s.Proof = mediaText(xMC, u"MC027"_s);
    return s;
}

VoucherLineSource VoucherLineSource::FromTAXMF(const QString &xCompany, const MediaColumns &xMF)
{
    VoucherLineSource s;
    s.Company = xCompany;
    s.Format = mediaText(xMF, u"MF003"_s);
    s.Registration = mediaText(xMF, u"MF004"_s);
    s.Serial = mediaText(xMF, u"MF005"_s);
    s.Date = mediaText(xMF, u"MF006"_s);
    s.Buyer = mediaText(xMF, u"MF007"_s);
    s.Seller = mediaText(xMF, u"MF008"_s);
    s.Number = mediaText(xMF, u"MF009"_s);
    s.Amount = xMF(u"MF010"_s);
    s.Kind = mediaText(xMF, u"MF011"_s);
    s.Tax = xMF(u"MF012"_s);
    s.Deduction = mediaText(xMF, u"MF013"_s);
    s.Blank = mediaText(xMF, u"MF014"_s);
    s.Summary = mediaText(xMF, u"MF015"_s);
    s.Proof = mediaText(xMF, u"MF016"_s);
    // Makes VoucherLine align the seller right instead of left, except for a short summary seller.
    s.Staged = true;
    return s;
}

bool WideVoucherLayout(const QString &xFromMonth)
{
    // Compares text, which works because both sides are yyyyMM: 200906 is narrow, 200907 is wide.
    return xFromMonth >= u"200907"_s;
}

QString VoucherYearMonth(const QString &xDate, bool xWide)
{
    const int width = xWide ? 5 : 4;
    if (xDate.size() < 6)
        return QString(width, u' ');
    // Turns the year into the ROC year, 1911 less: 20240315 gives 11303. For 200906 the narrow
    // form is 9806 and the wide one 09806. A date under six characters has already returned blanks
    // of the field's width.
    const QString roc = QString::number(xDate.left(4).toInt() - 1911) + xDate.mid(4, 2);
    return roc.rightJustified(width, xWide ? u'0' : u' ');
}

MediaRecord VoucherLine(const VoucherLineSource &x, bool xWide)
{
    MediaRecord r(x.Company + u" 流水號:"_s + x.Serial);
    const bool customs = isCustoms(x.Format);
    // The kind is changed only for output: 0 is written as 1 and D as F. The tests below on x.Kind
    // still need the stored value.
    const QString written = x.Kind == u"0"_s ? u"1"_s : x.Kind == u"D"_s ? u"F"_s : x.Kind;
    r.Left(1, x.Format, 2);
    r.Left(2, x.Registration, 9);
    r.Left(3, x.Serial, 7);
    r.Right(4, VoucherYearMonth(x.Date, xWide), xWide ? 5 : 4, u' ');
    const bool noBuyer = (x.Kind == u"D"_s && isSummarySales(x.Format) && x.Summary == u"N"_s)
        || (x.Format == u"31"_s && written == u"F"_s);
    r.Left(5, noBuyer ? QString() : x.Buyer, 8);
    const QString seller = plat::trim(x.Seller);
    // Customs formats give the seller 4 characters and the number 14, the others 8 and 10. Either
    // way the two take 18, so the fields behind them keep their place.
    const int sellerWidth = customs ? 4 : 8;
    if (x.Summary == u"Y"_s && seller.size() <= 4)
        r.Left(6, seller.rightJustified(4, u'0') + u"    "_s, sellerWidth);
    else if (x.Staged)
        r.Right(6, x.Seller, sellerWidth, u' ');
    else
        r.Left(6, x.Seller, sellerWidth);
    r.Left(7, customs ? x.Number : x.Number.left(10), customs ? 14 : 10);
    // A numeric field holds digits only: an amount with a fraction makes the line unusable.
    if (x.Kind == u"D"_s)
        r.Zeros(12);
    else
        r.Whole(8, x.Amount, 12);
    r.Left(9, written, 1);
    // For kinds 0, 2, 3 and D zeros are written whatever x.Tax holds. Of these, only D also gets a
    // zero amount.
    const bool noTax = x.Kind == u"0"_s || x.Kind == u"2"_s || x.Kind == u"3"_s || x.Kind == u"D"_s;
    if (noTax)
        r.Zeros(10);
    else
        r.Whole(10, x.Tax, 10);
    r.Left(11, x.Kind != u"D"_s && x.Format.startsWith(u'2') ? x.Deduction : QString(), 1);
    r.Left(12, x.Blank, 6);
    const bool mark = x.Summary == u"Y"_s && (seller.size() < 8 || isSummarySales(x.Format));
    r.Left(13, mark ? u"A"_s : QString(), 1);
    const bool proof
        = x.Kind == u"2"_s && x.Format.startsWith(u'3') && x.Format != u"33"_s && x.Format != u"34"_s;
    r.Left(14, proof ? x.Proof : QString(), 1);
    return r;
}

namespace {

// Format, registration, serial, year-month, the buyer field and the business
// number: the head of both unused-number layouts.
void unusedHead(MediaRecord &r, const UnusedNumberSource &x, bool xWide, const QString &xBuyer)
{
    r.Left(1, x.Format, 2);
    r.Left(2, x.Registration, 9);
    r.Left(3, x.Serial, 7);
    r.Right(4, VoucherYearMonth(x.EndMonth, xWide), xWide ? 5 : 4, u' ');
    r.Left(5, xBuyer, 8);
    r.Right(6, x.BusinessNo.left(8), 8, u' ');
    r.Left(7, x.Number, 10);
}

} // namespace

MediaRecord UnusedNumberLine(const UnusedNumberSource &x, bool xWide)
{
    MediaRecord r(x.Company + u" 發票號碼:"_s + x.Number);
    unusedHead(r, x, xWide, QString());
    // Either branch fills 32 characters behind the head, 12 + 1 + 10 + 9 or 12 + 1 + 19, so the
    // kind stays at the same place.
    if (x.Zeros) {
        r.Zeros(12);
        r.Left(9, x.Kind, 1);
        r.Zeros(10);
        r.Left(11, QString(), 9);
    } else {
        r.Left(8, QString(), 12);
        r.Left(9, x.Kind, 1);
        r.Left(10, QString(), 19);
    }
    return r;
}

MediaRecord UnusedSummaryLine(const UnusedNumberSource &x, bool xWide)
{
    MediaRecord r(x.Company + u" 發票號碼:"_s + x.Number);
    // The buyer field carries the last number of the range without its two track letters:
    // AB12345699 gives 12345699.
    unusedHead(r, x, xWide, x.LastNumber.mid(2, 8));
    if (x.Zeros) {
        r.Zeros(12);
        r.Left(9, x.Kind, 1);
        r.Zeros(10);
        r.Left(11, QString(), 7);
    } else {
        r.Left(8, QString(), 12);
        r.Left(9, x.Kind, 1);
        r.Left(10, QString(), 17);
    }
    // The branches above write two characters fewer than in UnusedNumberLine, leaving room for the
    // mark A and a closing blank.
    r.Left(13, u"A"_s, 1);
    r.Left(14, QString(), 1);
    return r;
}

QString TrackFormat(const QString &xInvoiceKind)
{
    const QString kind = plat::trim(xInvoiceKind);
    if (kind == u"1"_s || kind == u"3"_s)
        return u"32"_s;
    if (kind == u"2"_s || kind == u"5"_s)
        return u"31"_s;
    if (kind == u"4"_s)
        return u"35"_s;
    return QString();
}

QString NextTrackNumber(const QString &xNumber)
{
    if (xNumber.size() != 10)
        return QString();
    bool digits = false;
    const qint64 value = xNumber.mid(2).toLongLong(&digits);
    if (!digits || !xNumber.at(0).isLetter() || !xNumber.at(1).isLetter())
        return QString();
    // Zero padding keeps eight digits: AB00000099 is followed by AB00000100. After AB99999999 the
    // result has eleven characters, which another call answers with an empty string.
    return xNumber.left(2) + QString::number(value + 1).rightJustified(8, u'0');
}

DeclaredLine ReadDeclaredLine(const QString &xLine)
{
    const QString line = plat::trim(xLine);
    // Positions start at 1 and follow the widths VoucherLine uses in the wide layout: 2, 9, 7, 5,
    // 8, 8, 10 and so on. Positions 74 to 79, its six-wide blank field, are passed over.
    const auto at = [&line](int from, int count) { return plat::codepage::copyBytes(line, from, count); };
    const auto whole = [&](int from, int count) {
        bool ok = false;
        const qint64 value = plat::trim(at(from, count)).toLongLong(&ok);
        return ok ? value : 0;
    };
    DeclaredLine d;
    const QString ym = at(19, 5);
    bool year = false;
    const int roc = ym.left(3).toInt(&year);
    // 11303 gives 113 + 1911 = 2024 and the month 03, so 202403. Without a readable year WJ002 is
    // not set here.
    if (year)
        d.WJ002 = QString::number(roc + 1911) + ym.mid(3, 2);
    d.WJ003 = at(1, 2);
    d.WJ004 = at(3, 9);
    d.WJ005 = at(12, 7);
    d.WJ007 = plat::trim(at(24, 8));
    d.WJ008 = plat::trim(at(32, 8));
    d.WJ009 = plat::trim(at(40, 10));
    d.WJ010 = whole(50, 12);
    d.WJ011 = plat::trim(at(62, 1));
    d.WJ012 = whole(63, 10);
    d.WJ013 = plat::trim(at(73, 1));
    d.WJ015 = plat::trim(at(80, 1));
    d.WJ016 = plat::trim(at(81, 1));
    return d;
}

QString DeclaredFileBusinessNo(const QString &xFileName)
{
    const QString name = QFileInfo(xFileName).fileName().toUpper();
    // Cuts at the first dot, then keeps eight characters: 12345678_1.txt gives 12345678. A name
    // without a dot is used whole up to that length.
    return name.left(name.indexOf(u'.') < 0 ? name.size() : name.indexOf(u'.')).left(8);
}
