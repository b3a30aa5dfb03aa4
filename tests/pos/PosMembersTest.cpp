// Members on a cashier bill: level, points and customer code, the points a bill
// earns, paying with points, and the birthday coupon's refusals.
#include "PosBillFixture.h"

#include "core/DateKinds.h"
#include "platform/Errors.h"

#include <QScopeGuard>

using namespace qntest;

namespace {

// Drives the cashier form through the member steps of a bill, from looking the member up to
// earning points, redeeming them and using a birthday coupon. Four seeded members differ in
// points, level, creation date, last coupon and birthday, so that each rule has one member who
// meets it and one who does not. Each case stores its own bill and opens a form on it, then checks
// the header fields, the title label and the recorded messages. A refusal that stops the work
// arrives as plat::Abort after its message.
class PosMembers : public PosBillFixture {
protected:
    void SetUp() override
    {
        PosBillFixture::SetUp();
        // number, points, level, customer, created, last coupon, employee, birthday
        exec(u"INSERT INTO POSMF (VIPNO,NAME,MF003,MF004,MF014,CREATE_DATE,MF023,MF002,MMDD) VALUES "
             u"('M1','王小明',3000,'B','CUS1','20250101','20250405','','0315'),"
             u"('M2','李員工',8000,'','','20250101','','E1','0512'),"
             u"('M3','陳新人',0,'','','20260305','','','0301'),"
             u"('M4','林老客',500,'C','','20240101','20260110','','0320')"_s);
        // Five different codes, so that the TA058 value a case ends with tells which column it was
        // taken from.
        exec(
            u"UPDATE POSMC SET MC006='C6',MC008='C8',MC009='C9',MC042='C42',MC043='C43' WHERE MC001='S01'"_s);
        item(u"BDAY"_s, u"生日券500"_s);
    }
    QString header(TfrmPOSZI01 &f, const QString &xName) { return f.qryMaster.fieldByName(xName).asString(); }
};

} // namespace

TEST_F(PosMembers, LevelPointsAndCustomerCodeOfTheMember)
{
    struct Case {
        QString custom, member, cusLevel;
        QString points, level, ta058, created, lastUse;
    };
    // TA058 depends on CustomID. QN takes the member's own code and leaves the seeded T0 when the
    // member is not found. RW_POS ignores CUS1 and takes a store code: MC006 without a member,
    // MC042 for an employee, otherwise MC043, MC008 or MC009 for CUSLEVEL 1, 2 or 3. An empty
    // MF004 gives level A, as M2 shows.
    const QList<Case> cases {
        { u"QN"_s, u"M1"_s, u"1"_s, u"3000"_s, u"B"_s, u"CUS1"_s, u"20250101"_s, u"20250405"_s },
        { u"QN"_s, u"M9"_s, u"1"_s, u"0"_s, u"A"_s, u"T0"_s, QString(), QString() }, // not found
        { u"RW_POS"_s, QString(), u"1"_s, u"0"_s, u"A"_s, u"C6"_s, QString(), QString() },
        { u"RW_POS"_s, u"M2"_s, u"1"_s, u"8000"_s, u"A"_s, u"C42"_s, u"20250101"_s, QString() }, // employee
        { u"RW_POS"_s, u"M1"_s, u"1"_s, u"3000"_s, u"B"_s, u"C43"_s, u"20250101"_s, u"20250405"_s },
        { u"RW_POS"_s, u"M1"_s, u"2"_s, u"3000"_s, u"B"_s, u"C8"_s, u"20250101"_s, u"20250405"_s },
        { u"RW_POS"_s, u"M1"_s, u"3"_s, u"3000"_s, u"B"_s, u"C9"_s, u"20250101"_s, u"20250405"_s },
    };
    int bill = 0;
    for (const Case &c : cases) {
        glb.glb.CustomID = c.custom;
        const QString posNo = u"B"_s + QString::number(++bill);
        addBill(posNo, u"20260320"_s, u"TA058='T0',CUSLEVEL='"_s + c.cusLevel + u"'"_s);
        auto f = billForm(posNo);
        const QString name = c.custom + u' ' + c.member + u' ' + c.cusLevel;
        // Only the points are returned; the level arrives in `bill` and the rest in the header, so
        // the checks below depend on this call having run.
        EXPECT_EQ(f->GetBonusLevel(c.member), c.points) << name.toStdString();
        EXPECT_EQ(f->bill.BonusLevel, c.level) << name.toStdString();
        EXPECT_EQ(header(*f, u"TA058"_s), c.ta058) << name.toStdString();
        EXPECT_EQ(header(*f, u"BONUSOLD"_s), c.points) << name.toStdString();
        EXPECT_EQ(header(*f, u"POSMF_CREATE"_s), c.created) << name.toStdString();
        EXPECT_EQ(header(*f, u"POSMF023"_s), c.lastUse) << name.toStdString();
    }
}

TEST_F(PosMembers, PointsEarnedReplaceTheBillsLedger)
{
    exec(u"INSERT INTO POSMS (MS001,MS002,MS003,MS004,MS005,MS007,MS008,MS010,MS014,MS038) VALUES "
         u"('R1','消費','A','20260101','20261231','Y',30,100,'Y','N')"_s);
    // The 99 points already in the ledger tell replacing from adding: B1 must end with 10, not
    // 109.
    exec(u"INSERT INTO POSLD (LD001,LD002,LD003,LD004,LD014,LD006) VALUES "
         u"('S01','B1','0001','20260320','M1',99),"
         u"('S01','B2','0001','20260320','M4',99)"_s);
    addBill(u"B1"_s, u"20260320"_s, u"CNO='M1',TOTAL=1000"_s);
    // the offsetting return keeps its points
    addBill(u"B2"_s, u"20260320"_s, u"CNO='M4',TOTAL=1000,RET_GOOD='Y',POSNO_O='B0',BONUSALL=7"_s);
    auto f = billForm(u"B1"_s);
    // Set by hand because GetBonusLevel is not called here. M1's own level is B, while rule R1
    // carries A in MS003.
    f->bill.BonusLevel = u"A"_s;
    EXPECT_EQ(f->GetBonusAll(), 10);
    EXPECT_EQ(header(*f, u"BONUSALL"_s), u"10"_s);
    EXPECT_EQ(rows(u"SELECT LD014,LD006 FROM POSLD WHERE LD002='B1'"_s), QStringList { u"M1|10"_s });
    // Drops a pending header change before the cursor leaves B1, so that moving to B2 does not
    // store it.
    f->qryMaster.cancel();
    ASSERT_TRUE(f->qryMaster.locate(u"POSNO"_s, u"B2"_s));
    // Level A is still set and the total is again 1000, so a fresh calculation would give 10; the
    // 7 shows that BONUSALL was kept.
    EXPECT_EQ(f->GetBonusAll(), 7);
    EXPECT_EQ(rows(u"SELECT LD006 FROM POSLD WHERE LD002='B2'"_s), QStringList { u"99"_s });
}

TEST_F(PosMembers, PayingWithPoints)
{
    promo(u"NB"_s, u"A"_s, u"ME108='Y'"_s); // refuses points
    promo(u"NM"_s, u"A"_s, u"ME108='Y',ME112='Y'"_s);
    struct Case {
        QString input, owned, promotion;
        QString ta050, bonusDis;
        QString message;
    };
    // Ten points make one dollar, and at most 0.5 x 1000 = 500 may be paid with points. So 3000
    // points pay 300, while 8000, worth 800, are cut to 500 and use 5000. Typing 4000 with 3000
    // owned leaves the old 7 and 70 in place.
    const QList<Case> cases {
        { QString(), u"3000"_s, QString(), u"300"_s, u"3000"_s, QString() },
        { QString(), u"8000"_s, QString(), u"500"_s, u"5000"_s, QString() },
        { u"1000"_s, u"3000"_s, QString(), u"100"_s, u"1000"_s, QString() },
        { u"4000"_s, u"3000"_s, QString(), u"7"_s, u"70"_s, u"錯誤! 輸入抵用點數大於 原有紅利點數."_s },
        { u"x"_s, u"3000"_s, QString(), u"300"_s, u"3000"_s, QString() }, // not a number: all points
    };
    int bill = 0;
    for (const Case &c : cases) {
        const QString posNo = u"B"_s + QString::number(++bill);
        // The starting 7 and 70 match no calculated result, so an untouched header can be told
        // from a rewritten one.
        addBill(posNo, u"20260320"_s,
            u"CNO='M1',TAXTOTAL=1000,BONUSOLD="_s + c.owned + u",TA050=7,BONUSDIS=70"_s);
        line(posNo, u"P1"_s, 1, 1000);
        auto f = billForm(posNo);
        f->bill.BonusOneDollar = 10;
        f->bill.BonusDiscountRate = 0.5;
        f->qryMaster.edit();
        f->SetInputText(c.input);
        f->DoBonusDiscount(false);
        EXPECT_EQ(header(*f, u"TA050"_s), c.ta050) << c.input.toStdString();
        EXPECT_EQ(header(*f, u"BONUSDIS"_s), c.bonusDis) << c.input.toStdString();
        // value(0) gives a null string when nothing was recorded, so the same comparison serves
        // accepted and refused cases.
        EXPECT_EQ(texts().value(0), c.message) << c.input.toStdString();
        // The input is emptied after a refusal too, so that a rejected number is not left for the
        // next entry.
        EXPECT_EQ(f->InputText(), QString());
    }

    // a promotion refusing points sets the redemption back to 0 and abandons
    addBill(u"BN"_s, u"20260320"_s, u"CNO='M1',TAXTOTAL=1000,BONUSOLD=3000,TA050=300,BONUSDIS=3000"_s);
    line(u"BN"_s, u"P1"_s, 1, 1000, u"MERCHTYPE='NB'"_s);
    auto f = billForm(u"BN"_s);
    f->bill.BonusOneDollar = 10;
    f->qryMaster.edit();
    f->SetInputText(u"100"_s);
    // By the time the Abort arrives, the old 300 and 3000 are already 0 and BillTotal has been
    // called once, as the checks below confirm.
    EXPECT_THROW(f->DoBonusDiscount(true), plat::Abort);
    const QString refusal = u"NB名 不能同時使用紅利點數.程式自動請將[紅利兌現]設為0.請再小計"_s;
    EXPECT_EQ(texts(), QStringList { refusal });
    EXPECT_EQ(f->lblTitle->text(), refusal);
    EXPECT_EQ(header(*f, u"TA050"_s), u"0"_s);
    EXPECT_EQ(header(*f, u"BONUSDIS"_s), u"0"_s);
    EXPECT_EQ(f->calls, (QStringList { u"BillTotal"_s }));

    // a members-only one refuses only on a member's bill
    TBonus bonus;
    // Gives TBonus its promotion rows through the form's own OpenPOSME, for a fixed day. It holds
    // `f` by reference, so the form must outlive it.
    const auto reader = [&f](const QString &xCode) { return f->OpenPOSME(xCode, u"20260320"_s); };
    // Swaps the refusing NB for NM on the same line and posts it, so that getPOSME reads the
    // stored line.
    f->qryHand1.edit();
    f->qryHand1.fieldByName(u"MERCHTYPE"_s).setAsString(u"NM"_s);
    f->qryHand1.post();
    // getPOSME is called again for each member number, because the answer of checkBonus depends on
    // the member it was last given. Redeeming 0 points passes even where 100 are refused.
    bonus.getPOSME(reader, f->qryHand1, QString());
    EXPECT_TRUE(bonus.checkBonus(100, nullptr, nullptr));
    bonus.getPOSME(reader, f->qryHand1, u"M1"_s);
    EXPECT_FALSE(bonus.checkBonus(100, nullptr, nullptr));
    EXPECT_TRUE(bonus.checkBonus(0, nullptr, nullptr));

    // a settled bill is not changed
    f->qryMaster.cancel();
    messages->clear();
    // A header that is not in edit state counts as settled here, which is why the earlier cases
    // call edit() before redeeming.
    f->DoBonusDiscount(false);
    EXPECT_EQ(f->lblTitle->text(), u"錯誤:已結帳完成!不可再修改."_s);
}

TEST_F(PosMembers, BirthdayCouponOnALine)
{
    // The global must point at this test's data module while the form works, and the guard resets
    // it on every way out, so that no later test meets a pointer to a destroyed module.
    dmMIS = dm.get();
    const auto restore = qScopeGuard([] { dmMIS = nullptr; });
    // M1 used one this month on bill U1; a void bill and another store do not count
    addBill(u"U1"_s, u"20260302"_s, u"CNO='M1'"_s);
    line(u"U1"_s, u"BDAY"_s, 1, -500);
    // Gives M4 a coupon line in the same month whose bill is cancelled, so M4's case below passes
    // only if void bills are left out.
    addBill(u"U2"_s, u"20260303"_s, u"CNO='M4',CANCEL='Y'"_s);
    line(u"U2"_s, u"BDAY"_s, 1, -500);
    struct Case {
        QString set, item, message;
    };
    // The bills are dated in March. M2's birthday is in May, M1 already used a coupon on U1, and
    // M3 was created on 5 March, which even RET_NEW='Y' does not excuse. M4 passes although its
    // last coupon date is in January of this year; that rule is applied at the total, not on the
    // line.
    const QList<Case> cases {
        { QString(), u"BDAY"_s, u"使用生日卡需先輸入會員代號."_s },
        { u"CNO='M2'"_s, u"BDAY"_s, u"生日是05月.現在不能用."_s },
        { u"CNO='M1'"_s, u"BDAY"_s, u"本月已在本店使用生日券消費過.收銀單號:U1"_s },
        { u"CNO='M1',RET_NEW='Y'"_s, u"BDAY"_s, QString() }, // a re-issue may
        { u"CNO='M3',RET_NEW='Y',POSNO_O='U9'"_s, u"BDAY"_s,
            u"當月建檔的會員當月不能使用生日券(收付帳也不行)."_s },
        { u"CNO='M4'"_s, u"BDAY"_s, QString() }, { QString(), u"P1"_s, QString() }, // no coupon
    };
    item(u"P1"_s, u"一般商品"_s);
    int bill = 0;
    for (const Case &c : cases) {
        const QString posNo = u"B"_s + QString::number(++bill);
        addBill(posNo, u"20260320"_s, c.set);
        auto f = billForm(posNo);
        // the line being entered
        f->qryHand1.append();
        // The line is not stored yet, so the fields the check may look at are filled by hand.
        f->qryHand1.fieldByName(u"INVMB001"_s).setAsString(c.item);
        f->qryHand1.fieldByName(u"MB002"_s).setAsString(c.item == u"BDAY"_s ? u"生日券500"_s : u"一般商品"_s);
        f->qryHand1.fieldByName(u"BARCODE"_s).setAsString(c.item + u"-BC"_s);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(f->checkBirthdayCardPid(c.item))
                << c.set.toStdString() << texts().join(u'|').toStdString();
            // An accepted line stays in Insert state: the check neither posts nor cancels it.
            EXPECT_EQ(f->qryHand1.state(), plat::db::DataSetState::Insert);
        } else {
            EXPECT_THROW(f->checkBirthdayCardPid(c.item), plat::Abort) << c.set.toStdString();
            EXPECT_EQ(f->lblTitle->text(), c.message) << c.set.toStdString();
            // The bill has no stored lines, so an empty dataset means the pending one was dropped.
            EXPECT_TRUE(f->qryHand1.isEmpty()) << c.set.toStdString(); // the line is not kept
        }
        EXPECT_EQ(texts(), c.message.isEmpty() ? QStringList() : QStringList { c.message })
            << c.set.toStdString();
    }
}

TEST_F(PosMembers, BirthdayCouponAtTheTotal)
{
    struct Case {
        QString set;
        double amount;
        bool coupon;
        QString message;
    };
    // The date goes through YmdToDisplay, so the expected text follows the program's display
    // format.
    const QString used
        = u"生日券已於 "_s + YmdToDisplay(u"20260110"_s) + u" 時使用過，今年不得再使用生日券"_s;
    // The limit applies to the amount after the coupon: 2400 of goods less 500 leaves 1900 and is
    // refused. M1's last coupon was in 2025 and does not block 2026, while M4's from January does
    // unless the bill has a return kind.
    const QList<Case> cases {
        { u"CNO='M1'"_s, 2500, true, QString() },
        { u"CNO='M1'"_s, 1900, true, u"使用生日券消費需大於等於2000元."_s },
        { u"CNO='M1'"_s, 1900, false, QString() },
        { u"CNO='M3'"_s, 2500, true, u"會員新建檔時，當月不得使用生日券，需隔月方可使用生日券"_s },
        { u"CNO='M4'"_s, 2500, true, used },
        { u"CNO='M4',RET_NEW='Y'"_s, 2500, true, QString() }, // a bill with a return kind
    };
    int bill = 0;
    for (const Case &c : cases) {
        const QString posNo = u"B"_s + QString::number(++bill);
        addBill(posNo, u"20260320"_s, c.set);
        line(posNo, u"P1"_s, 1, c.amount + 500);
        // P2 takes the same 500 off, so the two 1900 cases differ only in whether the line is a
        // coupon.
        line(posNo, c.coupon ? u"BDAY"_s : u"P2"_s, 1, -500);
        auto f = billForm(posNo);
        double total = 0;
        if (c.message.isEmpty()) {
            EXPECT_TRUE(f->useBirthdayCard(total)) << c.set.toStdString();
        } else {
            EXPECT_THROW(f->useBirthdayCard(total), plat::Abort) << c.set.toStdString();
            EXPECT_EQ(f->lblTitle->text(), c.message);
        }
        // The amount is handed back even when the call throws, so it has to be calculated before
        // the checks.
        EXPECT_EQ(total, c.amount) << c.set.toStdString();
        EXPECT_EQ(texts(), c.message.isEmpty() ? QStringList() : QStringList { c.message })
            << c.set.toStdString();
    }
}

TEST_F(PosMembers, ItemPointsPerMemberLevel)
{
    // E2 holds 9 for the same item, so a lookup that ignored the promotion code could return the
    // wrong row.
    exec(
        u"INSERT INTO POSMT (MT001,MT002,MT003,MT004,MT005,MT006) VALUES ('E1','P1',1,2,3,4),('E2','P1',9,9,9,9)"_s);
    addBill(u"B1"_s, u"20260320"_s);
    auto f = billForm(u"B1"_s);
    QVariant out;
    f->GetCheckData(nullptr, u"POSMT"_s, u"V01"_s, QVariantList { u"E1"_s, u"P1"_s }, out);
    // The first element counts the values behind it, here the item and its four level points,
    // which come back as strings.
    EXPECT_EQ(out.toList(), (QVariantList { 5, u"P1"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s }));
    f->GetCheckData(nullptr, u"POSMT"_s, u"V01"_s, QVariantList { u"E1"_s, u"P2"_s }, out);
    // Reads 0 both for a leading 0 and for an empty list, as value(0) does not fail when there is
    // no element.
    EXPECT_EQ(out.toList().value(0).toInt(), 0);
}
