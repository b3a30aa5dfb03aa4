// TfrmPOSZI01: coupons with serial numbers - the input of a scanned coupon and
// its line; the checks and the write-back are TPosCoupons'.
#include "pos/forms/POSZI01.h"

#include "core/Global.h"
#include "platform/Errors.h"
#include "platform/MessageService.h"

using namespace Qt::StringLiterals;
using plat::db::DataSetState;

QVariantList TfrmPOSZI01::CouponRow(const QString &xSerial)
{
    return coupons.CouponRow(xSerial);
}

bool TfrmPOSZI01::DoCheckCoupon()
{
    // Coupons go on an open bill only. The result is true once the coupon's line exists and
    // carries its serial.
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
    // The line being entered is posted first, so that BillTotal below counts it.
    if (qryHand1.state() == DataSetState::Edit || qryHand1.state() == DataSetState::Insert)
        qryHand1.post();
    QVariantList row;
    const QString refusal = coupons.SerialRefusal(serial, row);
    if (!refusal.isEmpty()) {
        ShowMessage(refusal);
        return false;
    }
    // Brings the total up to date before the coupon's minimum is checked.
    BillTotal();
    const QString below = coupons.MinimumRefusal(row);
    if (!below.isEmpty()) {
        ErrorMsg(below);
        Inputclear();
        return false;
    }
    const QString item = TPosCoupons::Item(row);
    if (!DoProduct(item)) {
        ErrorMsg(u"找不到品號或條碼:"_s + item.toUpper());
        Inputclear();
        return false;
    }
    if (!NewItem())
        return false;
    SetBarCode(item);
    // Comes last because the serial goes on the line that NewItem and SetBarCode have just made.
    coupons.MarkLine(serial);
    return true;
}

void TfrmPOSZI01::DoUpdateCoupon()
{
    // BillSum calls this after its commit, so a bill that failed to save writes no coupon back.
    coupons.WriteBack();
}
