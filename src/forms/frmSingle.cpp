/*
 * Runs a form over one master record set: it queries and lists the records, lets one be inserted,
 * edited, copied, confirmed or deleted, and saves it together with its lines. Tool bar actions and
 * function keys lead to the same DoMy methods, and MyState tells them and the event handlers
 * whether an entry is in progress. A query rebuilds the master SQL from a kept template and
 * reopens it, after which the scroll handler opens the lines by the master's key values. A save
 * checks and posts the entry, writes the pending changes of each saved dataset inside one
 * transaction, and marks them as saved after the commit. Derived forms join in by overriding the
 * list of saved datasets, the line opening and the key stamping.
 */
#include "forms/frmSingle.h"

#include "controls/ChoiceControls.h"
#include "controls/ChoiceDialog.h"
#include "controls/DBGrid.h"
#include "controls/DatasetModel.h"
#include "controls/EditControls.h"
#include "controls/QbeDialog.h"
#include "core/CallWork.h"
#include "core/DateFields.h"
#include "core/DateKinds.h"
#include "core/Messages.h"
#include "core/SqlBuilders.h"
#include "core/SqlRunner.h"
#include "core/TextUtils.h"
#include "data/TakenNumber.h"
#include "data/dmBase.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/MessageService.h"
#include "platform/NumberText.h"
#include "platform/TerminationSignals.h"
#include "platform/TrimText.h"
#include "platform/db/Dataset.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QSet>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using plat::db::DataSetState;
using plat::db::UpdateStatus;

namespace {

// Saves of one new document whose number other saves keep taking.
constexpr int kTakenNumberTries = 10;

// Thrown once every pending change of a dataset is written, so that the
// dataset keeps them pending until the transaction has committed.
struct AllWritten { };

} // namespace

// Commas and semicolons both separate, parts are trimmed and blank ones dropped, so " A; B,,C "
// gives A, B and C. The order is kept, because callers pair the entries of two such lists by
// position.
QStringList TfrmSingle::SplitFields(const QString &xText)
{
    QStringList out;
    for (const QString &part : QString(xText).replace(u';', u',').split(u','))
        if (!plat::trim(part).isEmpty())
            out.append(plat::trim(part));
    return out;
}

// The name is compared in upper case, so the caller's spelling does not matter. The set is static
// and built on the first call.
bool TfrmSingle::IsAuditColumn(const QString &xName)
{
    static const QSet<QString> audit { u"COMPANY"_s, u"CREATOR"_s, u"USR_GROUP"_s, u"CREATE_DATE"_s,
        u"CREATE_TIME"_s, u"CREATE_AP"_s, u"CREATE_PRID"_s, u"MODIFIER"_s, u"MODI_DATE"_s, u"MODI_TIME"_s,
        u"MODI_AP"_s, u"MODI_PRID"_s, u"FLAG"_s };
    return audit.contains(xName.toUpper());
}

// The map goes from field name to control. A control's caption replaces whatever label the field
// had; a widget of another kind, or one without a caption, yields an empty string and leaves the
// label as it was.
void TfrmSingle::TakeControlCaptions(TDataSet &xDataSet, const QHash<QString, QWidget *> &xControls)
{
    for (auto it = xControls.cbegin(); it != xControls.cend(); ++it)
        if (TField *field = xDataSet.findField(it.key())) {
            const auto *edit = qobject_cast<const TztDBEdit *>(it.value());
            const auto *box = qobject_cast<const TztCheckBox *>(it.value());
            const auto *combo = qobject_cast<const TztComboBox *>(it.value());
            const QString caption = edit ? edit->GetCaption()
                : box                    ? box->text()
                : combo                  ? combo->GetCaption()
                                         : QString();
            if (!caption.isEmpty())
                field->displayLabel = caption;
        }
}

// Unlike the overload above, this one fills only labels that are still empty. When two controls
// show the same field the first one found wins, and edits are visited before combo boxes. Controls
// bound to another dataset are passed over.
void TfrmSingle::TakeControlCaptions(QWidget *xPage, TDataSet &xData)
{
    const auto take = [&xData](TDataSet *xSource, const QString &xField, const QString &xCaption) {
        TField *field = xSource == &xData ? xData.findField(xField) : nullptr;
        if (field && field->displayLabel.isEmpty() && !xCaption.isEmpty())
            field->displayLabel = xCaption;
    };
    for (const TztDBEdit *edit : xPage->findChildren<TztDBEdit *>())
        take(edit->DataSource(), edit->DataField(), edit->GetCaption());
    for (const TztComboBox *combo : xPage->findChildren<TztComboBox *>())
        take(combo->DataSource(), combo->DataField(), combo->GetCaption());
}

bool TfrmSingle::IsEditing(const TDataSet &xDataSet)
{
    return xDataSet.editing();
}

// ----- TFormDataSet

void TFormDataSet::WritePending()
{
    // A row still in edit is settled before the changes are counted; otherwise the expected number
    // would not cover it and the stop after the last write would come at the wrong change.
    checkBrowseMode();
    m_expected = changeCount();
    if (m_expected == 0)
        return;
    // internalApply counts each finished write against m_expected. With three pending changes the
    // third write throws AllWritten, which leaves applyUpdates before it can treat the changes as
    // done. Any other exception passes through to ApplyInTransaction, and the guard puts the mode
    // back to Normal on every way out.
    m_written = 0;
    m_mode = Mode::WriteOnly;
    const auto restoreMode = qScopeGuard([this] { m_mode = Mode::Normal; });
    try {
        applyUpdates();
    } catch (const AllWritten &) {
    }
}

// Runs applyUpdates a second time with internalApply returning at once, so no row is written again
// and the dataset settles its pending changes as applied. Call it after the commit: before it, a
// failed transaction would leave changes that are neither stored nor pending.
void TFormDataSet::MarkSaved()
{
    if (!active() || changeCount() == 0)
        return;
    m_mode = Mode::MarkOnly;
    const auto restoreMode = qScopeGuard([this] { m_mode = Mode::Normal; });
    applyUpdates();
}

void TFormDataSet::internalApply(plat::db::UpdateStatus status)
{
    if (m_mode == Mode::MarkOnly)
        return;
    // The kind of change is noted before the write, so that it is still known to the error report
    // when the write throws.
    m_applying = status;
    TztClientDataSet::internalApply(status);
    // The count goes up only after the base class has written the row; a write that throws is not
    // counted and its own error reaches the caller.
    if (m_mode == Mode::WriteOnly && ++m_written >= m_expected)
        throw AllWritten {};
}

// ----- construction

TfrmSingle::TfrmSingle(QWidget *parent, TdmBase *xDm) : TfrmBase(parent, xDm)
{
    // These names are more than labels: required fields and remembered values are filed under
    // them, and FindDataSet answers to the same texts.
    qryMaster.name = u"qryMaster"_s;
    qryHand1.name = u"qryHand1"_s;
    Hand1Clone.name = u"Hand1Clone"_s;
    if (dm) {
        // Header and lines share one connection, the one ApplyInTransaction opens its transaction
        // on, so that their writes are committed together.
        connMaster = &dm->ADOConnection1;
        qryMaster.setProviderConnection(connMaster);
        qryHand1.setProviderConnection(connMaster);
    }
    buildLayout();
    bindEvents();
    CloseEntryWhileBrowsing(qryMaster);
    CloseEntryWhileBrowsing(qryHand1);
}

// Ties a dataset's automatic edit to the form's state, so a bound control can start an edit only
// while the form is editing. The pointer is kept for SetToolBar, which announces each change of
// state, so the dataset has to live as long as the form uses it. Registering twice adds no second
// entry.
void TfrmSingle::CloseEntryWhileBrowsing(TDataSet &xDataSet)
{
    xDataSet.autoEdit = [this] { return isEditing(); };
    if (!m_entryClosed.contains(&xDataSet))
        m_entryClosed << &xDataSet;
}

// Names an area whose inputs stay open to typing while the form browses. Register it before the
// inputs are closed: one that FollowEntryState has already made read-only is not opened again
// until the form next enters editing.
void TfrmSingle::KeepEntryOpen(QWidget *xArea)
{
    if (xArea && !m_workAreas.contains(xArea))
        m_workAreas << xArea;
}

// Makes the unbound text inputs read-only while browsing and opens exactly those again for
// editing. An input that was read-only beforehand is not put on the list and therefore stays
// read-only. The list holds guarded pointers, so an input destroyed in between is skipped.
void TfrmSingle::FollowEntryState(bool xBrowse)
{
    if (!xBrowse) {
        for (const QPointer<QWidget> &input : std::as_const(m_closedInputs))
            if (input)
                input->setProperty("readOnly", false);
        m_closedInputs.clear();
        return;
    }
    // A cell editor belongs to its grid, a combo box's or spin box's line to its box.
    const auto leftAlone = [this](QWidget *xInput) {
        // The walk starts at the input itself, so an input can be a registered work area in its
        // own right. The test for views and boxes leaves the starting widget out: a free-standing
        // spin box is closed here, while the line edit inside it is left to the box.
        for (QWidget *w = xInput; w && w != this; w = w->parentWidget()) {
            if (m_workAreas.contains(w))
                return true;
            if (w != xInput
                && (qobject_cast<QAbstractItemView *>(w) || qobject_cast<QComboBox *>(w)
                    || qobject_cast<QAbstractSpinBox *>(w)))
                return true;
        }
        return false;
    };
    for (int i = 0; i < PageControl1->count(); ++i) {
        for (QWidget *input : PageControl1->widget(i)->findChildren<QWidget *>()) {
            const bool textInput = qobject_cast<QLineEdit *>(input) || qobject_cast<QPlainTextEdit *>(input)
                || qobject_cast<QTextEdit *>(input) || qobject_cast<QAbstractSpinBox *>(input);
            if (!textInput || input->property("readOnly").toBool() || m_closedInputs.contains(input))
                continue;
            // A bound edit follows its dataset's gate on its own.
            if (auto *edit = qobject_cast<TztDBEdit *>(input); edit && edit->DataSource())
                continue;
            if (leftAlone(input))
                continue;
            input->setProperty("readOnly", true);
            m_closedInputs << input;
        }
    }
}

// Raises the checking flag for the length of the check, and the rollback object lowers it again
// even when the check throws. DSMessage moves the focus to a field named in an error only during a
// check.
bool TfrmSingle::RunCheck(TDataSet *xDataSet)
{
    const QScopedValueRollback<bool> checking(m_checking, true);
    return CheckDataSet(xDataSet);
}

TfrmSingle::~TfrmSingle()
{
    // The grid is a child widget and is deleted by the QObject base destructor, which runs after
    // the members, qryMaster among them, are gone. Detaching it here keeps it from reaching a
    // dataset that no longer exists.
    grdMaster->setDataSet(nullptr);
}

// Adds a button for a derived form. The tool bar owns the action, and its click goes through
// RunClick, so the function passed in may throw.
QAction *TfrmSingle::AddToolAction(
    const QString &xName, const QString &xCaption, std::function<void()> xClick, const QString &xHint)
{
    QAction *action = ToolBar1->addAction(xCaption);
    action->setObjectName(xName);
    if (!xHint.isEmpty())
        action->setToolTip(xHint);
    connect(action, &QAction::triggered, this, [this, click = std::move(xClick)] { RunClick(click); });
    return action;
}

// Keeps exceptions from leaving a slot and entering Qt's event loop. An Abort ends the click
// silently; any other standard exception is shown to the user.
void TfrmSingle::RunClick(const std::function<void()> &xClick)
{
    try {
        xClick();
    } catch (const plat::Abort &) {
    } catch (const std::exception &e) {
        ShowMessage(plat::errorText(e));
    }
}

void TfrmSingle::buildLayout()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(u"ToolBar1"_s);
    layout->addWidget(ToolBar1);
    auto action = [this](const char *name, const QString &caption, QKeySequence key) {
        QAction *a = ToolBar1->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        // The key appears in the tool tip only; it is not set as a shortcut on the action.
        // keyPressEvent does the triggering, so a key changed here has to be changed there too.
        if (!key.isEmpty())
            a->setToolTip(caption + u" ("_s + key.toString() + u')');
        return a;
    };
    btnInsert = action("btnInsert", u"新增"_s, QKeySequence(Qt::Key_F4));
    btnEdit = action("btnEdit", u"修改"_s, QKeySequence(Qt::Key_F5));
    btnDelete = action("btnDelete", u"刪除"_s, QKeySequence(Qt::Key_F6));
    btnOk = action("btnOk", u"確定"_s, QKeySequence(Qt::Key_F10));
    btnCancel = action("btnCancel", u"取消"_s, QKeySequence(Qt::Key_Escape));
    ToolBar1->addSeparator();
    btnQuery = action("btnQuery", u"查詢"_s, QKeySequence(Qt::Key_F7));
    btnQuickQuery = action("btnQuickQuery", u"快速查詢"_s, QKeySequence(Qt::SHIFT | Qt::Key_F7));
    // Hidden until ShowQuickSearch finds that the form names quick fields.
    btnQuickQuery->setVisible(false);
    btnPrint = action("btnPrint", u"列印"_s, QKeySequence(Qt::Key_F8));
    ToolBar1->addSeparator();
    btnFirst = action("btnFirst", u"第一筆"_s, {});
    btnPrior = action("btnPrior", u"上一筆"_s, QKeySequence(Qt::Key_PageUp));
    btnNext = action("btnNext", u"下一筆"_s, QKeySequence(Qt::Key_PageDown));
    btnLast = action("btnLast", u"最後一筆"_s, {});
    ToolBar1->addSeparator();
    btnCopy = action("btnCopy", u"複製"_s, {});
    btnConfirm = action("btnConfirm", u"確認"_s, {});
    btnUnConfirm = action("btnUnConfirm", u"取消確認"_s, {});
    btnNoUse = action("btnNoUse", u"作廢"_s, {});
    btnAttach = action("btnAttach", u"附件管理"_s, {});

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(u"PageControl1"_s);
    tsData = new QWidget(PageControl1);
    tsData->setObjectName(u"tsData"_s);
    m_dataLayout = new QVBoxLayout(tsData);
    tsBrowse = new QWidget(PageControl1);
    tsBrowse->setObjectName(u"tsBrowse"_s);
    auto *browseLayout = new QVBoxLayout(tsBrowse);
    grdMaster = new TztDBGrid(tsBrowse);
    grdMaster->setObjectName(u"grdMaster"_s);
    grdMaster->setReadOnly(true);
    grdMaster->setDataSet(&qryMaster);
    grdMaster->datasetModel()->setCellColors([this](const TField &field, QColor &font, QColor &background) {
        grdMasterCalcCellColors(const_cast<TField *>(&field), font, background);
    });
    browseLayout->addWidget(grdMaster);
    // The data page has to be the first tab: DoMyInsert goes to index 0, and DoMyEdit and
    // PageControl1Change fall back to it.
    PageControl1->addTab(tsData, u"資料"_s);
    PageControl1->addTab(tsBrowse, u"瀏覽"_s);
    layout->addWidget(PageControl1, 1);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(u"StatusBar1"_s);
    layout->addWidget(StatusBar1);

    connect(btnInsert, &QAction::triggered, this, [this] { DoMyInsert(); });
    connect(btnEdit, &QAction::triggered, this, [this] { DoMyEdit(); });
    connect(btnDelete, &QAction::triggered, this, [this] { DoMyDel(); });
    connect(btnOk, &QAction::triggered, this, [this] {
        // The save does not start when the value still being typed is refused by its edit.
        if (FinishTyping())
            DoMyOk();
    });
    connect(btnCancel, &QAction::triggered, this, [this] { DoMyCancel(); });
    connect(btnQuery, &QAction::triggered, this, [this] { DoMyQuery(); });
    connect(btnQuickQuery, &QAction::triggered, this, [this] { DoQuickSearch(); });
    connect(btnPrint, &QAction::triggered, this, [this] { DoMyPrint(false); });
    connect(btnFirst, &QAction::triggered, this, [this] { qryMaster.first(); });
    connect(btnPrior, &QAction::triggered, this, [this] { qryMaster.prior(); });
    connect(btnNext, &QAction::triggered, this, [this] { qryMaster.next(); });
    connect(btnLast, &QAction::triggered, this, [this] { qryMaster.last(); });
    connect(btnCopy, &QAction::triggered, this, [this] { DoMyCopy(); });
    // A copy makes a new record: it is offered only where the insert is.
    connect(btnInsert, &QAction::visibleChanged, btnCopy, [this] {
        btnCopy->setVisible(btnInsert->isVisible());
        // This line can only take the enabled state away. SetToolBar gives it back, under the same
        // condition that the insert button is visible.
        btnCopy->setEnabled(btnCopy->isEnabled() && btnInsert->isVisible());
    });
    connect(btnConfirm, &QAction::triggered, this, [this] { Confirm(daConfirm); });
    connect(btnUnConfirm, &QAction::triggered, this, [this] { Confirm(daCancelConfirm); });
    connect(btnNoUse, &QAction::triggered, this, [this] { DoMyNoUse(); });
    connect(btnAttach, &QAction::triggered, this, [this] { DoAttach(); });
    // Connected after both tabs were added, so building the pages does not run the handler.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });
}

void TfrmSingle::bindEvents()
{
    // The master's events carry much of the form's flow: opening prepares the SQL and then the
    // fields, scrolling brings the lines along, a new record receives its defaults, and posting a
    // hand line can put the header into edit.
    qryMaster.beforeOpen = [this](TDataSet &) { qryMasterBeforeOpen(); };
    qryMaster.onNewRecord = [this](TDataSet &) { DefaultMaster(); };
    qryMaster.beforePost = [this](TDataSet &) { qryMasterBeforePost(); };
    qryMaster.afterOpen = [this](TDataSet &) { qryMasterAfterOpen(); };
    qryMaster.afterScroll = [this](TDataSet &) { qryMasterAfterScroll(); };
    qryMaster.afterEdit = [this](TDataSet &) { qryMasterAfterEdit(); };
    qryMaster.afterCancel = [this](TDataSet &) { qryMasterAfterCancel(); };
    qryHand1.onNewRecord = [this](TDataSet &) { DefaultHand(); };
    qryHand1.afterPost = [this](TDataSet &) { qryHand1AfterPost(); };
}

// ----- life cycle

bool TfrmSingle::Init()
{
    if (!TfrmBase::Init())
        return false;
    if (dm) {
        try {
            // A second connection beside the master's own, opened with the data module's separate
            // connection string or, when that is empty, with the main one's. A failure is recorded
            // as a result error and the form still opens.
            conn2.close();
            conn2.setConnectionString(dm->MyConnectionString.isEmpty() ? dm->ADOConnection1.connectionString()
                                                                       : dm->MyConnectionString);
            conn2.open();
            // A closing bracket inside the database name is doubled, as bracket quoting demands:
            // A]B is sent as [A]]B]. Access is left out because it has no USE statement.
            if (Glb->SQLType != dtACCESS && !dm->DBName.isEmpty())
                conn2.execute(u" USE ["_s + QString(dm->DBName).replace(u"]"_s, u"]]"_s) + u']');
        } catch (const std::exception &e) {
            addResultError(u"conn2: "_s + plat::errorText(e));
        }
    }
    // The template is taken once, before any condition has been put into the SQL. SetTableIndex
    // starts from this copy each time, so the condition of one query does not pile up on the next.
    if (m_masterSQL.isEmpty())
        m_masterSQL = qryMaster.SQL();
    setMasterKeysFromDataSet();
    if (!m_masterSQL.isEmpty()) {
        // Without a default condition the SQL is opened as it stands; otherwise SetTableIndex puts
        // the condition in place of its tag.
        if (DefMasterWhere.isEmpty()) {
            prepareMaster();
            qryMaster.open();
        } else {
            SetTableIndex(&qryMaster, DefMasterWhere, QString());
        }
    }
    SetToolBar();
    return true;
}

// The form's table and keys are taken from the dataset where the form has not named them.
// prepareMaster works the other way round, so after both steps form and dataset agree.
void TfrmSingle::setMasterKeysFromDataSet()
{
    if (MasterTable.isEmpty())
        MasterTable = qryMaster.AUniqueTable();
    if (MasterKeys.isEmpty())
        MasterKeys = qryMaster.AUniqueKeys();
}

// Runs before an open and again before a save, since a form may set MasterTable or MasterKeys at
// any time and the dataset needs the current ones. Empty settings do not overwrite the dataset's
// own.
void TfrmSingle::prepareMaster()
{
    if (!MasterTable.isEmpty())
        qryMaster.setAUniqueTable(MasterTable);
    if (!MasterKeys.isEmpty())
        qryMaster.setAUniqueKeys(MasterKeys);
}

void TfrmSingle::SetLanguageCaption()
{
    TfrmBase::SetLanguageCaption();
    // English for language 2 only: 1 (Traditional) and 3 (Simplified) are Chinese.
    if (!ZtEnglish())
        return;
    btnInsert->setText(u"Insert"_s);
    btnEdit->setText(u"Edit"_s);
    btnDelete->setText(u"Delete"_s);
    btnOk->setText(u"OK"_s);
    btnCancel->setText(u"Cancel"_s);
    btnQuery->setText(u"Query"_s);
    btnQuickQuery->setText(u"Quick search"_s);
    btnPrint->setText(u"Print"_s);
    btnAttach->setText(u"Attach Document"_s);
}

void TfrmSingle::FormShow()
{
    TfrmBase::FormShow();
    MarkRequiredControls();
    // A form naming its quick fields in its own Init (after the tool bar was set) offers them too.
    ShowQuickSearch();
    // Only a call to this program: one this form made to another (that did not open) is not its own.
    if (!ServesCall())
        return;
    // The values are copied out because the action is cleared below and CallWork is shared:
    // DoMyPrint, for one, clears and refills it for the next program.
    const QString action = CallWork->action.toUpper();
    const QString condition = CallWork->sqlWhere;
    const QString defaults = CallWork->defaultValue;
    // The call is served once: the record must not drive the next form opened.
    CallWork->action.clear();
    try {
        // Edit and delete first narrow the list to the caller's condition and then act on the row
        // the query stands on; when no row matches, both return without doing anything. The
        // brackets keep an OR inside the caller's condition: A=1 with B=2 OR C=3 becomes A=1 AND
        // (B=2 OR C=3).
        if (action == u"BROWSE" || action == u"EDIT" || action == u"DELETE") {
            QString where = DefMasterWhere;
            if (!plat::trim(condition).isEmpty())
                where = where.isEmpty() ? condition : where + u" AND ("_s + condition + u')';
            SetTableIndex(&qryMaster, where, QString());
            if (action == u"EDIT")
                DoMyEdit();
            else if (action == u"DELETE")
                DoMyDel();
        } else if (action == u"INSERT") {
            if (!DoMyInsert())
                return;
            // Each value through its field, so that the field's validation runs.
            for (const QString &pair : defaults.split(u"||"_s, Qt::SkipEmptyParts)) {
                // The pair is cut at its first equals sign, so "F1=a=b" gives F1 the value "a=b".
                // The name is trimmed and the value is not. Pairs without a name and unknown
                // fields are skipped, and a refused value is reported while the remaining pairs
                // still go in.
                const qsizetype eq = pair.indexOf(u'=');
                if (eq <= 0)
                    continue;
                TField *field = qryMaster.findField(plat::trim(pair.left(eq)));
                if (!field)
                    continue;
                try {
                    field->setText(pair.mid(eq + 1));
                } catch (const plat::Abort &) {
                } catch (const std::exception &e) {
                    ShowMessage(plat::errorText(e));
                }
            }
        }
    } catch (const plat::Abort &) {
    } catch (const std::exception &e) {
        ShowMessage(plat::errorText(e));
    }
    SetToolBar();
}

// ----- the master query

void TfrmSingle::SetTableIndex(TDataSet *xTable, const QString &xWhere, const QString &xOrder)
{
    // Only the master has a tagged template here; for another dataset, or before the template is
    // known, the call does nothing.
    if (xTable != &qryMaster || m_masterSQL.isEmpty())
        return;
    // Works on a copy of the template, so its tags are still there for the next query. A blank
    // condition replaces the WHERE tag with an empty text.
    QStringList lines = m_masterSQL;
    ReplaceTaggedLine(
        lines, u"/*WHERE*/"_s, plat::trim(xWhere).isEmpty() ? QString() : u" WHERE "_s + xWhere, true);
    // The order asked for comes first, then the form's MasterOrder, then the keys. If all three
    // are empty the tag stays in the SQL, where it is merely a comment.
    const QString order = !plat::trim(xOrder).isEmpty() ? xOrder
        : !plat::trim(MasterOrder).isEmpty()            ? MasterOrder
                                                        : MasterKeys;
    if (!order.isEmpty())
        ReplaceTaggedLine(lines, u"/*ORDER*/"_s, u" ORDER BY "_s + order, true);
    // Kept as they were passed in, so that DoQuickQuery can run this same query again after a
    // search that finds nothing.
    m_lastWhere = xWhere;
    m_lastOrder = xOrder;
    qryMaster.close();
    qryMaster.setSQL(lines);
    prepareMaster();
    PageControl1->setCurrentWidget(tsBrowse);
    // The time covers the open together with what its event handlers do, the reading of the first
    // record's lines included. It is shown in seconds: 1234 ms appears as 1.234.
    QElapsedTimer timer;
    timer.start();
    qryMaster.open();
    FRecords = qryMaster.recordCount();
    StatusBar1->showMessage(LangText(u"查詢時間:"_s, u"Query time: "_s)
        + QString::number(double(timer.elapsed()) / 1000.0, 'f', 3)
        + LangText(u" 秒, 筆數:"_s, u" s, rows: "_s) + QString::number(FRecords));
    SetToolBar();
}

void TfrmSingle::DoDirectQuery(const QString &xWhere)
{
    SetTableIndex(&qryMaster, xWhere, QString());
}

bool TfrmSingle::DoMyQuery()
{
    if (isEditing() || !QueryPower)
        return false;
    TQBEDialog dialog(this);
    dialog.SetFields(QBEFieldsOf(qryMaster, QBEField));
    // Without query fields every row the default condition allows is shown.
    QString where;
    if (!dialog.Fields().isEmpty() && !dialog.Execute(where))
        return false;
    // The dialog's " AND (...)" terms follow the default condition; a form that
    // opens empty ("WHERE 0=1") is queried on the terms alone.
    const QString base = QueryBaseWhere();
    // Starting from 1=1 gives the dialog's terms something to follow. With the base F1='N' and the
    // terms " AND (F2='A')" the result is (F1='N') AND (F2='A'). If nothing was added to 1=1 the
    // condition is emptied, and the query runs without a WHERE.
    QString condition = base.isEmpty() ? u"1=1"_s : u'(' + base + u')';
    condition += where;
    if (condition == u"1=1")
        condition.clear();
    SetTableIndex(&qryMaster, condition, QString());
    return true;
}

QString TfrmSingle::QueryBaseWhere() const
{
    QString condition = plat::trim(DefMasterWhere);
    // "0=1" only keeps the list empty until the user asks: no query keeps it.
    return QString(condition).remove(u' ') == u"0=1" ? QString() : condition;
}

// Gives the column that quick field number xField is searched by. Entries of QuickWhere pair with
// those of QuickField by position, and without QuickWhere the field names themselves serve. A
// column written as table.column is adapted to the alias the master query uses, since SQL refuses
// the table's own name once it has an alias.
QString TfrmSingle::QuickColumn(int xField) const
{
    const QStringList fields = SplitFields(QuickField);
    QStringList wheres = SplitFields(QuickWhere);
    if (wheres.isEmpty())
        wheres = fields;
    const QString column = plat::trim(wheres.value(xField));
    const qsizetype dot = column.lastIndexOf(u'.');
    if (dot < 0)
        return column;
    const QString table = column.left(dot), name = column.mid(dot + 1);
    const QString sql = m_masterSQL.join(u' ');
    // The names the master query gives the table: "from T", "join T as X", "join T X".
    static const QStringList notNames { u"on"_s, u"where"_s, u"left"_s, u"right"_s, u"inner"_s, u"outer"_s,
        u"full"_s, u"cross"_s, u"join"_s, u"with"_s, u"order"_s, u"group"_s };
    // Captures the word after the table's name, with or without "as". In "join T as X on" that
    // word is X; in "from T where" it is a keyword listed above, so the table counts as standing
    // under its own name.
    const QRegularExpression joined(u"\\b(?:from|join)\\s+\\[?"_s + QRegularExpression::escape(table)
            + u"\\]?(?:\\s+(?:as\\s+)?(\\w+))?"_s,
        QRegularExpression::CaseInsensitiveOption);
    QStringList names;
    for (auto it = joined.globalMatch(sql); it.hasNext();) {
        const QString alias = it.next().captured(1);
        names << (alias.isEmpty() || notNames.contains(alias, Qt::CaseInsensitive) ? table : alias);
    }
    // The column stays as written when the query uses the table under its own name at least once,
    // or does not mention it.
    if (names.isEmpty() || names.contains(table, Qt::CaseInsensitive))
        return column;
    // A table joined more than once: the name whose column the quick field shows.
    const QString shown = plat::trim(fields.value(xField));
    // With T joined as X and as Y, the column T.NAME and the quick field YNAME, the text "Y.NAME
    // as YNAME" in the query selects Y. If no alias gives the field that name, the first alias
    // found is used.
    for (const QString &alias : std::as_const(names))
        if (sql.contains(QRegularExpression(u"\\b"_s + QRegularExpression::escape(alias + u'.' + name)
                    + u"\\s+as\\s+"_s + QRegularExpression::escape(shown) + u"\\b"_s,
                QRegularExpression::CaseInsensitiveOption)))
            return alias + u'.' + name;
    return names.first() + u'.' + name;
}

// The quick button copies the enabled state of the query button, so in SetToolBar this has to run
// after that button has been set.
void TfrmSingle::ShowQuickSearch()
{
    btnQuickQuery->setVisible(!SplitFields(QuickField).isEmpty());
    btnQuickQuery->setEnabled(btnQuery->isEnabled());
}

void TfrmSingle::DoQuickSearch()
{
    const QStringList fields = SplitFields(QuickField);
    if (fields.isEmpty() || isEditing() || !QueryPower)
        return;
    const QString caption = LangText(u"快速查詢"_s, u"Quick search"_s);
    const auto labelOf = [this](const QString &xField) {
        const TField *field = qryMaster.active() ? qryMaster.findField(plat::trim(xField)) : nullptr;
        return field ? field->label() : plat::trim(xField);
    };
    int chosen = 0;
    if (fields.size() > 1) {
        QStringList labels;
        for (const QString &field : fields)
            labels << labelOf(field);
        int choice = 0;
        // Choices count from 1, so anything lower means none was made; the list index is one less.
        // With a single quick field the question is skipped and index 0 stands.
        if (AskChoice(caption, labels.join(u"||"_s), choice) != plat::mrOk || choice < 1)
            return;
        chosen = choice - 1;
    }
    QString text;
    if (!plat::messages().input(
            caption, labelOf(fields.value(chosen)) + LangText(u" 包含:"_s, u" contains:"_s), text)
        || plat::trim(text).isEmpty())
        return;
    DoQuickQuery(text, chosen);
}

// Searches for the text in one quick column, or in each of them joined by OR when xField is
// negative. Returns true when rows were found and are now listed. When nothing is found the former
// list and its current record are brought back and the answer is false.
bool TfrmSingle::DoQuickQuery(const QString &xText, int xField)
{
    QStringList columns;
    const int count = int(std::max(SplitFields(QuickField).size(), SplitFields(QuickWhere).size()));
    for (int i = 0; i < count; ++i)
        if (xField < 0 || i == xField)
            columns << QuickColumn(i);
    columns.removeAll(QString());
    if (columns.isEmpty() || isEditing())
        return false;
    // The text is a literal: quotes doubled, the LIKE wildcards escaped.
    QString literal = plat::trim(xText);
    // The opening bracket has to be replaced before the wildcards, because their replacements
    // contain brackets themselves. "5%[" becomes "5[%][[]"; in the other order the bracket just
    // put around the percent sign would be escaped again.
    literal.replace(u"'"_s, u"''"_s)
        .replace(u"["_s, u"[[]"_s)
        .replace(u"%"_s, u"[%]"_s)
        .replace(u"_"_s, u"[_]"_s);
    QStringList terms;
    for (const QString &column : std::as_const(columns))
        terms << column + u" LIKE N'%"_s + literal + u"%'"_s;
    QString where = u'(' + terms.join(u" OR "_s) + u')';
    const QString base = QueryBaseWhere();
    if (!base.isEmpty())
        where = base + u" AND "_s + where;
    // What the list shows now, to come back to when nothing is found.
    const bool listed = qryMaster.active() && !qryMaster.isEmpty() && !m_masterSQL.isEmpty();
    const QString keptWhere = m_lastWhere, keptOrder = m_lastOrder;
    QVariantList keptKey;
    // The key values of the current record are noted before the search replaces the rows. A key
    // column missing from the query leaves the list short, which is tested further down before
    // locating.
    if (listed)
        for (const QString &key : SplitFields(MasterKeys))
            if (const TField *field = qryMaster.findField(key))
                keptKey << field->value();
    {
        // The text may stand anywhere in the column: the search reads its table's rows once,
        // and their connection keeps a small page cache meanwhile.
        plat::db::Connection *connection = qryMaster.providerConnection();
        if (connection)
            connection->setReadingOnce(true);
        // The guard takes the connection back to normal reading even when the open throws; the
        // connection may be null, which both places test.
        const auto cache = qScopeGuard([connection] {
            if (connection)
                connection->setReadingOnce(false);
        });
        SetTableIndex(&qryMaster, where, QuickDefaultOrder);
    }
    if (qryMaster.active() && !qryMaster.isEmpty()) {
        // The open stands on the first row and has read its lines: a move there would read them again.
        if (qryMaster.recNo() != 1)
            qryMaster.first();
        return true;
    }
    ShowMessage(LangText(u"無符合之資料!!"_s, u"No data matches!"_s));
    if (listed) {
        SetTableIndex(&qryMaster, keptWhere, keptOrder);
        // Locating needs a value for each key column; with fewer the list stays on the row the
        // query gave. A single key is passed as a plain value, several as a list in the order of
        // the joined names.
        if (!keptKey.isEmpty() && keptKey.size() == SplitFields(MasterKeys).size())
            qryMaster.locate(SplitFields(MasterKeys).join(u';'),
                keptKey.size() == 1 ? keptKey.first() : QVariant(keptKey));
    }
    return false;
}

// ----- editing

void TfrmSingle::DefaultMaster()
{
    // The order decides which value stays: remembered values go over the general defaults, and the
    // date field is written last, so a new record carries today's date even if that field is also
    // remembered.
    dm->DefaultManagerField(&qryMaster, PRID);
    applyRemembered(&qryMaster, m_rememberField);
    if (TField *field = AutoDateField.isEmpty() ? nullptr : qryMaster.findField(AutoDateField))
        field->setAsString(NowDate());
}

void TfrmSingle::DefaultHand()
{
    dm->DefaultManagerField(&qryHand1, PRID);
    // Keys are paired by position up to the end of the shorter list. With two master keys and
    // three line keys, the first two line keys are copied and the third is left for the serial
    // below.
    const QStringList masterKeys = SplitFields(MasterKeys);
    const QStringList handKeys = SplitFields(DetailKeys);
    for (int i = 0; i < masterKeys.size() && i < handKeys.size(); ++i)
        if (TField *target = qryHand1.findField(handKeys[i]))
            if (TField *source = qryMaster.findField(masterKeys[i]))
                target->setValue(source->value());
    if (!m_handAutoSeq || handKeys.isEmpty())
        return;
    TField *seq = qryHand1.findField(handKeys.last());
    if (!seq)
        return;
    // The serial is one above the highest in use, so gaps left by deleted lines are not filled.
    // The clone is walked instead of qryHand1, whose own cursor stands on the line being inserted.
    // A serial that is no number counts as 0.
    int highest = 0;
    if (Hand1Clone.active())
        for (Hand1Clone.first(); !Hand1Clone.eof(); Hand1Clone.next())
            highest = std::max(highest,
                plat::strToIntDef(plat::trim(Hand1Clone.fieldByName(seq->fieldName()).asString()), 0));
    // Padded with zeros to the field's size, or to 4 when the field gives none: after 12 in a
    // field of size 4 comes "0013", and the first line gets "0001".
    const int width = seq->size() > 0 ? seq->size() : 4;
    seq->setAsString(QString::number(highest + 1).rightJustified(width, u'0'));
}

bool TfrmSingle::DoMyInsert()
{
    if (isEditing())
        return false;
    if (!AddPower) {
        ShowMessage(LangText(u"無新增權限!"_s, u"No right to add!"_s));
        return false;
    }
    if (!qryMaster.active()) {
        prepareMaster();
        qryMaster.open();
    }
    PageControl1->setCurrentIndex(0);
    // The state changes before the insert, so the handlers that insert() sets off already find the
    // form editing and do not reload lines for the record being left.
    MyState = msInsert;
    try {
        qryMaster.insert();
    } catch (...) {
        // A failed insert must not leave the form in its insert state: the state goes back, a
        // half-made record is cancelled, and the exception goes on to the caller.
        MyState = msBrowse;
        if (qryMaster.state() == DataSetState::Insert)
            qryMaster.cancel();
        SetToolBar();
        throw;
    }
    // With the master in insert state the lines are opened on blank keys, which removes those of
    // the record shown before.
    DoHandOpen();
    FocusControl(FirstFocus);
    SetToolBar();
    return true;
}

bool TfrmSingle::DoMyEdit()
{
    if (isEditing())
        return false;
    if (!EditPower) {
        ShowMessage(LangText(u"無修改權限!"_s, u"No right to modify!"_s));
        return false;
    }
    if (!qryMaster.active() || qryMaster.isEmpty())
        return false;
    // A row changed since it was read (a print's marks, another user's save) is read again
    // before the edit begins, and said: the edit starts from what is stored.
    if (qryMaster.refreshRecord()) {
        DoHandOpen();
        ShowMessage(LangText(u"此筆資料讀取後已被其他使用者或作業修改,已重新讀取!"_s,
            u"The record was changed by another user or job since it was read: it has been read again."_s));
    }
    MyState = msEdit;
    // As in DoMyInsert, the state is set ahead of the dataset's edit and taken back when the edit
    // cannot begin.
    if (!RetryEdit(&qryMaster)) {
        MyState = msBrowse;
        SetToolBar();
        return false;
    }
    // An edit started from the list moves to the page last shown, or to the first one when the
    // page noted is the list itself. Started from a data page, it stays there.
    if (PageControl1->currentWidget() == tsBrowse)
        PageControl1->setCurrentIndex(m_lastPage == PageControl1->indexOf(tsBrowse) ? 0 : m_lastPage);
    FocusControl(EditFocus);
    SetToolBar();
    return true;
}

// The last step before the post. Returning false keeps the form in editing, and RunCheck lets an
// error message lead the user to the field it names.
bool TfrmSingle::DoBeforeMyOk()
{
    return RunCheck(&qryMaster);
}

// Writes back the value still being typed before a save reads the record. It returns false only
// when a bound edit refuses its text; with the focus elsewhere there is nothing to finish and the
// answer is true.
bool TfrmSingle::FinishTyping()
{
    // The tool bar takes no focus, so the edit being typed into has not finished.
    QWidget *focused = focusWidget();
    if (!focused || !isAncestorOf(focused))
        return true;
    if (auto *edit = dynamic_cast<TztDBEdit *>(focused))
        return edit->UpdateRecord();
    // A grid cell still being typed into: its value is written as leaving the cell would.
    for (QWidget *editor = focused; editor && editor != this; editor = editor->parentWidget()) {
        // A cell editor is a child of the view's viewport, hence the step to the grandparent. The
        // loop climbs because the focus may sit on a widget inside the editor, such as the line of
        // a combo box.
        auto *view = editor->parentWidget()
            ? qobject_cast<QAbstractItemView *>(editor->parentWidget()->parentWidget())
            : nullptr;
        if (!view || editor->parentWidget() != view->viewport())
            continue;
        // Both are protected slots of the view, so they are called by name, and directly so that
        // they are done before the save goes on. Committing comes first, since closing the editor
        // discards its content.
        QMetaObject::invokeMethod(view, "commitData", Qt::DirectConnection, Q_ARG(QWidget *, editor));
        QMetaObject::invokeMethod(view, "closeEditor", Qt::DirectConnection, Q_ARG(QWidget *, editor),
            Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
        break;
    }
    return true;
}

// Checks, posts and writes the entry, then returns the form to browsing. Every false answer leaves
// the form in its editing state with the user's values, so the save can be tried again or
// cancelled.
bool TfrmSingle::DoMyOk()
{
    if (!isEditing())
        return false;
    try {
        if (!DoBeforeMyOk())
            return false;
        if (IsEditing(qryMaster))
            qryMaster.post();
    } catch (const plat::Abort &) {
        return false;
    } catch (const std::exception &e) {
        ShowMessage(plat::errorText(e));
        return false;
    }
    // Noted here because MyState is back at browse by the time the automatic confirmation asks for
    // it.
    const bool wasInsert = MyState == msInsert;
    if (!ApplyInTransaction(SavedDataSets())) {
        // The entry stays on the screen to be corrected or cancelled.
        RetryEdit(&qryMaster);
        SetToolBar();
        return false;
    }
    SetRememberField(&qryMaster, m_rememberField);
    MyState = msBrowse;
    // The lines are read again from the database under the saved keys, after the state has changed
    // to browse.
    DoHandOpen();
    SetToolBar();
    // Follows the return to browsing, since confirming belongs to a saved record. The save has
    // already been committed, so the answer is true whatever the confirmation does.
    if (wasInsert && IsAutoConfirm)
        Confirm(daConfirm);
    return true;
}

// The order of this list is the order of writing, header first. DoMyOk, DoMyCancel and DoMyDel all
// work from it, so a dataset a derived form adds is saved, cancelled and restored along with the
// others.
QList<TFormDataSet *> TfrmSingle::SavedDataSets()
{
    QList<TFormDataSet *> list { &qryMaster };
    if (qryHand1.active())
        list << &qryHand1;
    return list;
}

bool TfrmSingle::IsEntryDataSet(const TDataSet *xDataSet) const
{
    return xDataSet == &qryHand1;
}

QStringList TfrmSingle::EntryColumns(const TDataSet *xDataSet) const
{
    return xDataSet ? RequiredFieldsOf(xDataSet->name) : QStringList();
}

// Writes the pending changes of the listed datasets in one transaction. They stay pending until
// after the commit, so a failed attempt can be repeated or corrected without entering anything
// again. Errors are shown here, and the caller only learns whether the save succeeded.
bool TfrmSingle::ApplyInTransaction(const QList<TFormDataSet *> &xDataSets)
{
    prepareMaster();
    try {
        // Rows still in edit are posted before the first attempt. A refusal at this point ends the
        // save before a transaction has been opened.
        for (TFormDataSet *dataSet : xDataSets)
            dataSet->checkBrowseMode();
    } catch (const plat::Abort &) {
        return false;
    } catch (const std::exception &e) {
        ShowMessage(plat::errorText(e));
        return false;
    }
    plat::db::Connection &connection = connMaster ? *connMaster : dm->ADOConnection1;
    QString redrawn;
    for (int attempt = 1;; ++attempt) {
        // Tells the handler below which dataset was being written. It is null again during
        // WriteWithSave and the commit, so an error there is not taken for the header's and does
        // not cause a new number to be drawn.
        TFormDataSet *writing = nullptr;
        try {
            plat::db::Transaction transaction(connection);
            for (TFormDataSet *dataSet : xDataSets)
                if (dataSet->active()) {
                    writing = dataSet;
                    dataSet->WritePending();
                }
            writing = nullptr;
            WriteWithSave(connection);
            transaction.commit();
            break;
        } catch (const std::exception &e) {
            // Another save took the number drawn at field entry: the next one, and again.
            if (writing == &qryMaster && attempt < kTakenNumberTries && DrawTakenNumber()) {
                // The number is the sequence field, else the last of the keys.
                const QStringList keys = SplitFields(MasterKeys);
                const QString number
                    = !MasterSeqField.isEmpty() ? MasterSeqField : (keys.isEmpty() ? QString() : keys.last());
                if (TField *field = number.isEmpty() ? nullptr : qryMaster.findField(number))
                    redrawn = plat::trim(field->asString());
                continue;
            }
            // Reached when no further number was drawn. The special text is given only if the
            // header's key really is taken in the table; any other header error is reported as it
            // is.
            if (writing == &qryMaster && MyState == msInsert && NumbersItself() && !MasterTable.isEmpty()
                && HeaderKeyTaken(*dm, qryMaster, MasterTable, MasterKeys)) {
                // The number another writer took could not be drawn again: said so, not as the key's
                // violation.
                ApplyError(writing,
                    plat::db::DbError(LangText(u"單號已被其他使用者或作業使用,且無法另取單號,未存檔!"_s,
                                          u"The number was taken by another user or job and no other number "
                                          u"could be drawn; nothing was saved."_s),
                        QString(), 1));
            } else if (writing == &qryMaster) {
                ApplyError(writing, e);
            } else {
                addResultError(plat::errorText(e));
                ShowMessage(LangText(u"存檔失敗:"_s, u"Save failed: "_s) + SaveErrorText(e));
            }
            return false;
        }
    }
    // Only after the commit do the datasets let go of their pending changes.
    for (TFormDataSet *dataSet : xDataSets)
        dataSet->MarkSaved();
    // The user saw the earlier number on the screen during entry and may have written it down, so
    // the one finally saved is named.
    if (!redrawn.isEmpty())
        ShowMessage(LangText(u"單號已被使用,改存為:"_s, u"The number was taken; saved as: "_s) + redrawn);
    return true;
}

// Puts the next free number into the new header after a save failed on it. It answers false,
// leaving the caller to report the original error, when the form is not inserting, does not number
// itself, lacks a sequence field or table, or gets no number.
bool TfrmSingle::DrawTakenNumber()
{
    if (MyState != msInsert || !NumbersItself() || MasterSeqField.isEmpty() || MasterTable.isEmpty())
        return false;
    // The document's own date is used when it is filled in, otherwise today's; GetMasterAutoNo
    // chooses the same way, so both draw by the same date.
    QString date = NowDate();
    if (TField *field = AutoDateField.isEmpty() ? nullptr : qryMaster.findField(AutoDateField))
        if (!FieldIsBlank(field))
            date = plat::trim(field->asString());
    try {
        if (RedrawTakenNumber(*dm, qryMaster, MasterTable, MasterKeys, MasterSeqField, date, FDBName)
                .isEmpty())
            return false;
        // Lines entered under the old number have to take the new one before the next attempt, or
        // they would be written under another document's key.
        StampLineKeys();
    } catch (const std::exception &) {
        // No new number: the caller reports the save's own error.
        return false;
    }
    return true;
}

bool TfrmSingle::DoMyCancel()
{
    if (!isEditing())
        return false;
    // Only a new record is asked about here. An edit is given up at once, and closeEvent puts its
    // own question before it calls this method.
    if (MyState == msInsert
        && MessageDlg(LangText(u"是否放棄正在新增的資料?"_s, u"Discard the new record?"_s),
               plat::DialogType::Confirmation, { plat::mrOk, plat::mrCancel }, 0)
            != plat::mrOk)
        return false;
    for (TFormDataSet *dataSet : SavedDataSets()) {
        if (!dataSet->active())
            continue;
        // The row in edit is dropped first, then the changes already posted but not yet saved.
        if (IsEditing(*dataSet))
            dataSet->cancel();
        dataSet->cancelUpdates();
    }
    MyState = msBrowse;
    // The state is browse again, so the lines are read for the record the master has returned to.
    DoHandOpen();
    SetToolBar();
    return true;
}

bool TfrmSingle::DoBeforeDel()
{
    if (!qryHand1.active())
        return true;
    // The lines are removed from the dataset only; the deletions stay pending until DoMyDel writes
    // them with the header's. Each deletion shortens the set, so the loop ends when it is empty.
    qryHand1.first();
    while (!qryHand1.isEmpty())
        qryHand1.deleteRecord();
    return true;
}

bool TfrmSingle::DoMyDel()
{
    if (isEditing() || !qryMaster.active() || qryMaster.isEmpty())
        return false;
    if (!DelPower) {
        ShowMessage(LangText(u"無刪除權限!"_s, u"No right to delete!"_s));
        return false;
    }
    if (MessageDlg(LangText(u"是否刪除此筆資料?"_s, u"Delete this record?"_s), plat::DialogType::Confirmation,
            { plat::mrOk, plat::mrCancel }, 0)
        != plat::mrOk)
        return false;
    const QList<TFormDataSet *> saved = SavedDataSets();
    // Taken before anything is deleted, to find the way back to the record if the deletion fails.
    const plat::db::Bookmark deleting = qryMaster.bookmark();
    bool done = false;
    // The deleted lines wait for the save: moving off the header must not reload them.
    m_holdLines = true;
    try {
        done = DoBeforeDel();
        if (done) {
            qryMaster.deleteRecord();
            done = ApplyInTransaction(saved);
        }
    } catch (const plat::Abort &) {
        done = false;
    } catch (const std::exception &e) {
        ShowMessage(plat::errorText(e));
        done = false;
    }
    if (!done) {
        // Undoing the pending changes brings back the header and those lines that were already
        // removed when the failure came.
        for (TFormDataSet *dataSet : saved)
            if (dataSet->active())
                dataSet->cancelUpdates();
        // The record that was not deleted stays the one shown.
        if (qryMaster.active() && qryMaster.bookmarkValid(deleting))
            qryMaster.gotoBookmark(deleting);
    }
    m_holdLines = false;
    FRecords = qryMaster.recordCount();
    // The scroll handler stood still while m_holdLines was set, so the lines are read here for
    // whichever record is current now.
    DoHandOpen();
    SetToolBar();
    return done;
}

// Null, empty and all-blank texts count as blank; a zero does not.
bool TfrmSingle::FieldIsBlank(const TField *xField) const
{
    return xField->isNull() || plat::trim(xField->asString()).isEmpty();
}

// Reports the required fields left blank, all in one message, and answers false if there are any.
// A dataset not in edit passes unchecked. For the master the keys and MasterRequired join the
// fields registered under its name; names the dataset does not have are ignored.
bool TfrmSingle::CheckDataSet(TDataSet *xDataSet)
{
    if (!xDataSet || !IsEditing(*xDataSet))
        return true;
    QStringList names;
    if (xDataSet == &qryMaster)
        names = SplitFields(MasterKeys) + SplitFields(MasterRequired);
    names += RequiredFieldsOf(dataSetName(xDataSet));
    const QList<TField *> blank = BlankFields(*xDataSet, names);
    if (blank.isEmpty())
        return true;
    ShowMessage(BlankFieldsText(blank));
    // The first blank field the user can type into: one that follows another (a month
    // its date gives) is typed through that one, which is blank too.
    for (const TField *field : blank)
        if (FocusBlankField(field))
            break;
    return false;
}

int TfrmSingle::DSMessage(const QString &xType, const QString &xCodeID, const QVariantList &Args)
{
    // The base class shows the message first; the focus is moved after the user has answered it,
    // and only for type E during a check.
    const int answer = TfrmBase::DSMessage(xType, xCodeID, Args);
    if (Checking() && xType.compare(u"E"_s, Qt::CaseInsensitive) == 0)
        FocusNamedField(Args);
    return answer;
}

// Registers that one field gets its value from another. Names are stored in upper case to match
// the lookup in FocusBlankField, and a second call for the same field replaces its leader.
void TfrmSingle::FieldFollows(const QString &xField, const QString &xLeader)
{
    m_follows.insert(xField.toUpper(), xLeader.toUpper());
}

bool TfrmSingle::FocusBlankField(const TField *xField)
{
    if (!xField)
        return false;
    // The leader is preferred only if it is blank as well and can take the focus; otherwise the
    // field itself is tried.
    const QString leader = m_follows.value(xField->fieldName().toUpper());
    if (!leader.isEmpty() && xField->dataSet())
        if (const TField *led = xField->dataSet()->findField(leader);
            led && FieldIsBlank(led) && FocusField(led))
            return true;
    return FocusField(xField);
}

void TfrmSingle::FocusNamedField(const QVariantList &xArgs)
{
    if (!qryMaster.active())
        return;
    // An argument may hold several labels joined by "、" or a hyphen, so it is cut there and each
    // part is compared with the field labels. The first field that matches and accepts the focus
    // ends the search.
    static const QRegularExpression joins(u"[、\\-]"_s);
    for (const QVariant &arg : xArgs)
        for (const QString &part : arg.toString().split(joins, Qt::SkipEmptyParts))
            for (const TField *field : qryMaster.fields())
                if (field->label() == part.trimmed() && FocusBlankField(field))
                    return;
}

// The result follows the order of the names given, and a field named twice, say as a key and as a
// required field, is listed once.
QList<TField *> TfrmSingle::BlankFields(TDataSet &xDataSet, const QStringList &xNames) const
{
    QList<TField *> blank;
    for (const QString &name : xNames) {
        TField *field = xDataSet.findField(name);
        if (field && !blank.contains(field) && FieldIsBlank(field))
            blank << field;
    }
    return blank;
}

QString TfrmSingle::BlankFieldsText(const QList<TField *> &xFields)
{
    QStringList labels;
    for (const TField *field : xFields)
        labels << field->label();
    return labels.join(LangText(u"、"_s, u", "_s)) + LangText(u" 不可空白"_s, u" cannot be blank"_s);
}

void TfrmSingle::MarkRequiredControls()
{
    QStringList names
        = SplitFields(MasterKeys) + SplitFields(MasterRequired) + RequiredFieldsOf(qryMaster.name);
    // A number the form gives itself is not the user's to fill.
    if (!MasterSeqField.isEmpty())
        names.removeIf(
            [this](const QString &name) { return name.compare(MasterSeqField, Qt::CaseInsensitive) == 0; });
    const auto required
        = [&names](const QString &xField) { return names.contains(xField, Qt::CaseInsensitive); };
    // The mark is written for each bound control, set or cleared, so running this again after a
    // field was removed from the list takes its mark away.
    for (TztDBEdit *edit : findChildren<TztDBEdit *>())
        if (edit->DataSource() == &qryMaster && !edit->DataField().isEmpty())
            edit->SetRequired(required(edit->DataField()));
    for (TztComboBox *combo : findChildren<TztComboBox *>())
        if (combo->DataSource() == &qryMaster && !combo->DataField().isEmpty())
            combo->SetRequired(required(combo->DataField()));
}

// Derives the state of the buttons and inputs from the form's state, the current record and the
// user's rights. It is meant to be called after any change to one of these, and calling it more
// often does no harm.
void TfrmSingle::SetToolBar()
{
    const bool browse = !isEditing();
    // The data controls follow the form's state: typing only while it edits.
    if (m_entryShownOpen != !browse) {
        m_entryShownOpen = !browse;
        for (TDataSet *dataSet : m_entryClosed)
            dataSet->notifyAutoEditChanged();
    }
    FollowEntryState(browse);
    // A record being inserted does not count as one yet, so nothing that needs a stored record is
    // offered for it.
    const bool hasRecord
        = qryMaster.active() && !qryMaster.isEmpty() && qryMaster.state() != DataSetState::Insert;
    const QString state
        = hasRecord && !MasterConfirmField.isEmpty() && qryMaster.findField(MasterConfirmField)
        ? plat::trim(qryMaster.fieldByName(MasterConfirmField).asString())
        : QString();
    // The confirm field decides further. Y bars editing, deleting and voiding and offers the
    // cancelling of the confirmation; V bars editing but allows deleting and un-voiding; N allows
    // confirming. A blank state, also found when the form has no confirm field, bars neither
    // editing nor deleting.
    const bool confirmable = browse && hasRecord && ConfirmPower && !MasterConfirmField.isEmpty();
    btnInsert->setEnabled(browse && AddPower);
    btnQuery->setEnabled(browse && QueryPower);
    ShowQuickSearch();
    btnOk->setEnabled(!browse);
    btnCancel->setEnabled(!browse);
    btnEdit->setEnabled(browse && hasRecord && EditPower && state != u"Y" && state != u"V");
    btnDelete->setEnabled(browse && hasRecord && DelPower && state != u"Y");
    btnPrint->setEnabled(browse && hasRecord && OutputPower);
    for (QAction *nav : { btnFirst, btnPrior, btnNext, btnLast })
        nav->setEnabled(browse && hasRecord);
    btnCopy->setEnabled(browse && AddPower && btnInsert->isVisible());
    btnConfirm->setEnabled(confirmable && state == u"N");
    btnUnConfirm->setEnabled(confirmable && state == u"Y");
    btnNoUse->setEnabled(confirmable && state != u"Y");
    btnNoUse->setText(state == u"V" ? LangText(u"取消作廢"_s, u"Un-void"_s) : LangText(u"作廢"_s, u"Void"_s));
    btnAttach->setEnabled(browse && hasRecord);
    // Buttons the caller switched off stay off.
    if (CallWork)
        for (const QString &name : SplitFields(CallWork->offButtons))
            if (QAction *off = findChild<QAction *>(name))
                off->setEnabled(false);
    // The list also serves to recognise the form's own state texts: a message such as the query
    // time is not among them and stays in the status bar.
    const QStringList stateTexts { LangText(u"已確認"_s, u"Confirmed"_s), LangText(u"作廢"_s, u"Void"_s),
        LangText(u"未確認"_s, u"Not confirmed"_s) };
    if (!MasterConfirmField.isEmpty() && hasRecord)
        StatusBar1->showMessage(state == u"Y" ? stateTexts[0]
                : state == u"V"               ? stateTexts[1]
                                              : stateTexts[2]);
    else if (stateTexts.contains(StatusBar1->currentMessage()))
        StatusBar1->clearMessage(); // a new document has no state of the one left yet
}

void TfrmSingle::DoMyPrint(bool xDirect)
{
    if (!CallWork || ReportID.isEmpty())
        return;
    ClearCallWork(CallWork);
    CallWork->ownerPrId = PRID;
    CallWork->action = u"PRINT"_s;
    CallWork->subAction = xDirect ? u"DIRECTPRINT"_s : u"PREVIEW"_s;
    CallWork->sqlWhere.clear();
    // Comes between clearing CallWork and reading the report settings, so it can add a condition
    // and can still change ReportID or ReportDefaultValue for this print.
    DoBeforePrint();
    CallWork->prId = ReportID;
    CallWork->defaultValue = ReportDefaultValue;
    MyShowChild(u'(' + ReportID + u')', true);
}

// Draws the next number for the header's sequence field within the values of its other keys: with
// the keys K1,K2 and K2 as the sequence, numbers run separately for each K1. Returns an empty text
// when no number can be given.
QString TfrmSingle::GetMasterAutoNo()
{
    if (MasterSeqField.isEmpty() || MasterTable.isEmpty())
        return QString();
    QStringList heads;
    QVariantList values;
    for (const QString &key : SplitFields(MasterKeys)) {
        if (key.compare(MasterSeqField, Qt::CaseInsensitive) == 0)
            continue;
        heads << key;
        values << qryMaster.fieldByName(key).asString();
    }
    QString date = NowDate();
    if (TField *field = AutoDateField.isEmpty() ? nullptr : qryMaster.findField(AutoDateField))
        if (!FieldIsBlank(field))
            date = plat::trim(field->asString());
    QString number;
    if (!dm->GetAutoNo(MasterTable, heads.join(u','), values, date, FDBName, number))
        return QString();
    return number;
}

QString TfrmSingle::dataSetName(const TDataSet *xDataSet)
{
    return xDataSet ? xDataSet->name : QString();
}

QStringList TfrmSingle::RequiredFieldsOf(const QString &xDataSetName) const
{
    return m_required.value(xDataSetName.toLower());
}

// Expects "dataset:field,field". Without a colon, or with nothing before it, the call is ignored.
// The names are filed even if FindDataSet does not know the dataset; only the flag on the field
// needs it.
void TfrmSingle::AddRequiredFields(const QString &xFields)
{
    const qsizetype colon = xFields.indexOf(u':');
    if (colon <= 0)
        return;
    const QString name = plat::trim(xFields.left(colon));
    QStringList &list = m_required[name.toLower()];
    TDataSet *dataSet = FindDataSet(name);
    for (const QString &field : SplitFields(xFields.mid(colon + 1))) {
        if (!list.contains(field, Qt::CaseInsensitive))
            list << field;
        if (TField *f = dataSet ? dataSet->findField(field) : nullptr)
            f->required = true;
    }
    if (dataSet == &qryMaster)
        MarkRequiredControls();
}

// Undoes AddRequiredFields for the same form of text. A master key or a field in MasterRequired is
// still checked, because CheckDataSet reads those from their own settings.
void TfrmSingle::RemoveRequiredFields(const QString &xFields)
{
    const qsizetype colon = xFields.indexOf(u':');
    if (colon <= 0)
        return;
    const QString name = plat::trim(xFields.left(colon));
    QStringList &list = m_required[name.toLower()];
    TDataSet *dataSet = FindDataSet(name);
    for (const QString &field : SplitFields(xFields.mid(colon + 1))) {
        list.removeIf([&](const QString &s) { return s.compare(field, Qt::CaseInsensitive) == 0; });
        if (TField *f = dataSet ? dataSet->findField(field) : nullptr)
            f->required = false;
    }
    if (dataSet == &qryMaster)
        MarkRequiredControls();
}

// Keeps the current record's values under the dataset's name for the next new record. DoMyOk calls
// it after a successful save, so values from a cancelled entry are not kept.
void TfrmSingle::SetRememberField(TDataSet *xDataSet, const QString &xFields)
{
    if (!xDataSet || !xDataSet->active() || xDataSet->isEmpty())
        return;
    QHash<QString, QVariant> &kept = m_remembered[dataSetName(xDataSet)];
    for (const QString &name : SplitFields(xFields))
        if (TField *field = xDataSet->findField(name))
            kept.insert(name.toUpper(), field->value());
}

void TfrmSingle::applyRemembered(TDataSet *xDataSet, const QString &xFields)
{
    const QHash<QString, QVariant> kept = m_remembered.value(dataSetName(xDataSet));
    for (const QString &name : SplitFields(xFields)) {
        TField *field = xDataSet->findField(name);
        const auto it = kept.find(name.toUpper());
        // Null values are stored as well and are skipped here, so the new record keeps its
        // ordinary default for them.
        if (!field || it == kept.end() || plat::db::isNull(it.value()))
            continue;
        // A kept value its check now refuses (the check has said so) leaves the field empty.
        try {
            field->setValue(it.value());
        } catch (const plat::Abort &) {
        }
    }
}

// Turns a name from a settings text into a dataset, ignoring case, and gives null for an unknown
// one. Derived forms extend it with their own datasets.
TDataSet *TfrmSingle::FindDataSet(const QString &xName)
{
    if (xName.compare(u"qryMaster"_s, Qt::CaseInsensitive) == 0)
        return &qryMaster;
    if (xName.compare(u"qryHand1"_s, Qt::CaseInsensitive) == 0)
        return &qryHand1;
    return nullptr;
}

void TfrmSingle::FocusControl(const QString &xName)
{
    if (xName.isEmpty())
        return;
    if (QWidget *control = findChild<QWidget *>(xName))
        control->setFocus();
}

// Puts the focus on the control showing a field and answers whether that worked. A control bound
// to the field is looked for first, then one named "ed" plus the field name, then one named like
// the field.
bool TfrmSingle::FocusField(const TField *xField)
{
    if (!xField)
        return false;
    const QString name = xField->fieldName();
    QWidget *control = nullptr;
    for (QWidget *widget : findChildren<QWidget *>()) {
        const BoundField bound = BoundFieldOf(widget);
        if (bound.dataSet == xField->dataSet() && bound.field.compare(name, Qt::CaseInsensitive) == 0) {
            control = widget;
            break;
        }
    }
    if (!control)
        control = findChild<QWidget *>(u"ed"_s + name);
    if (!control)
        control = findChild<QWidget *>(name);
    // isHidden is asked rather than isVisible because a control on a page behind another is not
    // visible yet; its pages are brought forward below. A control that was itself hidden is
    // refused.
    if (!control || !control->isEnabled() || control->isHidden() || control->focusPolicy() == Qt::NoFocus)
        return false;
    // The pages it stands on come to the front, outermost first.
    QList<QPair<QTabWidget *, QWidget *>> pages;
    // A page of a QTabWidget stands inside the tab widget's internal stack, so the tab widget is
    // the page's grandparent. Prepending puts the outermost page first.
    for (QWidget *w = control; w && w != this; w = w->parentWidget())
        if (auto *tabs
            = qobject_cast<QTabWidget *>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr))
            if (tabs->indexOf(w) >= 0)
                pages.prepend({ tabs, w });
    for (const auto &[tabs, page] : std::as_const(pages))
        tabs->setCurrentWidget(page);
    FocusForTyping(control);
    m_checkFocus = control;
    return true;
}

void TfrmSingle::FocusForTyping(QWidget *xControl)
{
    xControl->setFocus(Qt::OtherFocusReason);
    // Its text selected, as a click or Tab leaves it: a caret left past a mask's last
    // blank (where a refresh put it) would take no typing.
    QLineEdit *edit = qobject_cast<QLineEdit *>(xControl);
    // A combo box that is not editable has no line edit, and then nothing is selected.
    if (auto *combo = qobject_cast<QComboBox *>(xControl))
        edit = combo->lineEdit();
    if (edit)
        edit->selectAll();
}

// ----- lines of qryHand1

void TfrmSingle::DoHandOpen()
{
    // A form without hand lines has no SQL here and is left alone.
    if (qryHand1.SQL().isEmpty())
        return;
    qryHand1.close();
    const bool blank
        = !qryMaster.active() || qryMaster.isEmpty() || qryMaster.state() == DataSetState::Insert;
    const QStringList keys = SplitFields(MasterKeys);
    QVariantList values;
    // Parameters take the master's key values by position. For a new or absent record, and for
    // parameters beyond the number of keys, a single blank is bound, so the query still opens and
    // the lines have their columns ready for entry.
    for (int i = 0; i < qryHand1.Params().count(); ++i)
        values << (blank || i >= keys.size() ? QVariant(u" "_s)
                                             : QVariant(qryMaster.fieldByName(keys[i]).asString()));
    PrepareParameters(&qryHand1, values, 0, false, false);
    qryHand1.open();
    // The clone is tied to the rows again after each open; DefaultHand reads the serials already
    // used through it.
    Hand1Clone.cloneCursor(qryHand1);
}

void TfrmSingle::OnHandSumTotal()
{
    // A line changed while the header was not in edit puts the header into edit too, so that OK
    // and Cancel become available for the change. A form already inserting keeps that state.
    if (!IsEditing(qryMaster) && qryMaster.active() && !qryMaster.isEmpty()) {
        if (MyState == msBrowse)
            MyState = msEdit;
        RetryEdit(&qryMaster);
        SetToolBar();
    }
}

void TfrmSingle::qryHand1AfterPost()
{
    if (FSumOn)
        OnHandSumTotal();
}

// ----- sums

double TfrmSingle::SumClone(TDataSet *xDataSet, const QString &xField)
{
    QVariant sums;
    if (!SumClones(xDataSet, xField, sums))
        return 0;
    return sums.toList().value(0).toDouble();
}

// Adds up several fields in one pass and returns the sums in the order of the names. A missing,
// closed or empty dataset gives a list of zeros with the right length, so callers may index it
// without a test.
bool TfrmSingle::SumClones(TDataSet *xDataSet, const QString &xFields, QVariant &mData)
{
    const QStringList fields = SplitFields(xFields);
    QVariantList sums(fields.size(), 0.0);
    mData = sums;
    if (!xDataSet || !xDataSet->active() || xDataSet->isEmpty())
        return true;
    // The walk moves the dataset's cursor, so its place is noted and restored. The guard switches
    // the controls back on at the end of the block, after the return to that place, so they do not
    // follow the walk.
    const plat::db::Bookmark mark = xDataSet->bookmark();
    {
        xDataSet->disableControls();
        const auto enableControls = qScopeGuard([xDataSet] { xDataSet->enableControls(); });
        for (xDataSet->first(); !xDataSet->eof(); xDataSet->next())
            for (int i = 0; i < fields.size(); ++i)
                sums[i] = sums[i].toDouble() + xDataSet->fieldByName(fields[i]).asFloat();
        if (xDataSet->bookmarkValid(mark))
            xDataSet->gotoBookmark(mark);
    }
    mData = sums;
    return true;
}

// ----- pages and display handlers

void TfrmSingle::PageControl1Changing()
{
    m_lastPage = PageControl1->currentIndex();
}

void TfrmSingle::PageControl1Change()
{
    QWidget *page = PageControl1->currentWidget();
    if (page && page->property("Tag").toInt() == 1)
        page->setEnabled(true);
    // While editing the browse page is not the place to be: back to the page before it.
    if (isEditing() && page == tsBrowse) {
        const int back = m_lastPage == PageControl1->indexOf(tsBrowse) ? 0 : m_lastPage;
        // This change of page runs the handler again for the page returned to, and that run
        // records m_lastPage; hence the return right after it.
        PageControl1->setCurrentIndex(back);
        return;
    }
    m_lastPage = PageControl1->currentIndex();
}

void TfrmSingle::YearMonthFieldGetText(TField &Sender, QString &Text, bool DisplayText)
{
    dm->YearMonthFieldGetText(Sender, Text, DisplayText);
}

void TfrmSingle::YearMonthFieldSetText(TField &Sender, const QString &Text)
{
    SetYearMonthFieldText(Sender, Text);
}

void TfrmSingle::SetPriceFields()
{
    // Groups are divided by semicolons and the fields within a group by commas, as in
    // "qryMaster:F1,F2;qryHand1:F3". Groups naming an unknown dataset are skipped.
    for (const QString &group : FPriceFields.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype colon = group.indexOf(u':');
        TDataSet *dataSet = colon > 0 ? FindDataSet(plat::trim(group.left(colon))) : nullptr;
        if (!dataSet)
            continue;
        for (const QString &name : SplitFields(group.mid(colon + 1))) {
            TField *field = dataSet->findField(name);
            if (!field)
                continue;
            // Missing the price right outweighs the read-only setting: the field is hidden and its
            // text emptied as well, so a control that still shows the field displays nothing.
            if (!PricePower) {
                field->setVisible(false);
                // Without the price right no amount is shown at all.
                field->onGetText = [](TField &, QString &text, bool) { text.clear(); };
            } else if (PriceReadOnlyPower) {
                field->readOnly = true;
            }
        }
    }
}

// ----- master events

void TfrmSingle::qryMasterBeforeOpen()
{
    prepareMaster();
    QStringList lines = qryMaster.SQL();
    ExpandDBMacros(lines, dm ? dm->DBName : QString(), Glb->SYSDBName);
    // The SQL is set again only if a macro was really replaced.
    if (lines != qryMaster.SQL())
        qryMaster.setSQL(lines);
}

void TfrmSingle::qryMasterReconcileError(
    TDataSet *DataSet, const QString &xMessage, int xErrorCode, plat::db::UpdateStatus UpdateKind)
{
    (void)DataSet;
    (void)UpdateKind;
    QString text = u"Reconcile ERR:"_s + xMessage;
    // Code 1 stands here for an error without a server code worth showing. ApplyError passes it
    // for a record changed by someone else, and the message for a taken number is built with it.
    if (xErrorCode != 1)
        text += u"\nERR CODE:"_s + QString::number(xErrorCode);
    ShowMessage(text);
}

// A record changed or removed by someone else gets a text telling the user what to do; any other
// error keeps its own.
QString TfrmSingle::SaveErrorText(const std::exception &xError)
{
    if (dynamic_cast<const plat::db::RecordChangedError *>(&xError))
        return LangText(
            u"此筆資料讀取後已被其他使用者或作業修改或刪除,未寫入任何資料;請取消後重新查詢此筆資料!"_s,
            u"The record was changed or removed by another user or job since it was read; nothing was "
            u"written. Cancel and query the record again."_s);
    return plat::errorText(xError);
}

void TfrmSingle::ApplyError(TDataSet *xDataSet, const std::exception &xError)
{
    // The base class handles the error for any dataset; the message box that follows is for the
    // header alone.
    TfrmBase::ApplyError(xDataSet, xError);
    if (xDataSet != &qryMaster)
        return;
    // A row changed since it was read has no server code to show.
    const bool changed = dynamic_cast<const plat::db::RecordChangedError *>(&xError) != nullptr;
    const auto *dbError = dynamic_cast<const plat::db::DbError *>(&xError);
    qryMasterReconcileError(xDataSet, SaveErrorText(xError),
        changed ? 1 : (dbError ? dbError->nativeCode() : 0), qryMaster.ApplyingStatus());
}

void TfrmSingle::qryMasterBeforePost()
{
    dm->ClearNullDateField(&qryMaster);
}

void TfrmSingle::qryMasterAfterOpen()
{
    SetNumberFields(&qryMaster, u"qryMaster"_s);
    SetPriceFields();
    CaptionFields(qryMaster);
}

void TfrmSingle::qryMasterAfterScroll()
{
    // While the form edits, the lines may hold unsaved changes that a reopening would throw away,
    // and during a deletion they hold the pending removals.
    if (!isEditing() && !m_holdLines) {
        DoHandOpen();
        SetToolBar();
    }
}

void TfrmSingle::StampEdit(TDataSet &xDataSet)
{
    // The management fields are stamped at the first edit of an unchanged row. A new record
    // received them from DefaultMaster, and a row edited again before the save already has them.
    if (xDataSet.updateStatus() == UpdateStatus::Unmodified)
        dm->DefaultManagerField(&xDataSet, PRID);
}

void TfrmSingle::qryMasterAfterEdit()
{
    StampEdit(qryMaster);
}

void TfrmSingle::qryMasterAfterCancel()
{
    SetToolBar();
}

// ----- keys

void TfrmSingle::closeEvent(QCloseEvent *event)
{
    // A program told to end (a termination signal) asks nothing: the edit is given up.
    if (isEditing() && plat::terminationSignal() == 0) {
        // An edit asks too: closing gives up what was changed, which 取消 takes back at once.
        if (MyState == msEdit
            && MessageDlg(LangText(u"是否放棄正在修改的資料?"_s, u"Discard the changes?"_s),
                   plat::DialogType::Confirmation, { plat::mrOk, plat::mrCancel }, 0)
                != plat::mrOk) {
            event->ignore();
            return;
        }
        if (!DoMyCancel()) {
            event->ignore();
            return;
        }
    }
    TfrmBase::closeEvent(event);
}

void TfrmSingle::keyPressEvent(QKeyEvent *event)
{
    TfrmBase::keyPressEvent(event);
    // The keypad modifier counts as plain, so that Enter on the number pad works like the main
    // one.
    const bool plain = event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
    QAction *target = nullptr;
    switch (event->key()) {
    case Qt::Key_F4:
        target = btnInsert;
        break;
    case Qt::Key_F5:
        target = btnEdit;
        break;
    case Qt::Key_F6:
        target = btnDelete;
        break;
    case Qt::Key_F7:
        target = btnQuery;
        // Shift+F7 goes to the quick search if that is offered. Otherwise the shift keeps the key
        // from counting as plain, and the ordinary query is not started in its place.
        if (event->modifiers() == Qt::ShiftModifier && btnQuickQuery->isVisible()
            && btnQuickQuery->isEnabled()) {
            btnQuickQuery->trigger();
            event->accept();
            return;
        }
        break;
    case Qt::Key_F8:
        target = btnPrint;
        break;
    case Qt::Key_F10:
        target = btnOk;
        break;
    case Qt::Key_Escape:
        target = btnCancel;
        break;
    case Qt::Key_PageUp:
        target = btnPrior;
        break;
    case Qt::Key_PageDown:
        target = btnNext;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // While editing, Enter moves to the next control as Tab does; while browsing it is left
        // unhandled here.
        if (plain && isEditing()) {
            focusNextChild();
            event->accept();
        }
        return;
    default:
        break;
    }
    // Keys obey the same enabled states that SetToolBar gives the buttons, so a key cannot start
    // what its button does not offer.
    if (target && plain && target->isEnabled()) {
        target->trigger();
        event->accept();
    }
}

#include "moc_frmSingle.cpp"
