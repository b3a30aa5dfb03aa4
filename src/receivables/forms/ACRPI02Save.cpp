// Saving and confirming a closing bill: the header and line checks, the save's
// stops, the vetoes of confirming and voiding, and the actions on a saved bill
// (its invoice data, the void mark of its invoice, the invoice print).
#include "receivables/forms/ACRPI02.h"

#include "core/CallWork.h"
#include "core/ClientDataSet.h"
#include "core/DataSetHelpers.h"
#include "data/dmBase.h"
#include "platform/Errors.h"
#include "receivables/ClosingBill.h"
#include "receivables/forms/ACRPI02D.h"

#include <QAction>
#include <QScopeGuard>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The invoice fields the invoice dialog edits.
const QStringList kInvoiceFields { u"TA016"_s, u"TA015"_s, u"TA007"_s, u"TA011"_s, u"TA008"_s, u"TA056"_s,
    u"TA012"_s, u"TA019"_s, u"TA057"_s, u"TA017"_s, u"TA018"_s };

} // namespace

// ----- checks before a row is posted

bool TfrmACRPI02::CheckDataSet(TDataSet *xDataSet)
{
    // Lines are judged by CheckLine and the header right here. A dataset that is not in edit state
    // passes once the base check has agreed. Both header checks run even when the first one fails,
    // so a single attempt can show both messages.
    if (!TfrmDouble::CheckDataSet(xDataSet))
        return false;
    if (xDataSet == &qryDetail)
        return IsEditing(qryDetail) ? CheckLine() : true;
    if (xDataSet != &qryMaster || !IsEditing(qryMaster))
        return true;
    bool passed = true;
    const QString kind = MS(u"TA011"_s);
    if (MS(u"TA008"_s).isEmpty() && (kind == u"2" || kind == u"4")) {
        DSMessage(u"E"_s, u"000003"_s, { u"客戶全名"_s });
        passed = false;
    }
    if (MS(u"TA001C2"_s) == u"66" && MS(u"TA052"_s).isEmpty()) {
        DSMessage(u"E"_s, u"000003"_s, { u"流程代號"_s });
        passed = false;
    }
    return passed;
}

// Stops at the first blank required field, then at a missing TB021. A kind not named in the
// branches, such as 3 or 8, needs neither TB005 nor TB006 but still goes through the TB021 test.
bool TfrmACRPI02::CheckLine()
{
    const QString kind = DS(u"TB004"_s);
    QStringList required;
    if (kind == u"1" || kind == u"2" || kind == u"4" || kind == u"5" || kind == u"7" || kind == u"A")
        required = { u"TB005"_s, u"TB006"_s };
    else if (kind == u"6")
        required = { u"TB005"_s, u"TB006"_s, u"TB013"_s };
    for (const QString &name : std::as_const(required))
        if (DS(name).isEmpty()) {
            DSMessage(u"E"_s, u"000003"_s, { Label(qryDetail, name) });
            return false;
        }
    if (kind == u"1" || kind == u"2" || kind == u"4")
        CheckSpecialDuplicate();
    // TB021 must be filled in two cases: TB010 is not zero, TB013 is blank and AA or BB is Y; or
    // TB013 is filled and TB013C1 is Y. So TB010 = 50 with TB013 blank and AA = Y refuses the
    // line, while TB010 = 0 with TB013 blank passes whatever AA and BB hold.
    const bool department = DS(u"TB021"_s).isEmpty()
        && ((D(u"TB010"_s).asFloat() != 0 && DS(u"TB013"_s).isEmpty() && (AA == u"Y" || BB == u"Y"))
            || (!DS(u"TB013"_s).isEmpty() && DS(u"TB013C1"_s) == u"Y"));
    if (department) {
        DSMessage(u"E"_s, u"100360"_s);
        return false;
    }
    return true;
}

// Looks for another line with the same TB005 and TB006 and a blank TB007. The walk moves the
// cursor of Body1Clone, not that of qryDetail, and TB003 tells the current line from its own copy.
// False means that no such line exists or that the copy could not be made.
bool TfrmACRPI02::CheckSpecialDuplicate()
{
    if (!CopyDetailToClone())
        return false;
    const QString type = DS(u"TB005"_s), number = DS(u"TB006"_s), serial = DS(u"TB003"_s);
    for (Body1Clone.first(); !Body1Clone.eof(); Body1Clone.next()) {
        const auto value
            = [this](const QString &xName) { return Body1Clone.fieldByName(xName).asString().trimmed(); };
        if (value(u"TB003"_s) != serial && value(u"TB005"_s) == type && value(u"TB006"_s) == number
            && value(u"TB007"_s).isEmpty())
            return true;
    }
    return false;
}

// ----- saving

bool TfrmACRPI02::DoMyOk()
{
    if (!isEditing())
        return false;
    // Each stop goes through RetryEdit, because the post below has already ended the header's edit
    // state and the user has to be able to correct the bill.
    const auto stop = [this](const QString &xCode, const QVariantList &xArgs = {}) {
        DSMessage(u"E"_s, xCode, xArgs);
        RetryEdit(&qryMaster);
        return false;
    };
    try {
        // The header is posted first, so the tests below read a finished row. A plat::Abort raised
        // anywhere in this block ends the save quietly in the catch, with the header handed to
        // RetryEdit.
        if (IsEditing(qryMaster))
            qryMaster.post();
        // CheckDataSet has the same rule but skips a header that is not in edit state; here it
        // holds for each save.
        if (MS(u"TA001C2"_s) == u"66" && MS(u"TA052"_s).isEmpty())
            return stop(u"000003"_s, { Label(qryMaster, u"TA052"_s) });
        // With system value 26 at 2, TA041 plus TA042 may not exceed the first column found for
        // TA001. If that is 1000, 950 + 50 passes and 950 + 51 stops; no row found means no
        // ceiling.
        if (GetSysValue(26).trimmed() == u"2") {
            const QStringList ceiling = Check(u"CMSMQ"_s, u"V60"_s, { MS(u"TA001"_s) });
            if (!ceiling.isEmpty()
                && M(u"TA041"_s).asFloat() + M(u"TA042"_s).asFloat() > ceiling.value(0).toDouble())
                return stop(u"200006"_s);
        }
        // A negative TA017 counts as a credit and skips the next two tests. Otherwise the number
        // is looked up unless it is blank or the kind is 6.
        const bool credit = M(u"TA017"_s).asFloat() < 0;
        const QString kind = MS(u"TA011"_s), number = MS(u"TA015"_s);
        if (!credit && kind == u"3" && MS(u"TA012"_s) == u"2")
            return stop(u"100023"_s, { Label(qryMaster, u"TA012"_s) });
        if (!credit && kind != u"6" && !number.isEmpty()) {
            const QString code = CheckInvoiceNumber();
            if (!code.isEmpty())
                return stop(code);
        }
        if (!CheckMainBodyTax()) {
            RetryEdit(&qryMaster);
            return false;
        }
        // Cleared before the save, so that a duplicate key noted in an earlier attempt is not
        // taken for the cause of a later failure.
        IWantIt = false;
        if (!CheckTA015())
            return stop(u"100566"_s);
        // The posts above and in CheckMainBodyTax closed the header's edit, and the base save is
        // entered with it open again.
        qryMaster.edit();
    } catch (const plat::Abort &) {
        RetryEdit(&qryMaster);
        return false;
    }
    // Errorhandled reopens the header only if qryMasterReconcileError has noted a duplicate key;
    // after other failures the bill stays as the base left it.
    if (!TfrmDouble::DoMyOk()) {
        Errorhandled();
        return false;
    }
    dm->UpdateGetMoney(1, MS(u"TA027"_s), &qryDetail);
    return true;
}

// Returns a message code, or an empty string when the number may be used. A holder with this
// bill's own TA001 and TA002 is accepted, so a bill saved again does not clash with itself.
QString TfrmACRPI02::CheckInvoiceNumber()
{
    const QString number = MS(u"TA015"_s);
    const QStringList holder = Check(u"ACRTA"_s, u"V04"_s, { number });
    if (!holder.isEmpty() && (holder.value(1) != MS(u"TA001"_s) || holder.value(2) != MS(u"TA002"_s)))
        return u"100154"_s;
    if (Check(u"TAXMB"_s, u"V05"_s, { MS(u"TA016"_s).left(6), MS(u"TA011"_s), QString(), number }).isEmpty())
        return u"100068"_s;
    return QString();
}

// If COPTG knows the invoice number, one line of the bill must carry the TB005 and TB006 of the
// slip found. The check passes without a search when the number is blank, when TA017 plus TA018 is
// below zero, when no slip is found or when the detail is closed.
bool TfrmACRPI02::CheckTA015()
{
    const QString number = MS(u"TA015"_s);
    if (number.isEmpty() || M(u"TA017"_s).asFloat() + M(u"TA018"_s).asFloat() < 0)
        return true;
    const QStringList slip = Check(u"COPTG"_s, u"V13"_s, { number });
    if (slip.isEmpty() || !qryDetail.active())
        return true;
    if (IsEditing(qryDetail))
        qryDetail.post();
    qryDetail.disableControls();
    // The guard turns the controls back on at both returns below, and also if a step of the walk
    // throws.
    const auto restore = qScopeGuard([this] { qryDetail.enableControls(); });
    for (qryDetail.first(); !qryDetail.eof(); qryDetail.next())
        if (DS(u"TB005"_s) == slip.value(0) && DS(u"TB006"_s) == slip.value(1))
            return true;
    return false;
}

bool TfrmACRPI02::Errorhandled()
{
    if (!IWantIt)
        return false;
    RetryEdit(&qryMaster);
    return true;
}

// Shows a key clash on COPTL with the same code CheckInvoiceNumber uses for a taken number, and
// sets IWantIt for Errorhandled. Other errors go to the base.
void TfrmACRPI02::qryMasterReconcileError(
    TDataSet *DataSet, const QString &xMessage, int xErrorCode, plat::db::UpdateStatus UpdateKind)
{
    if (xMessage.contains(u"duplicate key in object 'COPTL'"_s)) {
        IWantIt = true;
        DSMessage(u"E"_s, u"100154"_s);
        return;
    }
    TfrmDouble::qryMasterReconcileError(DataSet, xMessage, xErrorCode, UpdateKind);
}

// ----- confirming, void and un-void

bool TfrmACRPI02::DoCallConfirm(TConfirmAction xAction)
{
    if (!TfrmDouble::DoCallConfirm(xAction))
        return false;
    const auto refuse = [this](const QString &xCode, const QVariantList &xArgs = {}) {
        DSMessage(u"E"_s, xCode, xArgs);
        return false;
    };
    if (xAction == daCancelConfirm) {
        if (MS(u"TA049"_s) == u"Y")
            return refuse(u"100414"_s);
        // Anything but N refuses, a blank included.
        if (MS(u"TA053"_s) != u"N")
            return refuse(u"100402"_s);
        const QStringList receipt = Check(u"ACRTG"_s, u"V01"_s, { MS(u"TA001"_s), MS(u"TA002"_s) });
        // A receipt blocks the action unless its first column is V.
        if (!receipt.isEmpty() && receipt.value(0) != u"V")
            return refuse(u"100373"_s, { MS(u"TA001"_s), MS(u"TA002"_s), QString() });
    }
    if (xAction == daCancelNoUse) {
        if (!MS(u"TA050"_s).isEmpty())
            return refuse(u"100415"_s);
        const QString nature = MS(u"TA001C2"_s);
        const bool returnLine = qryDetail.active() && !qryDetail.isEmpty() && DS(u"TB004"_s) == u"8";
        if (nature == u"62" || nature == u"65" || returnLine)
            return refuse(u"100376"_s);
        if (MS(u"TA019"_s) == u"Y")
            return refuse(u"100561"_s);
    }
    if (xAction == daCancelConfirm && GetSysValue(26).trimmed() == u"2") {
        // The key is TA001, a hyphen and TA002. Only blanks at the end are cut, so any padding
        // before the hyphen stays part of the key.
        QString key = M(u"TA001"_s).asString() + u'-' + M(u"TA002"_s).asString();
        while (key.endsWith(u' '))
            key.chop(1);
        if (!Check(u"TISTA"_s, u"V60"_s, { key }).isEmpty())
            return refuse(u"200007"_s);
    }
    return true;
}

// ----- actions on a saved bill

bool TfrmACRPI02::PrepareInvoiceChange()
{
    // Both callers return on false before they reach SetToolBar, so the button stays disabled
    // after this refusal.
    if (GetSysValue(26).trimmed() == u"2" && !MS(u"TA015"_s).isEmpty() && MS(u"TA011"_s) == u"A") {
        DSMessage(u"E"_s, u"200016"_s);
        btnReconfirm->setEnabled(false);
        return false;
    }
    // TA013 = Y with a TAXMC row refuses the change outright; without such a row the dialog still
    // opens, but on read-only fields. The flag is written in both directions, which also frees
    // fields locked by an earlier call.
    const bool entries = MS(u"TA013"_s) == u"Y";
    if (entries && !Check(u"TAXMC"_s, u"V05"_s, { MS(u"TA001"_s), MS(u"TA002"_s) }).isEmpty()) {
        DSMessage(u"E"_s, u"100630"_s);
        return false;
    }
    for (const QString &name : kInvoiceFields)
        if (TField *field = qryMaster.findField(name))
            field->readOnly = entries;
    return true;
}

// Writes the header on its own, without the checks of DoMyOk. If the write fails, the pending
// change is dropped.
void TfrmACRPI02::ApplyInvoiceChange()
{
    if (!IsEditing(qryMaster))
        return;
    qryMaster.post();
    if (!UpdateClient(&qryMaster))
        qryMaster.cancelUpdates();
}

void TfrmACRPI02::BtnReConfirmClick()
{
    if (!qryMaster.active() || qryMaster.isEmpty() || !PrepareInvoiceChange())
        return;
    QVariant answer;
    if (ShowACRPI02D(this, 0, answer, 400, 770))
        ApplyInvoiceChange();
    SetToolBar();
}

void TfrmACRPI02::btnInvalid_InvNoClick()
{
    if (!qryMaster.active() || qryMaster.isEmpty())
        return;
    if (!IsEditing(qryMaster))
        qryMaster.edit();
    TField &mark = M(u"TA019"_s);
    // PrepareInvoiceChange may have locked TA019, so the lock is lifted for this one write and
    // then put back as it was. N turns into Y; whatever else the field held, a blank included,
    // turns into N.
    const bool readOnly = std::exchange(mark.readOnly, false);
    const bool voided = mark.asString().trimmed() == u"N";
    mark.setAsString(voided ? u"Y"_s : u"N"_s);
    mark.readOnly = readOnly;
    btnInvalid_InvNo->setChecked(voided);
    qryMaster.post();
    // Written at once, outside the bill's save.
    if (!UpdateClient(&qryMaster))
        qryMaster.cancelUpdates();
    SetToolBar();
}

void TfrmACRPI02::btnPrint2Click()
{
    if (MS(u"TA025"_s) != u"Y") {
        ShowMessage(u"未確認!"_s);
        return;
    }
    if (MS(u"TA015"_s).isEmpty()) {
        ShowMessage(u"發票號碼空白!"_s);
        return;
    }
    const auto [program, value]
        = ClosingBill::InvoicePrintCall(MS(u"TA011"_s), MS(u"TA001"_s), MS(u"TA002"_s));
    // CallWork carries the call to the child form, so its fields are filled before MyShowChild.
    CallWork->ownerPrId = PRID;
    CallWork->prId = program;
    CallWork->defaultValue = value;
    MyShowChild(u'(' + program + u')', true);
}
