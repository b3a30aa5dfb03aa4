// The cashier's returns: the re-issue copied from the returned bill, the
// offsetting return bill written in one transaction, and the repair path.
#include "PosCashier.h"

#include "core/CallWork.h"
#include "core/DateKinds.h"
#include "core/Global.h"
#include "data/dmBase.h"

#include <QLabel>

using namespace qntest;
using plat::db::DataSetState;

namespace {

// The cashier form with two of its virtual steps replaced by recorders. A test reads from calls
// which point updates and child forms a return led to, and in what order, without a real recount
// being run.
class ReturnPOS : public CashierPOS {
public:
    using CashierPOS::CashierPOS;
    void UpdateBonus(const QString &xCNO, const QString &, int xPoints) override
    {
        calls << u"UpdateBonus "_s + xCNO + u' ' + QString::number(xPoints);
    }
    // Starts as false, so a recount fails with a member message unless the test asks for success.
    bool batchSucceeds = false;
    bool MyShowChild(const QString &xForm, bool) override
    {
        // defaultValue is read at the moment of the call, so the recorded string holds the
        // parameters the caller had set before opening the form.
        calls << u"Show "_s + xForm + u' ' + CallWork->defaultValue;
        // The answer goes back through the shared CallWork object. The return value stays true
        // even for a failed batch, so only result and batchMessage tell the two cases apart.
        CallWork->isCallOtherWork = true;
        CallWork->result = batchSucceeds;
        CallWork->batchMessage = batchSucceeds ? QString() : u"XXX 會員不存在"_s;
        return true;
    }
};

class PosReturns : public CashierFixture {
protected:
    void SetUp() override
    {
        CashierFixture::SetUp();
        // Bill numbers here are this day prefix plus a four-digit sequence. With the shown bill at
        // 0003, the next number to be taken is 0004, which the tests below rely on.
        prefix = YmdToRocCode(u"20260320"_s) + u"01"_s;
        exec(u"INSERT INTO POSMF (VIPNO,NAME,MMDD) VALUES ('M1','甲','0320')"_s);
        // the returned bill: 100 in two lines, invoiced, with carrier and donation code
        addBill(u"B1"_s, u"20260301"_s,
            u"TAXNO='AB00000001',CNO='M1',BONUSALL=30,BONUSDIS=10,TG253='168',TG254='3J0002',"
            u"TG255='/ABC1234',TG269='0042',TA056='Y',CASH=100"_s);
        line(u"B1"_s, u"0001"_s, u"P1"_s, 1, 40);
        line(u"B1"_s, u"0002"_s, u"P2"_s, 2, 30);
        addBill(screen(), u"20260320"_s); // the bill shown, numbered like the terminal's bills
    }
    QString screen() const { return prefix + u"0003"_s; }
    // Each line carries a tax of 2 whatever its amount, and TB201 and TB207 start as 'N', so a
    // copy that changes them can be noticed.
    void line(
        const QString &xPosNo, const QString &xItem, const QString &xProduct, double xQty, double xPrice)
    {
        exec(u"INSERT INTO POSTB (STORENO,POSNO,ITEM,INVMB001,BARCODE,QTY,PRICE,TOTAL,TAX,TB201,TB207,CANCEL,"
             u"CONFIRM,DISCOUNT) VALUES ('S01','"_s
            + xPosNo + u"','"_s + xItem + u"','"_s + xProduct + u"','"_s + xProduct + u"',"_s
            + QString::number(xQty) + u","_s + QString::number(xPrice) + u","_s
            + QString::number(xQty * xPrice) + u",2,'N','N','N','N',0)"_s);
    }
    // Opens a form positioned on the given bill. What opening itself recorded is cleared at the
    // end, so the tests see only the calls and messages of their own steps.
    std::unique_ptr<ReturnPOS> on(const QString &xPosNo)
    {
        auto f = std::make_unique<ReturnPOS>(nullptr, dm.get());
        // The unique_ptr owns the form; deletion on close would free it a second time.
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        f->PRID = u"POSPI12"_s;
        f->FormCreate();
        EXPECT_TRUE(f->qryMaster.locate(u"POSNO"_s, xPosNo));
        f->DoHandOpen();
        f->calls.clear();
        messages->clear();
        return f;
    }
    // Looks up by the returned bill, not by number. A re-issue also names B1 in POSNO_O, but its
    // RET_NEW is 'Y', which keeps it out.
    QStringList offsetting()
    {
        return rows(u"SELECT POSNO FROM POSTA WHERE POSNO_O='B1' AND RET_NEW='N' AND RET_GOOD='Y'"_s);
    }
    void removeOffsetting()
    {
        // Lines go first, because their bill numbers can only be found while the headers still
        // exist.
        for (const QString &number : offsetting())
            exec(u"DELETE FROM POSTB WHERE POSNO='"_s + number + u"'"_s);
        exec(u"DELETE FROM POSTA WHERE POSNO_O='B1' AND RET_NEW='N'"_s);
    }
    QString prefix;
};

} // namespace

TEST_F(PosReturns, OffsettingBill)
{
    auto f = on(screen());
    EXPECT_TRUE(f->DoReturnCANCEL(u"S01"_s, u"B1"_s, u"AB00000001"_s, 500, true, u"20260320"_s));
    const QString number = prefix + u"0004"_s;
    // Amounts and points change sign, while BONUSOLD keeps the 500 passed in. The invoice number
    // moves to TAXNO_O and leaves TAXNO empty, and TG253 to TG255 are not carried over. The header
    // tax of -5 is not the sum of the line taxes, which is -4.
    EXPECT_EQ(
        rows(u"SELECT PRICE,TOTAL,TAX,CASH,BONUSALL,BONUSDIS,BONUSOLD,TAXNO,TAXNO_O,TG253,TG254,TG255,"
             u"RET_GOOD,RET_NEW,STORENO_O,POSNO_O,DATE1,DATE1_O,TG269,TA056,CANCEL FROM POSTA WHERE POSNO='"_s
            + number + u"'"_s),
        QStringList {
            u"-100|-100|-5|-100|-30|-10|500||AB00000001||||Y|N|S01|B1|20260320|20260301|0042|Y|N"_s });
    // Quantity, total and tax are negated but the unit price stays positive: -2 x 30 = -60.
    EXPECT_EQ(rows(u"SELECT ITEM,INVMB001,QTY,PRICE,TOTAL,TAX FROM POSTB WHERE POSNO='"_s + number
                  + u"' ORDER BY ITEM"_s),
        (QStringList { u"0001|P1|-1|40|-40|-2"_s, u"0002|P2|-2|30|-60|-2"_s }));
    EXPECT_EQ(rows(u"SELECT RET_GOOD FROM POSTA WHERE POSNO='B1'"_s), QStringList { u"Y"_s });
    // The member's new balance is 500 - 30 + 10 = 480: BONUSALL is taken back and BONUSDIS is
    // returned.
    EXPECT_EQ(f->calls, QStringList { u"UpdateBonus M1 480"_s });
    EXPECT_FALSE(f->bill.FReturn_Good);

    // once per returned bill; nothing for a bill that is not there
    struct Case {
        QString store, number;
        bool check, result;
    };
    // A true result does not prove that a bill was written: a missing or empty number also gives
    // true, and only the repeated return gives false.
    for (const Case &c : { Case { u"S01"_s, u"B1"_s, true, false }, Case { u"S01"_s, u"B404"_s, true, true },
             Case { QString(), QString(), true, true } })
        EXPECT_EQ(f->DoReturnCANCEL(c.store, c.number, QString(), 0, c.check, QString()), c.result)
            << c.number.toStdString();
    EXPECT_EQ(offsetting(), QStringList { number });
    // B1, the bill shown and the one offsetting bill.
    EXPECT_EQ(rows(u"SELECT COUNT(*) FROM POSTA"_s), QStringList { u"3"_s });
}

TEST_F(PosReturns, AFailureInTheMiddleWritesNothing)
{
    // a line left under the number the offsetting bill takes: its second line cannot be written
    exec(u"INSERT INTO POSTB (STORENO,POSNO,ITEM,INVMB001,QTY) VALUES ('S01','"_s + prefix
        + u"0004','0002','P9',1)"_s);
    auto f = on(screen());
    EXPECT_FALSE(f->DoReturnCANCEL(u"S01"_s, u"B1"_s, u"AB00000001"_s, 500, true, u"20260320"_s));
    // Only the start of the message is compared; the rest depends on the error reported.
    EXPECT_TRUE(texts().value(0).startsWith(u"XXX 沖帳退貨 寫入失敗,未產生: "_s))
        << texts().join(u'|').toStdString();
    EXPECT_TRUE(offsetting().isEmpty());
    EXPECT_EQ(
        rows(u"SELECT COUNT(*) FROM POSTB WHERE POSNO='"_s + prefix + u"0004'"_s), QStringList { u"1"_s });
    // The mark on the returned bill falls with the rest, so the return can be tried again.
    EXPECT_EQ(rows(u"SELECT RET_GOOD FROM POSTA WHERE POSNO='B1'"_s), QStringList { u"N"_s });
    EXPECT_TRUE(f->calls.isEmpty()); // no points moved
    EXPECT_FALSE(f->bill.FReturn_Good);
}

TEST_F(PosReturns, ReissueCopiedOnce)
{
    auto f = on(screen());
    picks = { { u"S01"_s, u"B1"_s, u"AB00000001"_s, u"M1"_s } };
    // The answer "2" takes DoReturn down the re-issue path, with the bill taken from picks.
    messages->presetInputs({ u"2"_s });
    f->DoReturn();
    EXPECT_EQ(windows.last(), u"POSTA/W04 S01"_s);
    // The copy is left open for editing and is not saved until DoMyOk.
    EXPECT_EQ(f->qryMaster.state(), DataSetState::Edit);
    EXPECT_EQ(h(*f, u"RET_NEW"_s) + h(*f, u"STORENO_O"_s) + h(*f, u"POSNO_O"_s) + h(*f, u"TAXNO_O"_s),
        u"YS01B1AB00000001"_s);
    EXPECT_EQ(h(*f, u"PRICE_O"_s) + u'|' + h(*f, u"DATE1_O"_s) + u'|' + h(*f, u"BONUSALL"_s) + u'|'
            + h(*f, u"CNO"_s),
        u"100|20260301|30|M1"_s);
    QStringList lines;
    for (f->qryHand1.first(); !f->qryHand1.eof(); f->qryHand1.next())
        lines << l(*f, u"ITEM"_s) + u'|' + l(*f, u"INVMB001"_s) + u'|' + l(*f, u"QTY"_s) + u'|'
                + l(*f, u"PRICE"_s) + u'|' + l(*f, u"TOTAL"_s) + u'|' + l(*f, u"TB207"_s);
    // Unlike the offsetting bill, the copy keeps positive quantities. TB207 becomes 'Y' although
    // the source lines hold 'N'.
    EXPECT_EQ(lines, (QStringList { u"0001|P1|1|40|40|Y"_s, u"0002|P2|2|30|60|Y"_s }));
    EXPECT_FALSE(f->bill.FReturn_Good);
    // Saving is needed for the next part: the second form can find the earlier re-issue only in
    // the database.
    f->DoMyOk();

    // a second re-issue is refused; a void one does not count
    auto g = on(screen());
    EXPECT_FALSE(g->DoReturnInsert(u"S01"_s, u"B1"_s, u"AB00000001"_s));
    EXPECT_EQ(g->lblTitle->text(), u"錯誤:已做過退換貨，不可重覆退."_s);
    EXPECT_EQ(g->qryMaster.state(), DataSetState::Browse);
    // The form g is already open, so the next call also shows that the check reads the table anew.
    exec(u"UPDATE POSTA SET CANCEL='Y' WHERE RET_NEW='Y'"_s);
    g->DoReturnInsert(u"S01"_s, u"B1"_s, u"AB00000001"_s);
    EXPECT_EQ(g->qryMaster.state(), DataSetState::Edit);
    g->DoMyCancel();

    // a bill in progress, or no bill chosen: nothing happens
    ASSERT_TRUE(g->NewBill());
    g->DoReturn();
    EXPECT_EQ(g->lblTitle->text(), u"錯誤:帳單\"未結帳\"."_s);
    g->DoMyCancel();
    messages->presetInputs({ u"1"_s });
    // Counted after the cancel above, so the comparison covers DoReturn alone.
    const int before = rows(u"SELECT COUNT(*) FROM POSTA"_s).value(0).toInt();
    g->DoReturn();
    EXPECT_EQ(rows(u"SELECT COUNT(*) FROM POSTA"_s).value(0).toInt(), before);
    EXPECT_EQ(g->qryMaster.state(), DataSetState::Browse);
}

TEST_F(PosReturns, RepairPath)
{
    // A re-issue with no offsetting bill is the state the repair starts from. Number 0007 makes
    // 0008 the next one, clear of the shown bill's 0003.
    const QString reissue = prefix + u"0007"_s;
    addBill(reissue, u"20260320"_s,
        u"RET_NEW='Y',STORENO_O='S01',POSNO_O='B1',TAXNO_O='AB00000001',CNO='M1',BONUSOLD=500,BONUSALL=30,"
        u"BONUSDIS=10"_s);
    addBill(u"N1"_s, u"20260320"_s); // not a re-issue
    auto f = on(u"N1"_s);
    EXPECT_FALSE(f->doReturnCANCEL_HandMake());
    EXPECT_EQ(texts(), QStringList { u"XXX 這不是 退貨重開 收銀單"_s });

    // the next number of the re-issue already holds the offsetting bill
    addBill(prefix + u"0008"_s, u"20260320"_s, u"RET_GOOD='Y',POSNO_O='B1',STORENO_O='S01'"_s);
    auto g = on(reissue);
    g->doReturnCANCEL_HandMake();
    EXPECT_EQ(texts(), QStringList { u"XXX 單號"_s + prefix + u"0008  沖帳退貨已存在. 略過補產生"_s });
    EXPECT_EQ(offsetting().size(), 1);

    // an offsetting bill under another number is found by the duplicate test
    exec(u"UPDATE POSTA SET POSNO='"_s + prefix + u"0011' WHERE POSNO='"_s + prefix + u"0008'"_s);
    // Number 0011 does not follow 0007, so a look at the next number alone would miss it and write
    // a second bill.
    messages->clear();
    g->doReturnCANCEL_HandMake();
    EXPECT_EQ(texts(), QStringList { u"XXX 單號"_s + prefix + u"0011  沖帳退貨已存在. 略過補產生"_s });
    EXPECT_EQ(offsetting().size(), 1);

    // missing: written, then the points recounted; the message follows what the recount answered
    exec(u"DELETE FROM POSTA WHERE POSNO='"_s + prefix + u"0011'"_s);
    struct Case {
        bool succeeds;
        QString message;
    };
    // Both rounds start without an offsetting bill and must end with exactly one: a failed recount
    // does not undo the written bill. The method returns false even when all went well, so the
    // message is what tells the outcome.
    for (const Case &c : { Case { false, u"XXX 會員不存在"_s }, Case { true, u"紅利重計OK"_s } }) {
        removeOffsetting();
        messages->clear();
        g->calls.clear();
        g->batchSucceeds = c.succeeds;
        EXPECT_FALSE(g->doReturnCANCEL_HandMake());
        EXPECT_EQ(offsetting().size(), 1);
        // The points are updated before the recount opens. The balance is 500, equal to the
        // re-issue's BONUSOLD, not the 480 of a plain return, and the recount is limited to member
        // M1.
        EXPECT_EQ(g->calls,
            (QStringList { u"UpdateBonus M1 500"_s,
                u"Show 紅利點數重計作業(POSPB12) rgDate=20150101,20260320||rgVIPNO=M1"_s }));
        EXPECT_EQ(texts(), QStringList { c.message });
    }
    removeOffsetting();
    // B1 still names M1, so the outcome below shows that the member is taken from the re-issue.
    exec(u"UPDATE POSTA SET CNO='' WHERE POSNO='"_s + reissue + u"'"_s);
    // A new form is opened because g loaded its row before the member was cleared.
    auto k = on(reissue);
    k->doReturnCANCEL_HandMake();
    EXPECT_EQ(texts(), QStringList { u"OK.非會員不用重計紅利"_s });
}
