// The promotions the cashier form applies at a total (kinds K, F, I, L and the
// feedback coupons G), the stimulus voucher and the promotion choice of a line,
// over promotion rows and bills of the company database.
#include "PosFixture.h"

#include "core/SqlBuilders.h"
#include "core/TextUtils.h"
#include "platform/AppServer.h"
#include "platform/Errors.h"

#include <QLabel>
#include <QScopeGuard>

using namespace qntest;

namespace {

// Seeds promotions, bills and lines, then calls the form's promotion steps and compares the calls
// that TestPOS records, mainly the insertHand entries for discount, coupon and gift lines. `promo`
// and `line` write rows with common defaults, and `open` selects a bill and clears the records, so
// that the checks see only what follows. Loaded promotion objects stay in the form between bills,
// so tests that reuse one form clear them by hand. The voucher test drives its promotion object
// without a form, and the last two tests cover choosing and typing in a promotion for a line.
class PosPromotion : public PosFixture {
protected:
    // A promotion of March; xSet: further columns as "A='x',B=1".
    void promo(
        const QString &xCode, const QString &xKind, const QString &xItem, const QString &xSet = QString())
    {
        // Unless xSet says otherwise, a promotion is enabled, runs through March and is not
        // limited to an area. Its name is the code followed by 名, which the expected messages rely
        // on.
        exec(u"INSERT INTO POSME (MERCHTYPE,MERCHNAME,KIND,ENABLE,DATE1,DATE2,MB001,ME110,ALLUSE,LIMITAREA) "
             u"VALUES ('"_s
            + xCode + u"','"_s + xCode + u"名"_s + u"','"_s + xKind + u"','Y','20260301','20260331','"_s
            + xItem + u"','N','Y','N')"_s);
        // Written as a second statement so that xSet can replace the defaults too, for example
        // ENABLE or DATE2.
        if (!xSet.isEmpty())
            exec(u"UPDATE POSME SET "_s + xSet + u" WHERE MERCHTYPE='"_s + xCode + u"'"_s);
    }
    // A bill line; xSet: further columns.
    void line(
        const QString &xPosNo, const QString &xItem, double xQty, double xPrice, const QString &xSet = {})
    {
        // The counter is not restarted for a new bill, so ITEM differs on each line added, and the
        // update below reaches only the line just written.
        const QString no = ZeroPadInt(++lineNo, 4);
        exec(u"INSERT INTO POSTB (STORENO,POSNO,ITEM,INVMB001,QTY,PRICE,TOTAL,TB201) VALUES ('S01','"_s
            + xPosNo + u"','"_s + no + u"','"_s + xItem + u"',"_s + QString::number(xQty) + u","_s
            + QString::number(xPrice) + u","_s + QString::number(xQty * xPrice) + u",'N')"_s);
        // TOTAL was already stored from xQty and xPrice; changing QTY or PRICE through xSet would
        // not recalculate it.
        if (!xSet.isEmpty())
            exec(u"UPDATE POSTB SET "_s + xSet + u" WHERE POSNO='"_s + xPosNo + u"' AND ITEM='"_s + no
                + u"'"_s);
    }
    // A failed ASSERT_TRUE returns only from this helper; the calling test goes on. The records
    // are cleared after DoHandOpen, so whatever opening the lines logged is not counted.
    void open(TestPOS &f, const QString &xPosNo)
    {
        ASSERT_TRUE(f.qryMaster.locate(u"POSNO"_s, xPosNo));
        f.DoHandOpen();
        f.calls.clear();
        messages->clear();
    }
    QStringList inserted(const TestPOS &f) const { return f.calls.filter(u"insertHand|"_s); }
};

} // namespace

TEST_F(PosPromotion, KindsKFAndIWriteTheirDiscountLines)
{
    item(u"K-ITEM"_s, u"配對折扣"_s);
    promo(u"K1"_s, u"K"_s, u"K-ITEM"_s, u"MEONY_BUYA=1,MEONY_SENDA=30,H_DISCOUNT=0.9"_s);
    // F1 takes 0.2 off 2 x 150, which gives -60. I1 takes 0.1 off 25, and the half in 2.5 goes to
    // the even 2.
    promo(u"F1"_s, u"F"_s, u"F-ITEM"_s, u"QTY_BUY=2,DISCOUNT=0.8"_s);
    promo(u"I1"_s, u"I"_s, u"I-ITEM"_s, u"DISCOUNT=0.9"_s);
    addBill(u"B1"_s, u"20260320"_s);
    line(u"B1"_s, u"P1"_s, 3, 100, u"MERCHTYPE='K1',TB208='A'"_s);
    line(u"B1"_s, u"P2"_s, 1, 50, u"MERCHTYPE='K1',TB208='B'"_s);
    line(u"B1"_s, u"P3"_s, 2, 150, u"MERCHTYPEI='F1'"_s);
    line(u"B1"_s, u"P4"_s, 1, 25, u"MERCHTYPEI='I1'"_s);
    addBill(u"B2"_s, u"20260320"_s);
    line(u"B2"_s, u"P3"_s, 1, 150, u"MERCHTYPEI='F1'"_s);
    auto f = form();
    open(*f, u"B1"_s);
    f->BillPromoK();
    f->BillPromoF();
    f->BillPromoI();
    // K: one pair earns 30, the two unpaired A pieces Round(2 x 100 x 0.1) = 20
    EXPECT_EQ(inserted(*f),
        (QStringList { u"insertHand|K-ITEM|配對折扣||K-ITEM-2|K1|Y|1|-50|"_s,
            u"insertHand|F-ITEM|||||Y|1|-60|F1"_s, u"insertHand|I-ITEM|||||Y|1|-2|I1"_s }));
    // F1 also marks the line it was calculated from, not just the discount line it adds.
    ASSERT_TRUE(f->qryHand1.locate(u"INVMB001"_s, u"P3"_s));
    EXPECT_EQ(f->qryHand1.fieldByName(u"TB200"_s).asString(), u"Y"_s);
    // below the minimum of kind F the total stops without a line
    open(*f, u"B2"_s);
    // One piece is below QTY_BUY=2, and the Abort has to come before a discount line is inserted.
    EXPECT_THROW(f->BillPromoF(), plat::Abort);
    EXPECT_TRUE(inserted(*f).isEmpty());
    EXPECT_TRUE(texts().contains(u"F1名 至少要買2件!"_s)) << texts().join(u'|').toStdString();
}

TEST_F(PosPromotion, BillCouponsOfKindL)
{
    item(u"C1"_s, u"九折券"_s);
    item(u"GIFT"_s, u"贈品"_s);
    item(u"B1"_s, u"生日券"_s);
    promo(u"L1"_s, u"L"_s, u"C1"_s, u"ME114='3',ME116=1000,DISCOUNT=0.9"_s);
    // The gift has two steps: 1 piece from 1000 and 2 pieces from 1800. It runs in April only, so
    // the March bills D1 and D2 never meet it.
    promo(u"L2"_s, u"L"_s, u"GIFT"_s,
        u"ME114='1',DATE1='20260401',DATE2='20260430',MEONY_BUYA=1000,MEONY_SENDA=1,MEONY_BUYB=1800,"
        u"MEONY_SENDB=2"_s);
    // the discount coupon: its line carries the discount of the rest of the bill
    addBill(u"D1"_s, u"20260320"_s);
    line(u"D1"_s, u"P1"_s, 1, 1000);
    line(u"D1"_s, u"C1"_s, 1, 0, u"TB209='L1'"_s);
    line(u"D1"_s, u"P2"_s, 1, 500);
    // below the minimum
    addBill(u"D2"_s, u"20260320"_s);
    line(u"D2"_s, u"P1"_s, 1, 900);
    line(u"D2"_s, u"C1"_s, 1, 0, u"TB209='L1'"_s);
    // a re-issue keeps the date of the first sale, when the gift promotion did not run
    addBill(u"D3"_s, u"20260410"_s, u"RET_NEW='Y',DATE1_O='20260320'"_s);
    // 2000 would reach the second step, so only the first sale's date, 20 March, keeps the gift
    // away.
    line(u"D3"_s, u"P1"_s, 1, 2000);
    // the gift variant counts the birthday coupon
    addBill(u"G1"_s, u"20260410"_s);
    // 1500 alone would earn one gift; with the 300 of the birthday coupon the bill reaches 1800
    // and earns two.
    line(u"G1"_s, u"P1"_s, 1, 1500);
    line(u"G1"_s, u"B1"_s, 1, 300);
    auto f = form();
    // Locating the coupon moves the cursor of qryHand1, so later code must not rely on the line
    // that was current before.
    const auto couponPrice = [&f] {
        EXPECT_TRUE(f->qryHand1.locate(u"INVMB001"_s, u"C1"_s));
        return f->qryHand1.fieldByName(u"PRICE"_s).asFloat();
    };
    open(*f, u"D1"_s);
    f->BillPromoL();
    // The other lines come to 1500, and 0.1 of that is 150, written as a negative price on the
    // coupon's own line.
    EXPECT_EQ(couponPrice(), -150);
    EXPECT_EQ(f->promos.promoL->MERCHTYPE, u"L1"_s);
    EXPECT_TRUE(texts().isEmpty()) << texts().join(u'|').toStdString();
    open(*f, u"D2"_s);
    // The form is shared by these bills and L1 is still loaded from D1; without clearing it, D2
    // could be judged by an old result.
    f->promos.promoL->clear();
    f->BillPromoL();
    EXPECT_EQ(couponPrice(), 0);
    EXPECT_EQ(texts(), QStringList { u"九折券未達打折標準:1000元"_s });
    open(*f, u"D3"_s);
    f->promos.promoL->clear();
    f->BillPromoL();
    EXPECT_TRUE(inserted(*f).isEmpty());
    open(*f, u"G1"_s);
    f->promos.promoL->clear();
    f->BillPromoL();
    // Compares the full record, not just the inserts: the gift's product is looked up before its
    // line is added.
    EXPECT_EQ(f->calls, (QStringList { u"DoProduct GIFT"_s, u"insertHand|GIFT|贈品||GIFT-2|L2|Y|2|0|"_s }));
    // two gift promotions on a day: none applies
    promo(u"L3"_s, u"L"_s, u"GIFT"_s, u"ME114='1',DATE1='20260401',DATE2='20260430'"_s);
    open(*f, u"G1"_s);
    f->promos.promoL->clear();
    f->BillPromoL();
    // Not even the product lookup runs, so the clash between L2 and L3 is settled before a gift is
    // prepared.
    EXPECT_TRUE(f->calls.isEmpty());
}

TEST_F(PosPromotion, FeedbackCouponsAtTheTotal)
{
    // The coupons a member holds are counted through the application server, so it has to be set
    // before a total is taken.
    Glb->ZTAppServer = plat::inProcessAppServerName();
    Glb->AppServerPort = 0;
    PosSet.AreaNO = u"N1"_s;
    item(u"G-ITEM"_s, u"回饋券"_s);
    // earned from the 1st to the 15th, redeemed from the 16th to the end of the month
    promo(u"G1"_s, u"G"_s, u"G-ITEM"_s,
        u"DATE2='20260315',QTY_MONEY=500,ME102='20260316',ME103='20260331',DISCOUNT=0.5"_s);
    // in another area only
    promo(u"G9"_s, u"G"_s, u"G-ITEM"_s, u"LIMITAREA='Y',QTY_MONEY=50"_s);
    // Were G9 not ruled out by its area, its low step of 50 would change the coupons expected
    // below.
    exec(u"INSERT INTO POSMR (MERCHTYPE,MR002) VALUES ('G9','S2')"_s);
    promo(u"X1"_s, u"A"_s, u"X-ITEM"_s, u"ME109='Y',MERCHNAME='週年慶'"_s);
    addBill(u"E1"_s, u"20260310"_s, u"CNO='M1'"_s);
    addBill(u"E2"_s, u"20260310"_s);
    // the member's coupons: 6 earned, 1 redeemed
    addBill(u"H1"_s, u"20260305"_s, u"CNO='M1'"_s);
    // Earned and redeemed coupons are lines of the same item with opposite quantities, so the
    // balance is their sum, 6 - 1 = 5.
    line(u"H1"_s, u"G-ITEM"_s, 6, 0, u"MERCHTYPE='G1'"_s);
    line(u"H1"_s, u"G-ITEM"_s, -1, 0, u"MERCHTYPE='G1'"_s);
    addBill(u"R1"_s, u"20260320"_s, u"CNO='M1'"_s);
    line(u"R1"_s, u"P1"_s, 1, 450);
    addBill(u"R2"_s, u"20260320"_s, u"CNO='M1'"_s);
    line(u"R2"_s, u"P1"_s, 1, 450, u"MERCHTYPE='X1'"_s);
    auto f = form();
    struct Case {
        QString posNo;
        double total;
        QStringList lines;
    };
    // 1200 holds two full steps of 500, so E1 earns 2 coupons at price 0. R1 pays with coupons:
    // two of 100 stay within half of 450, which is 225, although the member holds 5. The negative
    // quantity makes the line a deduction of 200.
    const QList<Case> cases {
        { u"E1"_s, 1200, { u"insertHand|G-ITEM|回饋券|G-ITEM-BC|G-ITEM-2|G1|Y|2|0|"_s } },
        { u"E1"_s, 500, {} }, // strictly above one step
        { u"E2"_s, 1200, {} }, // no member
        { u"R1"_s, 450, { u"insertHand|G-ITEM|回饋券|G-ITEM-BC|G-ITEM-2|G1|Y|-2|100|"_s } },
        { u"R2"_s, 450, {} }, // a promotion on the bill excludes coupons
    };
    for (const Case &c : cases) {
        open(*f, c.posNo);
        f->promos.promoG->clear();
        // The change stays for the cases after R1, so the order matters: with a step of 100, E1's
        // total of 500 would no longer lie below the first coupon.
        if (c.posNo == u"R1"_s)
            exec(u"UPDATE POSME SET QTY_MONEY=100 WHERE MERCHTYPE='G1'"_s);
        f->BillDiscountG(c.total);
        EXPECT_EQ(inserted(*f), c.lines) << c.posNo.toStdString() << ' ' << c.total;
    }
    EXPECT_EQ(f->lblTitle->text(), u"週年慶 不能同時使用回饋金"_s);
    EXPECT_EQ(f->promos.promoG->QTY, 5);
    // the title names the coupons a member may use
    open(*f, u"R1"_s);
    f->checkPOSME_G();
    EXPECT_EQ(f->lblTitle->text(), u"G1名 可用張數:5"_s);
    EXPECT_EQ(f->promos.promoG->POSNO, u"R1"_s);
    // a failing count leaves the member with none
    Glb->ZTAppServer = u"nowhere"_s;
    Glb->AppServerPort = 1;
    open(*f, u"R1"_s);
    f->promos.promoG->clear();
    f->BillDiscountG(450);
    EXPECT_TRUE(inserted(*f).isEmpty());
    // The clear() above also drops the 5 counted earlier, so a failed count cannot go on using
    // them.
    EXPECT_EQ(f->promos.promoG->QTY, 0);
    EXPECT_FALSE(texts().isEmpty()); // the data module reports the unreachable server
}

TEST_F(PosPromotion, StimulusVoucher)
{
    item(u"V1"_s, u"振興券折抵"_s);
    // The voucher is the row with ENABLE='N'; Z2, of the same kind and item but active, must not
    // be picked in its place.
    promo(u"Z1"_s, u"H"_s, u"V1"_s, u"ENABLE='N',MERCHNAME='振興券2026',H_DISCOUNT=0.5,ME112='Y'"_s);
    promo(u"Z2"_s, u"H"_s, u"V1"_s, u"MERCHNAME='振興券舊'"_s); // active: not the voucher
    TPromoZxq z(dm.get());
    z.Create(u"20260320"_s, dm->Query5, QString());
    EXPECT_TRUE(z.INVMB001.isEmpty()); // members only
    z.Create(u"20260320"_s, dm->Query5, u"M1"_s);
    EXPECT_EQ(z.noPromo, u"Z1"_s);
    EXPECT_EQ(z.noPromoName, u"振興券2026"_s);
    EXPECT_EQ(z.MB002, u"振興券折抵"_s);
    EXPECT_EQ(z.calcDiscount(5), 2); // halves to the even number
    plat::db::Dataset lines;
    for (const char *name : { "INVMB001", "MB002", "TB200", "TB201", "BOUDLENO" })
        lines.addField(QString::fromLatin1(name), plat::db::FieldType::String, 20);
    for (const char *name : { "QTY", "PRICE", "MB097" })
        lines.addField(QString::fromLatin1(name), plat::db::FieldType::Float);
    lines.createDataSet();
    // Both lines start at -1, so it shows which of them geneBonus rewrites.
    for (const QString &code : { u"P1"_s, u"V1"_s }) {
        lines.append();
        lines.fieldByName(u"INVMB001"_s).setAsString(code);
        lines.fieldByName(u"PRICE"_s).setAsFloat(-1);
        lines.post();
    }
    // The call returns the deduction as a positive 500, half of 1000, and writes it as a negative
    // price on the V1 line alone.
    EXPECT_EQ(z.geneBonus(lines, 1000), 500);
    QStringList rows;
    for (lines.first(); !lines.eof(); lines.next())
        rows << lines.fieldByName(u"INVMB001"_s).asString() + u' ' + lines.fieldByName(u"PRICE"_s).asString();
    EXPECT_EQ(rows, (QStringList { u"P1 -1"_s, u"V1 -500"_s }));
    z.Create(u"20260401"_s, dm->Query5, u"M1"_s); // out of its period
    // The same object held Z1 before, so Create has to drop the old voucher when none is valid on
    // the new date; V1 is still among the lines and would otherwise earn 500 again.
    EXPECT_EQ(z.geneBonus(lines, 1000), 0);
}

TEST_F(PosPromotion, PromotionChoiceOfALine)
{
    runScript(dm->SysConnection, u"seed/system/OpenWin_cashier.SQL"_s);
    // The form reaches the data module through this global; the guard resets it before the module
    // is gone, also when an ASSERT ends the test early.
    dmMIS = dm.get();
    const auto restore = qScopeGuard([] { dmMIS = nullptr; });
    promo(u"I1"_s, u"I"_s, u"I-ITEM"_s);
    promo(u"A1"_s, u"A"_s, u"A-ITEM"_s);
    promo(u"H1"_s, u"H"_s, u"H-ITEM"_s, u"ME107='Y'"_s); // whole-bill only
    promo(u"A2"_s, u"A"_s, u"A-ITEM"_s, u"ENABLE='N'"_s);
    promo(u"K1"_s, u"K"_s, u"K-ITEM"_s); // a kind not offered
    promo(u"A3"_s, u"A"_s, u"A-ITEM"_s, u"LIMITAREA='Y'"_s);
    exec(u"INSERT INTO POSMR (MERCHTYPE,MR002) VALUES ('A3','S2')"_s);
    // All six promotions are linked to P1, so those left out of the list are left out by their own
    // settings and not for want of a link.
    for (const QString &code : { u"I1"_s, u"A1"_s, u"H1"_s, u"A2"_s, u"A3"_s, u"K1"_s })
        exec(u"INSERT INTO POSMQ (MQ001,MQ002,MQ003) VALUES ('P1','1','"_s + code + u"')"_s);
    addBill(u"B1"_s, u"20260320"_s);
    line(u"B1"_s, u"P1"_s, 1, 100);
    PosSet.AreaNO = u"N1"_s;
    auto f = form();
    open(*f, u"B1"_s);
    struct Case {
        QString answer, merchType, merchTypeI;
    };
    // the rows offered: A1, I1
    const QList<Case> cases {
        { u"1"_s, u"A1"_s, QString() }, { u"2"_s, u"A1"_s, u"I1"_s },
        { QString(), u"A1"_s, u"I1"_s }, // nothing picked
    };
    // The cases build on one another, as the line is not reopened: A1 goes into MERCHTYPE, I1 then
    // goes into MERCHTYPEI beside it, and an empty answer keeps both.
    for (const Case &c : cases) {
        messages->clear();
        // The answer must be queued before the call, because ItemMERCHTYPE asks for it while it
        // runs.
        messages->presetInputs({ c.answer });
        f->ItemMERCHTYPE();
        EXPECT_EQ(f->qryHand1.fieldByName(u"MERCHTYPE"_s).asString(), c.merchType) << c.answer.toStdString();
        EXPECT_EQ(f->qryHand1.fieldByName(u"MERCHTYPEI"_s).asString(), c.merchTypeI)
            << c.answer.toStdString();
    }
    // Stops here when no prompt was recorded, as first() needs an entry. Messages are cleared in
    // each round, so this is the prompt of the last case.
    ASSERT_FALSE(messages->recorded().isEmpty()) << texts().join(u'|').toStdString();
    const QString prompt = messages->recorded().first().request.text;
    for (const char *code : { "H1", "A2", "A3", "K1" })
        EXPECT_FALSE(prompt.contains(QString::fromLatin1(code))) << prompt.toStdString();
    EXPECT_EQ(f->lblTitle->text(), u"促銷代號: I1"_s);
    EXPECT_EQ(f->iStatus, 3);
}

TEST_F(PosPromotion, ManualPromotionEntryAddsTheLineItAnswers)
{
    runScript(dm->SysConnection, u"seed/system/OpenWin_cashier.SQL"_s); // the promotion code check
    promo(u"P9"_s, u"A"_s, u"P1"_s);
    addBill(u"B1"_s, u"20260320"_s);
    line(u"B1"_s, u"P1"_s, 1, 100);
    auto f = form();
    open(*f, u"B1"_s);
    struct Case {
        QString answer;
        QStringList calls;
        QString price, merchType;
    };
    const QString shown = u"Show 人工促銷輸入(POSPQ07) POSPQ07 edType=A modal"_s;
    // The answer holds a flag, barcode, price and promotion code. Only the flag Y starts a new
    // line and puts 35 and P9 on it; after N or an empty answer the current line is still the
    // stored one at 100.
    const QList<Case> cases {
        { u"Y,4710001,35,P9"_s, { shown, u"NewItem"_s, u"SetBarCode 4710001"_s }, u"35"_s, u"P9"_s },
        { u"N,4710001,35,P9"_s, { shown }, u"100"_s, QString() }, // not taken
        { QString(), { shown }, u"100"_s, QString() }, // closed without an answer
    };
    for (const Case &c : cases) {
        f->calls.clear();
        // Stands in for what the dialog would leave behind, so it has to be set before DoPOSME
        // opens it.
        CallWork->batchMessage = c.answer;
        f->DoPOSME(u"A"_s);
        EXPECT_EQ(f->calls, c.calls) << c.answer.toStdString();
        EXPECT_EQ(f->qryHand1.fieldByName(u"PRICE"_s).asString(), c.price) << c.answer.toStdString();
        EXPECT_EQ(f->qryHand1.fieldByName(u"MERCHTYPE"_s).asString(), c.merchType) << c.answer.toStdString();
        // Drops the line the first case left pending; otherwise the next case would read its 35
        // and P9 instead of the stored line.
        if (f->qryHand1.state() != plat::db::DataSetState::Browse)
            f->qryHand1.cancel();
    }
    f->calls.clear();
    f->DoPOSPQ03();
    // Only the first two words of the call are compared, so further arguments of Show are left
    // open.
    EXPECT_EQ(f->calls.value(0).section(u' ', 0, 1), u"Show 門市下傳會員資料(POSPQ03)"_s);
}
