/*
 * Takes a form from construction to closing and gives it common services for rights, SQL, result
 * lines, messages, saved conditions and calls to other programs. FormCreate fixes the program code
 * and user context and then runs Init, which reads the rights before it touches conditions or
 * environment; a failure on that path leaves Tag at -1. Calls between programs travel through the
 * shared record CallWork: the caller fills it before opening the program, and the opened form
 * recognises it through ServesCall. Error, warning and info texts are shaped by the data module
 * and end in addResult, which picks the place that shows them. The SQL, counter and result helpers
 * use dm without testing it, so they need a data module.
 */
#include "forms/frmBase.h"

#include "controls/DBGrid.h"
#include "controls/DatasetModel.h"
#include "controls/ResultLinesView.h"
#include "controls/WidgetServices.h"
#include "core/CallWork.h"
#include "core/ClientDataSet.h"
#include "core/Messages.h"
#include "core/NowTexts.h"
#include "core/NumberUtils.h"
#include "core/SqlRunner.h"
#include "data/dmBase.h"
#include "forms/FormOptions.h"
#include "forms/MainFormDispatch.h"
#include "jobs/BatchJob.h"
#include "jobs/ProgramRights.h"
#include "platform/Errors.h"
#include "platform/MessageService.h"
#include "platform/NumberText.h"
#include "platform/TrimText.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPixmapCache>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QShowEvent>

using namespace Qt::StringLiterals;

MainFormDispatch::~MainFormDispatch() = default;

namespace {

// Compared with PRID to learn whether this form is the dispatcher, and with the call record's
// owner to learn whether the dispatcher called. Both comparisons are case-sensitive, while
// ServesCall ignores case.
const QString kDispatcher = u"DISPATCHER"_s;

// The virtual key code of a Qt key (function keys, letters, digits and the common keys).
int virtualKey(int key)
{
    // Qt numbers its function keys consecutively, so the offset from F1 carries over: F3 gives 112
    // + 2 = 114.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 112 + (key - Qt::Key_F1);
    // For letters and digits Qt uses the upper-case character code, which is also the virtual key
    // code: A is 65 in both.
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return key;
    // Return and the keypad's Enter are different keys in Qt but share one virtual key code. A key
    // without a mapping gives 0.
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Tab:
        return 9;
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Delete:
        return 46;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Space:
        return 32;
    default:
        return 0;
    }
}

} // namespace

// Does no work that depends on a descendant, because virtual calls made here would not reach its
// overrides; that work waits for FormCreate. When neither xDm nor dmMIS is set, dm stays null.
TfrmBase::TfrmBase(QWidget *parent, TdmBase *xDm) : QWidget(parent), dm(xDm ? xDm : dmMIS)
{
    // Closing deletes the object, so a form has to be created with new, as CreateForm does, and
    // pointers to it are dead after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    if (dm)
        qryUty.connection = &dm->ADOConnection1;
    mnuTools = new QMenu(this);
    mnuTools->setObjectName(u"mnuTools"_s);
    mnuAdmin = mnuTools->addAction(u"管理員模式"_s);
    mnuAdmin->setObjectName(u"mnuAdmin"_s);
    mnuAdmin->setShortcut(QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_F3));
    mnuAdmin->setShortcutContext(Qt::WindowShortcut);
    // The menu is not shown by itself, so the action is also added to the form; a shortcut works
    // only for an action that belongs to a widget of the active window.
    addAction(mnuAdmin);
    // The lambda makes a virtual call, so a descendant's override of mnuAdminClick runs although
    // the connection is made in the base constructor.
    connect(mnuAdmin, &QAction::triggered, this, [this] { mnuAdminClick(); });
    btnSysHelp = new QAction(u"系統說明"_s, this);
    btnSysHelp->setObjectName(u"btnSysHelp"_s);
    connect(btnSysHelp, &QAction::triggered, this, [this] { btnSysHelpClick(); });
}

TfrmBase::~TfrmBase()
{
    // What the style drew for this form's controls is cached under keys of their
    // palettes, which die with them: nothing could use it again.
    QPixmapCache::clear();
}

// ----- creation and initialisation

QString TfrmBase::classProgramCode() const
{
    // The name comes from the meta-object, so a descendant needs Q_OBJECT; without it the nearest
    // base class that has one supplies the name. For "ns::TfrmAbc01" the cut after the first colon
    // leaves ":TfrmAbc01", the remove drops the second colon, and the result is "ABC01". Without a
    // namespace lastIndexOf gives -1 and the whole name is kept.
    QString name = QString::fromLatin1(metaObject()->className());
    name = name.mid(name.lastIndexOf(u"::"_s) + 1).remove(u':');
    if (name.startsWith(u"Tfrm"))
        return name.mid(4).toUpper();
    // A class named otherwise falls back to its object name, which must then be set before
    // FormCreate. The prefix "frm" is matched here in any case, unlike "Tfrm" above.
    name = objectName();
    if (name.startsWith(u"frm", Qt::CaseInsensitive))
        return name.mid(3).toUpper();
    return name.toUpper();
}

void TfrmBase::FormCreate()
{
    // A program code set beforehand, for instance by a descendant's constructor, wins over the one
    // derived from the class name.
    if (PRID.isEmpty())
        PRID = classProgramCode();
    if (dm) {
        // These are copies taken once: a later change of user or company in the data module does
        // not reach a form that is already created.
        FUserID = dm->FUserID;
        UserName = dm->UserName;
        FCompanyID = dm->CompanyID;
        FDBName = dm->DBName;
    }
    try {
        // InitPRID may still change PRID, since the rights, the saved conditions and the match
        // with the call record are all looked up afterwards.
        InitPRID();
        if (!Init())
            Tag = -1;
    } catch (const plat::Abort &) {
        // An Abort fails the form without a further box, whereas other standard exceptions are
        // shown below. Both end with Tag at -1 instead of leaving FormCreate.
        Tag = -1;
    } catch (const std::exception &e) {
        Tag = -1;
        ShowMessage(plat::errorText(e));
    }
}

bool TfrmBase::Init()
{
    // The order matters: BeforeSetPower may set CheckPower, which SetPower then reads, and a user
    // without the query right is turned away before conditions are loaded or the hooks run. The
    // other rights do not stop the form.
    BeforeSetPower();
    SetPower();
    if (!QueryPower) {
        ShowMessage(LangText(u"無此程式權限:"_s, u"No right to the program:"_s) + PRID);
        return false;
    }
    // A form called with options takes those alone, never the conditions saved last.
    if (!ServesCall())
        LoadConditions();
    SetLanguageCaption();
    SetEnvironment();
    SetEnviroment();
    return true;
}

void TfrmBase::SetPower()
{
    // Starts from full rights, and the stored ones replace them only when checking applies and
    // there is a data module to read them from.
    ProgramRights rights = ProgramRights::all();
    if (ProgramRights::checked(CheckPower) && dm)
        rights = ProgramRights::read(*dm, dm->FUserID, PRID);
    QueryPower = rights.Query;
    AddPower = rights.Add;
    EditPower = rights.Edit;
    DelPower = rights.Del;
    ConfirmPower = rights.Confirm;
    OutputPower = rights.Output;
    PricePower = rights.Price;
    PriceReadOnlyPower = rights.PriceReadOnly;
}

void TfrmBase::FormShow()
{
    // Set before the work, so that a caller who ran FormShow directly does not get a second run
    // from the first show event, which would connect the grids' handlers twice.
    m_shown = true;
    // A grid's columns take their captions whenever its dataset opens.
    for (TztDBGrid *grid : findChildren<TztDBGrid *>()) {
        DatasetModel *model = grid->datasetModel();
        // Captions the fields and then has the header redrawn. The redraw is skipped when
        // CaptionFields reports a changed column layout, and for a model without columns, where
        // the range 0 to columnCount() - 1 would end at -1.
        const auto caption = [this, grid, model] {
            if (!grid->dataSet() || !grid->dataSet()->active())
                return;
            // A reset that captioning itself caused finds the fields captioned; one that
            // left out or moved columns has reset the grid again, and retitled it there.
            if ((m_captioning == grid->dataSet() || !CaptionFields(*grid->dataSet()))
                && model->columnCount() > 0)
                Q_EMIT model->headerDataChanged(Qt::Horizontal, 0, model->columnCount() - 1);
        };
        connect(model, &QAbstractItemModel::modelReset, this, caption);
        // The connection covers later openings; this direct call covers a dataset that was open
        // before the form was shown.
        caption();
    }
    if (dm && !PRID.isEmpty())
        dm->CheckADMMB(PRID, windowTitle());
}

void TfrmBase::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored, and do not count as the first showing.
    if (!m_shown && !event->spontaneous())
        FormShow();
}

bool TfrmBase::event(QEvent *event)
{
    // The form does not go away under a box it may have asked: it closes once the box is answered.
    if (event->type() == QEvent::Close && MessageBoxOpen()) {
        // Ignoring the event keeps the form open, and returning true ends its handling here, so
        // neither closeEvent nor an override of it runs until the close is requested again.
        event->ignore();
        CloseAfterMessageBox(this);
        return true;
    }
    return QWidget::event(event);
}

void TfrmBase::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
}

void TfrmBase::keyPressEvent(QKeyEvent *event)
{
    // Recorded before the base class handles the key. A key that a child control accepts does not
    // arrive here, and an unmapped key resets LastKey to 0.
    LastKey = virtualKey(event->key());
    QWidget::keyPressEvent(event);
}

void TfrmBase::mnuAdminClick()
{
    // Administrator tools change data beyond the normal checks: only for users with the edit right.
    if (!AdminMode && !EditPower) {
        ShowMessage(LangText(u"無修改權限!"_s, u"No right to modify!"_s));
        return;
    }
    // The edit right is asked for only on the way in; leaving the mode needs no right.
    AdminMode = !AdminMode;
}

// ----- number fields

int TfrmBase::NumberDecimals(const QString &xDataSetName, const QString &xFieldName) const
{
    // The slot index ties the two arrays together. With NumberFields[2] = "qryA:F1,F2;qryB:F3",
    // asking for "QRYB" and "f3" skips the first group, matches in the second and returns
    // NumberLength[2], which is 2 by default. The first match wins when a field stands in several
    // slots, and a group without a colon is passed over.
    for (size_t slot = 0; slot < NumberFields.size(); ++slot) {
        for (const QString &group : NumberFields[slot].split(u';', Qt::SkipEmptyParts)) {
            const qsizetype colon = group.indexOf(u':');
            if (colon < 0 || plat::trim(group.left(colon)).compare(xDataSetName, Qt::CaseInsensitive) != 0)
                continue;
            for (const QString &field : group.mid(colon + 1).split(u','))
                if (plat::trim(field).compare(xFieldName, Qt::CaseInsensitive) == 0)
                    return NumberLength[slot];
        }
    }
    return -1;
}

void TfrmBase::SetNumberFields(TDataSet *xDataSet, const QString &xDataSetName)
{
    if (!xDataSet)
        return;
    // The handlers sit on the field objects that exist now, so the fields must be there before
    // this is called, and fields created later need another call.
    for (TField *field : xDataSet->fields()) {
        const int decimals = NumberDecimals(xDataSetName, field->fieldName());
        if (decimals < 0)
            continue;
        // The decimals are captured by value: changing NumberLength afterwards has no effect on
        // this handler. It also replaces a handler the field already had.
        field->onSetText = [decimals](TField &target, const QString &text) {
            // Blank input empties the field instead of storing 0. Other text is converted and then
            // rounded, so "1.236" in a slot of two decimals is stored as 1.24.
            if (plat::trim(text).isEmpty()) {
                target.clear();
                return;
            }
            target.setAsFloat(RoundDec(decimals, plat::strToFloat(plat::trim(text))));
        };
    }
}

// ----- date and time texts, parameters, counters

QString TfrmBase::NowDate() const
{
    return NowYMD();
}

QString TfrmBase::NowTime8() const
{
    return NowHMS8();
}

void TfrmBase::GetNowTime(QString &xTime) const
{
    xTime = NowHM4();
}

QString TfrmBase::GetSysValue(int xValue)
{
    if (xValue < 0 || xValue > 999) {
        ShowMessage(u"GetSysValue Error:"_s + QString::number(xValue));
        return QString();
    }
    return Glb->SysValue.value(xValue);
}

QString TfrmBase::GetSysValue(const QString &xName)
{
    int number = -1;
    const QString name = plat::trim(xName);
    // Expects exactly "SYS" and three digits, in any case: "sys012" leaves "012" and reads
    // parameter 12. The test for a negative number turns away a text such as "SYS-01", which also
    // has six characters.
    if (name.size() != 6 || !name.startsWith(u"SYS", Qt::CaseInsensitive)
        || !plat::tryStrToInt(name.mid(3), number) || number < 0) {
        ShowMessage(u"GetSysValue Error:"_s + xName);
        return QString();
    }
    return Glb->SysValue.value(number);
}

QVariant TfrmBase::GetCounter(const QString &xAction, const QVariant &xChildValue)
{
    return dm->GetCounter(xAction, xChildValue, QVariantList { FCompanyID, FDBName });
}

// ----- the form's SQL runner

bool TfrmBase::PrepareSQL(TADOQuery *xWhichQuery, const QString &xSql)
{
    return dm->PrepareSQL(xWhichQuery, xSql, IsReBuildSQL);
}

bool TfrmBase::PrepareSQL(TztClientDataSet *xWhichQuery, const QString &xSql)
{
    return dm->PrepareSQL(xWhichQuery, xSql, IsReBuildSQL);
}

bool TfrmBase::RunSQL(TADOQuery *xWhichQuery, const QVariant &xTerms, int xStart, bool xShowMessage)
{
    // The callback goes through the virtual addResultError, so a descendant that overrides it also
    // receives the errors of its queries.
    return RunSQLWithErrorLine(*dm, xWhichQuery, xTerms, xStart, xShowMessage,
        [this](const QString &error) { addResultError(error); });
}

bool TfrmBase::RunSQL(TztClientDataSet *xWhichQuery, const QVariant &xTerms, int xStart, bool xShowMessage)
{
    // Emptied first so that a text found after the run belongs to this run and not to an earlier
    // failure.
    Glb->runSqlError.clear();
    if (dm->RunCdsSQL(xWhichQuery, xTerms, xStart, xShowMessage))
        return true;
    // When the failed run left no error text, the statement itself is reported, so the result list
    // still shows what failed.
    addResultError(Glb->runSqlError.isEmpty() ? u"SQL:"_s + xWhichQuery->commandText() : Glb->runSqlError);
    return false;
}

bool TfrmBase::JustDoSQL(
    TADOQuery *xWhichQuery, const QString &xSql, const QVariant &xTerms, int xStart, bool xShowMessage)
{
    // The run is skipped when preparing fails, so xWhichQuery is not executed with a text that was
    // not accepted.
    return PrepareSQL(xWhichQuery, xSql) && RunSQL(xWhichQuery, xTerms, xStart, xShowMessage);
}

bool TfrmBase::JustDoSQL(
    TztClientDataSet *xWhichQuery, const QString &xSql, const QVariant &xTerms, int xStart, bool xShowMessage)
{
    return PrepareSQL(xWhichQuery, xSql) && RunSQL(xWhichQuery, xTerms, xStart, xShowMessage);
}

// ----- result lines

bool TfrmBase::ServesCall() const
{
    // An empty action means that no call is pending. Init relies on this answer to decide whether
    // saved conditions may be loaded, so the record has to be filled before the called form is
    // created.
    return CallWork && !CallWork->action.isEmpty() && CallWork->prId.compare(PRID, Qt::CaseInsensitive) == 0;
}

bool TfrmBase::isDispatcherRun()
{
    return CallWork && CallWork->ownerPrId == kDispatcher;
}

bool TfrmBase::CheckRequiredControls(const QString &xNames, QString *xFault)
{
    // Controls are checked in the order of the names, and the first empty one ends the check. A
    // name that matches no control is passed over, so a misspelt one goes unnoticed.
    for (const QString &name : xNames.split(u',', Qt::SkipEmptyParts)) {
        ConditionControl *control = FormOptions::findControl(this, plat::trim(name));
        if (!control || control->hasValue())
            continue;
        const QString fault = control->caption() + u" 不可空白"_s;
        if (xFault)
            *xFault = fault;
        addResult(u"XXX "_s + fault);
        // The condition interface is not itself a widget, hence the cast across to QWidget; a
        // control that is not one keeps the focus where it was.
        if (auto *widget = dynamic_cast<QWidget *>(control))
            widget->setFocus();
        return false;
    }
    return true;
}

void TfrmBase::addResult(const QString &xMsg)
{
    // One target is chosen, in the order result box, memo, own list. resultText asks in the same
    // order and must stay in step, or it would read a place that was not written.
    if (ResultLinesView *lines = resultLines())
        lines->appendPlainText(xMsg);
    else if (QPlainTextEdit *memo = resultMemo())
        memo->appendPlainText(xMsg);
    else
        m_lines.append(xMsg);
}

void TfrmBase::addResultError(const QString &xMsg)
{
    // The data module fills a local list, and its lines then pass one by one through the virtual
    // addResult, so they reach the same target as plain results and any override sees them.
    QStringList lines;
    dm->addResultError(&lines, xMsg, PRID, isDispatcherRun());
    for (const QString &line : lines)
        addResult(line);
}

void TfrmBase::addResultWarning(const QString &xMsg, bool isSYSKD)
{
    QStringList lines;
    dm->addResultWarning(&lines, xMsg, PRID, isDispatcherRun(), isSYSKD);
    for (const QString &line : lines)
        addResult(line);
}

void TfrmBase::addResultInfo(const QString &xMsg, bool isSYSKD)
{
    QStringList lines;
    dm->addResultInfo(&lines, xMsg, PRID, isDispatcherRun(), isSYSKD);
    for (const QString &line : lines)
        addResult(line);
}

void TfrmBase::clearResult()
{
    // Clears all the places that exist instead of the first one found, so lines kept in m_lines
    // before a memo was available go as well.
    if (ResultLinesView *lines = resultLines())
        lines->clear();
    if (QPlainTextEdit *memo = resultMemo())
        memo->clear();
    m_lines.clear();
}

QString TfrmBase::resultText() const
{
    if (ResultLinesView *lines = resultLines())
        return lines->toPlainText();
    if (QPlainTextEdit *memo = resultMemo())
        return memo->toPlainText();
    return m_lines.join(u'\n');
}

// ----- message boxes

void TfrmBase::ShowMessage(const QString &Msg)
{
    // The wait cursor is taken off first, so the user does not meet a busy cursor while the box
    // waits for an answer.
    plat::messages().setWaitCursor(false);
    // Messages must also work without a data module, because FormCreate reports its failures
    // through here.
    if (dm)
        dm->ShowMessage(Msg);
    else
        MessageByKind(QString(), Msg);
}

int TfrmBase::MessageDlg(const QString &Msg, plat::DialogType DlgType, const QList<int> &Buttons, int HelpCtx)
{
    plat::messages().setWaitCursor(false);
    return dm->MessageDlg(Msg, DlgType, Buttons, HelpCtx);
}

int TfrmBase::ZTMessage(const QString &xType, const QString &xCodeID, const QVariantList &Args)
{
    return dm->ZTMessage(xType, xCodeID, Args);
}

int TfrmBase::DSMessage(const QString &xType, const QString &xCodeID, const QVariantList &Args)
{
    return ZTMessage(xType, xCodeID, Args);
}

// ----- calls to other programs

bool TfrmBase::MyShowChild(const QString &xForm, bool xDialog)
{
    // A missing data module, a missing main form and a main form without the dispatch interface
    // all give null, and the caller sees simply a program that did not open.
    auto *main = dm ? dynamic_cast<MainFormDispatch *>(dm->MyMainForm) : nullptr;
    if (!main)
        return false;
    return main->MyShowChild(xForm, xDialog);
}

void TfrmBase::CallWorkBrowse(
    const QString &xPRID, const QString &xCaption, const QString &xSQLWhere, bool xDialog)
{
    if (!CallWork)
        return;
    // Clears the record before filling it, so no option of an earlier call reaches the program
    // opened now. Filling has to be complete before showCalled, since the called form reads the
    // record while it is being created.
    ClearCallWork(CallWork);
    CallWork->ownerPrId = PRID;
    CallWork->prId = xPRID;
    CallWork->action = u"Browse"_s;
    CallWork->sqlWhere = xSQLWhere;
    showCalled(xPRID, xCaption, xDialog);
}

void TfrmBase::CallWorkInsert(
    const QString &xPRID, const QString &xCaption, const QString &xDefault, bool xDialog)
{
    if (!CallWork)
        return;
    ClearCallWork(CallWork);
    CallWork->ownerPrId = PRID;
    CallWork->prId = xPRID;
    CallWork->action = u"Insert"_s;
    CallWork->defaultValue = xDefault;
    showCalled(xPRID, xCaption, xDialog);
}

void TfrmBase::showCalled(const QString &xPRID, const QString &xCaption, bool xDialog)
{
    // A program that did not open leaves no call behind for the next form to take as its own.
    bool opened = false;
    // The guard also runs when MyShowChild throws, because opened is then still false. After a
    // successful opening the record is left for the called form.
    const auto forget = qScopeGuard([&opened] {
        if (!opened)
            ClearCallWork(CallWork);
    });
    // Without a caption the program is asked for by its code in brackets: "ABC01" becomes
    // "(ABC01)".
    opened = MyShowChild(xCaption.isEmpty() ? u'(' + xPRID + u')' : xCaption, xDialog);
}

// Opens the program of the filled call record as a dialog; its batch message in xMsg.
bool TfrmBase::callProgram(const QString &xPRID, const QString &xCaption, bool xDialog, QString &xMsg)
{
    const QString caption = xCaption.isEmpty() ? u'(' + xPRID + u')' : xCaption;
    const QString failed = u"XXX 呼叫:"_s + caption + u" 錯誤!"_s;
    try {
        const bool opened = MyShowChild(caption, xDialog);
        // For the dispatcher a program that opened nothing has failed, not run.
        if (!opened && PRID == kDispatcher) {
            xMsg = failed;
            return false;
        }
        // Read after MyShowChild has returned. The callers here pass xDialog as true, so that a
        // dialog has finished and left its message by then.
        xMsg = CallWork->batchMessage;
        return true;
    } catch (...) {
        // No exception leaves this method, an Abort included; the caller gets the failure text and
        // false.
        xMsg = failed;
        return false;
    }
}

bool TfrmBase::CallWorkQuery(const QString &xAction, const QString &xPRID, const QString &xCaption,
    const QString &xDefaultValue, QString &xMsg)
{
    if (!CallWork)
        return false;
    // The fields are set one by one without ClearCallWork, so what is not assigned here keeps its
    // value from the previous call.
    CallWork->prId = xPRID;
    CallWork->ownerPrId = PRID;
    CallWork->action = xAction;
    CallWork->offButtons.clear();
    CallWork->sqlWhere.clear();
    CallWork->defaultValue = xDefaultValue;
    return callProgram(xPRID, xCaption, true, xMsg);
}

bool TfrmBase::CallWorkBatch(
    const QString &xPRID, const QString &xCaption, const QString &xDefaultValue, QString &xMsg)
{
    if (!CallWork)
        return false;
    CallWork->prId = xPRID;
    CallWork->ownerPrId = PRID;
    CallWork->action = u"Execute"_s;
    CallWork->offButtons.clear();
    CallWork->sqlWhere.clear();
    CallWork->defaultValue = xDefaultValue;
    CallWork->result = false;
    // For other callers an old message must not pass for the answer of this run. The dispatcher's
    // record keeps its message.
    if (PRID != kDispatcher)
        CallWork->batchMessage.clear();
    const bool result = callProgram(xPRID, xCaption, true, xMsg);
    // A call can count as successful although nothing was opened. When the called program did not
    // set isCallOtherWork and the message has at most 27 characters, a hint is put in front of it;
    // the message itself stays at the end. The dispatcher gets no hint.
    if (result && PRID != kDispatcher && !CallWork->isCallOtherWork && xMsg.size() <= 27)
        xMsg = u"XXX "_s + xPRID + u" 沒呼叫到外部. 也可能系統程式建立作業(ADMPI86) 沒設."_s + xMsg;
    return result;
}

bool TfrmBase::CallWorkPrint(const QString &xAction, const QString &xSubAction, const QString &xPRID,
    const QString &xCaption, const QString &xDefaultValue, QString &xMsg, const QString &xFileName)
{
    if (!CallWork)
        return false;
    CallWork->prId = xPRID;
    CallWork->ownerPrId = PRID;
    CallWork->action = xAction;
    CallWork->subAction = xSubAction;
    CallWork->offButtons.clear();
    CallWork->sqlWhere.clear();
    CallWork->defaultValue = xDefaultValue;
    // returnValue carries the file name into the called program here.
    CallWork->returnValue = xFileName;
    CallWork->result = false;
    if (PRID != kDispatcher)
        CallWork->batchMessage.clear();
    return callProgram(xPRID, xCaption, true, xMsg);
}

// ----- the data module's services

bool TfrmBase::httpPost(const QString &xCaption, const QString &xUrl, QString &xResponseText,
    const QStringList &cPost, QStringList &xResult, QStringList *xResJson, int xSecond)
{
    return dm->httpPost(xCaption, xUrl, xResponseText, cPost, xResult, xResJson, xSecond);
}

QString TfrmBase::DoMySendMail(const QString &xFromEMail, const QString &xSysManagerEMail,
    const QString &xToEMail, const QString &xCCEmail, const QString &xBccEMail, const QString &xSubject,
    const QString &xHost, const QString &xFileName, const QString &xBody, bool xHtml)
{
    return dm->DoMySendMail(xFromEMail, xSysManagerEMail, xToEMail, xCCEmail, xBccEMail, xSubject, xHost,
        xFileName, xBody, xHtml);
}

bool TfrmBase::DoDataSet2Flex(
    TDataSet *xResult, plat::Workbook *xFlexCelImport, const QString &xFile, bool xIsOpen)
{
    return dm->DoDataSet2Flex(xResult, xFlexCelImport, xFile, xIsOpen);
}

// ----- saved conditions

QList<ConditionControl *> TfrmBase::ConditionControls() const
{
    return FormOptions::controls(this);
}

void TfrmBase::QueueRun(const QString &xRoot, const QString &xKind)
{
    QString options;
    try {
        // The options are built before anything is queued, so a condition that is refused with an
        // Abort leaves no row behind.
        options = FormOptions::toXml(*dm, this, xRoot);
    } catch (const plat::Abort &) {
        return; // the refused condition was shown
    }
    if (dm->SYSKA_Insert(NowDate(), NowHM4(), FDBName, PRID, xKind, FUserID, options, QString(), QString(),
            QString(), Is3Tier))
        ShowMessage(LangText(u"已加入派班(工作佇列)!"_s, u"OK"_s));
    else
        ShowMessage(u"新增派班失敗!"_s);
}

void TfrmBase::SaveConditions()
{
    const QString section = PRID + FSubId;
    // Only controls with tag 0 are saved; another tag keeps a control out of the settings. With
    // PRID "ABC01" and FSubId "X" the section is "ABC01X", so variants of one program keep
    // separate conditions.
    for (ConditionControl *control : ConditionControls())
        if (control->tag() == 0)
            WriteProgramIni(section, control->componentName(), FormOptions::optionValue(*dm, control));
}

bool TfrmBase::LoadConditions()
{
    // A default value that is not expected in saved text tells an absent key from a condition
    // saved empty. The empty one is passed to setValue, the absent one leaves the control as it
    // is.
    static const QString missing = u"\u0001"_s;
    const QString section = PRID + FSubId;
    bool restored = false;
    for (ConditionControl *control : ConditionControls()) {
        // The same tag test as in SaveConditions; the two must agree, or controls would be saved
        // and not restored.
        if (control->tag() != 0)
            continue;
        const QString value = ReadProgramIni(section, control->componentName(), missing);
        if (value != missing && FormOptions::setValue(control, value))
            restored = true;
    }
    // True as soon as one control accepted its saved value; the others may have had none.
    return restored;
}

#include "moc_frmBase.cpp"
