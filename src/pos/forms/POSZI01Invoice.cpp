// The cashier form's e-invoice data: donation code, carrier, invoice number,
// the bill's package and tax kind, and the log of later changes.
#include "pos/forms/POSZI01.h"

#include "controls/ChoiceDialog.h"
#include "core/DateKinds.h"
#include "core/Global.h"
#include "core/IdChecks.h"
#include "core/SystemServices.h"
#include "core/TextUtils.h"
#include "data/OwnQuery.h"
#include "data/dmBase.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/Errors.h"
#include "platform/MessageService.h"
#include "pos/forms/ScanBarcode.h"

#include <QScopeGuard>

using namespace Qt::StringLiterals;
using plat::db::DataSetState;

// ----- donation code and carrier

void TfrmPOSZI01::DoTG253()
{
    if (MyState == msBrowse) {
        ShowTitle(u"結帳中才能輸入 愛 心 碼!"_s);
        return;
    }
    ShowStatus(20);
    Inputclear();
    QString code;
    // Leaving the dialog without confirming keeps the code already on the bill.
    if (!plat::messages().input(u"愛 心 碼"_s, u"刷條碼或鍵盤輸入3~7碼"_s, code))
        return;
    if (code.size() > 7) {
        ErrorMsg(u"愛 心 碼:"_s + code + u" 不正確."_s);
        return;
    }
    if (DontEdit(false))
        return;
    if (qryMaster.state() == DataSetState::Browse)
        qryMaster.edit();
    // An empty code is accepted and withdraws the donation: TG252 goes back to 0 and TG253 is
    // emptied. PrintVouch reads TG252 to decide whether to print.
    qryMaster.fieldByName(u"TG252"_s).setAsString(code.isEmpty() ? u"0"_s : u"1"_s);
    qryMaster.fieldByName(u"TG253"_s).setAsString(code);
    ShowTitle(u"愛 心 碼: "_s + code);
    ShowLed(code);
}

QString TfrmPOSZI01::ShowScanBarcode(const QString &xCaption, const QString &xPrompt, const QString &xDefault)
{
    return ::ShowScanBarcode(xCaption, xPrompt, xDefault);
}

// Asks for the carrier type, then its ID, and writes the three carrier fields only after the ID
// has passed the check for that type. Cancelling the type choice changes nothing.
void TfrmPOSZI01::DoTG254()
{
    if (MyState == msBrowse) {
        ShowTitle(u"結帳中才能輸入載具!"_s);
        return;
    }
    ShowStatus(19);
    Inputclear();
    int choice = 0;
    if (AskChoice(u"載具類別:"_s, u"&1.手機條碼||&2.自然人憑證條碼||&3.悠遊卡(未開放使用)"_s, choice)
        != plat::mrOk)
        return;
    QString type;
    // The chosen type decides both the code stored in TG254 and the check applied to the ID
    // further down. Choice 3 is listed but only answers that it is not available.
    if (choice == 1) {
        type = u"3J0002"_s;
    } else if (choice == 2) {
        type = u"CQ0001"_s;
    } else {
        if (choice == 3)
            ShowMessage(u"悠遊卡未開放使用!!!"_s);
        return;
    }
    const QString code = ShowScanBarcode(u"輸入載具ID"_s, u"刷條碼或感應"_s, QString()).toUpper();
    const auto edit = [this] {
        if (qryMaster.state() == DataSetState::Browse)
            qryMaster.edit();
    };
    // An empty scan means no carrier ID. If a type was stored before, both IDs are emptied and
    // TG254 takes the type just chosen; otherwise the bill is left untouched.
    if (code.isEmpty()) {
        if (!M(u"TG254"_s).isEmpty()) {
            edit();
            qryMaster.fieldByName(u"TG254"_s).setAsString(type);
            qryMaster.fieldByName(u"TG255"_s).setAsString(QString());
            qryMaster.fieldByName(u"TG256"_s).setAsString(QString());
        }
        return;
    }
    QString message;
    if (!(choice == 1 ? CheckMobileBarcode(code, message) : CheckCitizenBarcode(code, message))) {
        ShowMessage(message);
        return;
    }
    // The scan yields one code, so the visible ID in TG255 and the hidden ID in TG256 are the
    // same.
    const QString hidden = code;
    if (DontEdit(false))
        return;
    edit();
    qryMaster.fieldByName(u"TG254"_s).setAsString(type);
    qryMaster.fieldByName(u"TG255"_s).setAsString(code.toUpper());
    qryMaster.fieldByName(u"TG256"_s).setAsString(hidden.toUpper());
    ShowTitle(u"載具輸入完成"_s);
    // The customer display gets an empty text rather than the carrier ID, unlike the donation
    // code, which is shown.
    ShowLed(QString());
}

// ----- invoice number

bool TfrmPOSZI01::SetTaxno()
{
    return checkout.SetTaxno();
}

bool TfrmPOSZI01::CheckTAXNO()
{
    // The checkout object gets the saving step as a callback, because the bill's dataset is stored
    // through this form.
    return checkout.CheckTAXNO([this] { UpdateClient(&qryMaster); });
}

// ----- package kind and tax kind of the bill

bool TfrmPOSZI01::CheckTA056TA057()
{
    // An empty refusal text means the package and tax kinds agree. The item check of a line
    // cancels the line when this returns false.
    const QString refusal = bill.PackageRefusal();
    if (refusal.isEmpty())
        return true;
    ShowTitle(refusal);
    ShowMessage(refusal);
    return false;
}

// ----- operation log

void TfrmPOSZI01::DoSYSSA_LOG(const QString &xAction, const QString &xOld, const QString &xNew)
{
    // The short form fills in this form's own program, database and user.
    DoSYSSA_LOG(PRID, FDBName, FUserID, xAction, xOld, xNew);
}

bool TfrmPOSZI01::DoSYSSA_LOG(const QString &xPRID, const QString &xDBNAME, const QString &xUSERID,
    const QString &xTYPE, const QString &xOldStr, const QString &xNewStr)
{
    return TPosCheckout::WriteChangeLog(*dm, xPRID, xDBNAME, xUSERID, xTYPE, xOldStr, xNewStr);
}
