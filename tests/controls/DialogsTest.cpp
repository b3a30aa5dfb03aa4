/*
 * Checks the application's dialogs in two ways. Headless, a message service hands out preset
 * answers and inputs and records each request, so no window is needed. On screen, a callback
 * registered with whenShown works the real dialog while the call under test waits for it to close,
 * so it has to be registered before that call. The two kinds of service are kept in separate
 * scopes where a test uses both. Tests that need tables build a temporary SQLite database from the
 * SQL scripts first.
 */
#include "controls/AddressInput.h"
#include "controls/FArray.h"
#include "controls/MessageForms.h"
#include "controls/QbeDialog.h"
#include "controls/SelectDialogs.h"
#include "controls/WidgetServices.h"
#include "data/DataModuleFixture.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/SqliteSession.h"
#include "support/OnScreenDialogs.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

using qntest::ScopedDialogService;
using qntest::whenShown;

// Saves a picture for looking at by eye: "select" becomes dlg_select.png in the temporary
// directory. The result of save is ignored, so a picture that can't be written does not fail a
// test.
void screenshot(QWidget *widget, const QString &name)
{
    widget->grab().save(QDir::tempPath() + u"/dlg_"_s + name + u".png"_s);
}

// Delivers a single key press straight to the widget, without a release. sendEvent handles it
// before returning and does not take ownership, which is why the event can live on the stack. The
// text is what a line edit inserts; Escape passes an empty one.
void typeKey(QWidget *widget, Qt::Key key, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
}

} // namespace

// ----- numbered choice

TEST(ExecuteSelectDlg, HeadlessAnswersThroughTheInputBox)
{
    qntest::ScopedGlb glb;
    struct Case {
        QList<int> answers;
        QList<QString> inputs;
        int expected;
    };
    // The last argument of the call, 1, is the default, and it comes back when no input is preset.
    // A preset cancel wins over the waiting input "2", and "x" gives -1 rather than falling back
    // to the default.
    const QList<Case> cases = {
        { {}, { u"2"_s }, 2 }, { {}, {}, 1 }, // no preset: the default
        { { plat::mrCancel }, { u"2"_s }, -1 }, // cancelled
        { {}, { u"x"_s }, -1 }, // not a number
    };
    for (const Case &c : cases) {
        // A new service for each case keeps the recorded count at one and drops unused inputs,
        // such as the "2" left over after the cancelled case.
        plat::ScopedHeadlessMessages messages;
        messages->presetAnswers(c.answers);
        messages->presetInputs(c.inputs);
        EXPECT_EQ(ExecuteSelectDlg(u"稅籍"_s, u"操作方式:"_s, u"1:查詢 \r2:新增"_s, 1), c.expected)
            << "ExecuteSelectDlg(" << c.inputs.value(0).toStdString() << ")";
        ASSERT_EQ(messages->recorded().size(), 1);
        EXPECT_EQ(messages->recorded().first().request.caption, u"稅籍"_s);
        EXPECT_EQ(messages->recorded().first().request.text, u"操作方式:"_s);
    }
}

TEST(ExecuteSelectDlg, TypedNumberConfirmsAtOnceAndEscCancels)
{
    qntest::ScopedGlb glb;
    ScopedDialogService service;
    // Registered first because ExecuteSelectDlg does not return until the dialog has closed.
    whenShown<TSelectDlg>([](TSelectDlg *dialog) {
        // The items are passed with "\r" between them and must appear in the label as separate
        // lines with "\n".
        EXPECT_EQ(dialog->lbChoices->text(), u"1:查詢 \n2:新增"_s);
        EXPECT_EQ(dialog->edNumber->text(), u"1"_s);
        screenshot(dialog, u"select"_s);
        // No Enter follows: the digit alone must close the dialog. The box already holds "1", so a
        // result of 2 and not 12 also shows that the typed digit replaces the default.
        typeKey(dialog->edNumber, Qt::Key_2, u"2"_s);
    });
    EXPECT_EQ(ExecuteSelectDlg(u"稅籍"_s, u"操作方式:"_s, u"1:查詢 \r2:新增"_s, 1), 2);

    // The box still holds the default 1 here, yet Esc must give -1.
    whenShown<TSelectDlg>([](TSelectDlg *dialog) { typeKey(dialog->edNumber, Qt::Key_Escape, QString()); });
    EXPECT_EQ(ExecuteSelectDlg(u"稅籍"_s, u"操作方式:"_s, u"1:查詢 \r2:新增"_s, 1), -1);
}

// ----- message form and memo windows

TEST(CreateMessageForm, ButtonCaptionsPerLanguageAndEsc)
{
    qntest::ScopedGlb glb;
    struct Case {
        int language;
        QStringList captions;
    };
    const QList<Case> cases = {
        { 0, { u"是(&Y)"_s, u"否(&N)"_s, u"取消"_s } },
        { 1, { u"是(&Y)"_s, u"否(&N)"_s, u"取消"_s } },
        { 2, { u"&Yes"_s, u"&No"_s, u"Cancel"_s } },
    };
    for (const Case &c : cases) {
        glb.glb.LanguageID = c.language;
        // The caller owns the returned form. It is built but not shown, so its buttons can be read
        // without anything waiting for an answer.
        std::unique_ptr<TMessageForm> form(CreateMessageForm(
            u"確定刪除?"_s, plat::DialogType::Confirmation, { plat::mrYes, plat::mrNo, plat::mrCancel }));
        QStringList captions;
        for (QPushButton *button : form->Buttons)
            captions.append(button->text());
        EXPECT_EQ(captions, c.captions) << "CreateMessageForm(language " << c.language << ")";
        EXPECT_FALSE(form->isVisible());
    }

    // Esc presses Cancel, else No, else OK.
    glb.glb.LanguageID = 1;
    // The forms above were just built; from here on show() opens real ones and waits for a key.
    ScopedDialogService service;
    struct EscCase {
        QList<int> buttons;
        int expected;
    };
    for (const EscCase &c : QList<EscCase> { { { plat::mrYes, plat::mrNo, plat::mrCancel }, plat::mrCancel },
             { { plat::mrYes, plat::mrNo }, plat::mrNo }, { { plat::mrOk }, plat::mrOk } }) {
        whenShown<TMessageForm>([](TMessageForm *form) { typeKey(form, Qt::Key_Escape, QString()); });
        plat::MessageRequest request;
        request.buttons = c.buttons;
        request.text = u"x"_s;
        EXPECT_EQ(plat::messages().show(request), c.expected)
            << "show(Esc, " << c.buttons.size() << " buttons)";
    }
}

TEST(CreateMessageForm, ShownAtTheGivenLeftEdgeWithWrappedText)
{
    qntest::ScopedGlb glb;
    ScopedDialogService service;
    // Starts at a value the form is not expected to have, so the check at the end fails if the
    // callback never ran.
    int left = -1;
    whenShown<TMessageForm>([&left](TMessageForm *form) {
        // The position is read while the form is up, as it is out of reach once show() has
        // returned.
        left = form->pos().x();
        screenshot(form, u"message"_s);
        // Buttons follow the order of the request, so index 1 is the mrNo that show() must return.
        form->Buttons.at(1)->click();
    });
    plat::MessageRequest request;
    request.type = plat::DialogType::Warning;
    // Repeated three times to make the message far longer than one line.
    request.text
        = u"發票號碼已存在,是否繼續開立? 這是一段很長的訊息,用來確認文字會自動換行而不會讓視窗寬過螢幕。"_s
              .repeated(3);
    request.buttons = { plat::mrYes, plat::mrNo };
    request.left = 10;
    EXPECT_EQ(plat::messages().show(request), plat::mrNo);
    EXPECT_EQ(left, 10);
}

TEST(ShowMessageMemoTimed, ClosesItselfAfterItsCountdown)
{
    qntest::ScopedGlb glb;
    {
        // Headless: recorded as a timed memo.
        plat::ScopedHeadlessMessages messages;
        ShowMessageMemoTimed(u"警告:找不到預設公司代號:X"_s, 10);
        ASSERT_EQ(messages->recorded().size(), 1);
        EXPECT_TRUE(messages->recorded().first().request.memo);
        EXPECT_EQ(messages->recorded().first().request.closeAfterSeconds, 10);
    }
    // The headless service ended with the block above, so the next call opens a real window.
    ScopedDialogService service;
    QString memo, title;
    whenShown<TMessageForm>([&](TMessageForm *form) {
        // Inside the lambda a failed ASSERT leaves just the lambda. The memo text would then stay
        // empty and the comparison after the call would fail as well.
        ASSERT_NE(form->Memo, nullptr);
        memo = form->Memo->toPlainText();
        title = form->windowTitle();
        EXPECT_TRUE(form->Memo->isReadOnly());
        screenshot(form, u"memo"_s);
    });
    // The callback does not close the form, so the time measured is that of the form's own
    // countdown.
    QElapsedTimer clock;
    clock.start();
    ShowMessageMemoTimed(u"第一行\n第二行"_s, 1);
    // For a countdown of one second, the lower bound leaves room for a timer that fires slightly
    // early and the upper one for a slow machine.
    EXPECT_GE(clock.elapsed(), 900);
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(memo, u"第一行\n第二行"_s);
    // The title was read as the form appeared, so it still shows the full second that was left.
    EXPECT_TRUE(title.endsWith(u" (1)"_s)) << title.toStdString();
}

// ----- value dialog

TEST(TfrmFArray, PicksTheCurrentValueAndCancelReturnsNothing)
{
    qntest::ScopedGlb glb;
    const QStringList titles = { u"單價別"_s, u"折扣前"_s, u"折扣後"_s };
    const QStringList labels = { u"客戶計價"_s, u"標準售價"_s, u"零 售 價"_s };
    const QVariantList before = { 100.0, 120.5, 150.0 }, after = { 90.0, 108.45, 135.0 };

    TfrmFArray dialog;
    // Labels fill column 0, the values before discount column 1 and those after it column 2. Cell
    // (1, 2) is therefore after[1], 108.45.
    dialog.SetData(titles, labels, before, after);
    ASSERT_EQ(dialog.Grid->rowCount(), 3);
    EXPECT_EQ(dialog.Grid->item(1, 2)->text(), u"108.45"_s);
    screenshot(&dialog, u"farray"_s);
    struct Case {
        int row, column;
        QVariant expected;
    };
    // A cell in the label column stands for its row's value before discount: (2, 0) gives 150.0,
    // the same as (2, 1).
    for (const Case &c : QList<Case> { { 1, 2, 108.45 }, { 2, 1, 150.0 }, { 2, 0, 150.0 } }) {
        dialog.Grid->setCurrentCell(c.row, c.column);
        EXPECT_EQ(dialog.PickedValue(), c.expected) << "PickedValue(" << c.row << "," << c.column << ")";
    }

    {
        ScopedDialogService service;
        whenShown<TfrmFArray>([](TfrmFArray *shown) {
            shown->Grid->setCurrentCell(1, 1);
            shown->accept();
        });
        EXPECT_EQ(ShowFArray(titles, labels, before, after), QVariant(120.5));
        // Cancelling returns an invalid QVariant, which can't be confused with a price of 0.
        whenShown<TfrmFArray>([](TfrmFArray *shown) { shown->reject(); });
        EXPECT_FALSE(ShowFArray(titles, labels, before, after).isValid());
    }

    plat::ScopedHeadlessMessages messages;
    // Headless, the rows are numbered from 1: "3" picks before[2], 150.0, while "9" is past the
    // end and gives an invalid value.
    messages->presetInputs({ u"3"_s, u"9"_s });
    EXPECT_EQ(ShowFArray({}, labels, before), QVariant(150.0));
    EXPECT_FALSE(ShowFArray({}, labels, before).isValid()); // no row 9
    // The prompt lists each label with its number and value; 100.0 is written as "100".
    EXPECT_TRUE(messages->recorded().first().request.text.startsWith(u"1. 客戶計價 100\n"_s));
}

// ----- address dialog

class AddressInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp makes gtest skip the test body, so no dialog runs against a
        // database that was not created.
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(plat::db::createSqliteDatabase(dir.path(), u"SYS"_s));
        connectionString = u"Provider=SQLite;Data Source="_s + dir.path() + u";Initial Catalog=SYS"_s;
        // This connection just fills the table. The dialogs are given the connection string
        // instead.
        plat::db::Connection system(connectionString);
        qntest::runScript(system, u"install/CREATE_SYSZIPCODE.SQL"_s);
        // The rows are chosen for the zip rules: 中正區 has two roads under the one zip 100, while
        // 新興區 has two zips, 80041 and 80042, one for each road.
        system.execute(u"INSERT INTO SYSZIPCODE (ZIPCODE,CITY,AREA,ROAD) VALUES "
                       u"('100','臺北市','中正區','重慶南路一段'),('100','臺北市','中正區','忠孝西路一段'),"
                       u"('106','臺北市','大安區','復興南路一段'),('80041','高雄市','新興區','中正三路'),"
                       u"('80042','高雄市','新興區','民生一路')"_s);
    }
    qntest::ScopedGlb glb;
    // Removes the directory, and the database in it, when the fixture is destroyed.
    QTemporaryDir dir;
    QString connectionString;
};

TEST_F(AddressInputTest, PickListsFillTheAddressAndZip)
{
    TfrmAddressInput dialog(u"舊地址"_s, u"999"_s, connectionString);
    EXPECT_EQ(dialog.windowTitle(), u"地址輸入法"_s);
    ASSERT_EQ(dialog.lstCity->count(), 2);
    EXPECT_EQ(dialog.lstCity->item(0)->text(), u"臺北市"_s); // ordered by zip code
    dialog.lstCity->setCurrentRow(0);
    ASSERT_EQ(dialog.lstArea->count(), 2);
    dialog.lstArea->setCurrentRow(0);
    // The first pick replaces the old address instead of adding to it.
    EXPECT_EQ(dialog.edAddress->text(), u"臺北市中正區"_s);
    // Both roads of this area share the zip 100, so the area alone settles it.
    EXPECT_EQ(dialog.edZip->text(), u"100"_s);
    ASSERT_EQ(dialog.lstRoad->count(), 2);
    // The roads are not listed in the order they were inserted: 重慶南路一段 went in first but stands at
    // row 1.
    dialog.lstRoad->setCurrentRow(1);
    EXPECT_EQ(dialog.edAddress->text(), u"臺北市中正區重慶南路一段"_s);
    screenshot(&dialog, u"address"_s);

    // An area of several zip codes leaves the zip to the road.
    dialog.lstCity->setCurrentRow(1);
    // Another city empties the road list until an area is picked again.
    EXPECT_EQ(dialog.lstRoad->count(), 0);
    dialog.lstArea->setCurrentRow(0);
    // This 100 is left from the Taipei area picked before; the road below then changes it to
    // 80042.
    EXPECT_EQ(dialog.edZip->text(), u"100"_s);
    dialog.lstRoad->setCurrentRow(1);
    EXPECT_EQ(dialog.edAddress->text(), u"高雄市新興區民生一路"_s);
    EXPECT_EQ(dialog.edZip->text(), u"80042"_s);
}

TEST_F(AddressInputTest, ReturnsTheEditedAddressOnOkOnly)
{
    ScopedDialogService service;
    // Both are passed in as starting values and overwritten on OK.
    QString address = u"舊地址"_s, zip = u"999"_s;
    whenShown<TfrmAddressInput>([](TfrmAddressInput *dialog) {
        dialog->lstCity->setCurrentRow(0);
        dialog->lstArea->setCurrentRow(1);
        dialog->lstRoad->setCurrentRow(0);
        // Typed after the last pick, since a pick sets the address text anew.
        dialog->edAddress->setText(dialog->edAddress->text() + u"100號"_s);
        dialog->accept();
    });
    EXPECT_TRUE(ShowAddressInput(address, zip, connectionString));
    EXPECT_EQ(address, u"臺北市大安區復興南路一段100號"_s);
    EXPECT_EQ(zip, u"106"_s);

    // The city pick alters the dialog's own text, but after the reject the caller's variables must
    // still hold the results of the first call.
    whenShown<TfrmAddressInput>([](TfrmAddressInput *dialog) {
        dialog->lstCity->setCurrentRow(1);
        dialog->reject();
    });
    EXPECT_FALSE(ShowAddressInput(address, zip, connectionString));
    EXPECT_EQ(address, u"臺北市大安區復興南路一段100號"_s);
    EXPECT_EQ(zip, u"106"_s);
}

// ----- query by example

namespace {
// One field for each value type. The tests address them by position, so the order matters: 0 text,
// 1 number, 2 date, 3 integer.
QList<TQBEField> qbeFields()
{
    return { { u"COPMA.MA002"_s, u"客戶名稱"_s, vt_String }, { u"MA010"_s, u"信用額度"_s, vt_Number },
        { u"MA020"_s, u"建立日期"_s, vt_Date }, { u"MA030"_s, u"筆數"_s, vt_Integer } };
}
} // namespace

TEST(TQBEDialog, ConditionTextQuotesTextsAndChecksNumbers)
{
    qntest::ScopedGlb glb;
    TQBEDialog dialog;
    dialog.SetFields(qbeFields());
    ASSERT_EQ(dialog.Values.size(), 4);
    EXPECT_EQ(dialog.Operators.at(1)->findText(u"LIKE"_s), -1); // no LIKE on numbers
    screenshot(&dialog, u"qbe"_s);
    struct Case {
        int row;
        QString op, value;
        bool ok;
        QString where;
    };
    // In texts each quote is doubled, so the whole input stays inside one literal, and LIKE adds a
    // "%" at the end. Numbers are trimmed and must be a number as a whole, which "1 OR 1=1" is
    // not. Dates become YYYYMMDD and must exist: 2023 has no 29 February. 1.5 is refused for an
    // integer field.
    const QList<Case> cases = {
        { 0, u"="_s, u"O'Neil'); DROP TABLE X--"_s, true,
            u" AND (COPMA.MA002 = N'O''Neil''); DROP TABLE X--')"_s },
        { 0, u"LIKE"_s, u"台"_s, true, u" AND (COPMA.MA002 LIKE N'台%')"_s },
        { 1, u">="_s, u" 1000.5 "_s, true, u" AND (MA010 >= 1000.5)"_s },
        { 1, u"="_s, u"1 OR 1=1"_s, false, QString() },
        { 1, u"="_s, u"abc"_s, false, QString() },
        { 2, u"<"_s, u"2024/02/29"_s, true, u" AND (MA020 < N'20240229')"_s },
        { 2, u"="_s, u"2023/02/29"_s, false, QString() },
        { 3, u"<>"_s, u"1.5"_s, false, QString() },
    };
    for (const Case &c : cases) {
        // Blank values add no condition, so clearing them all leaves just the row under test and
        // removes the refused value of an earlier case.
        for (QLineEdit *value : dialog.Values)
            value->clear();
        dialog.Operators.at(c.row)->setCurrentText(c.op);
        dialog.Values.at(c.row)->setText(c.value);
        // Neither starting value is a valid outcome: a taken value must overwrite the text, and a
        // refused one must set row to the field at fault.
        QString where = u"unchanged"_s, error;
        int row = -1;
        EXPECT_EQ(dialog.BuildWhere(where, error, &row), c.ok)
            << "BuildWhere(" << c.value.toStdString() << ")";
        if (c.ok)
            EXPECT_EQ(where, c.where) << "BuildWhere(" << c.value.toStdString() << ")";
        else
            EXPECT_EQ(row, c.row) << "BuildWhere(" << c.value.toStdString() << ")";
    }
    // A refused number keeps the dialog open with a message.
    plat::ScopedHeadlessMessages messages;
    // Row 3 still holds the "1.5" of the last case. The single message names row 1, so checking
    // stops at the first refused field.
    dialog.Values.at(1)->setText(u"abc"_s);
    dialog.accept();
    // A QDialog's result starts as Rejected, so this holds as long as accept() did not go through.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    ASSERT_EQ(messages->recorded().size(), 1);
    EXPECT_EQ(messages->recorded().first().request.text, u"信用額度 必須是數字."_s);
}

TEST(TQBEDialog, TopRowsAndTheWhereLine)
{
    qntest::ScopedGlb glb;
    TQBEDialog dialog;
    const QString sql
        = u"SELECT POSTA.*,MC002 AS STORENAME FROM POSTA\r/*WHERE*/ WHERE 1=1\r/*ORDER*/ ORDER BY POSNO"_s;
    // With no row limit and no condition the statement comes back unchanged.
    EXPECT_EQ(dialog.ApplyTo(sql, QString()), sql);
    dialog.SetTopRow(3000);
    EXPECT_EQ(dialog.ApplyTo(sql, u" AND (CNO = N'A')"_s),
        u"SELECT TOP 3000 POSTA.*,MC002 AS STORENAME FROM POSTA\r/*WHERE*/ WHERE 1=1 AND (CNO = N'A')\r/*ORDER*/ ORDER BY POSNO"_s);
    dialog.SetTopRow(10);
    // An existing "top 3000" is replaced, whatever its case, and the new TOP stays after
    // "distinct". A marked line without a WHERE first gets "WHERE 1=1", so that the leading AND of
    // the condition fits.
    EXPECT_EQ(
        dialog.ApplyTo(u"/*SELECT*/ select distinct top 3000 A FROM T\n/*WHERE*/ "_s, u" AND (A = 1)"_s),
        u"/*SELECT*/ select distinct TOP 10 A FROM T\n/*WHERE*/  WHERE 1=1 AND (A = 1)"_s);

    // Headless: one input box per field, an operator before the value.
    plat::ScopedHeadlessMessages messages;
    dialog.SetFields(qbeFields());
    // Taken in field order. "A'B" has no operator and gets "=", ">=100" is split into operator and
    // number, and the two blanks add nothing, though their boxes are still asked.
    messages->presetInputs({ u"A'B"_s, u">=100"_s, QString(), QString() });
    QString where;
    EXPECT_TRUE(dialog.Execute(where));
    EXPECT_EQ(where, u" AND (COPMA.MA002 = N'A''B') AND (MA010 >= 100)"_s);
    EXPECT_EQ(messages->recorded().size(), 4);
}

// ----- calendar and phrases

TEST(SelectDate, WritesTheFieldAndAnswersInTheDateStyle)
{
    qntest::ScopedGlb glb;
    // Kind 1 with "/" shows dates as 2024/02/29, while the field stores 20240229.
    glb.glb.DateKind = 1;
    glb.glb.DateSymbol = u"/"_s;
    plat::db::Dataset data;
    data.addField(u"TG003"_s, plat::db::FieldType::String, 8);
    data.createDataSet();
    data.append();
    data.fieldByName(u"TG003"_s).setAsString(u"20240105"_s);
    data.post();

    {
        plat::ScopedHeadlessMessages messages;
        // 2024 is a leap year, so the first date exists and the second does not.
        messages->presetInputs({ u"2024/02/29"_s, u"2024/02/30"_s });
        QString shown;
        EXPECT_TRUE(SelectDate(&data.fieldByName(u"TG003"_s), shown));
        EXPECT_EQ(messages->recorded().first().request.text, QString());
        EXPECT_EQ(shown, u"2024/02/29"_s);
        EXPECT_EQ(data.fieldByName(u"TG003"_s).asString(), u"20240229"_s);
        // A refused date returns false and leaves the field with the value of the call before.
        EXPECT_FALSE(SelectDate(&data.fieldByName(u"TG003"_s), shown)); // no such date
        EXPECT_EQ(data.fieldByName(u"TG003"_s).asString(), u"20240229"_s);
    }

    ScopedDialogService service;
    QDate start;
    whenShown<TfrmSelectDate>([&start](TfrmSelectDate *dialog) {
        // Read before the selection is changed, to show that the calendar opens on the date passed
        // in.
        start = dialog->Calendar->selectedDate();
        dialog->Calendar->setSelectedDate(QDate(2024, 3, 15));
        screenshot(dialog, u"calendar"_s);
        dialog->accept();
    });
    QString ymd;
    // This form takes the date as text in the current style and answers with YYYYMMDD instead of
    // writing a field.
    EXPECT_TRUE(SelectDate(u"2024/02/29"_s, ymd));
    EXPECT_EQ(start, QDate(2024, 2, 29));
    EXPECT_EQ(ymd, u"20240315"_s);
}

TEST(SelectPhrase, TheLookupRowReadsThePhraseTable)
{
    QTemporaryDir dir;
    ASSERT_TRUE(plat::db::createSqliteDatabase(dir.path(), u"SYS"_s));
    plat::db::Connection system(u"Provider=SQLite;Data Source="_s + dir.path() + u";Initial Catalog=SYS"_s);
    // The lookup and phrase tables have to exist before the seed and the INSERT below can fill
    // them.
    qntest::runScript(system, u"install/CREATE_OpenWin.SQL"_s);
    qntest::runScript(system, u"schema/system/SYSPHRASE.SQL"_s);
    qntest::runScript(system, u"seed/system/OpenWin_phrase.SQL"_s);
    system.execute(u"INSERT INTO SYSPHRASE (PS001,PS002) VALUES ('01','請於月底前付款')"_s);
    const plat::db::Rows row = system.select(
        u"SELECT SQLSelect,SQLReturn FROM OpenWin WHERE MainTable='PHRASE' AND ITEM='W01' AND TYPE='W'"_s);
    // ASSERT and not EXPECT, because rows[0] is read next and would not exist in an empty result.
    ASSERT_EQ(row.rows.size(), 1);
    EXPECT_EQ(row.rows[0][1].toString(), u"PS002"_s);
    // The stored statement marks the database with "##", which has to become a real prefix before
    // it can run. Running it must bring back the phrase inserted above.
    const QString select = row.rows[0][0].toString().replace(u"##"_s, u"SYS.."_s);
    const plat::db::Rows phrases = system.select(select);
    ASSERT_EQ(phrases.rows.size(), 1);
    EXPECT_EQ(phrases.rows[0][0].toString(), u"請於月底前付款"_s);
}
