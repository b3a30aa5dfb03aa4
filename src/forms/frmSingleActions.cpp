// Confirming, void and un-void, attachments and the FTP export of the maintenance form base.
#include "forms/frmSingle.h"

#include "core/FtpTransfer.h"
#include "core/Messages.h"
#include "core/SqlBuilders.h"
#include "data/dmBase.h"
#include "jobs/PostingHost.h"
#include "platform/Errors.h"
#include "platform/MessageService.h"
#include "platform/TrimText.h"

#include <QAction>
#include <QDir>
#include <QStatusBar>

using namespace Qt::StringLiterals;

namespace {

// The slot is a function-local static, so it is built on first use and a registration made during
// start-up finds it ready. It is returned by reference: RegisterAttachManager assigns to it and
// DoAttach tests and calls the same object, where an empty function counts as false.
AttachManagerFn &attachManager()
{
    static AttachManagerFn fn;
    return fn;
}

} // namespace

void RegisterAttachManager(AttachManagerFn xFn)
{
    attachManager() = std::move(xFn);
}

// ----- confirming, void and un-void

bool TfrmSingle::DoCallConfirm(TConfirmAction xAction)
{
    (void)xAction;
    return true;
}

// The inner list goes by position: three fixed entries, one per master key, then flag, time,
// confirm date and program code. With MasterKeys "A,B" that makes nine entries, the keys at index
// 3 and 4 and FLAG at 5. A missing FLAG column or an unset ConfirmDateField still puts in 0 or an
// empty string, so the later entries do not shift.
QVariantList TfrmSingle::ConfirmOption(bool xDo)
{
    QVariantList inner { QString(), u"N"_s, xDo ? u"DO"_s : u"UNDO"_s };
    for (const QString &key : SplitFields(MasterKeys))
        inner << qryMaster.fieldByName(key).asString();
    inner << (qryMaster.findField(u"FLAG"_s) ? qryMaster.fieldByName(u"FLAG"_s).value() : QVariant(0));
    inner << NowDate();
    inner << (ConfirmDateField.isEmpty() ? QString() : qryMaster.fieldByName(ConfirmDateField).asString());
    inner << PRID;
    // The inner list is wrapped in a QVariant so that it stays one element, the sixth of the outer
    // list.
    return QVariantList { QString(u"TXN"_s + TransManagerID), FCompanyID, u"S"_s, FUserID, PRID,
        QVariant(inner) };
}

// Leaves the new state as posted but unsaved changes on the lines; Confirm writes them together
// with the header. Does nothing when the form names no line state field, the lines are closed or
// the column is absent.
void TfrmSingle::CarryConfirmState(const QString &xState)
{
    if (DetailConfirmField.isEmpty() || !qryHand1.active() || !qryHand1.findField(DetailConfirmField))
        return;
    // Posting a line runs the total hooks, and a change of state alone alters no amount. If a post
    // raises, the restore below is skipped and Confirm puts the flag back from its own copy.
    const bool sums = FSumOn;
    FSumOn = false;
    for (qryHand1.first(); !qryHand1.eof(); qryHand1.next()) {
        qryHand1.edit();
        qryHand1.fieldByName(DetailConfirmField).setAsString(xState);
        qryHand1.post();
    }
    FSumOn = sums;
}

// Two routes: void and un-void are written here through the form's own datasets and save
// transaction, while confirm and unconfirm are handed to the posting host. Both end in browse
// state with the lines reopened, and the result tells whether the database took the change.
bool TfrmSingle::Confirm(TConfirmAction xAction)
{
    if (isEditing() || !qryMaster.active() || qryMaster.isEmpty() || MasterConfirmField.isEmpty())
        return false;
    if (!ConfirmPower) {
        ShowMessage(LangText(u"無確認權限!"_s, u"No right to confirm!"_s));
        return false;
    }
    // The form's own veto, asked before anything is changed.
    if (!DoCallConfirm(xAction))
        return false;
    if (xAction == daNoUse || xAction == daCancelNoUse) {
        const QString current = plat::trim(qryMaster.fieldByName(MasterConfirmField).asString());
        // A confirmed document has posted its effects: it is unconfirmed before it can be voided.
        if (xAction == daNoUse && current == u"Y") {
            ShowMessage(LangText(u"已確認的單據不可作廢!"_s, u"A confirmed document cannot be voided!"_s));
            return false;
        }
        // Un-voiding gives "N", so the document comes back unconfirmed.
        const QString state = xAction == daNoUse ? u"V"_s : u"N"_s;
        const bool sums = FSumOn;
        FSumOn = false;
        try {
            // Set before edit() so that code run by the edit and post sees the form as editing;
            // the failure path and the normal end both set it back to msBrowse.
            MyState = msEdit;
            qryMaster.edit();
            qryMaster.fieldByName(MasterConfirmField).setAsString(state);
            if (!ConfirmUserField.isEmpty())
                qryMaster.fieldByName(ConfirmUserField).setAsString(FUserID);
            qryMaster.post();
            CarryConfirmState(state);
        } catch (const std::exception &e) {
            FSumOn = sums;
            ShowMessage(plat::errorText(e));
            // A failure can come halfway, say at the third of five lines, with the header and two
            // lines already posted. A row still being edited is cancelled first, then
            // cancelUpdates drops the posted changes, so no part of the new state remains to be
            // saved.
            for (TFormDataSet *dataSet : SavedDataSets())
                if (dataSet->active()) {
                    if (IsEditing(*dataSet))
                        dataSet->cancel();
                    dataSet->cancelUpdates();
                }
            MyState = msBrowse;
            SetToolBar();
            return false;
        }
        FSumOn = sums;
        const bool saved = ApplyInTransaction(SavedDataSets());
        // A failed transaction leaves its changes pending; without this the next save would write
        // the void after all.
        if (!saved)
            for (TFormDataSet *dataSet : SavedDataSets())
                if (dataSet->active())
                    dataSet->cancelUpdates();
        MyState = msBrowse;
        DoHandOpen();
        SetToolBar();
        return saved;
    }
    PostingHost *host = postingHost();
    if (!host) {
        ShowMessage(PostingNotAvailableText());
        return false;
    }
    QString error, description;
    bool done = false;
    try {
        done = host->ConfirmByTxnCode(
            ConfirmOption(xAction == daConfirm), this, error, &qryMaster, description);
    } catch (const std::exception &e) {
        error = plat::errorText(e);
    }
    // A success only beeps; a failure shows its text.
    if (done)
        plat::messages().beep();
    else if (!error.isEmpty())
        ShowMessage(error);
    else if (!description.isEmpty())
        ShowMessage(description);
    // Read again after success and failure alike, because the host works on the database and the
    // rows held here may no longer match it.
    RefreshDocument();
    DoHandOpen();
    SetToolBar();
    return done;
}

// The keys are read before the refresh, since afterwards the cursor may stand on another row.
// Without master keys it is a plain refresh.
void TfrmSingle::RefreshDocument()
{
    const QStringList keys = SplitFields(MasterKeys);
    QVariantList values;
    for (const QString &key : keys)
        values << plat::trimRight(qryMaster.fieldByName(key).asString());
    qryMaster.refresh();
    if (keys.isEmpty()
        || (qryMaster.active() && !qryMaster.isEmpty()
            && qryMaster.locate(keys.join(u';'), keys.size() == 1 ? values.first() : QVariant(values))))
        return;
    // A document the master's condition does not list (a new one) is read on its keys.
    QStringList terms;
    // Quotes inside a key are doubled to keep the literal whole: the value A'1 becomes N'A''1'.
    for (qsizetype i = 0; i < keys.size(); ++i)
        terms << keys[i] + u"=N'"_s + values[i].toString().replace(u"'"_s, u"''"_s) + u'\'';
    // SetTableIndex switches to the browse page, so the page the user was on is remembered and
    // shown again.
    QWidget *page = PageControl1->currentWidget();
    SetTableIndex(&qryMaster, terms.join(u" AND "_s), QString());
    PageControl1->setCurrentWidget(page);
}

bool TfrmSingle::DoMyNoUse()
{
    if (MasterConfirmField.isEmpty() || !qryMaster.active() || qryMaster.isEmpty())
        return false;
    // Works as a toggle: "V" asks for un-void, everything else for void, and Confirm then refuses
    // the void of a "Y" document.
    const bool isVoid = plat::trim(qryMaster.fieldByName(MasterConfirmField).asString()) == u"V";
    return Confirm(isVoid ? daCancelNoUse : daNoUse);
}

// ----- attachments and export

void TfrmSingle::DoAttach()
{
    if (!qryMaster.active() || qryMaster.isEmpty() || isEditing())
        return;
    if (!attachManager()) {
        ShowMessage(LangText(u"附件管理尚未提供!"_s, u"Attachments are not available!"_s));
        return;
    }
    attachManager()(FCompanyID, FDBName, dm->SysConnection.connectionString(), FUserID, PRID,
        GetKeyValues(&qryMaster, MasterKeys, u"||"_s), MasterKeys, u"1"_s, false);
}

bool TfrmSingle::DoExportFtp(const QString &xPath, const QStringList &xFileList)
{
    const QString archiveName = PRID + u".7z"_s;
    QStringList log;
    // Zero means packed. The log is listed before the result is tested, so the packer's lines also
    // show when it failed.
    const int packed = Zip7zFileList(this, QDir(xPath).filePath(archiveName), xPath, xFileList, log);
    for (const QString &line : std::as_const(log))
        addResult(line);
    if (packed != 0)
        return false;
    if (ExportFtpHost.isEmpty()) {
        addResultError(LangText(u"未設定 FTP 主機"_s, u"No FTP host set"_s));
        return false;
    }
    QString error;
    if (!FtpOpen(this, true, ExportFtpPort, ExportFtpHost, ExportFtpUser, ExportFtpPassword, ExportFtpFolder,
            ExportFtpPassive, Glb->isNAS_FTP, error)) {
        addResultError(u"FTP "_s + ExportFtpHost + u": "_s + error);
        return false;
    }
    QString text;
    // The outcome is kept in a variable so the connection is closed before the text is listed,
    // whether or not the upload succeeded.
    const bool sent = FtpUploadFiles(xPath, archiveName, text);
    FtpClose();
    addResult(text);
    return sent;
}
