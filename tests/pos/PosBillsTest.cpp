// The cashier's bills: the edit guard, voiding, moving between bills, the member
// with its quick add, the buyer tax id, the customer level and the invoice number.
#include "PosCashier.h"

#include "core/Global.h"
#include "platform/AppServer.h"

#include <QLabel>
#include <QLineEdit>

using namespace qntest;
using plat::db::DataSetState;

namespace {

// Puts bills, lines and members into the test tables, presses a cashier key on the form and checks
// the outcome in the title line, the recorded calls, the messages and the rows read back by SQL. A
// bill must be in POSTA before on() is called, because on() finds it in qryMaster by its number.
// Answers are scripted ahead of the key that asks for them: typed ones through messages, lookup
// rows through picks. The inserts join their texts unescaped, so the values given to them must
// hold no quote.
class PosBills : public CashierFixture {
protected:
    // The form on bill xPosNo with its lines.
    std::unique_ptr<CashierPOS> on(const QString &xPosNo)
    {
        auto f = cashier();
        // An EXPECT, since the ASSERT macros of GoogleTest need a function returning void; a bill
        // not found marks the test failed but still hands back the form.
        EXPECT_TRUE(f->qryMaster.locate(u"POSNO"_s, xPosNo));
        f->DoHandOpen();
        // Building and showing the form may already have recorded calls and messages. They are
        // dropped so that a test can compare the whole list with what its own key did.
        f->calls.clear();
        messages->clear();
        return f;
    }
    // Writes the POSTB row alone: one piece at 100. The totals of the POSTA row are left as
    // addBill wrote them.
    void billLine(const QString &xPosNo, const QString &xItem)
    {
        exec(u"INSERT INTO POSTB (STORENO,POSNO,ITEM,INVMB001,QTY,PRICE,TOTAL,TAX,TB202,TB201,CANCEL) VALUES "
             u"('S01','"_s
            + xPosNo + u"','"_s + xItem + u"','P1',1,100,100,5,'1','N','N')"_s);
    }
    void member(const QString &xVip, const QString &xName, const QString &xMobile)
    {
        exec(u"INSERT INTO POSMF (VIPNO,NAME,TEL_MOBILE,MMDD) VALUES ('"_s + xVip + u"','"_s + xName
            + u"','"_s + xMobile + u"','0320')"_s);
    }
};

} // namespace

TEST_F(PosBills, EditGuard)
{
    struct Case {
        QString set;
        bool manager, isTaxno, refused;
        QString title;
    };
    const QString invoiced = u"錯誤:發票已列印!不可再輸入.請\"新增\"或\"作廢\"本帳單."_s;
    const QString returned = u"錯誤:沖帳退貨收銀單或有退貨過收銀單不可修改."_s;
    const QString exported = u"錯誤:已拋轉至後檯!不可再修改."_s;
    // The invoice blocks only with isTaxno set and outside manager mode, the export only outside
    // manager mode, and a return that names its source in POSNO_O blocks the manager too.
    // RET_GOOD='Y' without POSNO_O passes. With both EXPORT and TAXNO set the invoice message
    // appears, so that check comes first.
    const QList<Case> cases {
        { u"TAXNO='AB00000001'"_s, false, true, true, invoiced },
        { u"TAXNO='AB00000001'"_s, false, false, false, {} },
        { u"TAXNO='AB00000001'"_s, true, true, false, {} },
        { u"RET_GOOD='Y',POSNO_O='B0'"_s, true, false, true, returned },
        { u"RET_GOOD='Y',POSNO_O='B0'"_s, false, true, true, returned },
        { u"RET_GOOD='Y'"_s, false, true, false, {} },
        { u"EXPORT='Y'"_s, false, false, true, exported },
        { u"EXPORT='Y'"_s, true, true, false, {} },
        { u"EXPORT='Y',TAXNO='AB00000001'"_s, false, true, true, invoiced },
        { u"CANCEL='N'"_s, false, true, false, {} },
    };
    int n = 0;
    for (const Case &c : cases) {
        const QString bill = u"B"_s + QString::number(++n);
        addBill(bill, u"20260320"_s, c.set);
        auto f = on(bill);
        f->bill.isManagerMode = c.manager;
        // Empties the title, so that a bill that may be edited compares with no text rather than
        // with one left from opening the form.
        f->ShowTitle(QString());
        EXPECT_EQ(f->DontEdit(c.isTaxno), c.refused) << bill.toStdString();
        EXPECT_EQ(f->lblTitle->text(), c.title) << bill.toStdString();
    }
}

// NouseBill marks the bill and its lines with CANCEL='Y', posts them and logs the old and the new
// mark. The results are read by SQL, so they show what was stored and not just what the form
// holds.
TEST_F(PosBills, Voiding)
{
    addBill(u"B1"_s, u"20260320"_s, u"TAXNO='AB00000001'"_s);
    billLine(u"B1"_s, u"0001"_s);
    billLine(u"B1"_s, u"0002"_s);
    auto f = on(u"B1"_s);
    f->NouseBill();
    EXPECT_EQ(f->qryMaster.state(), DataSetState::Browse) << texts().join(u'|').toStdString();
    EXPECT_EQ(rows(u"SELECT CANCEL FROM POSTA WHERE POSNO='B1'"_s), QStringList { u"Y"_s });
    EXPECT_EQ(rows(u"SELECT CANCEL FROM POSTB WHERE POSNO='B1'"_s), (QStringList { u"Y"_s, u"Y"_s }));
    EXPECT_EQ(f->calls, QStringList { u"log 作廢 N Y"_s });
    EXPECT_TRUE(texts().contains(u"收銀員請務必發票要收回繳回總公司."_s));
    f->calls.clear();
    f->NouseBill(); // never undone
    EXPECT_EQ(f->lblTitle->text(), u"帳單/發票已作廢.不可取消!"_s);
    // The list was emptied before the second press, so a refused void is shown to write no log
    // line.
    EXPECT_TRUE(f->calls.isEmpty());

    // paid electronically: today's bill may be voided, yesterday's not
    addBill(u"B2"_s, u"20260319"_s, u"TA062='1'"_s);
    addBill(u"B3"_s, u"20260320"_s, u"TA062='1'"_s);
    // B2 and B3 differ only in their day, 20260319 against 20260320, so the day alone decides
    // between refusal and void.
    auto g = on(u"B2"_s);
    g->NouseBill();
    EXPECT_EQ(g->lblTitle->text(), u"用電子支付且今天以前的收銀單不能作廢"_s);
    EXPECT_EQ(g->qryMaster.state(), DataSetState::Browse);
    EXPECT_EQ(rows(u"SELECT CANCEL FROM POSTA WHERE POSNO='B2'"_s), QStringList { u"N"_s });
    // This local hides the fixture's h() down to the end of the test; a field of the master cannot
    // be read through that helper from here on.
    auto h = on(u"B3"_s);
    h->NouseBill();
    EXPECT_EQ(rows(u"SELECT CANCEL FROM POSTA WHERE POSNO='B3'"_s), QStringList { u"Y"_s });

    // a held bill can be voided
    addBill(u"B4"_s, u"20260320"_s, u"CANCEL='P'"_s);
    auto p = on(u"B4"_s);
    p->NouseBill();
    // The old mark in the log is the bill's own: P for a held bill, where an ordinary one gave N.
    EXPECT_EQ(p->calls, QStringList { u"log 作廢 P Y"_s });
}

TEST_F(PosBills, VoidingAReissueReleasesTheReturnedBill)
{
    addBill(u"R0"_s, u"20260318"_s, u"RET_GOOD='Y'"_s); // the returned source bill
    addBill(u"R1"_s, u"20260320"_s, u"RET_GOOD='Y',STORENO_O='S01',POSNO_O='R0'"_s); // the return booking
    addBill(u"R2"_s, u"20260320"_s, u"RET_NEW='Y',STORENO_O='S01',POSNO_O='R0'"_s); // the re-issue
    addBill(u"R3"_s, u"20260320"_s, u"RET_GOOD='Y',STORENO_O='S01',POSNO_O='X9'"_s); // another return
    // Only the re-issue is voided by hand. The other rows change through its STORENO_O and
    // POSNO_O, which name R0; R3 names X9 and must stay as it was.
    auto f = on(u"R2"_s);
    f->NouseBill();
    // R0 loses its RET_GOOD mark and stays valid, R1 is voided but keeps the mark, R2 is voided,
    // R3 is untouched.
    EXPECT_EQ(rows(u"SELECT POSNO,CANCEL,RET_GOOD FROM POSTA ORDER BY POSNO"_s),
        (QStringList { u"R0|N|N"_s, u"R1|Y|Y"_s, u"R2|Y|N"_s, u"R3|N|Y"_s }));
    EXPECT_EQ(h(*f, u"POSNO"_s), u"R2"_s);
    EXPECT_EQ(f->lblTitle->text(), u" "_s);
    EXPECT_EQ(f->pnlStatus->text(), u"結帳完成"_s);
}

TEST_F(PosBills, MovingBetweenBills)
{
    addBill(u"B1"_s, u"20260319"_s);
    addBill(u"B2"_s, u"20260320"_s);
    billLine(u"B1"_s, u"0001"_s);
    auto f = on(u"B2"_s);
    f->BillSkip(-1);
    EXPECT_EQ(h(*f, u"POSNO"_s), u"B1"_s);
    // One line is B1's own; B2 has none. The count shows that the lines follow the master when the
    // bill changes.
    EXPECT_EQ(f->qryHand1.recordCount(), 1);
    f->qryHand1.edit(); // a line being edited
    f->BillSkip(1);
    EXPECT_EQ(f->lblTitle->text(), u"錯誤:本單未結帳!按[總計]結帳後方可移至別張."_s);
    EXPECT_EQ(h(*f, u"POSNO"_s), u"B1"_s);
    // Leaves the edit of the line; while it is open BillSkip refuses to move.
    f->qryHand1.cancel();
    f->BillSkip(1);
    EXPECT_EQ(h(*f, u"POSNO"_s), u"B2"_s);
    EXPECT_EQ(f->qryHand1.recordCount(), 0);

    // looking a bill up by its number
    messages->presetInputs({ u"2"_s });
    picks = { { u"S01"_s, u"B1"_s } };
    f->BillSeek();
    EXPECT_EQ(windows, QStringList { u"POSTA/W01 S01"_s });
    // Two bills exist, so a count of one shows that the seek narrows the master to the bill found
    // instead of just moving to it.
    EXPECT_EQ(f->qryMaster.recordCount(), 1);
    EXPECT_EQ(h(*f, u"POSNO"_s), u"B1"_s);
    // and by a day
    messages->presetInputs({ u"1"_s, u"2026/03/20"_s });
    f->BillSeek();
    // The master held only B1 after the first seek. Reaching B2 means the day's bills were read
    // anew from the table.
    EXPECT_EQ(h(*f, u"POSNO"_s), u"B2"_s);
    EXPECT_EQ(f->qryMaster.recordCount(), 1);
}

TEST_F(PosBills, MemberOfTheBill)
{
    member(u"00000007"_s, u"王小明"_s, u"0912345678"_s);
    member(u"00000008"_s, u"林"_s, u"0922000000"_s);
    member(u"00000009"_s, u"林"_s, u"0933000000"_s);
    addBill(u"B1"_s, u"20260320"_s);
    auto f = on(u"B1"_s);

    // found by the mobile number on a closed bill: a new bill with the member
    f->SetInputText(u"0912345678"_s);
    f->BillCusNo();
    EXPECT_EQ(f->qryMaster.state(), DataSetState::Edit);
    // B1 is closed, so the member goes to a bill with a number of its own and B1 is left alone.
    EXPECT_NE(h(*f, u"POSNO"_s), u"B1"_s);
    EXPECT_EQ(h(*f, u"CNO"_s), u"00000007"_s);
    EXPECT_EQ(h(*f, u"CNAME"_s), u"王小明"_s);
    EXPECT_EQ(f->lblTitle->text(), u"會員代號: 0912345678 王小明"_s);
    EXPECT_TRUE(texts().contains(u"請核對顧客姓名是否正確-->\n王小明"_s)) << texts().join(u'|').toStdString();
    EXPECT_TRUE(f->calls.contains(u"GetBonusLevel"_s));

    // several found: the window picks one
    picks = { { u"00000009"_s } };
    f->SetInputText(u"林"_s);
    f->BillCusNo();
    // The list covers the whole test so far: the single match by mobile number opened no window,
    // the two members named 林 opened one.
    EXPECT_EQ(windows, QStringList { u"POSMF/W02 林"_s });
    EXPECT_EQ(h(*f, u"CNO"_s), u"00000009"_s);

    // not found: never added off line, nor for PLV
    struct Case {
        QString custom;
        bool online;
        QString message;
    };
    // The first case is off line for a customer other than PLV, the second is PLV on line, so each
    // refusal is reached by its own condition.
    for (const Case &c : { Case { u"QN"_s, false, u"離線模式!無法新增會員."_s },
             Case { u"PLV"_s, true, u"找不到會員 資料: 0999"_s } }) {
        glb.glb.CustomID = c.custom;
        PosSet.isOnLine = c.online;
        messages->clear();
        f->SetInputText(u"0999"_s);
        f->BillCusNo();
        // The list must equal the one message, which also rules out a question whether to add the
        // member.
        EXPECT_EQ(texts(), QStringList { c.message }) << c.custom.toStdString();
        EXPECT_EQ(f->lblTitle->text(), u"錯誤:找不到會員 資料: 0999"_s);
    }
    EXPECT_EQ(rows(u"SELECT COUNT(*) FROM POSMF"_s), QStringList { u"3"_s });
}

TEST_F(PosBills, QuickAddedMember)
{
    // The new member is written through the application server. The one inside the process takes
    // the request, whose text is then found in ApServiceDataStr.
    glb.glb.ZTAppServer = plat::inProcessAppServerName();
    glb.glb.ApDBName = QString();
    PosSet.isOnLine = true;
    PosSet.AreaNO = u"N1"_s;
    // The highest number in the table decides the next one: after 00000041 the added member gets
    // 00000042, still eight digits wide.
    member(u"00000041"_s, u"甲"_s, u"0911111111"_s);
    auto f = cashier();
    // Starts a bill, so the member is put on a bill in progress and no new one has to be opened
    // for it.
    scan(*f, u"4710001"_s);
    messages->clear();
    messages->presetAnswers({ plat::mrYes });
    const QString typed = u"09'22 OR 1=1"_s; // a quote in the typed text
    f->SetInputText(typed);
    f->BillCusNo();
    // The typed text becomes both the name and the mobile number. The quote is stored once here,
    // while the statement sent to the server carries it doubled.
    EXPECT_EQ(rows(u"SELECT VIPNO,NAME,TEL_MOBILE,AREANO,STORENO,TYPEID,MF004,CREATOR FROM POSMF "
                   u"WHERE VIPNO<>'00000041'"_s),
        QStringList { u"00000042|09'22 OR 1=1|09'22 OR 1=1|N1|S01|3|A|U1"_s })
        << texts().join(u'|').toStdString();
    EXPECT_EQ(h(*f, u"CNO"_s), u"00000042"_s);
    EXPECT_TRUE(glb.glb.ApServiceDataStr.contains(
        u"TransactionSQL,SQL=INSERT INTO POSMF ( CREATOR,CREATE_DATE,FLAG,"_s));
    EXPECT_TRUE(glb.glb.ApServiceDataStr.contains(u"'09''22 OR 1=1'"_s));

    // declined: no member, the all-use check runs
    messages->clear();
    messages->presetAnswers({ plat::mrNo });
    f->SetInputText(u"0955"_s);
    f->BillCusNo();
    EXPECT_EQ(rows(u"SELECT COUNT(*) FROM POSMF"_s), QStringList { u"2"_s });
}

TEST_F(PosBills, TaxIdLevelAndMemberOfAClosedBill)
{
    addBill(u"B1"_s, u"20260320"_s, u"CNO='00000007'"_s);
    member(u"00000007"_s, u"王小明"_s, u"0912345678"_s);
    member(u"00000008"_s, u"陳"_s, u"0922000000"_s);
    addBill(u"B2"_s, u"20260320"_s);
    auto f = on(u"B1"_s);
    f->DoCNO2();
    EXPECT_EQ(f->lblTitle->text(), u"錯誤:已有會員代號.不可修改."_s);
    auto g = on(u"B2"_s);
    picks = { { u"00000008"_s } };
    g->DoCNO2();
    EXPECT_EQ(g->lblTitle->text(), u"會員代號: 00000008 陳"_s);
    // B2 is a closed bill, yet the member is already in the table without a further save by the
    // test.
    EXPECT_EQ(rows(u"SELECT CNO FROM POSTA WHERE POSNO='B2'"_s), QStringList { u"00000008"_s });

    // the buyer's tax id on a bill in progress
    scan(*g, u"4710001"_s);
    struct Case {
        QString input, title, cono;
    };
    // 12345675 and 12345678 differ in the last digit alone, so the check digit is tested; the
    // other two fail by their length, nine and seven digits instead of eight.
    const QList<Case> cases {
        { u"12345675"_s, u"統一編號: 12345675"_s, u"12345675"_s },
        { u"12345678"_s, u"錯誤:統一編號:12345678不正確."_s, QString() },
        { u"123456789"_s, u"錯誤:統一編號:123456789不正確."_s, QString() },
        { u"1234567"_s, u"錯誤:統一編號:1234567不正確."_s, QString() },
    };
    for (const Case &c : cases) {
        // Without this the refused numbers would find 12345675 still in CONO from the first case.
        g->qryMaster.fieldByName(u"CONO"_s).setAsString(QString());
        g->SetInputText(c.input);
        g->BillCoNo();
        EXPECT_EQ(g->lblTitle->text(), c.title) << c.input.toStdString();
        EXPECT_EQ(h(*g, u"CONO"_s), c.cono) << c.input.toStdString();
        // An accepted number empties the input line; a refused one stays there to be corrected.
        EXPECT_EQ(g->InputText(), c.cono.isEmpty() ? c.input : QString()) << c.input.toStdString();
    }

    // the customer level, typed or chosen
    g->SetInputText(u"2"_s);
    g->BillCusLevel();
    EXPECT_EQ(h(*g, u"CUSLEVEL"_s), u"2"_s);
    EXPECT_EQ(g->lblTitle->text(), u"客層: 貴賓"_s);
    // No level is typed this time, so it is asked for in a dialog. The 5 lies outside 1..4 and the
    // level 2 set before stays.
    messages->presetInputs({ u"5"_s });
    g->BillCusLevel();
    EXPECT_EQ(g->lblTitle->text(), u"錯誤:重新輸入1..4"_s);
    EXPECT_EQ(h(*g, u"CUSLEVEL"_s), u"2"_s);
}

TEST_F(PosBills, InvoiceNumberOfAClosedBill)
{
    addBill(u"B1"_s, u"20260320"_s, u"TAXNO='AB00000001'"_s);
    auto f = on(u"B1"_s);
    messages->presetInputs({ u"AB00000099"_s });
    f->ChangeTaxno();
    EXPECT_EQ(rows(u"SELECT TAXNO FROM POSTA WHERE POSNO='B1'"_s), QStringList { u"AB00000099"_s });
    // CashierPOS answers this check with true, so a number held by another bill plays no part
    // here.
    EXPECT_EQ(f->calls, QStringList { u"CheckTAXNO"_s });
    // The scan begins a new bill; with a bill in progress the change of number is refused.
    scan(*f, u"4710001"_s);
    f->ChangeTaxno();
    EXPECT_EQ(f->lblTitle->text(), u"須〔結帳完成〕狀態方可修改發票號碼."_s);
}

TEST_F(PosBills, VoidCompletesWithTheServerUnreachable)
{
    // Puts back the form's own log step, which CashierPOS replaces by a recorded call. Otherwise
    // the void would not get as far as the missing server.
    struct LoggingPOS : CashierPOS {
        using CashierPOS::CashierPOS;
        void DoSYSSA_LOG(const QString &xAction, const QString &xOld, const QString &xNew) override
        {
            TfrmPOSZI01::DoSYSSA_LOG(xAction, xOld, xNew);
        }
    };
    glb.glb.ZTAppServer.clear(); // no application server
    addBill(u"B1"_s, u"20260320"_s);
    billLine(u"B1"_s, u"0001"_s);
    // cashier() builds a CashierPOS, so its steps are repeated here for the derived form, without
    // FormShow.
    auto f = std::make_unique<LoggingPOS>(nullptr, dm.get());
    f->setAttribute(Qt::WA_DeleteOnClose, false);
    f->PRID = u"POSPI12"_s;
    f->FormCreate();
    ASSERT_TRUE(f->qryMaster.locate(u"POSNO"_s, u"B1"_s));
    f->DoHandOpen();
    f->NouseBill();
    EXPECT_EQ(rows(u"SELECT CANCEL FROM POSTA WHERE POSNO='B1'"_s), QStringList { u"Y"_s });
    EXPECT_EQ(rows(u"SELECT CANCEL FROM POSTB WHERE POSNO='B1'"_s), QStringList { u"Y"_s });
    EXPECT_EQ(f->lblTitle->text(), u"帳單/發票作廢"_s);
}

TEST_F(PosBills, AUserTheCashierTableLacksStartsNoBill)
{
    member(u"00000007"_s, u"王小明"_s, u"0912345678"_s);
    addBill(u"B1"_s, u"20260320"_s);
    // Set before the form is built. The fixture enters only U1 in ADMMF, so U9 is unknown there.
    dm->FUserID = u"U9"_s; // not in ADMMF
    auto f = on(u"B1"_s);
    // a scanned item and a member found on a closed bill would start a new bill of this cashier
    for (const auto &key :
        { std::function<void()>([&f] { scan(*f, u"4710001"_s); }), std::function<void()>([&f] {
             f->SetInputText(u"0912345678"_s);
             f->BillCusNo();
         }) }) {
        messages->clear();
        key();
        EXPECT_EQ(texts(), QStringList { u"輸入的 收銀員代號 並不存在, 請重新輸入"_s });
        EXPECT_EQ(f->qryMaster.state(), DataSetState::Browse);
        EXPECT_EQ(h(*f, u"POSNO"_s), u"B1"_s);
        EXPECT_EQ(h(*f, u"CNO"_s), QString());
        // Neither key may leave a trace: B1 stays the one bill, has no member and no line was
        // written.
        EXPECT_EQ(rows(u"SELECT POSNO FROM POSTA"_s), QStringList { u"B1"_s });
        EXPECT_EQ(rows(u"SELECT COUNT(*) FROM POSTB"_s), QStringList { u"0"_s });
    }
}
