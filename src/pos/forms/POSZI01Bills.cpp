// TfrmPOSZI01: bill navigation, customer data and voiding - the edit guard, a new
// bill, moving between and looking up bills, deleting and dropping a bill,
// reopening the list, voiding, the whole-bill return, the member, buyer tax id,
// customer level and invoice number, and the header's field checks.
#include "pos/forms/POSZI01.h"

#include "controls/ChoiceDialog.h"
#include "controls/SelectDialogs.h"
#include "controls/ZtControls.h"
#include "core/DataSetHelpers.h"
#include "core/DateArith.h"
#include "core/Global.h"
#include "core/IdChecks.h"
#include "core/SqlBuilders.h"
#include "data/OwnQuery.h"
#include "data/dmBase.h"
#include "platform/Errors.h"
#include "platform/MessageService.h"
#include "platform/NumberText.h"

#include <QLabel>
#include <QScopeGuard>

using namespace Qt::StringLiterals;
using plat::db::DataSetState;

namespace {

// The chosen row of a lookup window: [count, column 2, column 3, ...]; empty when cancelled.
QVariantList pickRow(const QString &xMain, const QString &xID, const QVariantList &xTerms, bool xAutoSearch)
{
    // The window returns a list of rows, of which the first is used. A missing or empty result
    // also turns into an empty list, so callers test size() before they read a column.
    QVariant picked;
    if (!TztLookupEntries::showOpenWin(xMain, xID, xTerms, xAutoSearch, nullptr, false, false, picked))
        return {};
    return picked.toList().value(0).toList();
}

} // namespace

// Puts the field handlers on qryMaster through its afterOpen, because the fields are looked up by
// name in the opened set. Call it once: each further call would wrap the previous handler in
// another one.
void TfrmPOSZI01::bindBillHandlers()
{
    // The capture copies the existing handler before the assignment replaces it, so the earlier
    // afterOpen still runs, and runs first.
    qryMaster.afterOpen = [this, base = qryMaster.afterOpen](TDataSet &xSet) {
        if (base)
            base(xSet);
        // A field the opened set does not have is skipped without an error.
        const auto validate = [this](const QString &xName, std::function<void(TField &)> xHandler) {
            if (TField *field = qryMaster.findField(xName))
                field->onValidate = std::move(xHandler);
        };
        // A change to one of these amounts recalculates the bill, so the methods that write them,
        // such as DoPAYBILL, need no DoCalc of their own for that.
        for (const QString &name : { u"PRICE"_s, u"TOTAL"_s, u"DISCOUNT"_s, u"PAYBILL"_s, u"PAYED"_s,
                 u"NOTPAYED"_s, u"CREDITCARD"_s, u"TA050"_s, u"TA051"_s, u"TA052"_s, u"TA053"_s, u"TA054"_s,
                 u"TA055"_s, u"TA063"_s, u"TA066"_s })
            validate(name, [this](TField &) { DoCalc(); });
        // A member number that fails the check raises Abort. The exception leaves through the code
        // that set CNO, so the steps after that assignment do not run.
        validate(u"CNO"_s, [this](TField &f) {
            if (!AdvCheck(&f, u"POSMF"_s, u"V01"_s, u"CNAME,,,,MONTH1,,,CONO"_s,
                    QVariantList { f.asString() }, u"E"_s, true))
                throw plat::Abort();
            if (!f.asString().trimmed().isEmpty()) {
                ShowMessage(u"請核對顧客姓名是否正確-->"_s + u"\n"_s + M(u"CNAME"_s));
                GetBonusLevel();
            }
        });
        // Unlike CNO, an unknown salesman code is reported but not refused: the handler returns
        // normally after the message.
        validate(u"SALEMAN"_s, [this](TField &f) {
            const QString code = f.asString().trimmed();
            if (code.isEmpty())
                return;
            if (AdvCheck(&f, u"CMSMV"_s, u"V01"_s, u"SALENAME"_s, QVariantList { code }, u"N"_s, true)) {
                ShowTitle(u"業務員: "_s + code + u' ' + M(u"SALENAME"_s));
                ShowLed(code);
            } else {
                ErrorMsg(u"找不到業務編號: "_s + code);
            }
        });
        validate(u"STORENO"_s, [this](TField &) {
            if (Glb->CustomID == u"RW_POS"_s)
                SetField(qryMaster.findField(u"TA058"_s), MC(u"MC006"_s), false);
        });
        // TG252 follows TG253 as a flag: "0" while TG253 is empty, "1" as soon as it holds
        // something.
        validate(u"TG253"_s, [this](TField &f) {
            SetField(qryMaster.findField(u"TG252"_s), f.asString().isEmpty() ? u"0"_s : u"1"_s, false);
        });
    };
}

// ----- the edit guard

bool TfrmPOSZI01::DontEdit(bool xShow)
{
    // An empty text from EditRefusal means the bill may be changed. xShow is just passed on to it;
    // a refusal is shown here for both values, so callers return without a message of their own.
    const QString refusal = bill.EditRefusal(xShow);
    if (refusal.isEmpty())
        return false;
    ErrorMsg(refusal);
    return true;
}

// ----- new bill, moving, looking up, deleting

bool TfrmPOSZI01::NewBill()
{
    if (!DoMyInsert())
        return false;
    // The header is posted and put straight back into edit. The row then exists before the lines
    // are opened, while the bill still counts as unsettled for the methods that test for Browse.
    qryMaster.post();
    qryMaster.edit();
    if (!qryHand1.active())
        DoHandOpen();
    promos.Clear();
    return true;
}

// Moves to the previous bill for -1 and to the next one for every other value, then reopens the
// lines so that they belong to the header now shown.
void TfrmPOSZI01::BillSkip(int i)
{
    // A closed line set has nothing pending, so it counts as browsing; otherwise a bill without
    // opened lines would block the move.
    const bool linesBrowsing = !qryHand1.active() || qryHand1.state() == DataSetState::Browse;
    if (qryMaster.state() != DataSetState::Browse || !linesBrowsing) {
        ErrorMsg(u"本單未結帳!按[總計]結帳後方可移至別張."_s);
        return;
    }
    if (i == -1) {
        qryMaster.prior();
        if (wwDBGrid1)
            wwDBGrid1->setVisible(true);
    } else {
        qryMaster.next();
    }
    DoHandOpen();
    Inputclear();
    ShowTitle(QString());
}

void TfrmPOSZI01::BillSeek()
{
    Inputclear();
    if (qryMaster.editing()) {
        ErrorMsg(u"帳單\"未結帳\"."_s);
        return;
    }
    int choice = 0;
    if (AskChoice(u"查詢方式:"_s, u"&1.以日期||&2.以收銀單號"_s, choice) != plat::mrOk)
        return;
    const QString order = u" POSTA.STORENO,POSTA.POSNO "_s;
    if (choice == 1) {
        QString date;
        // Cancelling the date leaves the present list as it was, since the index has not been
        // touched yet.
        if (!SelectDate(NowDate(), date))
            return;
        SetTableIndex(&qryMaster,
            u" POSTA.STORENO="_s + QuotedStr(PosSet.StoreNO) + u" AND POSTA.DATE1="_s + QuotedStr(date),
            order);
    } else if (choice == 2) {
        // Index 0 of the row is the count, so the store is at 1 and the bill number at 2; that is
        // why at least three entries are needed.
        const QVariantList row = pickRow(u"POSTA"_s, u"W01"_s, { PosSet.StoreNO }, false);
        if (row.size() < 3)
            return;
        // the picked values are quoted as literals
        SetTableIndex(&qryMaster,
            u" POSTA.STORENO="_s + QuotedStr(row.value(1).toString().trimmed()) + u" AND POSTA.POSNO="_s
                + QuotedStr(row.value(2).toString().trimmed()),
            order);
    }
    DoHandOpen();
}

void TfrmPOSZI01::BillDelete()
{
    // The guard comes before the question, so a bill that may not be changed is refused without
    // asking the cashier to confirm.
    if (DontEdit(true))
        return;
    Inputclear();
    ShowTitle(QString());
    if (MessageDlg(u"確定要刪除本帳單?"_s, plat::DialogType::Confirmation, { plat::mrOk, plat::mrCancel }, 0)
        != plat::mrOk)
        return;
    // The lines go before the header, while the header they belong to is still the current row.
    if (qryHand1.active()) {
        if (qryHand1.editing())
            qryHand1.cancel();
        qryHand1.first();
        // The loop has no next(): each deletion shortens the set, and it ends when no line is
        // left.
        while (!qryHand1.isEmpty())
            qryHand1.deleteRecord();
    }
    // Pending header changes are dropped first. The set can be empty after that, hence the second
    // test before deleting.
    if (qryMaster.editing())
        qryMaster.cancel();
    if (qryMaster.active() && !qryMaster.isEmpty())
        qryMaster.deleteRecord();
}

void TfrmPOSZI01::DoCancelBill()
{
    DoMyCancel();
    ShowStatus(2);
    ShowSettleState(pnlStatus, true);
    ShowTitle(QString());
}

// xAsk false skips the question, which DoAllBack uses after a finished return, where the list has
// to be reloaded anyway.
void TfrmPOSZI01::DoReOpen(bool xAsk)
{
    if (xAsk
        && MessageDlg(u"重新顯示近35天資料.結帳一半資料會取消.是否[重新顯示]?"_s,
               plat::DialogType::Confirmation, { plat::mrOk, plat::mrCancel }, 0)
            != plat::mrOk)
        return;
    // Both values are set before DoMyCancel, so the cancel already runs with the recent-bills
    // condition and in the edit state, even when a new bill was being entered.
    MasterWhere = RecentBillsWhere();
    MyState = msEdit;
    DoMyCancel();
    ShowRecentBills();
}

// The store's recent bills reopened with the last one shown, the input ready for a new bill.
void TfrmPOSZI01::ShowRecentBills()
{
    MasterWhere = RecentBillsWhere();
    SetTableIndex(&qryMaster, MasterWhere, QString());
    // The cursor is moved only when the set is open; the lines are opened afterwards so that they
    // match the last bill.
    if (qryMaster.active())
        qryMaster.last();
    DoHandOpen();
    ShowStatus(2);
    ShowSettleState(pnlStatus, true);
    ShowTitle(QString());
}

// ----- voiding

void TfrmPOSZI01::NouseBill()
{
    // Clears the input on each way out of the method, including the early returns and an
    // exception.
    const auto clearInput = qScopeGuard([this] { Inputclear(); });
    if (M(u"CANCEL"_s) == u"Y"_s) {
        ShowTitle(u"帳單/發票已作廢.不可取消!"_s);
        return;
    }
    // Remembers whether this method opened the edit. leave() cancels just that one, so a bill the
    // cashier was already editing keeps its changes when voiding is refused.
    bool entered = false;
    if (qryMaster.state() == DataSetState::Browse) {
        DoMyEdit();
        entered = true;
    }
    const auto leave = [this, &entered] {
        if (entered)
            DoMyCancel();
    };
    if (DontEdit(false)) {
        leave();
        return;
    }
    // The dates are compared as text, which gives the right order only while both have the same
    // form and sort by year, month and day. A bill of today passes, since the test is strictly
    // less than.
    if (!M(u"TA062"_s).isEmpty() && M(u"DATE1"_s) < NowDate()) {
        ShowTitle(u"用電子支付且今天以前的收銀單不能作廢"_s);
        leave();
        return;
    }
    if (!qryMaster.editing())
        qryMaster.edit();
    // Read before the field is overwritten, so the log shows the mark the bill had, for example
    // "P" for a held bill, next to the new "Y".
    const QString old = M(u"CANCEL"_s);
    qryMaster.fieldByName(u"CANCEL"_s).setAsString(u"Y"_s);
    ShowTitle(u"帳單/發票作廢"_s);
    if (!M(u"TAXNO"_s).isEmpty())
        ShowMessage(u"收銀員請務必發票要收回繳回總公司."_s);
    DoSYSSA_LOG(u"作廢"_s, old, u"Y"_s);
    if (qryHand1.active()) {
        // FSumOn is off while the lines are posted one by one. The guard puts back the earlier
        // value, not simply true, and does so even when a post throws.
        const bool sums = FSumOn;
        FSumOn = false;
        const auto restore = qScopeGuard([this, sums] { FSumOn = sums; });
        for (qryHand1.first(); !qryHand1.eof(); qryHand1.next()) {
            qryHand1.edit();
            // Each line takes the header's mark, so header and lines agree when DoMyOk saves them.
            qryHand1.fieldByName(u"CANCEL"_s).setAsString(M(u"CANCEL"_s));
            qryHand1.post();
        }
    }
    if (!DoMyOk())
        return;
    // A bill made by a return or exchange names its original in STORENO_O and POSNO_O. Voiding it
    // also has to void the offsetting entry for that original, which happens after the bill itself
    // is saved.
    if (M(u"CANCEL"_s) == u"Y"_s && M(u"RET_NEW"_s) == u"Y"_s && !M(u"POSNO_O"_s).isEmpty()) {
        // Copied before the list is reopened, because M() reads the current row and that changes
        // with SetTableIndex. locate then uses the copies to return to the voided bill.
        const QString store = M(u"STORENO"_s), number = M(u"POSNO"_s);
        returns.VoidOffsetting(M(u"STORENO_O"_s), M(u"POSNO_O"_s));
        MasterWhere = RecentBillsWhere();
        SetTableIndex(&qryMaster, MasterWhere, QString());
        qryMaster.locate(u"STORENO;POSNO"_s, QVariantList { store, number });
        DoHandOpen();
        ShowStatus(2);
        ShowSettleState(pnlStatus, true);
        ShowTitle(u" "_s);
    }
}

// ----- whole-bill return

void TfrmPOSZI01::DoAllBack()
{
    Inputclear();
    if (qryMaster.editing()) {
        ErrorMsg(u"帳單\"未結帳\"."_s);
        return;
    }
    int choice = 0;
    QString store, number, invoice, member;
    if (AskChoice(u"退貨單查詢:"_s, u"&1.以發票號碼||&2.以收銀單號||&3.以退貨過的發票號碼"_s, choice)
        == plat::mrOk) {
        // Indexed by choice - 1, so choice 2 opens "W04"; the range test below keeps the index
        // within the three entries.
        static const char *const items[] = { "W03", "W04", "W06" };
        if (choice >= 1 && choice <= 3) {
            const QVariantList row
                = pickRow(u"POSTA"_s, QString::fromLatin1(items[choice - 1]), { PosSet.StoreNO }, false);
            // Four entries cover the indexes 1 to 3. The member at index 4 is read for choice 1
            // alone, and stays empty if the row is shorter.
            if (row.size() >= 4) {
                store = row.value(1).toString().trimmed();
                number = row.value(2).toString().trimmed();
                invoice = row.value(3).toString().trimmed();
                if (choice == 1)
                    member = row.value(4).toString().trimmed();
                ShowTitle(choice == 1 ? u"退貨處理:發票號碼:"_s + invoice + u" 收銀單號:"_s + number
                                      : u"退貨處理:收銀單號:"_s + number + u" 發票號碼:"_s + invoice);
            }
        }
    }
    ShowMessage(u"請記得收回舊發票!!!(是退換貨補產生則不用)"_s);
    // level goes in with the bill's present value and comes back possibly changed, so it is stored
    // again before the return is made.
    QString level = bill.BonusLevel, customer, mf023, created, mf002;
    const int points = dm->GetBonusLevel(member, level, customer, mf023, created, mf002);
    bill.BonusLevel = level;
    if (DoReturnCANCEL(store, number, invoice, points, true, NowDate()))
        DoReOpen(false);
}

// ----- member, tax id, level, invoice number

void TfrmPOSZI01::BillCusNo()
{
    // Finds the member for the typed text, or for a picked row when nothing was typed, and writes
    // it to the bill. Without a match it can add the member and search once more.
    ShowStatus(5);
    QString text = InputText();
    Inputclear();
    if (text.isEmpty()) {
        const QVariantList row = pickRow(u"POSMF"_s, u"W01"_s, { QString() }, false);
        if (row.size() < 2)
            return;
        text = row.value(1).toString().trimmed();
    }
    // These checks protect a bill being entered. In Browse they are skipped, because the shown
    // bill is not changed: NewBill starts another one further down.
    if (qryMaster.state() != DataSetState::Browse) {
        if (M(u"EXPORT"_s) == u"Y"_s) {
            ErrorMsg(u"已拋轉後檯.不可修改."_s);
            return;
        }
        const QString kind = dm->PosBillKind(&qryMaster);
        if (!kind.isEmpty()) {
            ShowMessage(kind + u" 不可修改會員! "_s);
            return;
        }
    }
    const auto search = [this](const QString &xText) { return members.Search(xText); };
    bool added = false;
    // Runs at most twice: the first search, and one more after QuickAdd. added stops a second miss
    // from offering the same addition again.
    for (;;) {
        int rows = search(text);
        if (rows > 0) {
            if ((qryMaster.state() == DataSetState::Browse || !qryMaster.active()) && !NewBill())
                return;
            // The text fits several members, so the picked number is searched again;
            // members.Custom must stand on that one member before VIPNO and NAME are read from it.
            if (rows > 1) {
                ShowMessage(u"有多筆符合.按確定後開窗選."_s);
                const QVariantList row = pickRow(u"POSMF"_s, u"W02"_s, { text }, false);
                if (row.size() < 2)
                    return;
                rows = search(row.value(1).toString().trimmed());
                if (rows <= 0)
                    return;
            }
            if (!qryMaster.editing())
                qryMaster.edit();
            // Setting CNO runs the handler from bindBillHandlers, which checks the number, shows
            // the name and gets the bonus level. The prices are fetched again only after that,
            // with the member already on the bill.
            qryMaster.fieldByName(u"CNO"_s).setAsString(
                members.Custom.fieldByName(u"VIPNO"_s).asString().trimmed());
            ShowTitle(
                u"會員代號: "_s + text + u' ' + members.Custom.fieldByName(u"NAME"_s).asString().trimmed());
            InputSetFocus();
            ShowLed(text);
            reGetAllPrice();
            checkPOSME_G();
            return;
        }
        const QString notFound = u"找不到會員 資料: "_s + text;
        ErrorMsg(notFound);
        if (added)
            return;
        if (!PosSet.isOnLine) {
            ShowMessage(u"離線模式!無法新增會員."_s);
            return;
        }
        if (TPosBill::IsPlvOrOxar()) {
            ShowMessage(notFound);
            return;
        }
        if (MessageDlg(notFound + u" 是否使用行動電話號碼快速新增?"_s + u"\n"_s
                    + u"(記得結完帳至[會員資料]補資料.姓名先填電話)"_s,
                plat::DialogType::Confirmation, { plat::mrYes, plat::mrNo }, 0)
            != plat::mrYes) {
            checkPOSME_G();
            return;
        }
        if (members.QuickAdd(text).isEmpty())
            return;
        added = true;
    }
}

// Adds a member to a settled bill that has none yet. A bill in edit, one already transferred and
// one with a member are refused in turn.
void TfrmPOSZI01::DoCNO2()
{
    if (M(u"EXPORT"_s) == u"Y"_s) {
        ErrorMsg(u"已拋轉後檯.不可修改."_s);
        return;
    }
    if (qryMaster.editing()) {
        ShowTitle(u"須〔結帳完成〕狀態方可修改會員代號."_s);
        return;
    }
    if (!M(u"CNO"_s).isEmpty()) {
        ErrorMsg(u"已有會員代號.不可修改."_s);
        return;
    }
    const bool own = TPosBill::IsPlvOrOxar();
    const QVariantList row = pickRow(u"POSMF"_s, own ? u"007"_s : u"W01"_s, { QString() }, true);
    if (row.size() < 2)
        return;
    const QString number = row.value(1).toString().trimmed();
    // The search does more than test the number: it also loads members.Custom, from which the
    // title takes the name.
    if (members.Search(number) == 0) {
        ErrorMsg(u"找不到會員代號: "_s + number);
        return;
    }
    ShowTitle(u"會員代號: "_s + number + u' ' + members.Custom.fieldByName(u"NAME"_s).asString().trimmed());
    // GetBonusAll runs between edit and post, so the member and the bonus values it sets go into
    // the same post and are applied together.
    qryMaster.edit();
    qryMaster.fieldByName(u"CNO"_s).setAsString(number);
    GetBonusAll();
    qryMaster.post();
    ApplyInTransaction({ &qryMaster });
}

void TfrmPOSZI01::BillCoNo()
{
    ShowStatus(6);
    const QString text = InputText().trimmed();
    // The input is cleared only after this check, so a refused number stays there to be corrected.
    // A number of 7 characters is refused for its length alone.
    if (!CheckBusinessNo(text) || text.size() < 8 || text.size() > 10) {
        ErrorMsg(u"統一編號:"_s + text + u"不正確."_s);
        return;
    }
    Inputclear();
    if (qryMaster.state() == DataSetState::Browse) {
        ShowMessage(u"請先刷條碼或品號再打統編!"_s);
        return;
    }
    if (DontEdit(false))
        return;
    if (!qryMaster.editing())
        qryMaster.edit();
    qryMaster.fieldByName(u"CONO"_s).setAsString(text);
    ShowTitle(u"統一編號: "_s + text);
    ShowLed(text);
}

void TfrmPOSZI01::BillCusLevel()
{
    const QString input = InputText().trimmed();
    Inputclear();
    if (DontEdit(true))
        return;
    int level = 0;
    // A typed number is used directly and anything else opens the dialog. A typed 5 therefore
    // skips the dialog and is refused by the range test below.
    if (!plat::tryStrToInt(input, level))
        level = ExecuteSelectDlg(u"客層選擇"_s, u"客層選擇<1..4>"_s,
            u"<1> "_s + MC(u"CUSLEVEL1"_s) + u"\n"_s + u"<2> "_s + MC(u"CUSLEVEL2"_s) + u"\n"_s + u"<3> "_s
                + MC(u"CUSLEVEL3"_s) + u"\n"_s + u"<4> "_s + MC(u"CUSLEVEL4"_s),
            1);
    if (level < 1 || level > 4) {
        ErrorMsg(u"重新輸入1..4"_s);
        return;
    }
    // Asked again right before the write, since the dialog may have been open in between.
    if (DontEdit(false))
        return;
    if (!qryMaster.editing())
        qryMaster.edit();
    qryMaster.fieldByName(u"CUSLEVEL"_s).setAsString(QString::number(level));
    ShowTitle(u"客層: "_s + MC(u"CUSLEVEL"_s + QString::number(level)));
}

void TfrmPOSZI01::ChangeTaxno()
{
    if (qryMaster.state() != DataSetState::Browse) {
        ShowTitle(u"須〔結帳完成〕狀態方可修改發票號碼."_s);
        return;
    }
    QString number = M(u"TAXNO"_s);
    // The box starts with the present number, and cancelling changes nothing. A confirmed empty
    // entry is written as well and so removes the number.
    if (!plat::messages().input(u"修改發票編號"_s, u"輸入發票編號後按[確定]"_s, number))
        return;
    qryMaster.edit();
    qryMaster.fieldByName(u"TAXNO"_s).setAsString(number.trimmed());
    qryMaster.post();
    ApplyInTransaction({ &qryMaster });
    CheckTAXNO();
}

void TfrmPOSZI01::EditTaxnoDblClick()
{
    // A bill that already has an invoice number is left alone, so a second double click does not
    // draw another one.
    if (!M(u"TAXNO"_s).isEmpty())
        return;
    if (qryMaster.state() == DataSetState::Browse)
        qryMaster.edit();
    SetTaxno();
    if (qryMaster.editing())
        qryMaster.post();
    ApplyInTransaction({ &qryMaster });
    CheckTAXNO();
}
