// The cashier form's start, display, input line, keys, key table and user keys.
#include "PosFixture.h"

#include "core/SqlBuilders.h"
#include "core/TextUtils.h"
#include "data/Login.h"
#include "platform/AppServer.h"
#include "pos/PosKeys.h"
#include "pos/forms/CalcDlg.h"
#include "pos/forms/UserDefKeyDlg.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QToolButton>

using namespace qntest;

namespace {

// Seeds the key table POSMB through SQL before a form is built, since the forms here read their
// keys from it, and gives the tests a short way to the title line.
class PosForm : public PosFixture {
protected:
    // Row ids are padded to four digits but the text in PS is not: addKeys(151, 30) writes 0151 to
    // 0180 with K151 to K180. Nothing is deleted first, so the range must still be free.
    void addKeys(int xFrom, int xCount)
    {
        for (int i = 0; i < xCount; ++i)
            exec(u"INSERT INTO POSMB (KEYID,HEAD,DATA,TAIL,PS) VALUES ('"_s + ZeroPadInt(xFrom + i, 4)
                + u"','','','','K"_s + QString::number(xFrom + i) + u"')"_s);
    }
    // Deletes before inserting, so a call replaces a row that addKeys or an earlier call wrote.
    // The values go into the SQL text as they are and must hold no single quote.
    void key(const QString &xId, const QString &xHead, const QString &xData, const QString &xTail)
    {
        exec(u"DELETE FROM POSMB WHERE KEYID='"_s + xId + u"'"_s);
        exec(u"INSERT INTO POSMB (KEYID,HEAD,DATA,TAIL,PS) VALUES ('"_s + xId + u"','"_s + xHead + u"','"_s
            + xData + u"','"_s + xTail + u"','')"_s);
    }
    static QString title(TestPOS &f) { return f.lblTitle->text(); }
};

} // namespace

// Pins both ends of the date window and the store filter. The window includes its oldest day:
// 20260213 is listed and 20260212, one day older, is not.
TEST_F(PosForm, OpensOnTheStoresBillsOfThirtyFiveDays)
{
    addBill(u"1150213010001"_s, u"20260213"_s); // 35 days before 2026-03-20
    addBill(u"1150212010001"_s, u"20260212"_s); // 36 days
    addBill(u"1150319010001"_s, u"20260319"_s);
    // Same date as the bill before it, so the store number S02 is what keeps it out of the list.
    addBill(u"1150319010002"_s, u"20260319"_s, {}, u"S02"_s);
    auto f = form();
    // A Tag of -1 marks a form that refused to open; the recorded messages are printed to tell
    // why.
    ASSERT_NE(f->Tag, -1) << texts().join(u'|').toStdString();
    f->FormShow();
    QStringList bills;
    // Reading up to eof leaves the cursor on the last row, where the LEVELNAME check below still
    // reads.
    for (f->qryMaster.first(); !f->qryMaster.eof(); f->qryMaster.next())
        bills << f->qryMaster.fieldByName(u"POSNO"_s).asString();
    EXPECT_EQ(bills, (QStringList { u"1150213010001"_s, u"1150319010001"_s }));
    EXPECT_EQ(f->qryMaster.fieldByName(u"POSNO"_s).asString(), u"1150319010001"_s); // on the last one
    EXPECT_EQ(f->pnlInput->text(), u"條碼/貨號"_s);
    // The caption counts years from 1911, so 2026 shows as 115, and it ends with the weekday, here
    // Friday.
    EXPECT_EQ(f->windowTitle(), u"[收銀作業]-[DEMO]門市:S01-[台號:01]-[日期:115/03/20 (五)]"_s);
    EXPECT_EQ(f->qryMaster.fieldByName(u"LEVELNAME"_s).displayText(), u"一般"_s);
}

// A missing terminal or store id refuses the opening with Tag -1, a message, and a first recorded
// call that shows the selection program POSPI08. POSPI30 and POSPI32 open with both ids empty.
TEST_F(PosForm, TerminalAndStoreIdsAreRequiredButForHistoryAndAdmin)
{
    struct Case {
        QString program, posId, storeNo;
        bool opens;
        QString message;
    } cases[] = {
        { u"POSPI12"_s, QString(), u"S01"_s, false, u"收銀機代號未設定"_s },
        { u"POSPI12"_s, u"01"_s, QString(), false, u"門市代號未設定"_s },
        { u"POSPI30"_s, QString(), QString(), true, QString() },
        { u"POSPI32"_s, QString(), QString(), true, QString() },
        { u"POSPI12"_s, u"01"_s, u"S01"_s, true, QString() },
    };
    for (const Case &c : cases) {
        // Both ids are global settings and must be in place before form() builds the form that
        // checks them.
        PosSet.PosID = c.posId;
        PosSet.StoreNO = c.storeNo;
        messages->clear();
        auto f = form(c.program);
        EXPECT_EQ(f->Tag != -1, c.opens) << c.program.toStdString();
        if (!c.message.isEmpty()) {
            EXPECT_TRUE(texts().contains(c.message)) << texts().join(u'|').toStdString();
            // value(0) yields an empty string when no call was recorded, so the check fails with a
            // message instead of stopping the run on a bad index.
            EXPECT_TRUE(f->calls.value(0).startsWith(u"Show 選擇門市收銀機(POSPI08)"_s))
                << f->calls.join(u'|').toStdString();
        }
    }
}

// The texts come as five groups of 20, with group g and position i read from row 151 + 20 * g + i.
// K180 therefore lands in group 1 at position 9, and position 10 is empty because row 0181 does
// not exist.
TEST_F(PosForm, KeyTextsFromRow0151)
{
    {
        // This form lives only inside the block, so the rows added afterwards are read by a newly
        // built one.
        auto f = form();
        f->FormShow();
        for (int g = 0; g < 5; ++g) {
            ASSERT_EQ(f->UK[g].size(), 20);
            // Joining the 20 texts into one string proves with a single comparison that the whole
            // group is empty.
            EXPECT_EQ(f->UK[g].join(QString()), QString()) << g;
        }
    }
    addKeys(151, 30); // groups A and half of B
    auto f = form();
    f->FormShow();
    EXPECT_EQ(f->UK[0].first(), u"K151"_s);
    EXPECT_EQ(f->UK[0].last(), u"K170"_s);
    EXPECT_EQ(f->UK[1].at(9), u"K180"_s);
    EXPECT_EQ(f->UK[1].at(10), QString());
    EXPECT_EQ(f->UK[4].join(QString()), QString());
}

// Covers three displays that change while the form is open: the text beside the input line, the
// font size of the title, and the date and time driven by the timer.
TEST_F(PosForm, StatusTitleAndCaptionAfterMidnight)
{
    auto f = form();
    f->FormShow();
    // Modes 10 and 21 are expected to clear the text, so a mode without a text of its own does not
    // keep the one shown before.
    struct Case {
        int mode;
        QString text;
    } cases[] = { { 1, u"鎖定鍵盤"_s }, { 3, u"數    量"_s }, { 9, u"總    計"_s }, { 10, QString() },
        { 11, u"打折(例9.9折)"_s }, { 15, u"自定Ｃ組"_s }, { 20, u"愛 心 碼"_s }, { 21, QString() } };
    for (const Case &c : cases) {
        f->ShowStatus(c.mode);
        EXPECT_EQ(f->pnlInput->text(), c.text) << c.mode;
    }
    // Mode 7 shows 小計, mode 2 replaces it, and mode 0 then brings the text of mode 7 back.
    f->ShowStatus(7);
    f->ShowStatus(2);
    f->ShowStatus(0); // the text before the last change
    EXPECT_EQ(f->pnlInput->text(), u"小    計"_s);
    // Both sides of each limit are tried: 26 characters still get size 28, 27 to 33 get size 20,
    // and 34 drop to 16.
    for (const auto &[length, size] :
        { std::pair { 26, 28 }, std::pair { 27, 20 }, std::pair { 33, 20 }, std::pair { 34, 16 } }) {
        f->ShowTitle(QString(length, u'x'));
        EXPECT_EQ(f->titleFontSize, size) << length;
        EXPECT_EQ(f->lblTitle->font().pointSize(), size) << length;
    }
    // The test clock is moved to five seconds before midnight and the timer method is called
    // directly, so no real time has to pass. After the second move the caption must carry the new
    // date and weekday.
    clock.clock().set(QDateTime(QDate(2026, 3, 20), QTime(23, 59, 55)));
    f->Timer1Timer();
    EXPECT_TRUE(f->windowTitle().contains(u"115/03/20 (五)"_s)) << f->windowTitle().toStdString();
    EXPECT_EQ(f->edTime->text(), u"23:59:55"_s);
    clock.clock().set(QDateTime(QDate(2026, 3, 21), QTime(0, 0, 1)));
    f->Timer1Timer();
    EXPECT_TRUE(f->windowTitle().contains(u"115/03/21 (六)"_s)) << f->windowTitle().toStdString();
}

// Switching on asks for the password again after a wrong entry and ignores case, as pw9 is
// accepted here and PW9 in NumberedFunctions. Switching off asks nothing.
TEST_F(PosForm, ManagerModeAsksTheStorePasswordOnlyToSwitchOn)
{
    auto f = form();
    messages->presetInputs({ u"bad"_s, u"pw9"_s });
    f->ManagerMode();
    EXPECT_TRUE(f->bill.isManagerMode);
    EXPECT_EQ(f->pnlMode->text(), u"店長/測試"_s);
    EXPECT_TRUE(texts().contains(u"密碼錯誤."_s));
    messages->clear();
    f->ManagerMode(); // off without a password
    EXPECT_FALSE(f->bill.isManagerMode);
    EXPECT_EQ(f->pnlMode->text(), QString());
    // The records were cleared just before switching off, so this looks through the messages of
    // that step for the password.
    for (const plat::RecordedMessage &m : messages->recorded())
        EXPECT_FALSE(m.request.text.contains(u"PW9"_s));
    // Three wrong entries in a row leave the mode off.
    messages->presetInputs({ u"a"_s, u"b"_s, u"c"_s });
    f->ManagerMode();
    EXPECT_FALSE(f->bill.isManagerMode);
}

// A master row in edit state counts as a bill being settled. close() is then refused with an error
// on the title line, and it works again once the edit is cancelled.
TEST_F(PosForm, ClosingIsRefusedDuringABill)
{
    addBill(u"1150319010001"_s, u"20260319"_s);
    auto f = form();
    // The form has to be shown first, because isVisible() would otherwise be false before close()
    // was even tried.
    f->show();
    f->qryMaster.edit();
    EXPECT_EQ(f->pnlStatus->text(), u"結 帳 中"_s);
    f->close();
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(title(*f), u"錯誤:按[總計]來完成結帳後方能離開!"_s);
    f->qryMaster.cancel();
    f->close();
    EXPECT_FALSE(f->isVisible());
}

// Compares display texts with stored codes: CANCEL 'P' and 'Y' become words in CANCELC, EXPORT 'Y'
// becomes 已匯出, and a TG266 of 2X is shown as 2:發票作廢. A bill without such codes shows empty parts
// between the slashes.
TEST_F(PosForm, CancelAndStateTexts)
{
    addBill(u"1150319010001"_s, u"20260319"_s, u"CANCEL='P'"_s);
    addBill(u"1150319010002"_s, u"20260319"_s, u"CANCEL='Y',EXPORT='Y',TG266='2X'"_s);
    addBill(u"1150319010003"_s, u"20260319"_s);
    auto f = form();
    QStringList seen;
    // The bills can be read without FormShow, as building the form has already opened the master
    // data.
    for (f->qryMaster.first(); !f->qryMaster.eof(); f->qryMaster.next())
        seen << f->qryMaster.fieldByName(u"CANCELC"_s).displayText() + u'/'
                + f->qryMaster.fieldByName(u"EXPORT"_s).displayText() + u'/'
                + f->qryMaster.fieldByName(u"TG266"_s).displayText() + u'/'
                + f->qryMaster.fieldByName(u"TIME1"_s).displayText();
    EXPECT_EQ(seen, (QStringList { u"保留單///09:30"_s, u"作廢/已匯出/2:發票作廢/09:30"_s, u"///09:30"_s }));
}

// Runs DoPosEnter on lines starting with % and on plain barcodes, and compares the recorded bill
// calls and what is left in the line. The unhandled %R, %X and a lone % stay as typed and call
// nothing.
TEST_F(PosForm, InputLineCommandsAndBarcodes)
{
    // Each row holds its own id as DATA, so the text that arrives in the line shows which row was
    // read.
    key(u"0155"_s, QString(), u"0155"_s, QString());
    key(u"0197"_s, QString(), u"0197"_s, QString());
    // For %U the status picks the key group. In status 2, %U05 reads group A, 150 + 5 = row 0155;
    // in status 15 it is group C, so %U07 reads 190 + 7 = row 0197. A blank after %C and a
    // trailing star are not part of the customer number.
    struct Case {
        QString input;
        int status;
        QStringList calls;
        QString lineAfter;
    } cases[] = {
        { u"%C 12345"_s, 2, { u"BillCusNo 12345"_s }, u"12345"_s },
        { u"%C 12345*"_s, 2, { u"BillCusNo 12345"_s }, u"12345"_s },
        { u"%C12345"_s, 2, { u"BillCusNo 5"_s }, u"5"_s },
        { u"%U05"_s, 2, {}, u"0155"_s },
        { u"%u05"_s, 2, {}, u"0155"_s },
        { u"%U07"_s, 15, {}, u"0197"_s },
        { u"%R"_s, 2, {}, u"%R"_s },
        { u"%X"_s, 2, {}, u"%X"_s },
        { u"%"_s, 2, {}, u"%"_s },
        { u" 471 "_s, 2, { u"DoProduct 471"_s, u"NewBill"_s, u"NewItem"_s, u"SetBarCode 471"_s }, QString() },
    };
    auto f = form();
    f->FormShow();
    for (const Case &c : cases) {
        f->calls.clear();
        f->iStatus = c.status;
        // Setting the text with signals on would run the change handler, which acts on a first
        // character and writes digits to the title. They are blocked so that DoPosEnter alone
        // produces the result.
        f->EditInput->blockSignals(true);
        f->EditInput->setText(c.input);
        f->EditInput->blockSignals(false);
        f->DoPosEnter();
        EXPECT_EQ(f->calls, c.calls) << c.input.toStdString();
        EXPECT_EQ(f->InputText(), c.lineAfter) << c.input.toStdString();
    }
    // not found: the code upper-cased on the title line, the line cleared
    f->productFound = false;
    f->EditInput->blockSignals(true);
    f->EditInput->setText(u"abc"_s);
    f->EditInput->blockSignals(false);
    f->DoPosEnter();
    EXPECT_EQ(title(*f), u"錯誤:找不到條碼:ABC"_s);
    EXPECT_EQ(f->InputText(), QString());
    // barcode test mode: nothing reaches the bill
    f->calls.clear();
    // productFound is still false from the step before, so the lookup misses again. In this mode
    // the title has no 錯誤: prefix and keeps the code as entered.
    f->iStatus = 18;
    f->EditInput->blockSignals(true);
    f->EditInput->setText(u"999"_s);
    f->EditInput->blockSignals(false);
    f->DoPosEnter();
    EXPECT_EQ(f->calls, QStringList { u"DoProduct 999"_s });
    EXPECT_EQ(title(*f), u"找不到條碼:999"_s);
}

// Follows a key press from its code to a POSMB row. The plain key code is the row id, Ctrl adds
// 450 and Alt adds 600: Ctrl+F1 is 112 + 450 = 0562, and Alt+A is 65 + 600 = 665, which has no
// row.
TEST_F(PosForm, KeysThroughTheKeyTable)
{
    // HEAD holds the number of a function to run, DATA a text for the input line, and a TAIL of 1
    // enters that text at once.
    key(u"0112"_s, u"2"_s, QString(), QString()); // F1: subtotal, line cleared
    key(u"0562"_s, QString(), u"4710001"_s, u"1"_s); // Ctrl+F1: enters an item at once
    key(u"0113"_s, u"X"_s, QString(), QString()); // F2: a head that is no number
    key(u"0114"_s, QString(), u"123"_s, QString()); // F3: types a text, the key goes on
    struct Case {
        // consumed is the return value of EditInputKeyDown: true means the key was used up, false
        // lets it go on to the edit. Keys 106, 45 and 33 act although this test adds no rows for
        // them.
        int vk, shift;
        QString line;
        QStringList calls;
        QString lineAfter, title;
        bool consumed;
    } cases[] = {
        { 112, 0, u"99"_s, { u"BillTotal"_s }, QString(), u"99"_s, true },
        { 112, pos::ssCtrl, QString(),
            { u"DoProduct 4710001"_s, u"NewBill"_s, u"NewItem"_s, u"SetBarCode 4710001"_s }, QString(),
            u"4710001"_s, true },
        { 114, 0, QString(), {}, u"123"_s, u"123"_s, false },
        { 65, pos::ssAlt, QString(), {}, QString(), u"錯誤:鍵碼:665未定義! 按[取消]鍵重來."_s, false },
        { 106, 0, u"3"_s, { u"ItemQty"_s }, u"3"_s, u"3"_s, true },
        { 45, 0, QString(), { u"BillTotal"_s }, QString(), QString(), true },
        { 112, 0, u"%C1"_s, {}, u"%C1"_s, QString(), false }, // typed into a command
        { 33, 0, QString(), { u"BillSkip -1"_s }, QString(), QString(), true },
    };
    auto f = form();
    f->FormShow();
    for (const Case &c : cases) {
        f->calls.clear();
        // The title is cleared before the line is set, because setting 99 or 3 writes those digits
        // to the title, and the expected titles count on that.
        f->ShowTitle(QString());
        f->EditInput->setText(c.line);
        int vk = c.vk;
        EXPECT_EQ(f->EditInputKeyDown(vk, c.shift), c.consumed) << c.vk;
        EXPECT_EQ(f->calls, c.calls) << c.vk;
        EXPECT_EQ(f->InputText(), c.lineAfter) << c.vk;
        EXPECT_EQ(title(*f), c.title) << c.vk;
    }
    // a head that is no number: the error box
    messages->clear();
    // F2 finds its row, but the head X cannot be turned into a function number, so the fault is
    // reported in a message box and not on the title line.
    int f2 = 113;
    f->EditInputKeyDown(f2, 0);
    EXPECT_TRUE(texts().contains(u"DOCODE:X錯誤!"_s)) << texts().join(u'|').toStdString();
    // locked: only Ctrl+F9 acts
    f->PosLockKeyBoard(true);
    EXPECT_EQ(f->pnlInput->text(), u"鎖定鍵盤"_s);
    f->calls.clear();
    // While locked, Enter is reported as consumed, so it reaches neither the bill nor the edit.
    int enter = 13;
    EXPECT_TRUE(f->EditInputKeyDown(enter, 0));
    EXPECT_TRUE(f->calls.isEmpty());
    int f9 = 120;
    // Unlocking also brings back the input prompt that the lock text had replaced.
    f->EditInputKeyDown(f9, pos::ssCtrl);
    EXPECT_FALSE(f->isLocked);
    EXPECT_EQ(f->pnlInput->text(), u"條碼/貨號"_s);
}

// Calls DoCode directly, without the key table. Known codes leave the title empty and unknown ones
// name themselves there; two codes lead to sums and two open other programs.
TEST_F(PosForm, NumberedFunctions)
{
    auto f = form();
    f->FormShow();
    for (int code : { 11, 18, 45, 60, 79 }) {
        f->ShowTitle(QString());
        f->DoCode(code);
        EXPECT_EQ(title(*f), QString()) << code;
    }
    // Values below, just above and far above the known codes must end in the error text, which is
    // shorter than the one the key handler writes.
    for (int code : { 0, 80, 901 }) {
        f->DoCode(code);
        EXPECT_EQ(title(*f), u"錯誤:鍵碼:"_s + QString::number(code) + u"未定義!"_s) << code;
    }
    f->calls.clear();
    f->DoCode(40);
    f->DoCode(48);
    f->DoCode(6);
    // The size is asserted first because at(2) below must not be reached with fewer than three
    // entries.
    ASSERT_EQ(f->calls.size(), 3) << f->calls.join(u'|').toStdString();
    EXPECT_EQ(f->calls.mid(0, 2), (QStringList { u"BillSum 11"_s, u"BillSum 10"_s }));
    EXPECT_TRUE(f->calls.at(2).startsWith(u"Show 櫃外收支資料維護作業(POSPI10)"_s))
        << f->calls.at(2).toStdString();
    f->calls.clear();
    // Unlike ManagerMode, function 5 gives up after one wrong password, so the report opens only
    // on the second call, with a fresh entry.
    messages->presetInputs({ u"nope"_s });
    f->DoCode(5); // one try
    EXPECT_TRUE(f->calls.isEmpty());
    messages->presetInputs({ u"PW9"_s });
    f->DoCode(5);
    EXPECT_EQ(f->calls.size(), 1);
    EXPECT_TRUE(f->calls.value(0).startsWith(u"Show 店長查帳(POSPB05) POSPB05"_s))
        << f->calls.join(u'|').toStdString();
}

// Clicks on the screen keypad edit the same line as real keys, and the change handler then looks
// at the first character. A leading blank shows which buttons trim the line and which add to its
// end.
TEST_F(PosForm, KeypadAndChangeEvent)
{
    auto f = form();
    f->FormShow();
    f->EditInput->setText(u" 12"_s);
    f->btnDigitClick(7); // appended to the trimmed line
    EXPECT_EQ(f->InputText(), u"127"_s);
    f->EditInput->setText(u" 12"_s);
    f->btnDigitClick(1); // typed at the end
    EXPECT_EQ(f->InputText(), u" 121"_s);
    f->btn00Click();
    EXPECT_EQ(f->InputText(), u" 12100"_s);
    f->btnBackSpaceClick();
    EXPECT_EQ(f->InputText(), u" 1210"_s);
    f->btnDotClick();
    EXPECT_EQ(f->InputText(), u" 1210."_s);
    f->calls.clear();
    // The line starts with %, so the change handler leaves it alone and Enter runs the customer
    // command.
    f->EditInput->setText(u"%C 7"_s);
    f->btnEnterClick(); // Enter through the key handler
    EXPECT_EQ(f->calls, QStringList { u"BillCusNo 7"_s });
    // the first character of a typed line; digits also reach the customer display
    struct Display : pos::CustomerDisplay {
        // Keeps each text sent to the display in order, so the test also sees texts that should
        // not have been sent.
        QStringList shown;
        void show(const QString &xText) override { shown << xText; }
    };
    auto display = std::make_shared<Display>();
    auto previous = pos::installCustomerDisplay(display);
    // A letter as first character is taken out of the line and does not reach the display, which
    // is why just one text is recorded below.
    f->EditInput->setText(u"A"_s);
    EXPECT_EQ(f->InputText(), QString());
    f->EditInput->setText(u"5"_s);
    EXPECT_EQ(f->InputText(), u"5"_s);
    EXPECT_EQ(title(*f), u"5"_s);
    // The display is installed globally, so the previous one is put back before the checks;
    // otherwise later tests would go on writing to this one.
    pos::installCustomerDisplay(previous);
    // The digit arrives right-aligned in a width of eight: seven blanks and the 5.
    EXPECT_EQ(display->shown, QStringList { u"       5"_s });
    // True means the character is swallowed: a star does not enter the line, a digit does.
    EXPECT_TRUE(f->EditInputKeyPress(u'*'));
    EXPECT_FALSE(f->EditInputKeyPress(u'1'));
}

// Group n sets mode 12 + n while its dialog is open, so B gives 14 and E gives 17. A click puts
// the DATA of the key's row into the input line.
TEST_F(PosForm, UserKeyDialog)
{
    addKeys(151, 100);
    // Comes after addKeys, because key() replaces row 0177; the other way round addKeys would
    // insert that id a second time.
    key(u"0177"_s, QString(), u"177177"_s, QString());
    auto f = form();
    f->FormShow();
    // a click on U07 of group B
    QTimer::singleShot(0, [] {
        // UserKeyMode does not return until its dialog closes. The click is therefore queued
        // beforehand and runs inside the dialog's own event loop, where the dialog is the active
        // modal widget.
        auto *d = qobject_cast<TUserDefKeyDlg *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->Label[0]->text(), u"K171"_s);
        // Group B starts at row 0171, so key 7 is row 171 + 6 = 0177, whose DATA is expected in
        // the line.
        d->KeyClick(7);
    });
    f->UserKeyMode(2);
    EXPECT_EQ(f->iStatus, 14);
    EXPECT_EQ(f->InputText(), u"177177"_s);
    // cancelled: the group's mode stays
    QTimer::singleShot(
        0, [] { qobject_cast<TUserDefKeyDlg *>(QApplication::activeModalWidget())->btnCancel->click(); });
    f->UserKeyMode(5);
    EXPECT_EQ(f->iStatus, 17);
    EXPECT_EQ(f->pnlInput->text(), u"自定Ｅ組"_s);
    // confirmed with an empty input: back to mode 2
    QTimer::singleShot(
        0, [] { qobject_cast<TUserDefKeyDlg *>(QApplication::activeModalWidget())->btnOk->click(); });
    f->UserKeyMode(3);
    EXPECT_EQ(f->iStatus, 2);
}

// The returned string and the clipboard are separate ways out: the exit button hands back the
// digits passed in, here none, while the copied result stays on the clipboard.
TEST_F(PosForm, CalculatorResultLeavesThroughTheClipboard)
{
    QTimer::singleShot(0, [] {
        auto *d = qobject_cast<TCalcDlg *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), u"計算機(12位數)"_s);
        // The operators work from left to right without precedence: 2 + 3 = 5, then 5 * 4 = 20,
        // and not 14.
        for (QPushButton *b :
            { d->btnDigit[2], d->btnPlus, d->btnDigit[3], d->btnMulti, d->btnDigit[4], d->btnEqual })
            b->click();
        EXPECT_EQ(d->lblPanel->text(), u"20.00"_s);
        d->btnCopy->click();
        d->btnExit->click();
    });
    // Starts with a text that differs from the expected empty result, so the check proves that the
    // calculator wrote to it.
    QString result = u"x"_s;
    ShowCalculator(QString(), &result);
    EXPECT_EQ(result, QString()); // ended by the exit button: the digits given
    EXPECT_EQ(QApplication::clipboard()->text(), u"20.00"_s);
}

// The cashier can be changed only while the bill is in edit state and has no invoice number.
// Refusals come on the title line, except an unknown number, which opens a message box.
TEST_F(PosForm, ChangingTheBillsCashier)
{
    for (const QString &seed : { u"OpenWin_admin"_s, u"OpenWin_cashier"_s })
        runScript(dm->SysConnection, u"seed/system/"_s + seed + u".SQL"_s);
    exec(u"INSERT INTO CMSMV (MV001,MV002) VALUES ('1001','王小明')"_s);
    exec(u"INSERT INTO ADMMF (MF001,MF002) VALUES ('1001','王小明')"_s);
    addBill(u"1150319010001"_s, u"20260319"_s);
    // This bill carries an invoice number, for the last check of the test.
    addBill(u"1150319010002"_s, u"20260319"_s, u"TAXNO='AB12345678'"_s);
    auto f = form();
    f->FormShow();
    ASSERT_TRUE(f->qryMaster.locate(u"POSNO"_s, u"1150319010001"_s));
    struct Case {
        QString input;
        // Says whether the bill is put into edit state first. The first case leaves it in browse
        // state, so even the valid number 1001 is refused.
        bool open;
        QString title, box;
    } cases[] = {
        { u"1001"_s, false, u"錯誤:已結帳不能再改!"_s, {} },
        { QString(), true, u"錯誤:請先輸入收銀員代號,再按[收銀員]"_s, {} },
        { u"9999"_s, true, QString(), u"輸入的 收銀員代號 並不存在, 請重新輸入"_s },
    };
    for (const Case &c : cases) {
        if (c.open)
            f->qryMaster.edit();
        messages->clear();
        f->EditInput->setText(c.input);
        // Cleared after the line is set, since setting digits also writes them to the title and
        // would hide what DoModiClerk puts there.
        f->ShowTitle(QString());
        f->DoModiClerk();
        EXPECT_EQ(f->lblTitle->text(), c.title) << c.input.toStdString();
        EXPECT_EQ(texts().join(u'|'), c.box) << c.input.toStdString();
        EXPECT_EQ(f->iStatus, 8);
        // Cancelling returns the bill to browse state, which the next case and the later steps
        // start from.
        if (c.open)
            f->qryMaster.cancel();
    }
    f->calls.clear();
    f->qryMaster.edit();
    f->EditInput->setText(u"1001"_s);
    f->DoModiClerk();
    EXPECT_EQ(f->qryMaster.fieldByName(u"CLERKNO"_s).asString(), u"1001"_s);
    // The name beside the number follows the change at once, before the row is posted.
    EXPECT_EQ(f->qryMaster.fieldByName(u"MF002C"_s).asString(), u"王小明"_s);
    EXPECT_EQ(f->calls, QStringList { u"改收銀員 U1 1001"_s });
    f->qryMaster.cancel();
    // an invoiced bill is refused even in manager mode
    ASSERT_TRUE(f->qryMaster.locate(u"POSNO"_s, u"1150319010002"_s));
    f->bill.isManagerMode = true;
    // The row is in edit state and 1001 is a valid cashier, so the invoice number is the reason
    // left for the refusal.
    f->qryMaster.edit();
    f->EditInput->setText(u"1001"_s);
    f->DoModiClerk();
    EXPECT_EQ(f->lblTitle->text(), u"錯誤:已結帳不能再改!"_s);
    f->qryMaster.cancel();
}

// A promotion is listed when it is enabled and today lies between its dates, both included: I1
// starts and ends on 20260320 and counts. The kind decides which list it joins.
TEST_F(PosForm, PromotionListsLoadOncePerForm)
{
    const auto promo = [this](const QString &xCode, const QString &xKind, const QString &xEnable,
                           const QString &xFrom, const QString &xTo) {
        exec(u"INSERT INTO POSME "
             u"(MERCHTYPE,MERCHNAME,KIND,ENABLE,DATE1,DATE2,MEONY_BUYA,MEONY_SENDA,CANMERGE,QTY_BUY) "
             u"VALUES ('"_s
            + xCode + u"','"_s + xCode + u"','"_s + xKind + u"','"_s + xEnable + u"','"_s + xFrom + u"','"_s
            + xTo + u"',100,10,'Y',2)"_s);
    };
    promo(u"K1"_s, u"K"_s, u"Y"_s, u"20260301"_s, u"20260331"_s);
    promo(u"K2"_s, u"K"_s, u"N"_s, u"20260301"_s, u"20260331"_s); // not active
    promo(u"F1"_s, u"F"_s, u"Y"_s, u"20260101"_s, u"20260319"_s); // ended yesterday
    promo(u"I1"_s, u"I"_s, u"Y"_s, u"20260320"_s, u"20260320"_s);
    auto f = form();
    ASSERT_EQ(f->promos.promoK->listLength, 1);
    EXPECT_EQ(f->promos.promoK->itemList.first()->MERCHTYPE, u"K1"_s);
    EXPECT_EQ(f->promos.promoK->itemList.first()->CANMERGE, u"Y"_s);
    EXPECT_EQ(f->promos.promoK->itemList.first()->QTY_BUY, 2);
    // A purchase of 150 reaches the step of 100 once, which gives the discount of 10.
    EXPECT_EQ(f->promos.promoK->itemList.first()->getStardDiscount(150), 10);
    EXPECT_EQ(f->promos.promoF->listLength, 0);
    EXPECT_EQ(f->promos.promoI->listLength, 1);
    // a promotion added while the form is open counts from its next opening
    promo(u"K3"_s, u"K"_s, u"Y"_s, u"20260320"_s, u"20260320"_s);
    // Clearing does not trigger a new read: K1 is still counted and the newly added K3 is not. The
    // next form finds both.
    f->promos.promoK->clear();
    EXPECT_EQ(f->promos.promoK->listLength, 1);
    EXPECT_EQ(form()->promos.promoK->listLength, 2);
}

// Coupons are bill lines of the gift item, summed per member by a query through the application
// server; the amounts to earn and to redeem are then worked out from the fields of the object.
TEST_F(PosForm, FeedbackCouponsOfKindG)
{
    // Selects the server that runs inside the test process, so countCoupons needs no network. It
    // must be set before the first count.
    Glb->ZTAppServer = plat::inProcessAppServerName();
    Glb->AppServerPort = 0;
    // Writes a bill header with member and cancel flag and one line for the gift item; a negative
    // quantity stands for coupons used up.
    const auto coupons = [this](const QString &xPosNo, const QString &xMember, const QString &xCancel,
                             int xQty) {
        addBill(xPosNo, u"20260310"_s, u"CNO="_s + QuotedStr(xMember) + u",CANCEL='"_s + xCancel + u"'"_s);
        exec(
            u"INSERT INTO POSTB (STORENO,POSNO,ITEM,INVMB001,MERCHTYPE,QTY,PRICE,TOTAL,TB201) VALUES ('S01','"_s
            + xPosNo + u"','0001','G-ITEM','G1',"_s + QString::number(xQty) + u",0,0,'Y')"_s);
    };
    coupons(u"1150310010001"_s, u"M1"_s, u"N"_s, 3);
    coupons(u"1150310010002"_s, u"M1"_s, u"N"_s, -1);
    coupons(u"1150310010003"_s, u"M1"_s, u"Y"_s, 5); // void
    coupons(u"1150310010004"_s, u"M2"_s, u"N"_s, 7); // another member
    coupons(u"1150310010005"_s, u"M1'--"_s, u"N"_s, 9); // a quote in the member number stays a value
    TPromoG g(dm.get());
    g.MERCHTYPE = u"G1"_s;
    g.INVMB001 = u"G-ITEM"_s;
    QString error;
    // 3 - 1 = 2: the void bill and the other member's bill are left out.
    ASSERT_TRUE(g.countCoupons(u"M1"_s, QString(), error)) << error.toStdString();
    EXPECT_EQ(g.QTY, 2);
    // The second argument names a bill to leave out; without the 3 of that bill, -1 remains.
    ASSERT_TRUE(g.countCoupons(u"M1"_s, u"1150310010001"_s, error)) << error.toStdString();
    EXPECT_EQ(g.QTY, -1);
    ASSERT_TRUE(g.countCoupons(u"M1'--"_s, QString(), error)) << error.toStdString();
    EXPECT_EQ(g.QTY, 9);
    // earning: one coupon per step, strictly above one step
    g.isGive = true;
    // 1200 holds two full steps of 500. Exactly 500 earns nothing, because the total must exceed
    // the step.
    g.QTY_MONEY = 500;
    for (const auto &[total, earned] :
        { std::pair { 1200.0, 2 }, std::pair { 500.0, 0 }, std::pair { 499.0, 0 } })
        EXPECT_EQ(g.giveQty(total), earned) << total;
    // redeeming: at most the rate of the bill and the coupons held
    g.DiscountRate = 0.5;
    // QTY_MONEY is now the value of one coupon. Half of 450 is 225, which covers two coupons of
    // 100; with a single coupon held, the result falls to 1.
    g.QTY_MONEY = 100;
    g.QTY = 5;
    EXPECT_EQ(g.calcDiscountQty(450), 2);
    g.QTY = 1;
    EXPECT_EQ(g.calcDiscountQty(450), 1);
    EXPECT_TRUE(g.checkPromoG(0));
    // A name in noPromoG blocks the coupons, and Error tells the cashier which promotion is the
    // reason.
    g.noPromoG = u"X1"_s;
    g.noPromoGName = u"週年慶"_s;
    EXPECT_FALSE(g.checkPromoG(0));
    EXPECT_EQ(g.Error, u"週年慶 不能同時使用回饋金"_s);
}

namespace {

// Adds the user table that a change of user needs, so the other form tests do not have to create
// it.
class PosUser : public PosForm {
protected:
    QStringList systemTables() const override
    {
        return PosForm::systemTables() + QStringList { u"SYSUser"_s };
    }
};

} // namespace

// Replaces the login dialog with functions that cancel or confirm. A cancelled login keeps the
// user; an accepted one changes both the user id and the panel text.
TEST_F(PosUser, ChangingTheUserAtTheTerminal)
{
    dm->SysConnection.execute(u"INSERT INTO DSCMB (MB001,MB002,MB003) VALUES ('C01','示範公司','DEMO')"_s);
    dm->SysConnection.execute(
        u"INSERT INTO SYSUser (UserID,UserName,Password) VALUES ('U01','一號','abc'),('U02','二號','')"_s);
    const auto saved = TLoginData::showDialog;
    // showDialog is static and shared by later tests, so the guard puts it back on each way out of
    // the test, a failed ASSERT included.
    const auto restore = qScopeGuard([&saved] { TLoginData::showDialog = saved; });
    dm->SetUserID(u"U02"_s);
    auto f = form();
    f->UserName = u"二號"_s;
    TLoginData::showDialog = [](TLoginData &) { return false; };
    f->DoChangeUser();
    EXPECT_EQ(dm->UserID(), u"U02"_s);
    // The stored password is abc and ABC is accepted, so case does not matter here.
    TLoginData::showDialog
        = [](TLoginData &data) { return data.confirm(u"U01"_s, u"ABC"_s) == TLoginData::Answer::Accepted; };
    f->DoChangeUser();
    EXPECT_EQ(dm->UserID(), u"U01"_s);
    EXPECT_EQ(f->pnlUser->text(), u"U01 一號"_s);
}
