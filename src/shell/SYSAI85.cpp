/*
 * Edits the scheduled jobs in SYSSE, where the frequency kind in SE101 decides which time fields
 * are shown and required. After each open bindFields attaches captions, checks and change handlers
 * to the fields; the handlers lead back to SetToolBar and Default_cboSE100, which adapt the form
 * to the current record. The option grid is filled from PARAM1 before the SE100 list, because the
 * list is read out of the grid's cells. DoMyOk saves, clears the job's rows in ##SYSKA, calls
 * DoNext_SYSSE and queries the job again.
 */
#include "shell/SYSAI85.h"

#include "controls/EditControls.h"
#include "core/DateFields.h"
#include "core/Global.h"
#include "core/NowTexts.h"
#include "core/SqlBuilders.h"
#include "data/dmBase.h"
#include "forms/FormRegistry.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"
#include "platform/TrimText.h"
#include "shell/DispatcherLists.h"

#include <QColor>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

using namespace Qt::StringLiterals;

namespace {

// Column, caption; the edits of the data page in this order.
const QList<std::pair<QString, QString>> kColumns = { { u"JOBID"_s, u"工作代號"_s }, { u"OK"_s, u"結案碼"_s },
    { u"COMPANYID"_s, u"公司代號"_s }, { u"DSCMB002"_s, u"公司名稱"_s }, { u"PROGID"_s, u"程式代號"_s },
    { u"PROGRAM"_s, u"程式名稱"_s }, { u"USERID"_s, u"使用者代號"_s }, { u"UNAME"_s, u"姓名"_s },
    { u"PRIORITY"_s, u"優先權"_s }, { u"DTREQUEST"_s, u"設定時間"_s }, { u"COMPUTER"_s, u"鎖定工作電腦"_s },
    { u"STYLE"_s, u"工作類型"_s }, { u"SE101"_s, u"頻率類型"_s }, { u"SE102"_s, u"重複頻率"_s },
    { u"HHMM"_s, u"每日時分(24H)"_s }, { u"SE104"_s, u"時間範圍-起"_s }, { u"SE105"_s, u"時間範圍-迄"_s },
    { u"SE106"_s, u"開始日期"_s }, { u"SE107"_s, u"結束日期"_s }, { u"SE108"_s, u"每月執行日"_s },
    { u"SE109"_s, u"下次日期"_s }, { u"SE110"_s, u"下次時間"_s }, { u"WEEK1"_s, u"週一"_s },
    { u"WEEK2"_s, u"週二"_s }, { u"WEEK3"_s, u"週三"_s }, { u"WEEK4"_s, u"週四"_s },
    { u"WEEK5"_s, u"週五"_s }, { u"WEEK6"_s, u"週六"_s }, { u"WEEK7"_s, u"週日"_s },
    { u"SE111"_s, u"計劃開始日期"_s }, { u"SE112"_s, u"計劃開始時間"_s }, { u"SE113"_s, u"備註"_s },
    { u"SE100"_s, u"變動欄位"_s }, { u"SE114"_s, u"變動欄位公式-起"_s }, { u"SE115"_s, u"變動欄位公式-迄"_s },
    { u"SE116"_s, u"MAIL通知方式"_s }, { u"SE117"_s, u"MAIL帳號"_s }, { u"PARAM1"_s, u"參數內容"_s } };
// Applied by bindFields after each open. SE108 and SE115 are not listed because their read-only
// state also depends on the kind or on the chosen option, and is set in SetToolBar and
// cboSE100CloseUp.
const QStringList kDisplayOnly { u"JOBID"_s, u"COMPANYID"_s, u"PROGID"_s, u"PRIORITY"_s, u"STYLE"_s,
    u"SE109"_s, u"SE110"_s, u"SE111"_s, u"SE112"_s, u"DSCMB002"_s, u"PROGRAM"_s, u"UNAME"_s };
// The two lists differ in the time fields: kind "H" needs the range SE104 to SE105, the other
// kinds need the single time HHMM. SetToolBar picks the list, and the fields of the other one are
// hidden.
const QString kRequired = u"PROGID,HHMM,SE102,SE106"_s;
const QString kRequiredHourly = u"PROGID,SE102,SE104,SE105,SE106"_s;

// Any style other than "R" and "A" is worded as a batch, including an empty one and the "B" that
// DefaultMaster sets.
QString styleWord(const QString &xStyle)
{
    if (xStyle == u"R")
        return u"報表"_s;
    if (xStyle == u"A")
        return u"API批次"_s;
    return u"批次"_s;
}

} // namespace

TfrmSYSAI85::TfrmSYSAI85(QWidget *parent, TdmBase *xDm) : TfrmSingle(parent, xDm)
{
    setWindowTitle(u"定時工作建立(SYSAI85)"_s);
    if (dm) {
        connMaster = &dm->SysConnection;
        qryMaster.setProviderConnection(connMaster);
    }
    // MB002 exists in both DSCMB and ADMMB, so each gets its own alias, and the field list and the
    // checks in bindFields use these aliases. The left joins keep jobs whose company, program or
    // user is not found.
    qryMaster.setSQLText(u" SELECT TOP 500 SYSSE.*,DSCMB.MB002 AS DSCMB002,ADMMB.MB002 AS PROGRAM,"
                         u"SYSUser.UserName AS UNAME FROM SYSSE "
                         u" LEFT JOIN DSCMB ON DSCMB.MB001=SYSSE.COMPANYID "
                         u" LEFT JOIN ADMMB ON ADMMB.MB001=SYSSE.PROGID "
                         u" LEFT JOIN SYSUser ON SYSUser.UserID=SYSSE.USERID \n"
                         u"/*WHERE*/  where 1=1\n"
                         u"/*ORDER*/ ORDER BY HHMM"_s);
    MasterTable = u"SYSSE"_s;
    MasterKeys = u"JOBID"_s;

    // Three columns of fields, so that the page fits a screen's height: the job,
    // its frequency, then the weekdays, options and mail notice.
    auto *page = new QHBoxLayout;
    QFormLayout *fields = nullptr;
    // Starts a new form layout for the first field and again at SE101 and WEEK1, and otherwise
    // returns the current one. The columns thus follow the order of kColumns, and moving those two
    // entries moves the breaks.
    auto nextRow = [&](const QString &column) {
        if (!fields || column == u"SE101" || column == u"WEEK1") {
            fields = new QFormLayout;
            page->addLayout(fields);
        }
        return fields;
    };
    for (const auto &[column, caption] : kColumns) {
        // PARAM1 gets no row because the memo meParam1 edits it; it stays in kColumns so that
        // bindFields still gives the field its caption.
        if (column == u"PARAM1")
            continue;
        if (column == u"SE100") {
            cboSE100 = new QComboBox(tsData);
            cboSE100->setObjectName(u"cboSE100"_s);
            nextRow(column)->addRow(caption, cboSE100);
            continue;
        }
        auto *edit = ZtAddFieldRow(nextRow(column), new TztDBEdit(tsData), &qryMaster, column, caption);
        edit->Tag = 1;
        m_edits.append(edit);
    }
    // The activated signal comes only from a user's choice. A signal that also fires on index
    // changes made by code would write to the record each time Default_cboSE100 refills the list.
    connect(cboSE100, &QComboBox::activated, this, [this] { cboSE100CloseUp(); });
    auto *side = new QVBoxLayout;
    StringGrid1 = new QTableWidget(tsData);
    side->addWidget(StringGrid1, 1);
    meParam1 = new QPlainTextEdit(tsData);
    meParam1->setObjectName(u"meParam1"_s);
    auto *params = new QTabWidget(tsData);
    params->addTab(meParam1, u"參數修改"_s);
    side->addWidget(params);
    // This also fires when showOptions sets the text, hence the comparison with the field. Typing
    // writes the field, whose change handler runs Default_cboSE100; showOptions then finds both
    // texts equal and leaves the memo alone, which ends the loop and keeps the cursor in place.
    connect(meParam1, &QPlainTextEdit::textChanged, this, [this] {
        if (isEditing() && qryMaster.active() && meParam1->isEnabled()
            && qryMaster.fieldByName(u"PARAM1"_s).asString() != meParam1->toPlainText())
            qryMaster.fieldByName(u"PARAM1"_s).setAsString(meParam1->toPlainText());
    });
    btnTest = new QPushButton(u"條件值測試"_s, tsData);
    connect(btnTest, &QPushButton::clicked, this, [this] { btnTestClick(); });
    side->addWidget(btnTest);
    page->addLayout(side);
    dataLayout()->addLayout(page);
    btnInsert->setVisible(false);
}

void TfrmSYSAI85::BeforeSetPower()
{
    CheckPower = true;
}

bool TfrmSYSAI85::Init()
{
    // Only the user ADMIN, in any casing, can edit the raw parameter text; the memo's change
    // handler tests the same enabled state before it writes to the record.
    meParam1->setEnabled(FUserID.compare(u"ADMIN"_s, Qt::CaseInsensitive) == 0);
    FirstFocus = EditFocus = u"edSE101"_s;
    MasterRequired = kRequired;
    QBEField = u"PROGID,COMPANYID"_s;
    return TfrmSingle::Init();
}

void TfrmSYSAI85::SetTableIndex(TDataSet *xTable, const QString &xWhere, const QString &xOrder)
{
    // A blank order falls back to HHMM, the same order the constructor's query has.
    TfrmSingle::SetTableIndex(xTable, xWhere, plat::trim(xOrder).isEmpty() ? u"HHMM"_s : xOrder);
}

void TfrmSYSAI85::bindFields()
{
    // Columns the query does not deliver are skipped, here and in the bindings below, so the null
    // test after findField has to stay.
    for (const auto &[column, caption] : kColumns)
        if (TField *field = qryMaster.findField(column))
            field->displayLabel = caption;
    auto check = [this](const QString &name, const QString &table, const QString &put, const QString &show) {
        // The names are captured by value because the handler stays with the field long after this
        // function and its parameters are gone.
        if (TField *field = qryMaster.findField(name))
            field->onValidate = [this, table, put, show](TField &f) {
                AdvCheck(&f, table, u"V01"_s, put, QVariant(), show, false);
            };
    };
    check(u"COMPANYID"_s, u"DSCMB"_s, u"DSCMB002"_s, u"E"_s);
    check(u"USERID"_s, u"SYSUser"_s, u"UNAME"_s, u"E"_s);
    check(u"PROGID"_s, u"ADMMB"_s, u"PROGRAM"_s, u"W"_s);
    for (const QString &date : { u"SE106"_s, u"SE107"_s, u"SE109"_s, u"SE111"_s })
        BindDateField(qryMaster.findField(date));
    // Bound to onChange despite the handler's name, so it runs for each change of the kind,
    // whether typed by the user or set by DefaultMaster.
    if (TField *field = qryMaster.findField(u"SE101"_s))
        field->onChange = [this](TField &f) { qryMasterSE101Validate(f); };
    if (TField *field = qryMaster.findField(u"SE108"_s))
        field->onValidate = [this](TField &f) { qryMasterSE108Validate(f); };
    if (TField *field = qryMaster.findField(u"PARAM1"_s))
        field->onChange = [this](TField &) { Default_cboSE100(); };
    for (TztDBEdit *edit : m_edits)
        edit->setReadOnly(kDisplayOnly.contains(edit->DataField()));
}

void TfrmSYSAI85::qryMasterAfterOpen()
{
    TfrmSingle::qryMasterAfterOpen();
    bindFields();
    Default_cboSE100();
}

void TfrmSYSAI85::qryMasterAfterScroll()
{
    TfrmSingle::qryMasterAfterScroll();
    Default_cboSE100();
}

void TfrmSYSAI85::DefaultMaster()
{
    // The base defaults come first, so the values below win. Together they describe a daily job
    // ("D") at 0300, starting today and due on all weekdays; the range 0000 to 2359 comes into
    // play once the kind is changed to "H". The job's key is the current date and time joined.
    TfrmSingle::DefaultMaster();
    const auto set
        = [this](const QString &name, const QVariant &value) { qryMaster.fieldByName(name).setValue(value); };
    set(u"JOBID"_s, QString(NowYMD() + NowHM4()));
    set(u"OK"_s, u"N"_s);
    set(u"COMPANYID"_s, FDBName);
    set(u"USERID"_s, FUserID);
    set(u"PRIORITY"_s, 2);
    set(u"DTREQUEST"_s, plat::now());
    set(u"STYLE"_s, u"B"_s);
    set(u"SE101"_s, u"D"_s);
    set(u"SE102"_s, 1);
    set(u"SE104"_s, u"0000"_s);
    set(u"SE105"_s, u"2359"_s);
    set(u"SE106"_s, NowYMD());
    set(u"SE108"_s, 1);
    set(u"HHMM"_s, u"0300"_s);
    for (int day = 1; day <= 7; ++day)
        set(u"WEEK"_s + QString::number(day), u"Y"_s);
}

void TfrmSYSAI85::SetToolBar()
{
    TfrmSingle::SetToolBar();
    btnInsert->setVisible(false);
    // With the query closed the kind is empty, which is treated like a non-hourly job: HHMM is
    // shown, the range is hidden and SE108 is read-only.
    const QString kind = qryMaster.active() ? qryMaster.fieldByName(u"SE101"_s).asString() : QString();
    const bool hourly = kind == u"H";
    MasterRequired = hourly ? kRequiredHourly : kRequired;
    for (TztDBEdit *edit : m_edits) {
        const QString name = edit->DataField();
        if (name == u"SE104" || name == u"SE105")
            showRow(edit, hourly);
        else if (name == u"HHMM")
            showRow(edit, !hourly);
        else if (name == u"SE108")
            edit->setReadOnly(kind != u"M");
        // Cleared on each edit before the current list is coloured, because the required fields
        // change with the kind: HHMM is required for "D" but not for "H".
        edit->SetRequired(false);
    }
    // The required fields' controls in $0080FFFF.
    ChangeFieldColor(MasterRequired, u","_s, QColor(0xFF, 0xFF, 0x80));
    btnTest->setEnabled(isEditing());
}

void TfrmSYSAI85::showRow(TztDBEdit *xEdit, bool xShown)
{
    xEdit->setVisible(xShown);
    // The caption is a separate label, so it has to be hidden along with the edit or it would be
    // left standing alone in the form.
    if (QLabel *caption = xEdit->captionLabel())
        caption->setVisible(xShown);
}

void TfrmSYSAI85::qryMasterSE101Validate(TField &xField)
{
    // An hourly job uses the range instead of a daily time, so the old HHMM is emptied rather than
    // saved from a field that is now hidden. SetToolBar then swaps the rows, and the SE100 list is
    // rebuilt because its entries depend on the kind.
    if (xField.asString() == u"H")
        qryMaster.fieldByName(u"HHMM"_s).setAsString(QString());
    SetToolBar();
    Default_cboSE100();
}

void TfrmSYSAI85::qryMasterSE108Validate(TField &xField)
{
    // 31 passes and 32 is the first value refused. The user has seen the message by then, and the
    // exception leaves the validation so that the caller does not go on as if the value had been
    // accepted.
    if (xField.asInteger() >= 32) {
        ShowMessage(u"日不可大於31"_s);
        throw plat::Abort();
    }
}

bool TfrmSYSAI85::CheckDataSet(TDataSet *xDataSet)
{
    if (!TfrmSingle::CheckDataSet(xDataSet))
        return false;
    if (xDataSet != &qryMaster || !qryMaster.active())
        return true;
    // A notice kind in SE116 needs an account in SE117. Both are trimmed, so blanks alone count as
    // empty; with SE116 empty, SE117 may stay empty too.
    if (!plat::trim(qryMaster.fieldByName(u"SE116"_s).asString()).isEmpty()
        && plat::trim(qryMaster.fieldByName(u"SE117"_s).asString()).isEmpty()) {
        ShowMessage(qryMaster.fieldByName(u"SE117"_s).label() + u" 不可空白!"_s);
        return false;
    }
    return true;
}

bool TfrmSYSAI85::DoMyOk()
{
    // Read before the save, so that the delete, the scheduling and the final query all refer to
    // the job being saved even if saving moves the current record.
    const QString jobID = qryMaster.active() ? qryMaster.fieldByName(u"JOBID"_s).asString() : QString();
    if (!TfrmSingle::DoMyOk())
        return false;
    // Reached only after a successful save. The job's rows with KA006=0 leave the global temporary
    // table before DoNext_SYSSE is called, so entries made under the old settings are not left
    // beside new ones.
    TADOQuery remove(&dm->ADOConnection1);
    JustDoSQL(
        &remove, u"DELETE ##SYSKA WHERE KA006=0 AND KA016=:JOBID  "_s, QVariantList { jobID }, 0, false);
    QString date = NowYMD(), time = NowHM4();
    // The record is already saved here, so an exception is logged and shown but does not turn the
    // result into a failure; the query below still runs and the method returns true.
    try {
        dm->DoNext_SYSSE(jobID, true, date, time);
    } catch (const std::exception &e) {
        addResultError(plat::errorText(e));
        ShowMessage(plat::errorText(e));
    }
    DoDirectQuery(u" JOBID="_s + QuotedStr(jobID));
    return true;
}

void TfrmSYSAI85::showOptions()
{
    const QString style = qryMaster.active() ? qryMaster.fieldByName(u"STYLE"_s).asString() : QString();
    const QString options = qryMaster.active() ? qryMaster.fieldByName(u"PARAM1"_s).asString() : QString();
    dispatch::showOptions(*dm, StringGrid1, options, styleWord(style));
    if (meParam1->toPlainText() != options)
        meParam1->setPlainText(options);
}

void TfrmSYSAI85::Default_cboSE100()
{
    // Has to come first: the loop below reads the grid this call fills, and with a stale grid the
    // list would offer another job's options.
    showOptions();
    cboSE100->clear();
    const QString kind = qryMaster.active() ? qryMaster.fieldByName(u"SE101"_s).asString() : QString();
    // Row 0 is skipped. An option is offered only if its caption fits the kind: "日" for "D", "月"
    // for "M". For "H" the list therefore stays empty.
    for (int row = 1; row < StringGrid1->rowCount(); ++row) {
        const auto cell = [&](int col) {
            const QTableWidgetItem *item = StringGrid1->item(row, col);
            return item ? item->text() : QString();
        };
        const QString caption = cell(0), component = cell(2), type = cell(4).toUpper();
        if (!((kind == u"D" && caption.contains(u"日")) || (kind == u"M" && caption.contains(u"月"))))
            continue;
        // The first character records the type of control: "~" for a range, "*" for a single
        // value. cboSE100CloseUp reads it back, so both places must use the same signs. The
        // component name travels as the item's data and is what SE100 stores.
        if (type == u"TZTBTNEDIT" || type == u"TZTDBEDIT")
            cboSE100->addItem(u'*' + caption, component);
        else if (type == u"TZTRANGE")
            cboSE100->addItem(u'~' + caption, component);
    }
    const QString current = qryMaster.active() ? qryMaster.fieldByName(u"SE100"_s).asString() : QString();
    // findData gives -1 when SE100 names no option in the list, which leaves the box without a
    // selection instead of showing a wrong one.
    cboSE100->setCurrentIndex(cboSE100->findData(current));
}

void TfrmSYSAI85::cboSE100CloseUp()
{
    if (!isEditing() || cboSE100->currentIndex() < 0)
        return;
    const QString kind = qryMaster.fieldByName(u"SE101"_s).asString();
    // The placeholder follows the kind. Choosing a "~" item for kind "D" puts "[下次日期]" into both
    // SE114 and SE115; a "*" item fills SE114 only and empties SE115, which is then made read-only
    // below.
    const QString marker = kind == u"M" ? u"[下次年月]"_s : kind == u"D" ? u"[下次日期]"_s : QString();
    const bool range = cboSE100->currentText().startsWith(u'~');
    qryMaster.fieldByName(u"SE100"_s).setAsString(cboSE100->currentData().toString());
    qryMaster.fieldByName(u"SE114"_s).setAsString(marker);
    qryMaster.fieldByName(u"SE115"_s).setAsString(range ? marker : QString());
    for (TztDBEdit *edit : m_edits)
        if (edit->DataField() == u"SE115")
            edit->setReadOnly(!range);
}

void TfrmSYSAI85::btnTestClick()
{
    // The test is a real save: DoMyOk writes the job and runs its scheduling, and nothing more
    // happens if that fails.
    if (!isEditing() || !DoMyOk())
        return;
    // Saving ends with a new query, so the record is put back into edit mode for the user to
    // continue, and the options are then rebuilt from it.
    DoMyEdit();
    Default_cboSE100();
}

QN_REGISTER_FORM(TfrmSYSAI85)

#include "moc_SYSAI85.cpp"
