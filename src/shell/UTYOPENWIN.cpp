/*
 * Edits the rows of OpenWin and derives texts for a row from a run of its own SELECT. The path is
 * beforePrepareOpenwin, which builds the statement and lists its parameters, then
 * prepareQryOpenWin, which binds the values and opens qryOpenWin, then doGeneDisplay and
 * doGeneOrder, which turn the result's columns into lines. doGeneOrder reads the lines of Display
 * and closes the query, so it has to come after doGeneDisplay. The texts are written to fields of
 * qryMaster, which must be in edit mode, and the memos bound to those fields show them.
 */
#include "shell/UTYOPENWIN.h"

#include "controls/ChoiceControls.h"
#include "controls/DBGrid.h"
#include "controls/EditControls.h"
#include "core/DateFields.h"
#include "core/DateKinds.h"
#include "core/Global.h"
#include "core/TextUtils.h"
#include "data/dmBase.h"
#include "forms/FormRegistry.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/Errors.h"
#include "platform/TrimText.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using plat::db::DataSetState;
using plat::db::FieldType;

namespace {

constexpr int kTestRows = 10;
// The bare CRs are line ends, so a new row starts with three lines. The last one carries the tag
// that beforePrepareOpenwin looks for, and its 1=1 lets further conditions follow with AND.
const QString kNewSelect = u"SELECT TOP \r FROM \r/*WHERE*/ WHERE 1=1 "_s;

// Lines of a memo text: CR LF, LF or a bare CR end a line.

bool isText(FieldType type)
{
    // doGeneOrder writes search lines for these types; a column of another type is passed over.
    return type == FieldType::String || type == FieldType::WideString || type == FieldType::FixedChar;
}

// Table and column of a result column ("TABLE.COLUMN"), empty when not known.
void baseOf(const TField &field, QString &table, QString &column)
{
    // The last dot divides the two parts: "dbo.ORD.NO" gives the table "dbo.ORD" and the column
    // "NO". An origin without a dot leaves both empty.
    const qsizetype dot = field.origin.lastIndexOf(u'.');
    table = dot < 0 ? QString() : field.origin.left(dot);
    column = dot < 0 ? QString() : field.origin.mid(dot + 1);
}

// The expression before a field's name in the first statement line holding
// the name: upper-cased, a trailing "AS" removed, the text after the last blank or ",".
QString oldFieldName(const QStringList &lines, const QString &name)
{
    // Both sides are upper-cased, so case does not matter for the search and the answer comes back
    // in capitals. For the name "Cust" and the line "select a.no, c.title as Cust", the text
    // before the name is "SELECT A.NO, C.TITLE AS"; without its AS and cut after the last blank it
    // is "C.TITLE".
    const QString upperName = name.toUpper();
    for (const QString &line : lines) {
        const QString text = plat::trim(line.toUpper());
        const qsizetype at = text.indexOf(upperName);
        if (at < 0)
            continue;
        QString before = plat::trim(text.left(at));
        if (before == u"AS" || before.endsWith(u" AS"_s))
            before = plat::trim(before.chopped(2));
        // With neither a blank nor a comma the result is -1, and mid(0) keeps the whole text.
        const qsizetype cut = std::max(before.lastIndexOf(u' '), before.lastIndexOf(u','));
        return before.mid(cut + 1).left(100);
    }
    // No line holds the name; doGeneOrder then falls back to the name itself.
    return QString();
}

// A memo bound to a text field: shows the current row, writes while it is edited.
class TDBMemo : public QPlainTextEdit {
public:
    TDBMemo(QWidget *parent, TDataSet *dataSet, const QString &fieldName)
        : QPlainTextEdit(parent), m_link([this] { refresh(); })
    {
        // A second memo on the same field would get the same name, so buildControls renames it
        // after creation.
        setObjectName(u"me"_s + fieldName);
        setLineWrapMode(QPlainTextEdit::NoWrap);
        m_link.setDataSet(dataSet);
        m_link.setFieldName(fieldName);
        connect(this, &QPlainTextEdit::textChanged, this, [this] { write(); });
        // Sets the first text and the read-only state, without waiting for the link to report a
        // change.
        refresh();
    }

private:
    bool editing() const
    {
        const TDataSet *set = m_link.dataSet();
        // Typing reaches the field in these two states alone; in any other the memo is read-only.
        return set && (set->state() == DataSetState::Edit || set->state() == DataSetState::Insert);
    }
    void refresh()
    {
        const TField *field = m_link.field();
        const QString text = field ? field->asString() : QString();
        // Comes before the comparison below, because a switch between browsing and editing can
        // leave the text equal and still has to lock or unlock the memo.
        setReadOnly(!editing());
        // setPlainText moves the cursor to the start and drops the undo history, so an equal text
        // is left alone.
        if (text == toPlainText())
            return;
        // setPlainText emits textChanged, which calls write(). The flag keeps a text that was just
        // read from the row from being written back as if the user had typed it.
        m_refreshing = true;
        setPlainText(text);
        m_refreshing = false;
    }
    void write()
    {
        if (m_refreshing || !editing() || !m_link.field())
            return;
        ZtGuarded([this] { m_link.writeText(toPlainText()); });
    }
    TztDataLink m_link;
    bool m_refreshing = false;
};

// A label that runs an action on a double click.
class TClickLabel : public QLabel {
public:
    TClickLabel(const QString &text, QWidget *parent, std::function<void()> action)
        : QLabel(text, parent), m_action(std::move(action))
    {
    }

protected:
    // The action is called unchecked, so the constructor needs a filled one: an empty
    // std::function throws when called.
    void mouseDoubleClickEvent(QMouseEvent *) override { m_action(); }

private:
    std::function<void()> m_action;
};

// The test query: fetches at most kTestRows rows.
class TTestQuery : public TADOQuery {
protected:
    void internalOpen() override
    {
        const plat::db::ParsedSql parsed = plat::db::parseParameters(sqlText());
        plat::db::Rows rows = connection->select(parsed.text, parameters().bound());
        if (rows.rows.size() > kTestRows)
            rows.rows.resize(kTestRows);
        loadRows(rows);
    }
};

} // namespace

TfrmUtyOpenWin::TfrmUtyOpenWin(QWidget *parent, TdmBase *xDm) : TfrmSingle(parent, xDm)
{
    setWindowTitle(u"開窗(UTYOPENWIN)"_s);
    // The condition 0=1 yields no rows but does yield the columns, so the bound controls find
    // their fields before the first search.
    qryMaster.setSQLText(
        u"select * from OpenWin\n/*WHERE*/ WHERE 0=1\n/*ORDER*/ORDER BY  MainTable,ITEM,TYPE"_s);
    // Without a data module the form is still built, but its query gets no connection here.
    if (dm) {
        connMaster = &dm->SysConnection;
        qryMaster.setProviderConnection(connMaster);
    }
    buildControls();
    // The pointer is a QPointer and turns null by itself when the form is destroyed. A form
    // created later takes the place of an earlier one.
    s_instance = this;
}

TfrmUtyOpenWin::~TfrmUtyOpenWin()
{
    // qryOpenWin is a member and is destroyed before QWidget deletes its children. Without this
    // line the grid would outlive the dataset it points to.
    grdTest->setDataSet(nullptr);
}

TfrmUtyOpenWin *TfrmUtyOpenWin::Instance()
{
    return s_instance.data();
}

void TfrmUtyOpenWin::buildControls()
{
    // The object name is "ed" plus the field name, which is the form in which FirstFocus and
    // EditFocus name a control in Init.
    auto edit = [this](const QString &field, QWidget *owner) {
        auto *e = new TztDBEdit(owner);
        e->setObjectName(u"ed"_s + field);
        e->SetDataSource(&qryMaster);
        e->SetDataField(field);
        return e;
    };
    // The caption label of a control, placed by the caller beside it.
    auto caption = [](QWidget *control, const QString &text) {
        // The label gets the control's own parent, so both lie on the same page whichever page the
        // caller is building.
        auto *label = new QLabel(text, control->parentWidget());
        if (auto *e = qobject_cast<TztDBEdit *>(control))
            e->setCaptionLabel(label);
        else if (auto *c = qobject_cast<TztComboBox *>(control))
            c->setCaptionLabel(label);
        else
            label->setBuddy(control);
        return label;
    };
    // Creates a button on the first page. Without a slot it is left unconnected, as for
    // btnCopyRow, whose DoMyCopy returns bool and so does not fit the pointer type; it is
    // connected by hand further down.
    auto button = [this](const char *name, const QString &caption, void (TfrmUtyOpenWin::*slot)()) {
        auto *b = new QPushButton(caption, tsData);
        b->setObjectName(QString::fromLatin1(name));
        if (slot)
            connect(b, &QPushButton::clicked, this,
                [this, slot] { ZtGuarded([this, slot] { (this->*slot)(); }); });
        return b;
    };
    auto memo
        = [this](const QString &field, QWidget *owner) { return new TDBMemo(owner, &qryMaster, field); };

    // The head.
    auto *head = new QGridLayout;
    edMainTable = edit(u"MainTable"_s, tsData);
    edITEM = edit(u"ITEM"_s, tsData);
    edPS = edit(u"PS"_s, tsData);
    edTitle = edit(u"Title"_s, tsData);
    cboTYPE = new TztComboBox(tsData);
    cboTYPE->setObjectName(u"cboTYPE"_s);
    cboTYPE->MapList = true;
    // Each item is the shown text, a tab and the value kept in the field: "W.開窗" stands for "W".
    cboTYPE->SetItems({ u"W.開窗\tW"_s, u"S.My Store Procedure\tS"_s, u"V.Validator\tV"_s, u"Q.查詢\tQ"_s,
        u"Z.其它\tZ"_s, u"U.自訂查詢\tU"_s, u"B.批次\tB"_s });
    cboTYPE->SetDataSource(&qryMaster);
    cboTYPE->SetDataField(u"TYPE"_s);
    cboCreateUserID = new TztComboBox(tsData);
    cboCreateUserID->setObjectName(u"cboCreateUserID"_s);
    cboCreateUserID->MapList = true;
    // The last item has nothing behind its tab, so it stands for an empty CreateUserID.
    cboCreateUserID->SetItems({ u"PKG\tPKG"_s, u"APP\tAPP"_s, u"<空白>\t"_s });
    cboCreateUserID->SetDataSource(&qryMaster);
    cboCreateUserID->SetDataField(u"CreateUserID"_s);
    edMODI_DATE = new TZTBtnEdit(tsData);
    edMODI_DATE->setObjectName(u"edMODI_DATE"_s);
    edMODI_DATE->AValueType = vt_Date;
    edMODI_DATE->setLookupButton(true);
    edMODI_DATE->SetDataSource(&qryMaster);
    edMODI_DATE->SetDataField(u"MODI_DATE"_s);
    btnDisplayReGene
        = button("btnDisplayReGene", u"重新產生display"_s, &TfrmUtyOpenWin::btnDisplayReGeneClick);
    const QList<QPair<QString, QWidget *>> headCells { { u"MainTable"_s, edMainTable }, { u"ITEM"_s, edITEM },
        { u"TYPE"_s, cboTYPE }, { u"PS"_s, edPS }, { u"標題"_s, edTitle },
        { u"分類PKG/APP"_s, cboCreateUserID }, { u"修改日期"_s, edMODI_DATE } };
    // Four pairs of caption and control fill a row of eight grid columns. The pair with index 5
    // lands in row 1, columns 2 and 3. Seven pairs leave columns 6 and 7 of row 1 free, and the
    // button below takes them.
    for (qsizetype i = 0; i < headCells.size(); ++i) {
        head->addWidget(caption(headCells[i].second, headCells[i].first), int(i / 4), int(i % 4) * 2);
        head->addWidget(headCells[i].second, int(i / 4), int(i % 4) * 2 + 1);
    }
    head->addWidget(btnDisplayReGene, 1, 6, 1, 2);
    dataLayout()->addLayout(head);

    // The first page: SQLWhere, SQLSelect, then SQLOrder, Display and SQLReturn side by side.
    meSQLWhere = memo(u"SQLWhere"_s, tsData);
    meSQLSelect = memo(u"SQLSelect"_s, tsData);
    meSQLOrder = memo(u"SQLOrder"_s, tsData);
    meDisplay = memo(u"Display"_s, tsData);
    meSQLReturn = memo(u"SQLReturn"_s, tsData);
    dataLayout()->addWidget(new QLabel(u"SQLWhere"_s, tsData));
    // The last argument is the stretch: SQLSelect gets twice the share of the spare height that
    // SQLWhere gets.
    dataLayout()->addWidget(meSQLWhere, 1);
    dataLayout()->addWidget(new QLabel(u"SQLSelect"_s, tsData));
    dataLayout()->addWidget(meSQLSelect, 2);
    auto *bottom = new QGridLayout;
    bottom->addWidget(new QLabel(u"SQLOrder(OrderField;中文[CR];ORDER BY;WHERE>=)"_s, tsData), 0, 0);
    bottom->addWidget(new QLabel(u"Display(Field,中文[CR])"_s, tsData), 0, 1);
    bottom->addWidget(new QLabel(u"SQLReturn(Field1,Field2,...)"_s, tsData), 0, 2);
    bottom->addWidget(meSQLOrder, 1, 0);
    bottom->addWidget(meDisplay, 1, 1);
    bottom->addWidget(meSQLReturn, 1, 2);
    dataLayout()->addLayout(bottom, 2);
    // Two rows of tools: the statement's, then the texts' and the creator.
    auto *buttons = new QHBoxLayout;
    auto *texts = new QHBoxLayout;
    btnCopyRow = button("btnCopyRow", u"複製"_s, nullptr);
    connect(btnCopyRow, &QPushButton::clicked, this, [this] { DoMyCopy(); });
    BitBtn4 = button("BitBtn4", u"準備"_s, &TfrmUtyOpenWin::beforePrepareOpenwin);
    BitBtn5 = button("BitBtn5", u"產生"_s, &TfrmUtyOpenWin::BitBtn5Click);
    btnDisplayGene = button("btnDisplayGene", u"產生display"_s, &TfrmUtyOpenWin::btnDisplayGeneClick);
    btnDisplay = button("btnDisplay", u"&M.修正"_s, &TfrmUtyOpenWin::doFixDisplay);
    btn2Order = button("btn2Order", u"To Order"_s, &TfrmUtyOpenWin::doGeneOrder);
    BitBtn8 = button("BitBtn8", u"SQLOrder"_s, &TfrmUtyOpenWin::BitBtn8Click);
    BitBtn6 = button("BitBtn6", u";->,"_s, &TfrmUtyOpenWin::BitBtn6Click);
    BitBtn7 = button("BitBtn7", u"去$$"_s, &TfrmUtyOpenWin::BitBtn7Click);
    btnMI = button("btnMI", u"MI"_s, nullptr);
    btnMJ = button("btnMJ", u"MJ"_s, nullptr);
    btnMI->setEnabled(false);
    btnMJ->setEnabled(false);
    for (QPushButton *b : { btnCopyRow, BitBtn4, BitBtn5, btnDisplayGene, btnDisplay, btn2Order })
        buttons->addWidget(b);
    for (QPushButton *b : { BitBtn8, BitBtn6, BitBtn7, btnMI, btnMJ })
        texts->addWidget(b);
    Label9 = new TClickLabel(u"MAP"_s, tsData, [this] { EmptyMap(); });
    Label9->setObjectName(u"Label9"_s);
    texts->addWidget(Label9);
    edCREATOR = edit(u"CREATOR"_s, tsData);
    texts->addWidget(caption(edCREATOR, u"CREATOR"_s));
    texts->addWidget(edCREATOR);
    for (QHBoxLayout *row : { buttons, texts }) {
        row->addStretch();
        dataLayout()->addLayout(row);
    }

    // "SELECT": the statement in a large memo.
    auto *selectPage = new QWidget(PageControl1);
    auto *selectLayout = new QVBoxLayout(selectPage);
    // A second memo on SQLSelect. It works on the same field of qryMaster as the one on the first
    // page, so there is no text to copy between the pages.
    meSelectPage = memo(u"SQLSelect"_s, selectPage);
    meSelectPage->setObjectName(u"meSQLSelect2"_s);
    selectLayout->addWidget(meSelectPage);
    // "Misc": dates, classification, MAP and PS.
    auto *misc = new QWidget(PageControl1);
    auto *miscLayout = new QFormLayout(misc);
    for (const auto &[field, text] :
        { std::pair { u"CreateDate"_s, u"CreateDate"_s }, std::pair { u"ModiDate"_s, u"ModiDate"_s },
            std::pair { u"CreateUserID"_s, u"分類PKG/APP"_s } }) {
        // CreateUserID is bound twice as well: here as free text, and in the head as a list of
        // fixed choices.
        TztDBEdit *e = edit(field, misc);
        miscLayout->addRow(caption(e, text), e);
    }
    meMAP = memo(u"MAP"_s, misc);
    miscLayout->addRow(new TClickLabel(u"MAP"_s, misc, [this] { EmptyMap(); }), meMAP);
    mePS = memo(u"PS"_s, misc);
    miscLayout->addRow(u"PS"_s, mePS);
    // "取欄位名稱": the test run.
    auto *test = new QWidget(PageControl1);
    auto *testLayout = new QGridLayout(test);
    grdTest = new TztDBGrid(test);
    grdTest->setObjectName(u"grdTest"_s);
    grdTest->setReadOnly(true);
    qryOpenWin.name = u"qryOpenWin"_s;
    grdTest->setDataSet(&qryOpenWin);
    meParamNames = new QPlainTextEdit(test);
    meParamNames->setObjectName(u"meParamNames"_s);
    // Line n is the value for the parameter named on line n of meParamNames; these three are just
    // a start.
    meParamValues = new QPlainTextEdit(u"1\n2\n3"_s, test);
    meParamValues->setObjectName(u"meParamValues"_s);
    // The test run's inputs, not the record: typed while browsing too.
    KeepEntryOpen(meParamNames);
    KeepEntryOpen(meParamValues);
    chkSysDB = new QCheckBox(u"系統資料庫"_s, test);
    chkSysDB->setObjectName(u"chkSysDB"_s);
    testLayout->addWidget(grdTest, 0, 0, 1, 4);
    testLayout->addWidget(new QLabel(u"欄位名"_s, test), 1, 0);
    testLayout->addWidget(new QLabel(u"條件"_s, test), 1, 1);
    testLayout->addWidget(new QLabel(u"Display"_s, test), 1, 2);
    testLayout->addWidget(new QLabel(u"MAP"_s, test), 1, 3);
    testLayout->addWidget(meParamNames, 2, 0);
    testLayout->addWidget(meParamValues, 2, 1);
    auto *testDisplay = memo(u"Display"_s, test);
    testDisplay->setObjectName(u"meDisplay2"_s);
    testLayout->addWidget(testDisplay, 2, 2);
    auto *testMap = memo(u"MAP"_s, test);
    testMap->setObjectName(u"meMAP2"_s);
    testLayout->addWidget(testMap, 2, 3);
    testLayout->addWidget(chkSysDB, 3, 0);
    testLayout->setRowStretch(0, 2);
    testLayout->setRowStretch(2, 1);
    // The index is taken once, and the three pages are inserted at the same place, each pushing
    // the former to the right. They therefore stand in reverse order of insertion: SELECT, Misc,
    // 取欄位名稱, then the browse page.
    const int browse = PageControl1->indexOf(tsBrowse);
    PageControl1->insertTab(browse, test, u"取欄位名稱"_s);
    PageControl1->insertTab(browse, misc, u"Misc"_s);
    PageControl1->insertTab(browse, selectPage, u"SELECT"_s);
}

// ----- set-up and the row's events

bool TfrmUtyOpenWin::Init()
{
    // The settings are filled in before the base class's Init is called, so that it finds the
    // table, its three key columns, the search fields and the first control in place.
    CheckPower = true;
    MasterTable = u"OpenWin"_s;
    MasterKeys = u"MainTable,ITEM,TYPE"_s;
    QBEField = u"CreateUserID"_s;
    QuickField = QuickWhere = u"MainTable,ITEM,TYPE,CreateUserID"_s;
    QuickDefaultOrder = u"MainTable,ITEM,TYPE"_s;
    FirstFocus = EditFocus = u"edMainTable"_s;
    if (!TfrmSingle::Init())
        return false;
    return true;
}

void TfrmUtyOpenWin::qryMasterAfterOpen()
{
    TfrmSingle::qryMasterAfterOpen();
    BindDateField(qryMaster.findField(u"MODI_DATE"_s));
    // findField gives null for a column the result lacks, and then no handler is set. A change of
    // CREATE_DATE is copied to MODI_DATE while that is blank, so a date already entered stays.
    // These two are other columns than CreateDate and ModiDate, which the form stamps itself.
    if (TField *created = qryMaster.findField(u"CREATE_DATE"_s))
        created->onChange = [this](TField &field) {
            if (TField *modified = qryMaster.findField(u"MODI_DATE"_s))
                if (plat::trim(modified->asString()).isEmpty())
                    modified->setAsString(field.asString());
        };
}

void TfrmUtyOpenWin::DefaultMaster()
{
    TfrmSingle::DefaultMaster();
    qryMaster.fieldByName(u"CreateDate"_s).setAsDateTime(plat::now());
    // Zero as a TDateTime is 30 December 1899, a date no real change can have. qryMasterAfterEdit
    // puts the current time in its place.
    qryMaster.fieldByName(u"ModiDate"_s).setAsDateTime(plat::fromTDateTime(0));
    qryMaster.fieldByName(u"SQLSelect"_s).setAsString(kNewSelect);
}

void TfrmUtyOpenWin::qryMasterAfterEdit()
{
    TfrmSingle::qryMasterAfterEdit();
    // The time is stamped when editing starts, not when the row is saved; the dataset is already
    // in edit mode here, so the field accepts it.
    qryMaster.fieldByName(u"ModiDate"_s).setAsDateTime(plat::now());
    SetToolBar();
}

bool TfrmUtyOpenWin::DoMyCopy()
{
    return DoRecordCopy();
}

// ----- helpers

bool TfrmUtyOpenWin::ensureEditing()
{
    // Every method that changes a field of the row starts from this answer: on false it returns
    // and leaves the row as it was.
    if (isEditing())
        return true;
    return DoMyEdit();
}

QString TfrmUtyOpenWin::fieldText(const QString &xName) const
{
    // A closed query and an unknown column both read as empty text, so the generators need no
    // checks of their own.
    const TField *field = qryMaster.active() ? qryMaster.findField(xName) : nullptr;
    return field ? field->asString() : QString();
}

void TfrmUtyOpenWin::setFieldText(const QString &xName, const QString &xText)
{
    // Needs a row in edit or insert mode; callers get there through ensureEditing.
    qryMaster.fieldByName(xName).setAsString(xText);
}

// ----- the test run

void TfrmUtyOpenWin::beforePrepareOpenwin()
{
    // Closed first, since the connection and the statement are about to change under it.
    qryOpenWin.close();
    qryOpenWin.connection = chkSysDB->isChecked() ? &dm->SysConnection : &dm->ADOConnection1;
    // Reads the fields of the row and not the table, so edits that are not saved yet take part in
    // the run.
    QStringList lines = StringListLines(fieldText(u"SQLSelect"_s));
    ReplaceTaggedLine(lines, u"/*WHERE*/"_s, fieldText(u"SQLWhere"_s), true);
    qryOpenWin.setSQL(lines.join(u'\n'));
    // The names replace the former list while the value lines stay as typed, so values are matched
    // again by position.
    meParamNames->setPlainText(qryOpenWin.parameters().names().join(u'\n'));
}

bool TfrmUtyOpenWin::prepareQryOpenWin()
{
    // A statement prepared earlier is run again as it stands, with the names now in the memo. A
    // caller that wants the row's current text calls beforePrepareOpenwin first.
    if (qryOpenWin.sqlLines().join(QString()).trimmed().isEmpty())
        beforePrepareOpenwin();
    qryOpenWin.close();
    const QStringList names = StringListLines(meParamNames->toPlainText());
    const QStringList values = StringListLines(meParamValues->toPlainText());
    // Binding is inside the block too, so an error there ends like one from the server: as a
    // message and false.
    try {
        // A blank name is skipped but still uses up its value line. Names "A", "", "B" with values
        // "1", "2", "3" give A=1 and B=3; were the third value missing, B would get a single
        // blank.
        for (qsizetype i = 0; i < names.size(); ++i) {
            if (plat::trim(names[i]).isEmpty())
                continue;
            plat::db::ParamRef param = qryOpenWin.paramByName(plat::trim(names[i]));
            // Parameters are bound as text whatever they are compared with; the database converts
            // them.
            param.setDataType(Glb->IsUnicode ? FieldType::WideString : FieldType::String);
            param.setValue(i < values.size() ? values[i] : u" "_s);
        }
        qryOpenWin.open();
    } catch (const std::exception &e) {
        ShowMessage(plat::errorText(e));
        return false;
    }
    return true;
}

void TfrmUtyOpenWin::doGeneDisplay()
{
    // The open result is checked first, so that no edit is started when there is nothing to read
    // columns from.
    if (!qryOpenWin.active() || !ensureEditing())
        return;
    // Starts from the lines already there; they are kept unchanged and in their order, and new
    // ones follow.
    QStringList lines = StringListLines(fieldText(u"Display"_s));
    // The column dictionary's captions first.
    SetDisplayLabel(&qryOpenWin, true);
    for (TField *field : qryOpenWin.fields()) {
        QString table, column;
        baseOf(*field, table, column);
        // The field's own caption and size serve as defaults. They hold for a computed column,
        // which has no origin, and when the lookup below does not find exactly one row.
        QString caption = field->label();
        int width = field->displayWidth > 0 ? field->displayWidth : field->size();
        QString format = u"字串"_s;
        if (!column.isEmpty()) {
            const plat::db::Rows rows = dm->SysConnection.select(
                u"SELECT SB003,SB005,SB007 FROM DRVSB WHERE SB001=? AND SB004=? ORDER BY SB004"_s,
                { { FieldType::String, 0, table }, { FieldType::String, 0, column } });
            if (rows.rows.size() == 1) {
                // The values come in the order of the SELECT: SB003 is the format, SB005 the
                // caption and SB007 the width.
                format = plat::trim(rows.rows[0].value(0).toString());
                caption = plat::trim(rows.rows[0].value(1).toString());
                width = rows.rows[0].value(2).toInt();
            }
        }
        // Keeps long text columns from filling the grid: a size of 255 becomes 20, while 100 stays
        // 100.
        if (width > 100)
            width = 20;
        const QString name = field->fieldName();
        // A column whose name occurs in a line counts as listed, so a second run adds nothing. A
        // new line reads, for a column QTY captioned Amount with width 20 and no dictionary entry,
        // "QTY,Amount,20,字串".
        if (std::none_of(
                lines.cbegin(), lines.cend(), [&](const QString &line) { return line.contains(name); }))
            lines << name + u',' + caption + u',' + QString::number(width) + u',' + format;
    }
    setFieldText(u"Display"_s, lines.join(u"\r\n"_s));
}

void TfrmUtyOpenWin::doFixDisplay()
{
    if (!ensureEditing())
        return;
    // Upper-cased so that the keywords are found in any spelling; the names taken from the list
    // are therefore in capitals too.
    const QString select = fieldText(u"SQLSelect"_s).toUpper();
    const qsizetype start = select.indexOf(u"SELECT"_s);
    const qsizetype from = start < 0 ? -1 : select.indexOf(u"FROM"_s, start + 6);
    // The select list is the text between the two keywords, 6 being the length of "SELECT".
    // Without FROM it runs to the end of the statement, without SELECT it is empty.
    QString list = start < 0 ? QString() : select.mid(start + 6, from < 0 ? -1 : from - start - 6);
    QStringList lines = StringListLines(fieldText(u"Display"_s));
    for (QString &line : lines) {
        QString item = plat::trim(CutToken(list, u","_s));
        // Cutting after the last blank leaves the alias or the bare column: "A.QTY AS QTY" becomes
        // "QTY". At most 30 characters are taken.
        const qsizetype blank = item.lastIndexOf(u' ');
        if (blank >= 0)
            item = item.mid(blank + 1, 30);
        item.replace(u'\r', u' ').replace(u'\n', u' ');
        // A "$" and the character after it turn into blanks, which the trim below removes from the
        // ends. With the item QTY, "$$,Amount,10" becomes ",Amount,10" and then "QTY,Amount,10".
        for (qsizetype i = 0; i < line.size(); ++i) {
            if (line.at(i) != u'$')
                continue;
            line[i] = u' ';
            if (i + 1 < line.size())
                line[++i] = u' ';
        }
        line = plat::trim(item) + plat::trim(line);
    }
    setFieldText(u"Display"_s, lines.join(u"\r\n"_s));
    // Saves at once, unlike doGeneDisplay and doGeneOrder, which leave the row open for editing.
    DoMyOk();
}

void TfrmUtyOpenWin::doGeneOrder()
{
    if (!ensureEditing())
        return;
    // An open result shows that a statement is prepared; otherwise it is built anew from the row.
    // The run below happens in both cases, since it closes and reopens the query.
    if (!qryOpenWin.active())
        beforePrepareOpenwin();
    if (!prepareQryOpenWin())
        return;
    const QStringList selectLines = StringListLines(fieldText(u"SQLSelect"_s));
    QStringList order = StringListLines(fieldText(u"SQLOrder"_s));
    // Display decides which columns get a search line and in what order; a result column without a
    // Display line gets none.
    for (const QString &line : StringListLines(fieldText(u"Display"_s))) {
        const QString name = plat::trim(GetToken(line, u","_s, 1));
        const QString caption = GetToken(line, u","_s, 2);
        TField *field = name.isEmpty() ? nullptr : qryOpenWin.findField(name);
        // Lines without a name, names the result does not have and columns that are not text are
        // passed over.
        if (!field || !isText(field->dataType()))
            continue;
        QString table, where;
        // The column for the condition is sought in three places: the origin reported with the
        // result, then the expression before the name in the SELECT, then the name itself.
        baseOf(*field, table, where);
        if (where.isEmpty())
            where = oldFieldName(selectLines, name);
        if (where.isEmpty())
            where = name;
        // The parts are field, caption, ORDER BY and WHERE column. "Cust" captioned "Customer",
        // selected as "c.title as Cust" and without an origin, gives "Cust;Customer;Cust;C.TITLE".
        order << name + u';' + caption + u';' + name + u';' + where;
    }
    qryOpenWin.close();
    setFieldText(u"SQLOrder"_s, order.join(u"\r\n"_s));
}

// ----- buttons

void TfrmUtyOpenWin::BitBtn5Click()
{
    if (!prepareQryOpenWin())
        return;
    // Display has to come first: doGeneOrder reads the lines written here, and it closes the
    // result that doGeneDisplay needs open.
    doGeneDisplay();
    doGeneOrder();
}

void TfrmUtyOpenWin::btnDisplayGeneClick()
{
    // Rebuilds the statement in any case, so the columns match the SELECT as it reads now, where
    // BitBtn5Click may run one prepared before.
    beforePrepareOpenwin();
    if (prepareQryOpenWin())
        doGeneDisplay();
}

void TfrmUtyOpenWin::btnDisplayReGeneClick()
{
    if (!ensureEditing())
        return;
    // With no lines left, none counts as already listed, and captions and widths are made afresh
    // for the whole result.
    setFieldText(u"Display"_s, QString());
    btnDisplayGeneClick();
    // Any answer but OK leaves the new text in the row, still open for editing, where it can be
    // cancelled.
    if (MessageDlg(u"是否存檔?"_s, plat::DialogType::Confirmation, { plat::mrOk, plat::mrCancel }, 0)
        == plat::mrOk)
        DoMyOk();
}

void TfrmUtyOpenWin::BitBtn8Click()
{
    if (!ensureEditing())
        return;
    doGeneOrder();
    setFieldText(u"MAP"_s, QString());
}

void TfrmUtyOpenWin::BitBtn6Click()
{
    if (ensureEditing())
        setFieldText(u"SQLReturn"_s, fieldText(u"SQLReturn"_s).replace(u';', u','));
}

void TfrmUtyOpenWin::BitBtn7Click()
{
    // Two blanks for two characters: the length of the text and the position of what follows stay
    // the same.
    if (ensureEditing())
        setFieldText(u"SQLSelect"_s, fieldText(u"SQLSelect"_s).replace(u"$$"_s, u"  "_s));
}

void TfrmUtyOpenWin::EmptyMap()
{
    if (ensureEditing())
        setFieldText(u"MAP"_s, QString());
}

QN_REGISTER_FORM(TfrmUtyOpenWin)

#include "moc_UTYOPENWIN.cpp"
