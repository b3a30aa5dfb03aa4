// The automatic discounts of a total (kinds A to E, H and J) as generated lines,
// and the promotion codes a new line takes, over promotion rows and bills of the
// company database.
#include "PosBillFixture.h"

#include <QScopeGuard>

using namespace qntest;

namespace {

class PosDiscounts : public PosBillFixture {
protected:
    // DISC is the item that the expected discount lines are written under. The class G1 is what
    // ME101 of the gift promotions refers to, and its name appears in the message about gifts not
    // taken.
    void SetUp() override
    {
        PosBillFixture::SetUp();
        item(u"DISC"_s, u"折讓"_s);
        exec(u"INSERT INTO INVMA (MA001,MA002,MA003) VALUES ('1','G1','贈品類')"_s);
    }
    // Relies on lines() starting a generated line with an asterisk. In "*DISC 1 -80 A1 N" the item
    // is followed by quantity, price, promotion code and, as the last word, the TB200 mark.
    static QStringList generated(TfrmPOSZI01 &f) { return lines(f).filter(QRegularExpression(u"^\\*"_s)); }
    // Reads the calls recorded by insertHand, for discounts that go through it. The fields stand
    // in the order of its parameters, so "DISC|||||Y|1|-100|HI" has four empty ones before TB201,
    // then quantity, price and BOUDLENO.
    QStringList inserted(const TestPOS &f) const { return f.calls.filter(u"insertHand|"_s); }
};

struct Line {
    QString item;
    double qty, price;
};

} // namespace

TEST_F(PosDiscounts, KindsAToEWriteOneDiscountLineEach)
{
    item(u"GIFT"_s, u"贈品"_s, u"MB005='G1'"_s);
    // One piece is free in each 2 + 1 = 3 counted: 5 pieces give one, 6 give two and 2 give none.
    promo(u"A1"_s, u"A"_s, u"QTY_BUY=2,QTY_SEND=1"_s);
    promo(u"B1"_s, u"B"_s, u"QTYB=3,QTY_MONEY=250"_s);
    // Two bought pieces earn one of class G1, so 4 bought earn 2. With one GIFT on the bill its 30
    // is taken off and the other is reported as not taken, the (1) in the message.
    promo(u"C1"_s, u"C"_s, u"QTY_BUY=2,QTY_SEND=1,ME101='G1'"_s);
    // Two gifts at 40 and half price make 40 off; QTY_SEND=0 must not be read as no gifts at all.
    promo(u"D1"_s, u"D"_s, u"QTY_SEND=0,DISCOUNT=0.5,ME101='G1'"_s);
    // QTY_MONEY is the price of one piece here, 3 x (100 - 90) = 30 off, whereas for kind B above
    // it is the price of the whole set of three.
    promo(u"E1"_s, u"E"_s, u"QTY_BUY=3,QTY_MONEY=90"_s);
    promo(u"Z1"_s, u"A"_s, u"QTY_BUY=0,QTY_SEND=0"_s); // no divisor
    promo(u"X1"_s, u"A"_s, u"QTY_BUY=2,QTY_SEND=1,ENABLE='N'"_s);
    struct Case {
        QString code;
        QList<Line> lines;
        QStringList discount; // generated lines
        QStringList marks; // TB200 of the item lines
        QString message = {};
    };
    const QList<Case> cases {
        // the cheapest of 3 + 2 pieces is free
        { u"A1"_s, { { u"P1"_s, 3, 100 }, { u"P2"_s, 2, 80 } }, { u"*DISC 1 -80 A1 N"_s },
            { u"N"_s, u"Y"_s } },
        { u"A1"_s, { { u"P1"_s, 2, 100 } }, {}, { u"N"_s } },
        { u"A1"_s, { { u"P1"_s, 4, 100 }, { u"P2"_s, 2, 50 } }, { u"*DISC 1 -100 A1 N"_s },
            { u"N"_s, u"Y"_s } },
        // a returned piece lowers the count and is never free
        { u"A1"_s, { { u"P1"_s, 4, 100 }, { u"P2"_s, -1, 50 } }, { u"*DISC 1 -100 A1 N"_s },
            { u"Y"_s, u"N"_s } },
        // 3 pieces at 100 - 83.333
        { u"B1"_s, { { u"P1"_s, 4, 100 } }, { u"*DISC 1 -50 B1 N"_s }, { u"Y"_s } },
        { u"C1"_s, { { u"P1"_s, 4, 100 }, { u"GIFT"_s, 1, 30 } }, { u"*DISC 1 -30 C1 N"_s },
            { u"N"_s, u"Y"_s }, u"C1名:促銷物贈送未拿:G1贈品類(1)"_s },
        { u"D1"_s, { { u"P1"_s, 1, 100 }, { u"GIFT"_s, 2, 40 } }, { u"*DISC 1 -40 D1 N"_s },
            { u"N"_s, u"Y"_s } },
        { u"E1"_s, { { u"P1"_s, 3, 100 } }, { u"*DISC 1 -30 E1 N"_s }, { u"Y"_s } },
        { u"E1"_s, { { u"P1"_s, 2, 100 } }, {}, { u"N"_s } },
        { u"Z1"_s, { { u"P1"_s, 6, 100 } }, {}, { u"N"_s } },
        { u"X1"_s, { { u"P1"_s, 6, 100 } }, {}, { u"N"_s } },
    };
    int bill = 0;
    for (const Case &c : cases) {
        // A bill of its own per case keeps the lines of one case out of the next.
        const QString posNo = u"B"_s + QString::number(++bill);
        addBill(posNo, u"20260320"_s);
        for (const Line &l : c.lines)
            line(posNo, l.item, l.qty, l.price, u"MERCHTYPE='"_s + c.code + u"'"_s);
        // the previous total's line goes
        line(posNo, u"DISC"_s, 1, -999, u"TB201='Y',BOUDLENO='"_s + c.code + u"'"_s);
        auto f = billForm(posNo);
        // The second run starts from the line the first one wrote and must end with the same
        // result: the old discount is replaced, neither added to nor counted as goods.
        for (int run = 0; run < 2; ++run) {
            f->promos.FDiscountMsg.clear();
            f->BillDiscountA_F();
            const QString name = c.code + u" "_s + posNo + u" run "_s + QString::number(run);
            EXPECT_EQ(generated(*f), c.discount) << name.toStdString();
            QStringList marks;
            // Item lines only; the last word of each is its mark, Y where the line's pieces went
            // into the discount.
            for (const QString &l : lines(*f))
                if (!l.startsWith(u'*'))
                    marks << l.section(u' ', -1);
            EXPECT_EQ(marks, c.marks) << name.toStdString();
            EXPECT_EQ(f->promos.FDiscountMsg, c.message) << name.toStdString();
        }
    }
}

TEST_F(PosDiscounts, AMissingDiscountItemStopsOnlyItsLine)
{
    // Two pieces would make one free, but the discount item NONE is not found, so a message takes
    // the place of the line. E1 must still give its 100 - 90 = 10.
    promo(u"A1"_s, u"A"_s, u"QTY_BUY=1,QTY_SEND=1,MB001='NONE'"_s);
    promo(u"E1"_s, u"E"_s, u"QTY_BUY=1,QTY_MONEY=90"_s);
    addBill(u"B1"_s, u"20260320"_s);
    line(u"B1"_s, u"P1"_s, 2, 100, u"MERCHTYPE='A1'"_s);
    line(u"B1"_s, u"P2"_s, 1, 100, u"MERCHTYPE='E1'"_s);
    auto f = billForm(u"B1"_s);
    f->missing = QStringList { u"NONE"_s };
    f->BillDiscountA_F();
    EXPECT_EQ(generated(*f), QStringList { u"*DISC 1 -10 E1 N"_s });
    EXPECT_EQ(texts(), QStringList { u"錯誤:折讓品號NONE找不到!"_s });
}

TEST_F(PosDiscounts, KindHOnLinesTakesItsTierOrItsPayRate)
{
    // 2 x 1000 + 500 = 2500 reaches the 1000 tier but not the 3000 one and takes off 100 once. 800
    // is below both tiers, so the pay rate applies: 800 x 0.05 = 40.
    promo(u"H1"_s, u"H"_s,
        u"MEONY_BUYA=1000,MEONY_SENDA=100,MEONY_BUYB=3000,MEONY_SENDB=400,H_DISCOUNT=0.95"_s);
    promo(u"H2"_s, u"H"_s, u"MEONY_BUYA=1,MEONY_SENDA=70,ME112='Y'"_s); // members only
    struct Case {
        QList<Line> lines;
        QString code;
        QStringList calls;
    };
    const QList<Case> cases {
        { { { u"P1"_s, 2, 1000 }, { u"P2"_s, 1, 500 } }, u"H1"_s, { u"insertHand|DISC|||||Y|1|-100|HI"_s } },
        { { { u"P1"_s, 1, 800 } }, u"H1"_s, { u"insertHand|DISC|||||Y|1|-40|HI"_s } },
        { { { u"P1"_s, 1, 800 } }, u"H2"_s, {} },
    };
    int bill = 0;
    for (const Case &c : cases) {
        const QString posNo = u"B"_s + QString::number(++bill);
        addBill(posNo, u"20260320"_s);
        // MERCHTYPEI gets a value different from MERCHTYPE because the recorded discount must
        // carry this one, HI, as its BOUDLENO.
        for (const Line &l : c.lines)
            line(posNo, l.item, l.qty, l.price, u"MERCHTYPE='"_s + c.code + u"',MERCHTYPEI='HI'"_s);
        auto f = billForm(posNo);
        f->BillDiscountH();
        EXPECT_EQ(inserted(*f), c.calls) << posNo.toStdString();
    }
}

TEST_F(PosDiscounts, WholeBillHInOrderOfStartOnWhatIsLeft)
{
    // W1 starts first; W2 leaves its listed item X1 out; W3 is for members
    promo(u"W1"_s, u"H"_s, u"ALLUSE='Y',DATE1='20260301',MEONY_BUYA=1000,MEONY_SENDA=100"_s);
    // In the first case the bill of 1200 loses W1's 100, and W2 also leaves out X1 at 200. The 900
    // left reach the 500 tier, for 20. Without W1's deduction it would be 1000 and the tier of 50.
    promo(u"W2"_s, u"H"_s,
        u"ALLUSE='Y',DATE1='20260305',ME107='Y',MEONY_BUYA=500,MEONY_SENDA=20,MEONY_BUYB=1000,MEONY_SENDB=50"_s);
    // The threshold of 1 and the amount of 999 make a missed member check show at once. The bills
    // here carry no member.
    promo(u"W3"_s, u"H"_s, u"ALLUSE='Y',DATE1='20260302',ME112='Y',MEONY_BUYA=1,MEONY_SENDA=999"_s);
    exec(u"INSERT INTO POSMQ (MQ001,MQ002,MQ003) VALUES ('X1','1','W2')"_s);
    struct Case {
        QString set;
        QList<Line> lines;
        QStringList calls;
    };
    const QList<Case> cases {
        { QString(), { { u"P1"_s, 1, 1000 }, { u"X1"_s, 1, 200 } },
            { u"insertHand|DISC|||||Y|1|-100|W1"_s, u"insertHand|DISC|||||Y|1|-20|W2"_s } },
        // a re-issue is capped to the earlier bill plus the tier
        { u"RET_NEW='Y',DATE1_O='20260320',PRICE_O=500"_s, { { u"P1"_s, 1, 1200 } },
            { u"insertHand|DISC|||||Y|1|-20|W2"_s } },
        // the return difference earns the first promotion's tier once
        { u"PRICE_D=1000"_s, { { u"P1"_s, 1, 100 } }, { u"insertHand|DISC|||||Y|1|-100|W1"_s } },
    };
    int bill = 0;
    for (const Case &c : cases) {
        const QString posNo = u"B"_s + QString::number(++bill);
        addBill(posNo, u"20260320"_s, c.set);
        // The sum of the lines before any whole-bill discount, 1000 + 200 = 1200 in the first
        // case. It is handed over as both the first and the third argument.
        double total = 0;
        for (const Line &l : c.lines) {
            line(posNo, l.item, l.qty, l.price);
            total += l.qty * l.price;
        }
        auto f = billForm(posNo);
        f->BillDiscountH(total, 0, total);
        EXPECT_EQ(inserted(*f), c.calls) << c.set.toStdString();
    }
}

TEST_F(PosDiscounts, KindJCountsLinesThatCarryItAsSecondCode)
{
    // The three lines of one piece each reach the threshold of 3. Only P1 has J1 as its MERCHTYPE,
    // so a count that ignored MERCHTYPEM would stop at 1 and give nothing.
    promo(u"J1"_s, u"J"_s, u"MEONY_BUYA=3,MEONY_SENDA=30"_s);
    promo(u"A9"_s, u"A"_s, u"QTY_BUY=5,QTY_SEND=1"_s);
    addBill(u"B1"_s, u"20260320"_s);
    line(u"B1"_s, u"P1"_s, 1, 100, u"MERCHTYPE='J1'"_s);
    line(u"B1"_s, u"P2"_s, 1, 50, u"MERCHTYPE='A9',MERCHTYPEM='J1'"_s);
    line(u"B1"_s, u"P3"_s, 1, 10, u"MERCHTYPEM='J1'"_s);
    auto f = billForm(u"B1"_s);
    f->BillDiscountJ();
    EXPECT_EQ(generated(*f), QStringList { u"*DISC 1 -30 J1 N"_s });
    // Moves to the generated line, whose barcode is read next; without the assertion a failed
    // search would go on to check some other line.
    ASSERT_TRUE(f->qryHand1.locate(u"TB201"_s, u"Y"_s));
    // written with the second code; the line's item check then takes the item's barcode
    EXPECT_EQ(f->qryHand1.fieldByName(u"BARCODE"_s).asString(), u"DISC-BC"_s);
    // value(0) gives an empty string when no call was recorded, so the check fails without reading
    // outside the list.
    EXPECT_EQ(f->calls.value(0), u"DoProduct DISC-2"_s); // looked up by its second code first
}

TEST_F(PosDiscounts, ANewLineTakesItsPromotionCodes)
{
    dmMIS = dm.get();
    // dmMIS is a global pointer to the fixture's object. The guard clears it on every way out of
    // the test, so it cannot dangle once the fixture is gone.
    const auto restore = qScopeGuard([] { dmMIS = nullptr; });
    promo(u"MO"_s, u"A"_s, u"ME112='Y'"_s);
    promo(u"K1"_s, u"K"_s);
    promo(u"C1"_s, u"A"_s, u"CANMERGE='Y'"_s);
    promo(u"C2"_s, u"B"_s, u"CANMERGE='Y'"_s);
    promo(u"F1"_s, u"F"_s);
    promo(u"S1"_s, u"A"_s);
    promo(u"S2"_s, u"B"_s);
    promo(u"KS"_s, u"E"_s);
    promo(u"I1"_s, u"I"_s, u"CANMERGE='Y'"_s);
    promo(u"I2"_s, u"F"_s, u"CANMERGE='Y'"_s);
    promo(u"HX"_s, u"H"_s, u"ME107='Y'"_s); // a whole-bill exclusion list, no promotion of the item
    const QList<QPair<QString, QString>> listed { { u"I-MO"_s, u"MO"_s }, { u"I-K"_s, u"K1"_s },
        { u"I-CC"_s, u"C1"_s }, { u"I-CC"_s, u"C2"_s }, { u"I-F"_s, u"F1"_s }, { u"I-F"_s, u"HX"_s },
        { u"I-SS"_s, u"S1"_s }, { u"I-SS"_s, u"S2"_s }, { u"I-SI"_s, u"S1"_s }, { u"I-SI"_s, u"I1"_s },
        { u"I-SI"_s, u"I2"_s }, { u"I-SC"_s, u"KS"_s }, { u"I-SC"_s, u"C1"_s } };
    // MQ007 is A for K1 and B for the rest. It is expected back in TB208 only for I-K and I-SC;
    // the other items leave TB208 empty although their rows have a value.
    for (const auto &[item, code] : listed)
        exec(u"INSERT INTO POSMQ (MQ001,MQ002,MQ003,MQ007) VALUES ('"_s + item + u"','1','"_s + code
            + u"','"_s + (code == u"K1"_s ? u"A"_s : u"B"_s) + u"')"_s);
    struct Case {
        QString item, answers; // the lookups' answers, "|"-separated
        bool result;
        // The four fields joined in this order, so "S1|I2||" means S1 in MERCHTYPE, I2 in
        // MERCHTYPEI and nothing in the other two.
        QString codes; // MERCHTYPE MERCHTYPEI MERCHTYPEM TB208
    };
    const QList<Case> cases {
        { u"I-MO"_s, QString(), false, u"|||"_s },
        { u"I-K"_s, QString(), true, u"K1|||A"_s },
        { u"I-CC"_s, QString(), true, u"C1||C2|"_s },
        { u"I-F"_s, QString(), true, u"|F1||"_s },
        { u"I-SS"_s, u"2"_s, true, u"S2|||"_s }, // one of two single promotions
        { u"I-SS"_s, QString(), true, u"|||"_s }, // the choice cancelled
        { u"I-SI"_s, u"2"_s, true, u"S1|I2||"_s }, // single S1, and I2 chosen of two percentages
        { u"I-SC"_s, QString(), true, u"KS||C1|B"_s }, // a single pairing one and a combinable one
        { u"I-NONE"_s, QString(), true, u"|||"_s },
    };
    addBill(u"B1"_s, u"20260320"_s);
    for (const Case &c : cases)
        line(u"B1"_s, c.item, 1, 100);
    line(u"B1"_s, u"I-K"_s, 1, 100, u"MERCHTYPE='S1'"_s);
    auto f = billForm(u"B1"_s);
    // Record numbers start at 1 and follow the order in which the lines were added, one per case
    // and then the line that already has a code. A new case must keep its place in both loops.
    int row = 0;
    for (const Case &c : cases) {
        f->qryHand1.setRecNo(++row);
        messages->clear();
        // An empty preset stands for a cancelled choice. For I-SS it leaves all codes blank, and
        // the result is still true.
        if (!c.answers.isEmpty())
            messages->presetInputs(c.answers.split(u'|'));
        else
            messages->presetInputs({ QString() });
        // False is expected only for I-MO, whose single promotion is for members. An item with no
        // promotion at all gives true.
        EXPECT_EQ(f->checkPOSMQ(), c.result) << c.item.toStdString();
        // Finishes an edit that the check may have left open before the fields are read and the
        // record changes.
        f->qryHand1.checkBrowseMode();
        QStringList codes;
        for (const char *name : { "MERCHTYPE", "MERCHTYPEI", "MERCHTYPEM", "TB208" })
            codes << f->qryHand1.fieldByName(QString::fromLatin1(name)).asString();
        EXPECT_EQ(codes.join(u'|'), c.codes)
            << c.item.toStdString() << " " << texts().join(u'|').toStdString();
        messages->clear();
    }
    // a line with a code keeps it
    f->qryHand1.setRecNo(++row);
    // I-K would get K1 and an A in TB208, as in the second case; here S1 stays and TB208 remains
    // empty.
    EXPECT_TRUE(f->checkPOSMQ());
    EXPECT_EQ(f->qryHand1.fieldByName(u"MERCHTYPE"_s).asString(), u"S1"_s);
    EXPECT_EQ(f->qryHand1.fieldByName(u"TB208"_s).asString(), QString());
}

TEST_F(PosDiscounts, AllUsePromotionsOfKindIBeforeF)
{
    promo(u"AF"_s, u"F"_s, u"ALLUSE='Y'"_s);
    // AI2 is added before AI1, so that taking the lowest code differs from taking the first one
    // added.
    promo(u"AI2"_s, u"I"_s, u"ALLUSE='Y'"_s);
    promo(u"AI1"_s, u"I"_s, u"ALLUSE='Y'"_s);
    promo(u"AM"_s, u"F"_s, u"ALLUSE='Y',ME112='Y'"_s);
    addBill(u"B1"_s, u"20260320"_s);
    line(u"B1"_s, u"P1"_s, 1, 100);
    line(u"B1"_s, u"P2"_s, 1, 100, u"MERCHTYPE='S1'"_s);
    line(u"B1"_s, u"P3"_s, 1, 100);
    auto f = billForm(u"B1"_s);
    const auto codeI = [&f] {
        f->qryHand1.checkBrowseMode();
        return f->qryHand1.fieldByName(u"MERCHTYPEI"_s).asString();
    };
    f->qryHand1.setRecNo(1);
    EXPECT_TRUE(f->checkCMSME_AllUse(u"I"_s));
    EXPECT_TRUE(f->checkCMSME_AllUse(u"F"_s));
    EXPECT_EQ(codeI(), u"AI1"_s); // the lowest code, kept by the F check
    // This line already has S1 as MERCHTYPE. The check answers true but must leave MERCHTYPEI
    // empty.
    f->qryHand1.setRecNo(2);
    EXPECT_TRUE(f->checkCMSME_AllUse(u"I"_s));
    EXPECT_EQ(codeI(), QString());
    f->qryHand1.setRecNo(3);
    // No promotion of kind K applies to all items, so the answer is false and the line stays free
    // for the F check that follows.
    EXPECT_FALSE(f->checkCMSME_AllUse(u"K"_s));
    EXPECT_TRUE(f->checkCMSME_AllUse(u"F"_s));
    EXPECT_EQ(codeI(), u"AF"_s);
}
