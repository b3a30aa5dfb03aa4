// The maintenance form base over a small item table: insert, save, edit,
// cancel, delete, copy, void and un-void, confirming, and the call record.
#include "FormFixture.h"

#include "controls/DBGrid.h"
#include "controls/DatasetModel.h"
#include "controls/EditControls.h"
#include "controls/ZtControls.h"
#include "core/DateKinds.h"
#include "core/Global.h"
#include "forms/frmSingle.h"
#include "forms/frmSingleCopy.h"
#include "jobs/PostingHost.h"
#include "platform/Clock.h"
#include "platform/TerminationSignals.h"

#include <QApplication>
#include <QFormLayout>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QTest>
#include <csignal>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qntest {
namespace {

// The form most tests run on: it names the table, key, required field and confirm fields for the
// base and adds defaults for a new row. A validator on NAME records each value it is given and
// refuses "BAD", so a test can see which values were tried and in what order.
class TfrmITMT01 : public TfrmSingle {
    Q_OBJECT
public:
    TfrmITMT01(QWidget *parent, TdmBase *xDm) : TfrmSingle(parent, xDm)
    {
        // The two markers are where the base puts the condition and the order when it reopens the
        // query.
        qryMaster.setSQLText(u"SELECT * FROM ITEMS\n/*WHERE*/\n/*ORDER*/"_s);
        setWindowTitle(u"測試維護(ITMT01)"_s);
    }
    bool Init() override
    {
        // These names have to be in place before the base Init, which is called after them.
        MasterTable = u"ITEMS"_s;
        MasterKeys = u"ID"_s;
        MasterRequired = u"NAME"_s;
        MasterConfirmField = u"CFM"_s;
        ConfirmUserField = u"CFMUSER"_s;
        TransManagerID = u"ITMT01"_s;
        // The fields are looked up only after the base Init succeeded; on failure the validator is
        // not attached.
        if (!TfrmSingle::Init())
            return false;
        // The value is noted before it is judged, so a refused one is in the list too. The Abort
        // makes the refusal silent: the field does not take the value, and processing can go on
        // with the next.
        qryMaster.fieldByName(u"NAME"_s).onValidate = [this](TField &f) {
            validated << f.fieldName() + u'=' + f.asString();
            if (f.asString() == u"BAD")
                throw plat::Abort();
        };
        return true;
    }
    void DefaultMaster() override
    {
        // The base stamps its own defaults first. QTY 1 and CFM N then explain why a new row
        // entered with just an ID and a NAME is stored as "...|1|N".
        TfrmSingle::DefaultMaster();
        qryMaster.fieldByName(u"QTY"_s).setAsInteger(1);
        qryMaster.fieldByName(u"CFM"_s).setAsString(u"N"_s);
    }
    QStringList validated;
};

// Rows not yet confirmed are drawn in red.
class TfrmITMT02 : public TfrmITMT01 {
    Q_OBJECT
public:
    using TfrmITMT01::TfrmITMT01;
    void grdMasterCalcCellColors(TField *Field, QColor &AFont, QColor &ABrush) override
    {
        (void)ABrush;
        // Reads the row through the dataset of the field it is given, so the colour follows the
        // row being drawn and not the current record.
        if (Field->dataSet()->fieldByName(u"CFM"_s).asString() == u"N")
            AFont = QColor(255, 0, 0);
    }
};

// A date and the month it gives, both required, each with its own control (over DATED).
class TfrmITMT03 : public TfrmSingle {
    Q_OBJECT
public:
    // Builds one edit per field on the data page. The test finds them by object name, "ed" plus
    // the field name, such as edSDATE.
    TfrmITMT03(QWidget *parent, TdmBase *xDm) : TfrmSingle(parent, xDm)
    {
        qryMaster.setSQLText(u"SELECT * FROM DATED\n/*WHERE*/\n/*ORDER*/"_s);
        setWindowTitle(u"測試日期(ITMT03)"_s);
        auto *fields = new QFormLayout;
        for (const QString &name : { u"ID"_s, u"SDATE"_s, u"SMONTH"_s, u"NAME"_s })
            ZtAddFieldRow(fields, new TztDBEdit(tsData), &qryMaster, name, name);
        dataLayout()->insertLayout(0, fields);
    }
    bool Init() override
    {
        MasterTable = u"DATED"_s;
        MasterKeys = u"ID"_s;
        // The month is named before its date, and the message lists the blanks in this order:
        // "SMONTH、SDATE 不可空白".
        MasterRequired = u"SMONTH,SDATE,NAME"_s;
        if (!TfrmSingle::Init())
            return false;
        // Tells the base that the month comes from the date, so with both blank the focus goes to
        // SDATE although SMONTH is listed first.
        FieldFollows(u"SMONTH"_s, u"SDATE"_s);
        // Takes the first six characters of the date: 20240315 gives 202403. A blank date gives a
        // blank month.
        qryMaster.fieldByName(u"SDATE"_s).onValidate
            = [this](TField &f) { qryMaster.fieldByName(u"SMONTH"_s).setAsString(f.asString().left(6)); };
        return true;
    }
};

// Stands in for posting: it keeps the options of the latest call and reports success without
// writing anything, so a test checks what the form asked for, not the effect on the row.
class RecordingPosting : public PostingHost {
public:
    bool ConfirmByTxnCode(
        const QVariantList &xOption, QObject *, QString &xErrMsg, TDataSet *, QString &) override
    {
        options = xOption;
        // Left empty along with the true result, so that the form has no error to show.
        xErrMsg.clear();
        return true;
    }
    QVariantList options;
};

// Starts each test with two items, A (apple, 5, not confirmed) and B (pear, 7, confirmed), and a
// clock fixed at 5 March 2024. Tests act on the form and compare it with row(), which reads the
// table itself.
class SingleFormTest : public FormFixture {
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        // Besides the item's own fields the table has the audit columns the base stamps on saving;
        // FLAG starts at 1 and is expected to rise by one with each saved edit.
        dm->ADOConnection1.execute(
            u"CREATE TABLE ITEMS (ID varchar(10) NOT NULL PRIMARY KEY, NAME varchar(20), "
            "QTY int, CFM varchar(1), CFMUSER varchar(10), COMPANY varchar(10), "
            "CREATOR varchar(10), USR_GROUP varchar(10), CREATE_DATE varchar(8), "
            "MODIFIER varchar(10), MODI_DATE varchar(8), FLAG int)"_s);
        dm->ADOConnection1.execute(
            u"INSERT INTO ITEMS (ID,NAME,QTY,CFM,FLAG) VALUES ('A','apple',5,'N',1)"_s);
        dm->ADOConnection1.execute(u"INSERT INTO ITEMS (ID,NAME,QTY,CFM,FLAG) VALUES ('B','pear',7,'Y',1)"_s);
        // Makes the stamped dates predictable: CREATE_DATE and MODI_DATE come out as 20240305.
        fixedClock = std::make_unique<plat::ScopedFixedClock>(QDateTime(QDate(2024, 3, 5), QTime(9, 30)));
    }
    void TearDown() override
    {
        // A host registered by a test is a local variable of it, so the pointer must not remain
        // for the next test.
        RegisterPostingHost(nullptr);
        fixedClock.reset();
        FormFixture::TearDown();
    }
    std::unique_ptr<TfrmITMT01> form()
    {
        auto f = std::unique_ptr<TfrmITMT01>(CreateForm<TfrmITMT01>(nullptr, dm.get()));
        // The unique_ptr owns the form; closing it must not delete it too.
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        EXPECT_NE(f->Tag, -1);
        return f;
    }
    QString row(const QString &id, const QString &columns = u"NAME,QTY,CFM"_s)
    {
        QStringList terms;
        // Each column is turned into text so that numbers can be joined, and NULL into an empty
        // string, since one NULL would make the whole joined value NULL.
        for (const QString &name : columns.split(u','))
            terms << u"ISNULL(CONVERT(varchar(30),"_s + name + u"),'')"_s;
        const QStringList values
            = column(u"SELECT "_s + terms.join(u"+'|'+"_s) + u" FROM ITEMS WHERE ID='"_s + id + u'\'');
        return values.value(0, u"<none>"_s);
    }
    // Goes through the field as typing would, so its validator runs.
    void set(TfrmSingle &f, const QString &field, const QString &value)
    {
        f.qryMaster.fieldByName(field).setAsString(value);
    }
    std::unique_ptr<plat::ScopedFixedClock> fixedClock;
};

TEST_F(SingleFormTest, OpensOnTheMarkersAndReopensOnACondition)
{
    auto f = form();
    EXPECT_EQ(f->qryMaster.recordCount(), 2);
    EXPECT_EQ(f->qryMaster.fieldByName(u"ID"_s).asString(), u"A"_s);
    f->DoDirectQuery(u"QTY>6"_s);
    EXPECT_EQ(f->qryMaster.recordCount(), 1);
    EXPECT_EQ(f->qryMaster.fieldByName(u"ID"_s).asString(), u"B"_s);
    EXPECT_EQ(f->PageControl1->currentWidget(), f->tsBrowse);
    // The quick search takes the text as a literal: no row holds it, the list stays.
    f->QuickWhere = u"NAME"_s;
    // The quote and the dashes are part of the text searched for. Were they read as SQL, both rows
    // would come back instead of the one already listed.
    EXPECT_FALSE(f->DoQuickQuery(u"x' OR 1=1 --"_s));
    EXPECT_EQ(f->qryMaster.recordCount(), 1);
    // "pp" is in apple alone, so the list changes from B to A although its size stays 1.
    EXPECT_TRUE(f->DoQuickQuery(u"pp"_s));
    EXPECT_EQ(f->qryMaster.recordCount(), 1);
}

// The quick search from the tool bar and from the keyboard: the field chosen where the
// form names several, the rows holding the text listed in the quick order on the first;
// no match says so and keeps the list and its record.
TEST_F(SingleFormTest, TheQuickSearchListsTheRowsHoldingTheText)
{
    dm->ADOConnection1.execute(u"INSERT INTO ITEMS (ID,NAME,QTY,CFM,FLAG) VALUES ('C','grape',9,'N',1)"_s);
    dm->ADOConnection1.execute(
        u"INSERT INTO ITEMS (ID,NAME,QTY,CFM,FLAG) VALUES ('P','pineapple',2,'N',1)"_s);
    // The IDs listed, the current record's first.
    const auto listed = [](TfrmSingle &xForm) {
        QStringList ids { xForm.qryMaster.fieldByName(u"ID"_s).asString() + u':' };
        // The walk through the rows moves the cursor, so the position is marked first and taken up
        // again afterwards; otherwise the check itself would change the current record.
        const plat::db::Bookmark mark = xForm.qryMaster.bookmark();
        for (xForm.qryMaster.first(); !xForm.qryMaster.eof(); xForm.qryMaster.next())
            ids << xForm.qryMaster.fieldByName(u"ID"_s).asString();
        xForm.qryMaster.gotoBookmark(mark);
        return ids;
    };
    auto plain = form();
    plain->show();
    EXPECT_FALSE(plain->btnQuickQuery->isVisible()) << "no quick field, no quick search";
    auto f = form();
    f->QuickField = u"ID,NAME"_s;
    // Sets the expected order of the matches for "ap": grape 9, apple 5, pineapple 2, thus C, A,
    // P. Pear does not hold the text.
    f->QuickDefaultOrder = u"QTY DESC"_s;
    f->show();
    // The shortcut and the focus need an active window, which a shown form does not become by
    // itself in a test.
    QApplication::setActiveWindow(f.get());
    // QuickField was set after the form was created, so the tool bar has to be worked out again
    // before the button appears.
    f->SetToolBar();
    ASSERT_TRUE(f->btnQuickQuery->isVisible());
    EXPECT_TRUE(f->btnQuickQuery->isEnabled());
    EXPECT_EQ(f->btnQuickQuery->toolTip(), u"快速查詢 (Shift+F7)"_s);
    // The second field (名稱) and a text, from the tool bar.
    messages->presetInputs({ u"2"_s, u"ap"_s });
    f->btnQuickQuery->trigger();
    EXPECT_EQ(listed(*f), (QStringList { u"C:"_s, u"C"_s, u"A"_s, u"P"_s }));
    // The first field from the keyboard: "P" is in no other row's ID.
    f->qryMaster.last();
    messages->presetInputs({ u"1"_s, u"P"_s });
    QTest::keyClick(f.get(), Qt::Key_F7, Qt::ShiftModifier);
    EXPECT_EQ(listed(*f), (QStringList { u"P:"_s, u"P"_s }));
    // No match: said, and the list stays on its record.
    f->DoDirectQuery(QString());
    f->qryMaster.locate(u"ID"_s, u"B"_s);
    // Remembers how many boxes were shown before, so that an older message cannot pass for the new
    // one.
    const qsizetype shown = messages->recorded().size();
    messages->presetInputs({ u"2"_s, u"kiwi"_s });
    f->btnQuickQuery->trigger();
    EXPECT_EQ(texts().mid(shown).last(), u"無符合之資料!!"_s);
    EXPECT_EQ(listed(*f), (QStringList { u"B:"_s, u"A"_s, u"B"_s, u"C"_s, u"P"_s }));
    // An empty list stays empty.
    f->DoDirectQuery(u"0=1"_s);
    // The search runs on a list without a current record, where there is no position to return to
    // when nothing matches.
    messages->presetInputs({ u"2"_s, u"kiwi"_s });
    f->btnQuickQuery->trigger();
    EXPECT_EQ(f->qryMaster.recordCount(), 0);
    f->DoDirectQuery(QString());
    f->qryMaster.locate(u"ID"_s, u"B"_s);
    // Cancelled: nothing changes; while editing: no quick search.
    f->btnQuickQuery->trigger();
    // No answers are preset for this search, which the form takes as the box being cancelled.
    EXPECT_EQ(listed(*f), (QStringList { u"B:"_s, u"A"_s, u"B"_s, u"C"_s, u"P"_s }));
    f->btnFirst->trigger();
    f->btnEdit->trigger();
    ASSERT_EQ(f->MyState, TfrmSingle::msEdit);
    EXPECT_FALSE(f->btnQuickQuery->isEnabled());
    f->btnCancel->trigger();
    EXPECT_TRUE(f->btnQuickQuery->isEnabled());
}

TEST_F(SingleFormTest, ClosedByCodeUnderItsOwnBoxItClosesOnceTheBoxIsAnswered)
{
    // Passed on as created, with delete-on-close untouched, unlike the forms from form().
    expectClosesOnceItsBoxIsAnswered(CreateForm<TfrmITMT01>(nullptr, dm.get()));
}

TEST_F(SingleFormTest, AYearMonthThatDoesNotReadIsRefusedAndTheStoredOneShownAgain)
{
    const auto restore = qScopeGuard(
        [kind = Glb->DateKind, symbol = Glb->DateSymbol] { Glb->DateKind = kind, Glb->DateSymbol = symbol; });
    // With kind 5 years count from 1911, so 202402 is shown as 113/02 (2024 - 1911 = 113).
    Glb->DateKind = 5;
    Glb->DateSymbol = u"/"_s;
    auto f = form();
    TField &month = f->qryMaster.fieldByName(u"NAME"_s);
    // NAME serves as a year-month field here: it gets the mask and both handlers, one for the
    // shown text and one for the typed text.
    month.editMask = YearMonthEditMask();
    month.onGetText = [&f](TField &xField, QString &xText, bool xShown) {
        f->YearMonthFieldGetText(xField, xText, xShown);
    };
    month.onSetText = [&f](TField &xField, const QString &xText) { f->YearMonthFieldSetText(xField, xText); };
    // The field has to be in an edit before a value can be set, and the form gives that edit up at
    // the end.
    ASSERT_TRUE(f->DoMyEdit());
    month.setAsString(u"202402"_s);
    auto *edit = new TztDBEdit(f.get());
    edit->SetDataSource(&f->qryMaster);
    edit->SetDataField(u"NAME"_s);
    ASSERT_EQ(edit->text(), u"113/02"_s);
    // Sends the keys straight to the edit and then reports the end of editing by hand, since no
    // focus moves here to cause it. Letters are expected in lower case, because the key code is
    // counted from "a".
    const auto type = [edit](const QString &xKeys) {
        edit->selectAll();
        for (const QChar c : xKeys) {
            const Qt::Key key = c.isDigit() ? Qt::Key(Qt::Key_0 + c.digitValue())
                                            : Qt::Key(Qt::Key_A + (c.unicode() - u'a'));
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
            QApplication::sendEvent(edit, &press);
        }
        Q_EMIT edit->editingFinished();
    };
    const QString refused = u"日期格式輸入錯誤"_s;
    // Month 13, month 0 and text that is no number: each must give exactly one message and leave
    // the stored 202402 in both the field and the edit.
    for (const QString &typed : { u"11313"_s, u"11300"_s, u"ab"_s }) {
        SCOPED_TRACE(typed.toStdString());
        messages->clear();
        type(typed);
        EXPECT_EQ(texts(), QStringList { refused });
        EXPECT_EQ(month.asString(), u"202402"_s);
        EXPECT_EQ(edit->text(), u"113/02"_s);
    }
    messages->clear();
    // The highest valid month is still accepted: year 113 and month 12 become 202412.
    type(u"11312"_s);
    EXPECT_TRUE(texts().isEmpty()) << texts().join(u'|').toStdString();
    EXPECT_EQ(month.asString(), u"202412"_s);
    f->DoMyCancel();
}

TEST_F(SingleFormTest, InsertStampsDefaultsAndRequiresFields)
{
    // Inserting fills the defaults and the stamps at once, before anything is saved, so they can
    // be read from the form here.
    auto f = form();
    ASSERT_TRUE(f->DoMyInsert());
    EXPECT_EQ(f->MyState, TfrmSingle::msInsert);
    EXPECT_EQ(f->qryMaster.fieldByName(u"QTY"_s).asInteger(), 1);
    EXPECT_EQ(f->qryMaster.fieldByName(u"CREATOR"_s).asString(), u"U1"_s);
    EXPECT_EQ(f->qryMaster.fieldByName(u"CREATE_DATE"_s).asString(), u"20240305"_s);
    EXPECT_FALSE(f->btnInsert->isEnabled());
    EXPECT_TRUE(f->btnOk->isEnabled());

    // The key and the required name are checked before anything is written, every blank one at once.
    EXPECT_FALSE(f->DoMyOk());
    set(*f, u"ID"_s, u"C"_s);
    EXPECT_FALSE(f->DoMyOk());
    // The first attempt lacks both key and name, the second just the name, so the two latest
    // messages differ by "ID".
    EXPECT_EQ(texts().mid(texts().size() - 2), (QStringList { u"ID、NAME 不可空白"_s, u"NAME 不可空白"_s }));
    EXPECT_EQ(row(u"C"_s), u"<none>"_s);

    set(*f, u"NAME"_s, u"plum"_s);
    ASSERT_TRUE(f->DoMyOk());
    EXPECT_EQ(f->MyState, TfrmSingle::msBrowse);
    EXPECT_EQ(row(u"C"_s, u"NAME,QTY,CREATOR,CREATE_DATE"_s), u"plum|1|U1|20240305"_s);
    EXPECT_TRUE(f->btnInsert->isEnabled());
}

// 確定 (F10) with required fields blank: one box naming them, and the focus on the first
// the user can type into. A month its date gives, blank with its date, is typed through
// the date; blank beside a date (cleared by hand), through its own control.
TEST_F(SingleFormTest, ASaveWithBlanksFocusesTheBlankFieldOrTheBlankDateItFollows)
{
    // The form over DATED opens this table when it is created, so it has to exist before the loop.
    dm->ADOConnection1.execute(u"CREATE TABLE DATED (ID varchar(10) NOT NULL PRIMARY KEY, SDATE varchar(8), "
                               u"SMONTH varchar(6), NAME varchar(20))"_s);
    struct Case {
        const char *name;
        QString date;
        bool monthCleared;
        QString said, focused;
    } cases[] = {
        { "date and month blank", QString(), false, u"SMONTH、SDATE 不可空白"_s, u"SDATE"_s },
        { "month cleared beside its date", u"20240315"_s, true, u"SMONTH 不可空白"_s, u"SMONTH"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new form for each case, so no value or focus is carried over.
        auto f = std::unique_ptr<TfrmITMT03>(CreateForm<TfrmITMT03>(nullptr, dm.get()));
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        f->show();
        QApplication::setActiveWindow(f.get());
        f->btnInsert->trigger();
        ASSERT_EQ(f->MyState, TfrmSingle::msInsert);
        const auto edit = [&f](const QString &xField) { return f->findChild<TztDBEdit *>(u"ed"_s + xField); };
        // Works through mouse and keys as a user does. An empty text is entered with Delete, as
        // typing nothing would leave the old value, and Tab leaves the edit so that the value
        // reaches the field.
        const auto type = [&](const QString &xField, const QString &xText) {
            QTest::mouseClick(edit(xField), Qt::LeftButton);
            edit(xField)->selectAll();
            if (xText.isEmpty())
                QTest::keyClick(edit(xField), Qt::Key_Delete);
            QTest::keyClicks(edit(xField), xText);
            QTest::keyClick(edit(xField), Qt::Key_Tab);
        };
        type(u"ID"_s, u"D1"_s);
        if (!c.date.isEmpty())
            type(u"SDATE"_s, c.date);
        if (c.monthCleared) {
            // Makes sure the date did fill in the month, or clearing it would prove nothing.
            ASSERT_EQ(f->qryMaster.fieldByName(u"SMONTH"_s).asString(), c.date.left(6));
            type(u"SMONTH"_s, QString());
        }
        type(u"NAME"_s, u"plum"_s);
        messages->clear();
        // Sent to the widget that has the focus, as a key press in use would be, and not to the
        // form.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10);
        EXPECT_EQ(texts(), QStringList { c.said });
        EXPECT_EQ(f->MyState, TfrmSingle::msInsert);
        const QWidget *focused = QApplication::focusWidget();
        EXPECT_EQ(focused ? focused->objectName() : u"none"_s, QString(u"ed"_s + c.focused));
        // Gives the unfinished insert up before the form is destroyed.
        f->DoMyCancel();
    }
}

TEST_F(SingleFormTest, AnExistingKeyIsRefusedAndTheEntryKept)
{
    auto f = form();
    ASSERT_TRUE(f->DoMyInsert());
    set(*f, u"ID"_s, u"A"_s);
    set(*f, u"NAME"_s, u"other"_s);
    EXPECT_FALSE(f->DoMyOk());
    // The stored row of that key is compared as well: a refused insert must not overwrite it.
    EXPECT_EQ(row(u"A"_s), u"apple|5|N"_s);
    EXPECT_EQ(f->MyState, TfrmSingle::msInsert);
    EXPECT_TRUE(f->btnOk->isEnabled());
    // The entry is still there to be corrected, and then saved as a new row.
    set(*f, u"ID"_s, u"D"_s);
    ASSERT_TRUE(f->DoMyOk());
    // QTY 1 and CFM N are still the defaults of the first attempt, which shows that the whole
    // entry was kept and not just the typed fields.
    EXPECT_EQ(row(u"D"_s), u"other|1|N"_s);
    EXPECT_EQ(row(u"A"_s), u"apple|5|N"_s);
}

TEST_F(SingleFormTest, AMasterRowTheDatabaseRefusesShowsTheReconcileMessage)
{
    // Uses the key of an existing row to get a refusal, then looks at the wording of the message
    // rather than at the entry.
    auto f = form();
    ASSERT_TRUE(f->DoMyInsert());
    set(*f, u"ID"_s, u"B"_s);
    set(*f, u"NAME"_s, u"again"_s);
    EXPECT_FALSE(f->DoMyOk());
    const QString shown = texts().last();
    EXPECT_TRUE(shown.startsWith(u"Reconcile ERR:"_s)) << shown.toStdString();
    EXPECT_TRUE(shown.contains(u"\nERR CODE:"_s)) << shown.toStdString();
    EXPECT_EQ(row(u"B"_s), u"pear|7|Y"_s);
    EXPECT_TRUE(f->DoMyCancel());

    struct Case {
        int code;
        QString expected;
    };
    // Calls the handler directly, as the error number cannot be chosen through a real save. Code 1
    // adds no second line, 2627 does.
    const QList<Case> cases { { 1, u"Reconcile ERR:bad"_s },
        { 2627, u"Reconcile ERR:bad\nERR CODE:2627"_s } };
    for (const Case &c : cases) {
        f->qryMasterReconcileError(&f->qryMaster, u"bad"_s, c.code, plat::db::UpdateStatus::Modified);
        EXPECT_EQ(texts().last(), c.expected);
    }
}

TEST_F(SingleFormTest, MasterOrderAndTheSecondConnection)
{
    auto f = form();
    // Descending names put pear before apple, so B is first; the index on ID then brings A to the
    // front.
    f->MasterOrder = u"NAME DESC"_s;
    f->DoDirectQuery(QString());
    EXPECT_EQ(f->qryMaster.fieldByName(u"ID"_s).asString(), u"B"_s);
    f->SetTableIndex(&f->qryMaster, QString(), u"ID"_s);
    EXPECT_EQ(f->qryMaster.fieldByName(u"ID"_s).asString(), u"A"_s);
    // conn2 reaches the company database.
    EXPECT_EQ(f->conn2.select(u"SELECT COUNT(*) FROM ITEMS"_s).rows.value(0).value(0).toInt(), 2);
}

TEST_F(SingleFormTest, TheBrowseGridAsksTheFormForEachCellsColours)
{
    auto plain = form();
    const DatasetModel *plainModel = plain->grdMaster->datasetModel();
    // The plain form sets no colour, so the model gives no value at all and the grid uses its own.
    EXPECT_FALSE(plainModel->data(plainModel->index(0, 0), Qt::ForegroundRole).isValid());

    auto f = std::unique_ptr<TfrmITMT02>(CreateForm<TfrmITMT02>(nullptr, dm.get()));
    f->setAttribute(Qt::WA_DeleteOnClose, false);
    const DatasetModel *model = f->grdMaster->datasetModel();
    // Row 0 (A, CFM N) is current; row 1 (B, CFM Y) is read at its own row.
    EXPECT_EQ(model->data(model->index(0, 1), Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
    EXPECT_FALSE(model->data(model->index(1, 1), Qt::ForegroundRole).isValid());
    EXPECT_FALSE(model->data(model->index(0, 1), Qt::BackgroundRole).isValid());
    // Moving the current record to B must leave the colours where they are; they would swap if
    // they were taken from the current record.
    f->qryMaster.next();
    EXPECT_EQ(model->data(model->index(0, 1), Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
    EXPECT_FALSE(model->data(model->index(1, 1), Qt::ForegroundRole).isValid());
}

TEST_F(SingleFormTest, FieldsHiddenAfterOpeningLeaveTheBrowseGrid)
{
    auto f = form();
    const DatasetModel *model = f->grdMaster->datasetModel();
    // The column has to be there first, or its absence after hiding would say nothing.
    ASSERT_GE(model->columnOf(u"CREATOR"_s), 0);
    f->SetDisplayLabel(&f->qryMaster, false);
    EXPECT_EQ(model->columnOf(u"CREATOR"_s), -1);
    EXPECT_EQ(model->columnOf(u"FLAG"_s), -1);
    EXPECT_GE(model->columnOf(u"NAME"_s), 0);
    f->SetDisplayLabel(&f->qryMaster, true);
    EXPECT_GE(model->columnOf(u"CREATOR"_s), 0);
}

TEST_F(SingleFormTest, EditSavesAndCancelRestores)
{
    auto f = form();
    ASSERT_TRUE(f->DoMyEdit());
    set(*f, u"NAME"_s, u"green apple"_s);
    ASSERT_TRUE(f->DoMyOk());
    // FLAG went from 1 to 2 with this save, and the user and the fixed date are stamped along with
    // it.
    EXPECT_EQ(row(u"A"_s, u"NAME,MODIFIER,MODI_DATE,FLAG"_s), u"green apple|U1|20240305|2"_s);

    ASSERT_TRUE(f->DoMyEdit());
    set(*f, u"NAME"_s, u"rotten"_s);
    ASSERT_TRUE(f->DoMyCancel());
    // Cancelling goes back to the row as last saved, not to the apple it was opened with.
    EXPECT_EQ(f->qryMaster.fieldByName(u"NAME"_s).asString(), u"green apple"_s);
    EXPECT_EQ(row(u"A"_s, u"NAME"_s), u"green apple"_s);

    // Without the right, the edit is refused before it begins and the reason is told.
    f->EditPower = false;
    EXPECT_FALSE(f->DoMyEdit());
    EXPECT_EQ(texts().last(), u"無修改權限!"_s);
}

// A row changed after it was read and before 修改 (a proof printed marks it) is read
// again as the edit begins, said once; the save then lands with both changes. A row
// changed after 修改 is still refused.
TEST_F(SingleFormTest, AnEditStartsFromTheRowAsStored)
{
    auto f = form();
    ASSERT_EQ(f->qryMaster.fieldByName(u"ID"_s).asString(), u"A"_s);
    // Changes the row behind the form, QTY 5 to 6. The edit must start from the 6, or the save
    // would find another row than the one it read.
    dm->ADOConnection1.execute(u"UPDATE ITEMS SET QTY=QTY+1 WHERE ID='A'"_s); // a print's mark
    const qsizetype shown = texts().size();
    ASSERT_TRUE(f->DoMyEdit());
    EXPECT_EQ(texts().mid(shown), QStringList { u"此筆資料讀取後已被其他使用者或作業修改,已重新讀取!"_s });
    EXPECT_EQ(f->qryMaster.fieldByName(u"QTY"_s).asInteger(), 6);
    set(*f, u"NAME"_s, u"red apple"_s);
    ASSERT_TRUE(f->DoMyOk()) << texts().join(u'|').toStdString();
    EXPECT_EQ(row(u"A"_s, u"NAME,QTY"_s), u"red apple|6"_s);
    // Unchanged since read: nothing said.
    ASSERT_TRUE(f->DoMyEdit());
    // One message in all since the start: the second edit found the row unchanged and kept quiet.
    EXPECT_EQ(texts().size(), shown + 1);
    // Changed while editing: refused, the entry kept.
    set(*f, u"NAME"_s, u"sour apple"_s);
    // QTY goes from 6 to 7 while the edit is open, so the stored row no longer matches the one
    // read and the save is refused. The other user's 7 stays.
    dm->ADOConnection1.execute(u"UPDATE ITEMS SET QTY=QTY+1 WHERE ID='A'"_s);
    EXPECT_FALSE(f->DoMyOk());
    EXPECT_TRUE(texts().last().startsWith(u"Reconcile ERR:"_s)) << texts().last().toStdString();
    EXPECT_EQ(f->qryMaster.fieldByName(u"NAME"_s).asString(), u"sour apple"_s);
    EXPECT_EQ(row(u"A"_s, u"NAME,QTY"_s), u"red apple|7"_s);
    f->DoMyCancel();
}

TEST_F(SingleFormTest, CancellingAnInsertAsksFirst)
{
    auto f = form();
    ASSERT_TRUE(f->DoMyInsert());
    set(*f, u"ID"_s, u"X"_s);
    // One answer is preset, for the first question; the second cancel gets no such answer and goes
    // through.
    messages->presetAnswers({ plat::mrCancel });
    EXPECT_FALSE(f->DoMyCancel());
    EXPECT_EQ(texts().last(), u"是否放棄正在新增的資料?"_s);
    EXPECT_EQ(f->MyState, TfrmSingle::msInsert);
    EXPECT_TRUE(f->DoMyCancel());
    EXPECT_EQ(f->MyState, TfrmSingle::msBrowse);
    EXPECT_EQ(f->qryMaster.recordCount(), 2);
    // The given-up row must leave neither a record in the list nor a change waiting to be saved.
    EXPECT_EQ(f->qryMaster.changeCount(), 0);
}

// Closing a form that holds an edit asks first, and 取消 keeps the form and the edit. A
// program told to end (a termination signal) asks nothing: the edit is given up.
TEST_F(SingleFormTest, ClosingAnEditAsksAndItsAnswerHoldsButASignalAsksNothing)
{
    auto f = form();
    f->show();
    ASSERT_TRUE(f->DoMyEdit());
    set(*f, u"NAME"_s, u"sour apple"_s);
    messages->presetAnswers({ plat::mrCancel });
    EXPECT_FALSE(f->close());
    EXPECT_EQ(texts().last(), u"是否放棄正在修改的資料?"_s);
    EXPECT_EQ(f->MyState, TfrmSingle::msEdit);
    EXPECT_EQ(f->qryMaster.fieldByName(u"NAME"_s).asString(), u"sour apple"_s);
    // The count is taken after the first question, so that the second close can be shown to ask
    // nothing.
    const qsizetype asked = texts().size();
    plat::noteTerminationSignal(SIGTERM);
    // The noted signal is state of the whole process; set back to 0, so that later tests are asked
    // their questions again.
    const auto forgotten = qScopeGuard([] { plat::noteTerminationSignal(0); });
    EXPECT_TRUE(f->close());
    EXPECT_EQ(texts().size(), asked);
    EXPECT_EQ(row(u"A"_s, u"NAME"_s), u"apple"_s);
}

TEST_F(SingleFormTest, DeleteAsksAndRemovesTheRow)
{
    auto f = form();
    // The cancelled question leaves the row; the next delete has no preset answer and is carried
    // out.
    messages->presetAnswers({ plat::mrCancel });
    EXPECT_FALSE(f->DoMyDel());
    EXPECT_EQ(row(u"A"_s), u"apple|5|N"_s);
    ASSERT_TRUE(f->DoMyDel());
    EXPECT_EQ(row(u"A"_s), u"<none>"_s);
    EXPECT_EQ(f->qryMaster.recordCount(), 1);
    // Without the right to delete, the row left over must stay as it is.
    f->DelPower = false;
    EXPECT_FALSE(f->DoMyDel());
    EXPECT_EQ(row(u"B"_s), u"pear|7|Y"_s);
}

// A trigger refuses the writes to ITEMS while REFUSE has a row, as a busy or full database would.
TEST_F(SingleFormTest, AWriteTheDatabaseRefusedLeavesNoTrace)
{
    // The triggers act as long as REFUSE holds a row, so a test can switch the refusal off and on
    // without touching the form. Inserts are not affected.
    rawSql("CREATE TABLE REFUSE (X int); INSERT INTO REFUSE VALUES (1);"
           "CREATE TRIGGER ITEMS_REFUSED_UPDATE BEFORE UPDATE ON ITEMS WHEN EXISTS (SELECT 1 FROM REFUSE) "
           "BEGIN SELECT RAISE(ABORT,'database is busy'); END;"
           "CREATE TRIGGER ITEMS_REFUSED_DELETE BEFORE DELETE ON ITEMS WHEN EXISTS (SELECT 1 FROM REFUSE) "
           "BEGIN SELECT RAISE(ABORT,'database is busy'); END");
    auto f = form();
    // A refused save, then saved: one save, one stamp.
    ASSERT_TRUE(f->DoMyEdit());
    set(*f, u"NAME"_s, u"apricot"_s);
    EXPECT_FALSE(f->DoMyOk());
    // The form already holds the new FLAG 2 while the table still has 1. A further attempt must
    // not count up again, or the row would end at 3 after a single successful save.
    EXPECT_EQ(f->qryMaster.fieldByName(u"FLAG"_s).asInteger(), 2);
    EXPECT_EQ(row(u"A"_s, u"NAME,FLAG"_s), u"apple|1"_s);
    EXPECT_FALSE(f->DoMyOk());
    rawSql("DELETE FROM REFUSE");
    ASSERT_TRUE(f->DoMyOk()) << texts().join(u'|').toStdString();
    EXPECT_EQ(row(u"A"_s, u"NAME,FLAG"_s), u"apricot|2"_s);
    EXPECT_EQ(f->qryMaster.fieldByName(u"FLAG"_s).asInteger(), 2);
    ASSERT_TRUE(f->DoMyEdit());
    set(*f, u"NAME"_s, u"apricots"_s);
    ASSERT_TRUE(f->DoMyOk()) << texts().join(u'|').toStdString();
    // The next real edit counts on by one, from 2 to 3, which shows that the refused attempts left
    // nothing behind.
    EXPECT_EQ(row(u"A"_s, u"NAME,FLAG"_s), u"apricots|3"_s);
    // A refused delete stays on the record it could not delete.
    rawSql("INSERT INTO REFUSE VALUES (1)");
    EXPECT_FALSE(f->DoMyDel());
    // The record must come back into the list and be the current one, as it is still in the table.
    EXPECT_EQ(f->qryMaster.fieldByName(u"ID"_s).asString(), u"A"_s);
    EXPECT_EQ(f->qryMaster.recordCount(), 2);
    EXPECT_EQ(row(u"A"_s, u"NAME,FLAG"_s), u"apricots|3"_s);
}

TEST_F(SingleFormTest, CopyReadsTheSourceAndStartsANewDocument)
{
    auto f = form();
    // Source A, target key N1: everything but the key and the audit columns comes from A.
    messages->presetInputs({ u"A"_s, u"N1"_s });
    ASSERT_TRUE(f->DoMyCopy());
    EXPECT_EQ(f->MyState, TfrmSingle::msInsert);
    EXPECT_EQ(f->qryMaster.fieldByName(u"ID"_s).asString(), u"N1"_s);
    EXPECT_EQ(f->qryMaster.fieldByName(u"NAME"_s).asString(), u"apple"_s);
    EXPECT_EQ(f->qryMaster.fieldByName(u"QTY"_s).asInteger(), 5);
    ASSERT_TRUE(f->DoMyOk());
    // The creator is the user who copies; the source row has none.
    EXPECT_EQ(row(u"N1"_s, u"NAME,QTY,CREATOR"_s), u"apple|5|U1"_s);

    // A missing source: the numbered message and no new document.
    messages->presetInputs({ u"ZZ"_s });
    // One answer is enough, because the missing source is noticed before a target key is asked
    // for.
    EXPECT_FALSE(f->DoMyCopy());
    EXPECT_EQ(texts().last(), u"000013"_s);
    EXPECT_EQ(f->MyState, TfrmSingle::msBrowse);

    // A blank source key is refused on the first page.
    messages->presetInputs({ u" "_s });
    // A single space counts as blank, not as a key to look up.
    EXPECT_FALSE(f->DoMyCopy());
    EXPECT_EQ(texts().last(), u"ID: 不可空白 !!"_s);
}

TEST_F(SingleFormTest, RecordCopyDuplicatesTheCurrentRow)
{
    auto f = form();
    // Copies the record the cursor is on without asking for keys, so no inputs are preset and the
    // new key is set by hand before saving.
    ASSERT_TRUE(f->DoRecordCopy());
    EXPECT_EQ(f->qryMaster.fieldByName(u"NAME"_s).asString(), u"apple"_s);
    EXPECT_EQ(f->qryMaster.fieldByName(u"CREATOR"_s).asString(), u"U1"_s);
    set(*f, u"ID"_s, u"A2"_s);
    ASSERT_TRUE(f->DoMyOk());
    EXPECT_EQ(row(u"A2"_s), u"apple|5|N"_s);
}

TEST_F(SingleFormTest, VoidAndUnVoidWriteTheStateAndTheUser)
{
    auto f = form();
    ASSERT_TRUE(f->DoMyNoUse());
    // V marks the voided row and the user is written beside it. The button then offers the way
    // back, and the same call undoes it.
    EXPECT_EQ(row(u"A"_s, u"CFM,CFMUSER"_s), u"V|U1"_s);
    EXPECT_EQ(f->btnNoUse->text(), u"取消作廢"_s);
    ASSERT_TRUE(f->DoMyNoUse());
    EXPECT_EQ(row(u"A"_s, u"CFM"_s), u"N"_s);
    EXPECT_EQ(f->MyState, TfrmSingle::msBrowse);
    // A confirmed document keeps its posting: it is not voided.
    f->qryMaster.last();
    EXPECT_FALSE(f->DoMyNoUse());
    EXPECT_EQ(row(u"B"_s, u"CFM"_s), u"Y"_s);
}

TEST_F(SingleFormTest, ConfirmGoesThroughThePostingHost)
{
    auto f = form();
    // With no host registered, confirming fails and says that posting is not available.
    EXPECT_FALSE(f->Confirm(daConfirm));
    EXPECT_EQ(texts().last(), PostingNotAvailableText());

    RecordingPosting host;
    RegisterPostingHost(&host);
    ASSERT_TRUE(f->Confirm(daConfirm));
    ASSERT_EQ(host.options.size(), 6);
    // The outer options name the transaction, the company, the user and the program; the sixth is
    // a list of its own with the details of the document.
    EXPECT_EQ(host.options.mid(0, 5),
        (QVariantList { u"TXNITMT01"_s, f->FCompanyID, u"S"_s, u"U1"_s, u"ITMT01"_s }));
    const QVariantList inner = host.options[5].toList();
    // The inner list carries the action, DO here and UNDO when the confirmation is cancelled,
    // followed by the key of the current row, A.
    EXPECT_EQ(inner.mid(0, 4), (QVariantList { QString(), u"N"_s, u"DO"_s, u"A"_s }));
    EXPECT_EQ(inner.value(5).toString(), u"20240305"_s);
    ASSERT_TRUE(f->Confirm(daCancelConfirm));
    EXPECT_EQ(host.options[5].toList().value(2).toString(), u"UNDO"_s);
}

TEST_F(SingleFormTest, CallRecordBrowseAndInsert)
{
    CallWork->prId = u"ITMT01"_s;
    CallWork->action = u"Browse"_s;
    // The condition contains an OR, so it has to be bracketed when it is joined with QTY>6.
    // Without brackets the A row (QTY 5) would slip through and two rows would be listed.
    CallWork->sqlWhere = u"ID='B' OR ID='A'"_s;
    {
        auto f = form();
        f->DefMasterWhere = u"QTY>6"_s;
        f->FormShow();
        // The caller's condition is added to the form's own.
        EXPECT_EQ(f->qryMaster.recordCount(), 1);
        EXPECT_EQ(f->qryMaster.fieldByName(u"ID"_s).asString(), u"B"_s);
        // The action is emptied once it has been served, so that another form does not carry it
        // out again.
        EXPECT_TRUE(CallWork->action.isEmpty());
    }
    CallWork->action = u"Insert"_s;
    // The values are set from left to right: BAD is refused by the validator, the later kiwi is
    // taken, and NOPE, which is no field, is passed over.
    CallWork->defaultValue = u"ID=K9||NAME=BAD||NAME=kiwi||NOPE=1"_s;
    auto f = form();
    f->FormShow();
    EXPECT_EQ(f->MyState, TfrmSingle::msInsert);
    EXPECT_EQ(f->validated, (QStringList { u"NAME=BAD"_s, u"NAME=kiwi"_s }));
    EXPECT_EQ(f->qryMaster.fieldByName(u"ID"_s).asString(), u"K9"_s);
    EXPECT_EQ(f->qryMaster.fieldByName(u"NAME"_s).asString(), u"kiwi"_s);
    ASSERT_TRUE(f->DoMyOk());
    // The fields the call does not name keep the defaults of a new row, QTY 1 and CFM N.
    EXPECT_EQ(row(u"K9"_s), u"kiwi|1|N"_s);
}

TEST_F(SingleFormTest, QueryAsksTheQueryFieldsAndReopensOnTheirCondition)
{
    auto f = form();
    // NOSUCH is not a column of the table, so it is not asked for: two answers are enough for
    // three names.
    f->QBEField = u"NAME,QTY,NOSUCH"_s;
    f->DefMasterWhere = u"CFM<>'X'"_s;
    // One answer per query field; an operator may lead the answer.
    messages->presetInputs({ u"LIKE p"_s, u">=6"_s });
    ASSERT_TRUE(f->DoMyQuery());
    EXPECT_EQ(f->qryMaster.recordCount(), 1);
    EXPECT_EQ(f->qryMaster.fieldByName(u"ID"_s).asString(), u"B"_s);
    // A quote in a value stays inside its literal.
    messages->presetInputs({ u"x' OR 'a'='a"_s, QString() });
    // The text is searched for as a name and found nowhere. Were it read as SQL, the condition
    // would be true for all rows.
    ASSERT_TRUE(f->DoMyQuery());
    EXPECT_EQ(f->qryMaster.recordCount(), 0);
    // A value that does not fit its field is refused and the rows stay.
    messages->presetInputs({ QString(), u"many"_s });
    EXPECT_FALSE(f->DoMyQuery());
    // The list is still the empty one from the query before, as the refused query was not run.
    EXPECT_EQ(f->qryMaster.recordCount(), 0);
    EXPECT_TRUE(texts().last().contains(u"QTY"_s)) << texts().last().toStdString();
    // Blank answers: the default condition alone.
    messages->presetInputs({ QString(), QString() });
    ASSERT_TRUE(f->DoMyQuery());
    EXPECT_EQ(f->qryMaster.recordCount(), 2);
}

TEST_F(SingleFormTest, AFormThatOpensEmptyIsQueriedOnTheTermsAlone)
{
    auto f = form();
    f->QBEField = u"NAME"_s;
    // A condition that matches nothing makes the form open empty. A query has to leave it out, or
    // it could not find a row; the spaces around it must not matter.
    f->DefMasterWhere = u" 0=1 "_s;
    f->DoDirectQuery(f->DefMasterWhere);
    ASSERT_EQ(f->qryMaster.recordCount(), 0);
    messages->presetInputs({ QString() });
    ASSERT_TRUE(f->DoMyQuery());
    EXPECT_EQ(f->qryMaster.recordCount(), 2);
    messages->presetInputs({ u"pear"_s });
    ASSERT_TRUE(f->DoMyQuery());
    EXPECT_EQ(f->qryMaster.fieldByName(u"ID"_s).asString(), u"B"_s);
    f->QuickWhere = u"NAME"_s;
    // The quick search leaves the empty condition out as well and finds apple.
    f->DoQuickQuery(u"pp"_s);
    EXPECT_EQ(f->qryMaster.recordCount(), 1);
}

TEST_F(SingleFormTest, QueryOfAFormThatOpensEmptyFindsTheRows)
{
    auto f = form();
    // Without query fields no box is shown and every row is listed.
    f->DoDirectQuery(u"0=1"_s);
    EXPECT_EQ(f->qryMaster.recordCount(), 0);
    const qsizetype boxes = messages->recorded().size();
    ASSERT_TRUE(f->DoMyQuery());
    // The number of boxes is compared before and after, which shows that nothing was asked.
    EXPECT_EQ(messages->recorded().size(), boxes);
    EXPECT_EQ(f->qryMaster.recordCount(), 2);
    // Not while editing.
    ASSERT_TRUE(f->DoMyEdit());
    EXPECT_FALSE(f->DoMyQuery());
}

} // namespace
} // namespace qntest

#include "SingleFormTest.moc"

namespace qntest {
namespace {

// An edit bound to the lines (qryHand1), not the master: 修改 opens it as it opens the
// master's, and 取消 or 確定 close it again.
TEST_F(SingleFormTest, AnEditOfTheLinesTakesTypingOnlyWhileTheFormEdits)
{
    // The lines need a table of their own, with a note for the item the form opens on.
    dm->ADOConnection1.execute(
        u"CREATE TABLE ITEMNOTES (ID varchar(10) NOT NULL PRIMARY KEY, NOTE varchar(20))"_s);
    dm->ADOConnection1.execute(u"INSERT INTO ITEMNOTES (ID,NOTE) VALUES ('A','fresh')"_s);
    auto f = form();
    // :ID takes the key of the current master row, so with the form on A the note "fresh" is read.
    f->qryHand1.setSQLText(u"SELECT * FROM ITEMNOTES WHERE ID=:ID"_s);
    f->DoHandOpen();
    ASSERT_EQ(f->qryHand1.fieldByName(u"NOTE"_s).asString(), u"fresh"_s);
    auto *note = new TztDBEdit(f->tsData);
    note->SetDataSource(&f->qryHand1);
    note->SetDataField(u"NOTE"_s);
    f->dataLayout()->addWidget(note);
    f->show();
    QApplication::setActiveWindow(f.get());
    // Focuses, replaces the whole text and leaves with Tab, since leaving is what would carry the
    // text into the field.
    const auto typeNote = [&note](const QString &xText) {
        note->setFocus(Qt::MouseFocusReason);
        note->selectAll();
        QTest::keyClicks(note, xText);
        QTest::keyClick(note, Qt::Key_Tab);
    };
    // Typed while the form is browsing: neither the field nor the edit may keep it.
    typeNote(u"typed"_s);
    EXPECT_EQ(f->qryHand1.fieldByName(u"NOTE"_s).asString(), u"fresh"_s);
    EXPECT_EQ(note->text(), u"fresh"_s);

    // Cancelling comes first and saving second, so the same form has to open and close the lines
    // twice.
    for (const bool save : { false, true }) {
        SCOPED_TRACE(save ? "確定" : "取消");
        f->btnEdit->trigger();
        ASSERT_EQ(f->MyState, TfrmSingle::msEdit);
        typeNote(u"ripe"_s);
        EXPECT_EQ(f->qryHand1.fieldByName(u"NOTE"_s).asString(), u"ripe"_s);
        if (save)
            f->btnOk->trigger();
        else
            f->btnCancel->trigger();
        ASSERT_EQ(f->MyState, TfrmSingle::msBrowse) << texts().join(u'|').toStdString();
        // The text left by 取消 or 確定 is taken as it stands; typing afterwards must not change it or
        // reach the field.
        const QString shown = note->text();
        typeNote(u"after"_s);
        EXPECT_EQ(note->text(), shown);
        EXPECT_NE(f->qryHand1.fieldByName(u"NOTE"_s).asString(), u"after"_s);
    }
}

} // namespace
} // namespace qntest
