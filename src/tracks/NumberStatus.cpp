/*
 * Turns the upload, void and confirm flags of the document carrying a number into a status digit,
 * a must-upload mark and a message. OfSlip or OfBill picks the status first and Adjust then
 * corrects it in place, so Adjust needs a status already set. The functions read only their
 * arguments; xLow selects between the paired digits for numbers up to or beyond the last used one.
 */
#include "tracks/NumberStatus.h"

using namespace Qt::StringLiterals;

namespace NumberStatus {

namespace {

bool is(const QString &xFlag, const char16_t *xValue)
{
    return xFlag == QStringView(xValue);
}

} // namespace

bool NeedsReturn(const Flags &xSlip, bool xPlv)
{
    // OfSlip applies rule B on this same test, so a caller can use it to decide whether to look up
    // a return before calling OfSlip.
    return xPlv && xSlip.found && is(xSlip.uploaded, u"Y") && is(xSlip.voided, u"Y");
}

Result OfSlip(const Flags &s, bool xLow, bool xPlv, const SalesReturn &xReturn)
{
    Result r;
    if (!s.found) {
        r.status = xLow ? u"3"_s : u"4"_s;
        return r;
    }
    // Rules A to G test disjoint flag combinations, so at most one of them sets the result and
    // their order does not matter.
    const QString &u = s.uploaded, &v = s.voidUploaded, &c = s.voided, &k = s.confirm;
    // Unconfirmed slips get 5 when low and 8 when high in rules A, B and C.
    const QString lowOrHigh5 = xLow ? u"5"_s : u"8"_s;
    // A
    if (is(u, u"Y") && is(v, u"N") && is(c, u"N")) {
        r.status = xLow ? u"1"_s : u"6"_s;
        if (is(k, u"N"))
            r.status = lowOrHigh5;
        else if (is(k, u"V")) {
            r.status = u"0"_s;
            r.message = u"確認碼有誤:作廢"_s;
        }
    }
    // B
    if (NeedsReturn(s, xPlv)) {
        r.status = xLow ? u"2"_s : u"7"_s;
        if (is(k, u"Y")) {
            if (!xReturn.found) {
                r.status = u"0"_s;
                r.message = u"確認碼有誤:沒做銷退,確認碼應作廢才對!!"_s;
            } else if (is(xReturn.TI019, u"N") || is(xReturn.TI019, u"V")) {
                r.status = u"0"_s;
                r.message = u"銷退有誤:銷退的確認碼應為確認, 目前為"_s + xReturn.TI019 + u"!!"_s;
            }
        } else if (is(k, u"N")) {
            r.status = lowOrHigh5;
            r.message = xReturn.found
                ? u"銷貨單未確認,卻有銷退單"_s + xReturn.TI001 + u'-' + xReturn.TI002 + u"!!"_s
                : u"沒有銷退單, 建議銷貨單作廢!!"_s;
        } else if (is(k, u"V") && xReturn.found) {
            r.message = u"銷貨單作廢,卻有銷退單!!"_s;
        }
    }
    // C
    if (is(u, u"N") && is(v, u"N") && is(c, u"N")) {
        if (is(k, u"Y")) {
            r.status = u"0"_s;
            r.mustUpload = u"Y"_s;
            r.message = u"發票應上傳,卻沒上傳!!"_s;
        } else if (is(k, u"N"))
            r.status = lowOrHigh5;
        else
            r.status = u"3"_s;
    }
    // D
    if (is(u, u"N") && is(v, u"N") && is(c, u"Y"))
        r.status = u"3"_s;
    // E, F, G
    if (is(u, u"Y") && is(v, u"Y") && is(c, u"N")) {
        r.status = u"0"_s;
        r.message = u"發票作廢上傳碼=Y,但發票卻沒作廢!!"_s;
    }
    if (is(u, u"N") && is(v, u"Y") && is(c, u"N")) {
        r.status = u"0"_s;
        r.message = u"發票作廢上傳碼=Y,但發票卻沒上傳和作廢!!"_s;
    }
    if (is(u, u"N") && is(v, u"Y") && is(c, u"Y")) {
        r.status = u"0"_s;
        r.message = u"發票沒上傳, 發票作廢上傳碼卻=Y!!"_s;
    }
    return r;
}

Result OfBill(const Flags &b, bool xLow)
{
    Result r;
    if (!b.found)
        r.status = xLow ? u"3"_s : u"4"_s;
    else if (is(b.cancel, u"Y"))
        r.status = xLow ? u"2"_s : u"7"_s;
    else
        r.status = xLow ? u"1"_s : u"6"_s;
    return r;
}

void Adjust(Result &r, const Flags &d)
{
    const QString &u = d.uploaded, &v = d.voidUploaded, &c = d.voided;
    // OfSlip gives 1 or 6 only to uploaded slips, so this branch changes bills alone. A bill with
    // status 1 and upload, void upload and void flags N, N, Y becomes 3; with N, N, N it keeps 1
    // but must be uploaded.
    if (r.status == u"1" || r.status == u"6") {
        if (is(c, u"Y") && is(v, u"N") && is(u, u"N"))
            r.status = u"3"_s;
        else if (is(u, u"N"))
            r.mustUpload = u"Y"_s;
    } else if (r.status == u"2" || r.status == u"7") {
        // A document uploaded before its void keeps 2 or 7 and is marked, because the void itself
        // still has to be uploaded.
        if (is(v, u"N") && is(u, u"Y"))
            r.mustUpload = u"Y"_s;
        else if (is(v, u"N") && is(u, u"N"))
            r.status = u"3"_s;
    }
}

} // namespace NumberStatus
