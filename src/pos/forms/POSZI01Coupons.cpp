// TfrmPOSZI01: coupons with serial numbers - the check that turns a scanned
// coupon into a bill line, and the write-back when the bill is settled.
#include "pos/forms/POSZI01.h"

#include "core/Global.h"
#include "data/dmBase.h"
#include "platform/DelphiFormat.h"
#include "platform/Errors.h"
#include "platform/MessageService.h"
#include "pos/PosPayment.h"

#include <QScopeGuard>

using namespace Qt::StringLiterals;
using plat::db::DataSetState;

namespace {

const QString kServiceObject = u"DU_ZidivodO.Class1"_s;

// The serials on the bill's lines, with the store and bill of their line.
struct CouponLine {
    QString serial, store, bill;
};

QList<CouponLine> couponLines(TDataSet &xLines)
{
    QList<CouponLine> out;
    if (!xLines.active())
        return out;
    const int current = xLines.recNo();
    xLines.disableControls();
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

QVariantList TfrmPOSZI01::CouponRow(const QString &xSerial)
{
    Glb->ApServiceDataStr = u"DoMyValidate,Kind=POSWB,ID=V01"_s;
    const QVariant reply = dm->DoApService(u"DoMyValidate"_s,
        QVariantList { u"POSWB"_s, u"V01"_s, QString(), QVariant(QVariantList { xSerial }) }, Glb->ApDBName,
        kServiceObject);
    const QVariantList row = reply.toList();
    if (row.isEmpty())
        throw plat::Error(u"POSWB V01: no answer"_s);
    const int code = row.first().toInt();
    if (code == -1)
        return { 0 };
    if (code < -1)
        throw plat::Error(u"POSWB V01: "_s + QString::number(code));
    return row;
}

bool TfrmPOSZI01::DoCheckCoupon()
{
    if (qryMaster.state() == DataSetState::Browse) {
        ErrorMsg(u"已結帳完成!不可再修改."_s);
        return false;
    }
    if (!PosSet.isOnLine) {
        ShowMessage(u"離線模式!無法新增會員."_s);
        return false;
    }
    QString serial = InputText().trimmed();
    if (serial.isEmpty()) {
        if (!plat::messages().input(u"折價券"_s, u"請刷折價券條碼     "_s, serial))
            return false;
        serial = serial.trimmed();
        if (serial.isEmpty())
            return false;
    }
    Inputclear();
    if (qryHand1.state() == DataSetState::Edit || qryHand1.state() == DataSetState::Insert)
        qryHand1.post();
    if (!couponLines(qryHand1).isEmpty()) {
        ShowMessage(u"折價券只能用一張!!!"_s);
        return false;
    }
    QVariantList row;
    try {
        row = CouponRow(serial);
    } catch (const std::exception &) {
        ShowMessage(u"檢查折價券序號 無法連線!!!"_s);
        return false;
    }
    if (row.value(0).toInt() <= 0) {
        ShowMessage(u"折價券序號:"_s + serial + u" 不存在!!!"_s);
        return false;
    }
    const QString redeemedBy = row.value(13).toString().trimmed();
    if (!redeemedBy.isEmpty()) {
        ShowMessage(u"此序號已兌獎!單號:"_s + redeemedBy);
        throw plat::Abort();
    }
    BillTotal();
    const int minimum = plat::strToIntDef(row.value(14).toString().trimmed(), 0);
    if (int(qryMaster.fieldByName(u"PRICE"_s).asFloat()) < minimum) {
        ErrorMsg(u"未達最低消費金額:"_s + QString::number(minimum));
        Inputclear();
        return false;
    }
    const QString item = row.value(8).toString().trimmed();
    if (!DoProduct(item)) {
        ErrorMsg(u"找不到品號或條碼:"_s + item.toUpper());
        Inputclear();
        return false;
    }
    if (!NewItem())
        return false;
    SetBarCode(item);
    if (qryHand1.state() == DataSetState::Browse)
        qryHand1.edit();
    qryHand1.fieldByName(u"TB210"_s).setAsString(serial);
    return true;
}

void TfrmPOSZI01::DoUpdateCoupon()
{
    if (!PosSet.isOnLine || Glb->CustomID == u"RW_POS"_s)
        return;
    const QString member = M(u"CNO"_s);
    for (const CouponLine &line : couponLines(qryHand1)) {
        const QString statement = pos::couponWriteBack(member, line.store, line.bill, line.serial);
        Glb->ApServiceDataStr = u"TransactionSQL,SQL="_s + statement;
        QVariantList row;
        try {
            const QVariant reply = dm->DoApService(u"TransactionSQL"_s,
                QVariantList { QVariant(QVariantList { statement }), Glb->ApDBName }, Glb->ApDBName,
                kServiceObject);
            if (reply.toString() != u"Y"_s)
                throw plat::Error(reply.toString());
            row = CouponRow(line.serial);
        } catch (const std::exception &) {
            ShowMessage(u"XXX 回寫 折價券序號有誤!"_s);
            return;
        }
        // another bill settled the coupon first: its redemption stays
        const QString redeemedBy = row.value(13).toString().trimmed();
        if (row.value(0).toInt() > 0 && redeemedBy != line.bill)
            ShowMessage(u"此序號已兌獎!單號:"_s + redeemedBy);
    }
}
