// The cashier's input line, keys, numbered functions, key table and user keys.
#include "pos/forms/POSZI01.h"

#include "core/CallWork.h"
#include "core/Global.h"
#include "core/Messages.h"
#include "core/TextUtils.h"
#include "platform/MessageService.h"
#include "platform/NumberText.h"
#include "pos/PosKeys.h"
#include "pos/forms/CalcDlg.h"
#include "pos/forms/UserDefKeyDlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

using namespace Qt::StringLiterals;
using plat::db::DataSetState;

QString TfrmPOSZI01::InputText() const
{
    return EditInput ? EditInput->text() : QString();
}

void TfrmPOSZI01::SetInputText(const QString &xText)
{
    if (EditInput)
        EditInput->setText(xText);
}

void TfrmPOSZI01::Inputclear()
{
    SetInputText(QString());
    InputSetFocus();
}

// Focus is left alone while the window is inactive, minimized or locked, so a late call cannot
// pull the cashier back from another window.
void TfrmPOSZI01::InputSetFocus()
{
    if (!EditInput || !isActiveWindow() || isLocked || isMinimized())
        return;
    if (EditInput->isEnabled() && EditInput->isVisible())
        EditInput->setFocus();
    EditInput->end(false);
}

void TfrmPOSZI01::KeyCancel()
{
    SetInputText(QString());
    ShowTitle(QString());
}

// Decides what the text in the input line means, testing in this order: price query, empty line,
// command, then barcode. The order matters, because a command must be taken out before the text is
// searched as a product.
void TfrmPOSZI01::DoPosEnter()
{
    QString s = TrimSpaces(InputText());
    // Status 18 is a pure price query. It shows name and price, or the miss, and returns before
    // the bill is touched; iStatus is not reset here, so the next entry can be a query too.
    if (iStatus == 18) {
        if (DoProduct(s))
            ShowTitle(Product.fieldByName(u"MB002"_s).asString() + u" 單價:"_s
                + plat::floatToStr(Product.fieldByName(u"MB047"_s).asFloat()));
        else
            ShowTitle(u"找不到條碼:"_s + s);
        Inputclear();
        return;
    }
    // An empty line asks for the barcode in a box. The answer then runs through the same command
    // and product steps as typed text; a cancelled or empty answer ends here.
    if (s.isEmpty()) {
        QString answer;
        if (!plat::messages().input(u"條碼查詢"_s, u"請刷條碼.要看明細請按[查庫存]      "_s, answer))
            return;
        s = answer;
        if (s.isEmpty())
            return;
    }
    // Words beginning with C or U are acted on, and other commands are dropped by the return, so a
    // command never reaches DoProduct. BillCusNo takes no parameter, which is why the argument is
    // put into the input line first.
    const pos::PosCommand command = pos::parsePosCommand(s);
    if (command.isCommand) {
        const QChar first = command.word.isEmpty() ? QChar() : command.word.at(0);
        if (first == u'C') {
            SetInputText(command.argument);
            BillCusNo();
        } else if (first == u'U') {
            UserKey(command.word);
        }
        return;
    }
    iStatus = 2;
    if (!DoProduct(s)) {
        ErrorMsg(u"找不到條碼:"_s + s.toUpper());
        Inputclear();
        return;
    }
    // The header's state decides whether a bill must be started. Browse or Inactive needs NewBill
    // and then a first line, Edit carries on below with the open bill, and an unposted header
    // takes no items.
    switch (qryMaster.state()) {
    case DataSetState::Browse:
    case DataSetState::Inactive:
        if (!NewBill()) {
            Inputclear();
            return;
        }
        if (NewItem()) {
            SetBarCode(s);
            Inputclear();
        }
        return;
    case DataSetState::Edit:
        break;
    default:
        return; // a header not yet posted
    }
    // Both lookups test that the set is open and has the column, so a missing one reads as an
    // empty item number.
    const QString lineItem = qryHand1.active() && qryHand1.findField(u"INVMB001"_s)
        ? qryHand1.fieldByName(u"INVMB001"_s).asString().trimmed()
        : QString();
    // With a line in Edit, scanning the item it already holds calls SetBarCode on that line. For
    // example, with A on the line, a second A stays there, while B posts the line and opens a new
    // one. For CustomID RW_POS even the second A gets its own line.
    if (qryHand1.state() == DataSetState::Edit) {
        const QString found = Product.active() && Product.findField(u"MB001"_s)
            ? Product.fieldByName(u"MB001"_s).asString().trimmed()
            : QString();
        if (lineItem == found && Glb->CustomID != u"RW_POS"_s) {
            SetBarCode(s);
        } else {
            qryHand1.post();
            if (NewItem())
                SetBarCode(s);
        }
        // A freshly inserted line without an item is filled instead of adding another, so no blank
        // line is left behind.
        Inputclear();
    } else if (qryHand1.state() == DataSetState::Insert && lineItem.isEmpty()) {
        SetBarCode(s);
    } else if (NewItem()) {
        SetBarCode(s);
    }
}

// Central dispatcher for the numbered functions. EditInputKeyDown reaches it with a fixed key's
// number, and RunKeyCode with a number from the key table's HEAD or TAIL, so renumbering a case
// also changes what stored table rows do.
void TfrmPOSZI01::DoCode(int i)
{
    switch (i) {
    case 1:
        DoPosEnter();
        break;
    case 2:
        BillTotal();
        break;
    case 3:
        BarcodeSeek();
        break;
    case 4:
        ShowCalculator(QString());
        break;
    case 5:
        if (AskManagerPassword(u"店長查帳"_s, MC(u"PASSWORD"_s), 1))
            CallWorkBrowse(u"POSPB05"_s, u"店長查帳(POSPB05)"_s, QString(), true);
        break;
    case 6:
        CallWorkInsert(u"POSPI10"_s, u"櫃外收支資料維護作業(POSPI10)"_s, QString(), true);
        break;
    case 7:
        MyShowChild(u"二、三聯式發票號碼設定(POSPI03)"_s, true);
        break;
    case 8:
        DoChangeUser();
        break;
    case 9:
        PrintVouch(false);
        break;
    case 10:
        PrintPosBill();
        break;
    case 12:
        BillPayKind();
        break;
    case 13:
        BillCoNo();
        break;
    case 14:
        BillClerk();
        break;
    case 15:
        BillCusNo();
        break;
    case 16:
        BillCusLevel();
        break;
    case 17:
        BillMarkPay();
        break;
    case 19:
    case 20:
    case 21:
    case 22:
    case 23:
        // Codes 19 to 23 become modes 1 to 5, the range UserKeyMode accepts; 21, for example,
        // opens mode 3.
        UserKeyMode(i - 18);
        break;
    case 24:
        BillDelete();
        break;
    case 25:
        ItemDelete();
        break;
    case 26:
        DoHelp(u"POS"_s);
        break;
    case 27:
        ++PosSet.iNoneCash;
        OpenCashBox();
        break;
    case 28:
        if (MessageDlg(u"確定發票已經裝上,\n準備電腦自動定位至第一張?"_s, plat::DialogType::Confirmation,
                { plat::mrOk, plat::mrCancel }, 0)
            == plat::mrOk) {
            PrinterEject();
            ShowTitle(u"上紙完成!請按[收銀設定]設定發票號碼!"_s);
        }
        break;
    case 29:
        NouseBill();
        break;
    case 30:
        PosSet.isPrinterError = false;
        OpenPrinter();
        ShowTitle(u"發票機已重置."_s);
        Inputclear();
        break;
    case 31:
        PrintProof();
        break;
    case 32:
        ShowCost();
        break;
    case 33:
        PosLockKeyBoard(true);
        break;
    case 34:
        close();
        break;
    case 35:
        ItemPrice();
        break;
    case 36:
        ItemQty();
        break;
    case 37:
        ItemDiscountRate();
        break;
    case 38:
        BillDiscount();
        break;
    case 39:
        BillSeek();
        break;
    case 40:
        // Code 40 lets the VOUCHPRINT setting choose the second argument, while code 48 below
        // passes false whatever the setting says.
        BillSum(true, MC(u"VOUCHPRINT"_s) == u"Y"_s);
        break;
    case 41:
        PopHistPrice();
        break;
    case 42:
        SetBarcodeTest();
        break;
    case 43:
        ChangeTaxno();
        break;
    case 44:
        CallWorkBrowse(u"POSPI05"_s, u"收銀鍵盤設定(POSPI05)"_s, QString(), true);
        // The key table is queried again after the call, so that SendPosKey searches freshly read
        // rows.
        OpenAux(POSKEY1, u"SELECT * FROM POSMB ORDER BY KEYID"_s, {});
        break;
    case 48:
        BillSum(true, false);
        break;
    case 49:
        BillDisCountRate();
        break;
    case 900:
        UserFunction(900);
        break;
    default:
        // These numbers are accepted without doing anything, so a table row may carry them without
        // raising the undefined code message.
        if (i == 11 || i == 18 || (i >= 45 && i <= 47) || (i >= 50 && i <= 79))
            break;
        ErrorMsg(u"鍵碼:"_s + QString::number(i) + u"未定義!"_s);
        break;
    }
}

// Replays an on-screen key. EditInputKeyDown gets the first chance; if it does not consume the
// code, the character is inserted here, because no real key event exists for the line edit to
// process. Timer2 is stopped for the duration and started again at the end.
void TfrmPOSZI01::DoSendKey(int b)
{
    Timer2->stop();
    InputSetFocus();
    if (EditInput)
        EditInput->end(false);
    // the keypad hands its key to the key handler as if it were typed
    int key = b;
    // The handler takes key by reference and may zero it, so the untouched b selects the
    // character. Both digit ranges map alike: 50 and 98 each insert 2.
    if (!EditInputKeyDown(key, 0) && key != 0 && EditInput) {
        if (b == 8)
            EditInput->backspace();
        else if (b >= 48 && b <= 57)
            EditInput->insert(QString(QChar(u'0' + (b - 48))));
        else if (b >= 96 && b <= 105)
            EditInput->insert(QString(QChar(u'0' + (b - 96))));
        else if (b == 110)
            EditInput->insert(u"."_s);
    }
    Timer2->start();
}

// Call this once per line edit. A second call would connect textChanged again and run
// EditInput1Change twice for each change.
void TfrmPOSZI01::BindInputLine()
{
    if (!EditInput)
        return;
    EditInput->installEventFilter(this);
    connect(EditInput, &QLineEdit::textChanged, this, [this] { RunClick([this] { EditInput1Change(); }); });
}

void TfrmPOSZI01::DoButtonInput(const QString &xStr)
{
    SetInputText(TrimSpaces(InputText()) + xStr);
    InputSetFocus();
    // QLineEdit::setText clears the modified flag, so it is set again to make the button's text
    // count as user input.
    if (EditInput)
        EditInput->setModified(true);
}

void TfrmPOSZI01::EditInput1Change()
{
    const QString input = InputText();
    switch (pos::classifyInputChange(input)) {
    case pos::InputChange::Clear:
        // Clearing non-empty text fires textChanged again and re-enters this method with an empty
        // string. It stops there, since setting an empty line to empty emits nothing.
        Inputclear();
        break;
    case pos::InputChange::Show:
        ShowLed(input);
        ShowTitle(input);
        break;
    default:
        break;
    }
}

void TfrmPOSZI01::EditInputKeyUp()
{
    // An empty line leaves the title as it is, so a message shown by the key just handled is not
    // wiped when that key is released.
    if (!InputText().isEmpty())
        ShowTitle(InputText());
}

bool TfrmPOSZI01::EditInputKeyPress(QChar Key)
{
    // True means consumed: the asterisk never gets into the text as a typed character.
    return Key == u'*';
}

// Carries out what pos::decideKeyDown chose. True tells the caller that the key is used up, and
// the cases that break out also set Key to 0; false lets the line edit process it as text.
bool TfrmPOSZI01::EditInputKeyDown(int &Key, int Shift)
{
    const pos::KeyDecision d = pos::decideKeyDown(Key, Shift, isLocked, InputText().startsWith(u'%'));
    using A = pos::KeyAct;
    switch (d.act) {
    case A::Type:
        return false;
    case A::Ignore:
        // While locked an ignored key is swallowed; otherwise it goes on to the line edit.
        return isLocked;
    case A::Code:
        DoCode(d.arg);
        break;
    case A::SendPosKey:
        SendPosKey(Key, Shift);
        // SendPosKey zeroes Key when a HEAD or TAIL function ran. If neither did, the keystroke is
        // still passed on to the line edit.
        return Key == 0;
    case A::BillSkip:
        BillSkip(d.arg);
        break;
    case A::ItemSkip:
        ItemSkip(d.arg);
        break;
    case A::BillSeek:
        BillSeek();
        break;
    case A::KeyCancel:
        KeyCancel();
        break;
    case A::ItemQty:
        ItemQty();
        break;
    case A::Exit:
        // Going through the button respects its state, since click() does nothing on a disabled
        // button.
        if (btnExit)
            btnExit->click();
        else
            btnExitClick();
        break;
    case A::BillDisCountRate:
        BillDisCountRate();
        break;
    case A::BillDiscount:
        BillDiscount();
        break;
    case A::Unlock:
        PosLockKeyBoard(false);
        break;
    case A::Help:
        DoHelp(u"POS"_s);
        break;
    }
    Key = 0;
    return true;
}

bool TfrmPOSZI01::eventFilter(QObject *xObject, QEvent *xEvent)
{
    if (EditInput && xObject == EditInput) {
        if (xEvent->type() == QEvent::KeyPress) {
            auto *event = static_cast<QKeyEvent *>(xEvent);
            // Qt key codes are turned into the numbering that decideKeyDown and the key table use.
            // A result of 0 means no counterpart, and then only the character test below applies.
            int key = pos::virtualKeyFromQt(event->key(), event->modifiers().testFlag(Qt::KeypadModifier));
            const int shift = pos::shiftFromQt(event->modifiers().toInt());
            bool consumed = false;
            // The lambda writes consumed by reference and the value is read straight afterwards,
            // so RunClick has to run it before returning.
            RunClick([&] {
                consumed = key != 0 && EditInputKeyDown(key, shift);
                if (!consumed && !event->text().isEmpty())
                    consumed = EditInputKeyPress(event->text().at(0));
            });
            if (consumed)
                return true;
            // Presses that were not consumed go to QWidget's filter, not to TfrmSingle's, which
            // sees the other events at the end of this method.
            const bool handled = QWidget::eventFilter(xObject, xEvent);
            return handled;
        }
        if (xEvent->type() == QEvent::KeyRelease) {
            RunClick([this] { EditInputKeyUp(); });
            return false;
        }
    }
    return TfrmSingle::eventFilter(xObject, xEvent);
}

// ----- the key table and user keys

bool TfrmPOSZI01::RunKeyCode(const QString &xCode)
{
    bool ok = false;
    const int code = xCode.trimmed().toInt(&ok);
    // Text that is not a whole number, an empty string included, is reported and returns false,
    // which makes SendPosKey stop at that point.
    if (!ok) {
        ShowErrorBox(u"DOCODE:"_s + xCode + u"錯誤!"_s);
        return false;
    }
    DoCode(code);
    return true;
}

// Runs one row of the key table as a small macro: the HEAD function, then DATA into the input
// line, then the TAIL function. With DATA holding a barcode and TAIL 1, DoCode(1) calls
// DoPosEnter, which reads that barcode as if it had been typed.
void TfrmPOSZI01::SendPosKey(int &Key, int Shift)
{
    const int code = pos::posKeyCode(Key, Shift);
    // KEYID is text padded to four digits, so code 85 is searched as 0085; an unpadded value would
    // not match.
    if (!POSKEY1.active() || !POSKEY1.locate(u"KEYID"_s, ZeroPadInt(code, 4))) {
        ErrorMsg(u"鍵碼:"_s + QString::number(code) + u"未定義! 按[取消]鍵重來."_s);
        return;
    }
    const QString head = POSKEY1.fieldByName(u"HEAD"_s).asString().trimmed();
    const QString data = POSKEY1.fieldByName(u"DATA"_s).asString();
    const QString tail = POSKEY1.fieldByName(u"TAIL"_s).asString().trimmed();
    if (!head.isEmpty()) {
        if (!RunKeyCode(head))
            return;
        Key = 0;
    }
    // DATA replaces whatever the line held, even when it is empty. It must come after HEAD, which
    // may still need the typed text, and before TAIL, which works on the new text.
    SetInputText(data);
    if (!tail.isEmpty()) {
        if (!RunKeyCode(tail))
            return;
        Key = 0;
    }
}

// The key's number is the two characters after the first, so U05 gives 5. It is combined with
// iStatus, which lets one user key stand for different table rows in different modes.
void TfrmPOSZI01::UserKey(const QString &sKey)
{
    int key = pos::userKeyCode(iStatus, sKey.mid(1, 2).toInt());
    SendPosKey(key, 0);
}

void TfrmPOSZI01::UserKeyMode(int i)
{
    // The range check protects the index UK[i - 1]. Modes 1 to 5 are shown as status 13 to 17.
    if (i < 1 || i > 5)
        return;
    ShowStatus(12 + i);
    SetInputText(QString());
    TUserDefKeyDlg dialog(this);
    dialog.SetLabels(UK[i - 1]);
    if (dialog.Execute() == plat::mrCancel)
        return;
    const QString gs = dialog.gs;
    // OK with an empty field goes back to status 2. A text such as %U05 is cut to U05 for UserKey,
    // and text without the percent sign is ignored.
    if (gs.isEmpty()) {
        ShowStatus(2);
    } else if (gs.startsWith(u'%')) {
        SetInputText(QString());
        UserKey(gs.mid(1, 3));
    }
}

// ----- keypad and buttons

void TfrmPOSZI01::btnDigitClick(int xDigit)
{
    // Digits 7 to 9 are appended directly as text, while 0 to 6 travel as key codes 48 to 54
    // through EditInputKeyDown; 3, for example, is sent as 51.
    if (xDigit >= 7)
        DoButtonInput(QString::number(xDigit));
    else
        DoSendKey(48 + xDigit);
}

void TfrmPOSZI01::btn00Click()
{
    DoSendKey(48);
    DoSendKey(48);
}

void TfrmPOSZI01::btnTotalClick()
{
    // A finished bill is recognised by the exact panel text together with a header that is not in
    // Edit. Changing the wording of that status would disable this test and the same ones in
    // btnPriceClick and BillTotal.
    if (qryMaster.state() != DataSetState::Edit && pnlStatus && pnlStatus->text() == u"結帳完成"_s) {
        ErrorMsg(u"已結帳完成!不可再修改."_s);
        return;
    }
    DoCode(40);
}

void TfrmPOSZI01::btnPriceClick()
{
    if (qryMaster.state() != DataSetState::Edit && pnlStatus && pnlStatus->text() == u"結帳完成"_s) {
        ErrorMsg(u"已結帳完成!不可再修改."_s);
        return;
    }
    ItemPrice();
}

void TfrmPOSZI01::btnXXClick()
{
    // BillTotal refuses a Browse header whose panel reads as settled, so the header is put into
    // Edit first.
    if (qryMaster.state() == DataSetState::Browse)
        qryMaster.edit();
    // FReCount makes BillTotal skip its DontEdit check. BillTotal can leave by throwing Abort, so
    // the flag is also cleared on that path; left set, later totals would skip the check too.
    FReCount = true;
    try {
        BillTotal();
    } catch (...) {
        FReCount = false;
        throw;
    }
    FReCount = false;
}

void TfrmPOSZI01::btnCalcClick()
{
    ShowCalculator(QString());
}

void TfrmPOSZI01::btnOtherClick()
{
    if (grpOther)
        grpOther->setVisible(!grpOther->isVisible());
}
