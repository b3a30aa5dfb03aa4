/*
 * Checks coupon serials against the application server and records them as redeemed. SerialRefusal
 * fetches a coupon's row through CouponRow and hands it out, and MinimumRefusal and Item then read
 * other positions of that same row, so it must be filled first. On the bill a serial lives in
 * field TB210 of its line: MarkLine writes it there, and couponLines collects it again for the
 * one-coupon check and for WriteBack.
 */
#include "pos/PosCoupons.h"

#include "core/Global.h"
#include "data/dmBase.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"
#include "pos/PosBill.h"
#include "pos/PosPayment.h"

#include <QScopeGuard>

using namespace Qt::StringLiterals;
using plat::db::DataSetState;

namespace {

const QString kCouponService = u"DU_ZidivodO.Class1"_s;

// The serials on the bill's lines, with the store and bill of their line.
struct CouponLine {
    QString serial, store, bill;
};

// Walks the shared line dataset itself, so the cursor is put back afterwards; a closed dataset
// gives an empty list.
QList<CouponLine> couponLines(TDataSet &xLines)
{
    QList<CouponLine> out;
    if (!xLines.active())
        return out;
    const int current = xLines.recNo();
    xLines.disableControls();
    // Runs on a throw as well. The range test skips an empty dataset, and the record is restored
    // before the controls wake up.
    const auto restore = qScopeGuard([&xLines, current] {
        if (current > 0 && current <= xLines.recordCount())
            xLines.setRecNo(current);
        xLines.enableControls();
    });
    for (xLines.first(); !xLines.eof(); xLines.next()) {
        const QString serial = xLines.fieldByName(u"TB210"_s).asString().trimmed();
        if (!serial.isEmpty())
            out << CouponLine { serial, xLines.fieldByName(u"STORENO"_s).asString().trimmed(),
                xLines.fieldByName(u"POSNO"_s).asString().trimmed() };
    }
    return out;
}

} // namespace

QVariantList TPosCoupons::CouponRow(const QString &xSerial)
{
    Glb->ApServiceDataStr = u"DoMyValidate,Kind=POSWB,ID=V01"_s;
    const QVariant reply = bill.dm->DoApService(u"DoMyValidate"_s,
        QVariantList { u"POSWB"_s, u"V01"_s, QString(), QVariant(QVariantList { xSerial }) }, Glb->ApDBName,
        kCouponService);
    const QVariantList row = reply.toList();
    if (row.isEmpty())
        throw plat::Error(u"POSWB V01: no answer"_s);
    // The first element is a status: -1 becomes the row [0], anything lower raises, and the rest
    // passes through. Callers therefore need only test for a value above 0.
    const int code = row.first().toInt();
    if (code == -1)
        return { 0 };
    if (code < -1)
        throw plat::Error(u"POSWB V01: "_s + QString::number(code));
    return row;
}

QString TPosCoupons::SerialRefusal(const QString &xSerial, QVariantList &xRow)
{
    xRow.clear();
    if (!couponLines(bill.lines).isEmpty())
        return u"折價券只能用一張!!!"_s;
    try {
        // When the call throws, the assignment never happens and xRow stays empty.
        xRow = CouponRow(xSerial);
    } catch (const std::exception &) {
        return u"檢查折價券序號 無法連線!!!"_s;
    }
    if (xRow.value(0).toInt() <= 0)
        return u"折價券序號:"_s + xSerial + u" 不存在!!!"_s;
    const QString redeemedBy = xRow.value(13).toString().trimmed();
    if (!redeemedBy.isEmpty()) {
        bill.Message(u"此序號已兌獎!單號:"_s + redeemedBy);
        // Thrown outside the try block, so the abort is not mistaken for a lost connection.
        throw plat::Abort();
    }
    return QString();
}

QString TPosCoupons::MinimumRefusal(const QVariantList &xRow) const
{
    // A missing or unreadable minimum counts as 0. PRICE loses its decimals first: 499.9 against
    // 500 is refused.
    const int minimum = plat::strToIntDef(xRow.value(14).toString().trimmed(), 0);
    if (int(bill.master.fieldByName(u"PRICE"_s).asFloat()) < minimum)
        return u"未達最低消費金額:"_s + QString::number(minimum);
    return QString();
}

QString TPosCoupons::Item(const QVariantList &xRow)
{
    return xRow.value(8).toString().trimmed();
}

void TPosCoupons::MarkLine(const QString &xSerial)
{
    if (bill.lines.state() == DataSetState::Browse)
        bill.lines.edit();
    bill.lines.fieldByName(u"TB210"_s).setAsString(xSerial);
}

void TPosCoupons::WriteBack()
{
    if (!PosSet.isOnLine || Glb->CustomID == u"RW_POS"_s)
        return;
    const QString member = bill.M(u"CNO"_s);
    for (const CouponLine &line : couponLines(bill.lines)) {
        const QString statement = pos::couponWriteBack(member, line.store, line.bill, line.serial);
        Glb->ApServiceDataStr = u"TransactionSQL,SQL="_s + statement;
        QVariantList row;
        try {
            const QVariant reply = bill.dm->DoApService(u"TransactionSQL"_s,
                QVariantList { QVariant(QVariantList { statement }), Glb->ApDBName }, Glb->ApDBName,
                kCouponService);
            if (reply.toString() != u"Y"_s)
                throw plat::Error(reply.toString());
            // The update passes over a coupon held by another bill, so the row is read back to see
            // whose number it carries.
            row = CouponRow(line.serial);
        } catch (const std::exception &) {
            bill.Message(u"XXX 回寫 折價券序號有誤!"_s);
            return;
        }
        // another bill settled the coupon first: its redemption stays
        const QString redeemedBy = row.value(13).toString().trimmed();
        if (row.value(0).toInt() > 0 && redeemedBy != line.bill)
            bill.Message(u"此序號已兌獎!單號:"_s + redeemedBy);
    }
}
