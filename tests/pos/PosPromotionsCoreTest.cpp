// The promotions of a total without a form: the discount lines of kinds A to E
// and J written on the bill, the lines of kinds H, K, F, I and G asked of the
// host, and the promotion codes a new line takes.
#include "PosCoreFixture.h"

#include "platform/Errors.h"

using namespace qntest;

namespace {

class PosPromotionsCore : public PosCoreFixture {
protected:
    void SetUp() override
    {
        PosCoreFixture::SetUp();
        item(u"DISC"_s, u"折讓"_s);
    }
    // The generated lines: item, quantity, price and bundle.
    QStringList generated()
    {
        QStringList out;
        for (lines.first(); !lines.eof(); lines.next())
            if (lines.fieldByName(u"TB201"_s).asString() == u"Y"_s)
                out << QStringList { lines.fieldByName(u"INVMB001"_s).asString(),
                    lines.fieldByName(u"QTY"_s).asString(), lines.fieldByName(u"PRICE"_s).asString(),
                    lines.fieldByName(u"BOUDLENO"_s).asString() }
                           .join(u' ');
        return out;
    }
    QStringList inserted() const { return host.calls.filter(u"insertHand|"_s); }
};

} // namespace

TEST_F(PosPromotionsCore, ATotalsPromotionsOnOneBill)
{
    promo(u"A1"_s, u"A"_s, u"QTY_BUY=2,QTY_SEND=1"_s);
    promo(u"J1"_s, u"J"_s, u"MEONY_BUYA=2,MEONY_SENDA=15"_s);
    promo(u"H1"_s, u"H"_s, u"MEONY_BUYA=100,MEONY_SENDA=10"_s);
    promo(u"W1"_s, u"H"_s, u"ALLUSE='Y',MEONY_BUYA=500,MEONY_SENDA=50"_s);
    addBill(u"B1"_s, u"20260320"_s);
    line(u"B1"_s, u"P1"_s, 3, 100, u"MERCHTYPE='A1'"_s);
    line(u"B1"_s, u"P2"_s, 2, 60, u"MERCHTYPE='J1'"_s);
    line(u"B1"_s, u"P3"_s, 1, 150, u"MERCHTYPE='H1'"_s);
    line(u"B1"_s, u"DISC"_s, 1, -999, u"TB201='Y',BOUDLENO='A1'"_s); // the previous total's line
    open(u"B1"_s);
    master.edit();

    // twice: the previous discount lines are replaced, not added to
    for (int run = 0; run < 2; ++run) {
        host.calls.clear();
        promos->BillDiscountA_F();
        EXPECT_EQ(generated(), QStringList { u"DISC 1 -100 A1"_s }) << run;
        EXPECT_EQ(column(lines, u"TB200"_s), (QStringList { u"Y"_s, u"N"_s, u"N"_s, QString() })) << run;
    }
    promos->BillDiscountJ();
    EXPECT_EQ(generated(), (QStringList { u"DISC 1 -100 A1"_s, u"DISC 1 -15 J1"_s }));
    EXPECT_EQ(
        host.calls.filter(u"DoProduct"_s), (QStringList { u"DoProduct DISC"_s, u"DoProduct DISC-2"_s }));

    // kind H on its line, then the whole bill on what is left: 300 + 120 + 150 - 115 - 10
    const PosLineSums sums = promos->LineTotals();
    EXPECT_EQ(sums.total, 455);
    promos->BillDiscountH(sums.total);
    EXPECT_EQ(inserted(), QStringList { u"insertHand|DISC|||||Y|1|-10|"_s });
    host.calls.clear();
    promos->BillDiscountH(sums.total + 100);
    EXPECT_EQ(
        inserted(), (QStringList { u"insertHand|DISC|||||Y|1|-10|"_s, u"insertHand|DISC|||||Y|1|-50|W1"_s }));
    EXPECT_TRUE(texts().isEmpty()) << texts().join(u'|').toStdString();
}

TEST_F(PosPromotionsCore, HoldersOfKindsKFAndIOfTheDay)
{
    promo(u"K1"_s, u"K"_s, u"MEONY_BUYA=1,MEONY_SENDA=30,H_DISCOUNT=0.9"_s);
    promo(u"F1"_s, u"F"_s, u"QTY_BUY=3,DISCOUNT=0.8"_s);
    promo(u"I1"_s, u"I"_s, u"DISCOUNT=0.9"_s);
    promo(u"I2"_s, u"I"_s, u"DISCOUNT=0.5,ENABLE='N'"_s); // not active
    promos->Load(u"20260320"_s, QString());
    ASSERT_EQ(promos->promoI->listLength, 1);
    addBill(u"B1"_s, u"20260320"_s);
    // a pair A+B earns the tier, the unpaired A its pay rate: 30 + 100 x 0.1
    line(u"B1"_s, u"P1"_s, 2, 100, u"MERCHTYPE='K1',TB208='A'"_s);
    line(u"B1"_s, u"P2"_s, 1, 80, u"MERCHTYPE='K1',TB208='B'"_s);
    line(u"B1"_s, u"P3"_s, 4, 50, u"MERCHTYPEI='F1'"_s);
    line(u"B1"_s, u"P4"_s, 1, 200, u"MERCHTYPEI='I1'"_s);
    open(u"B1"_s);
    master.edit();
    promos->BillPromoK();
    promos->BillPromoF();
    promos->BillPromoI();
    EXPECT_EQ(inserted(),
        (QStringList { u"insertHand|DISC|折讓||DISC-2|K1|Y|1|-40|"_s,
            u"insertHand|DISC|折讓||DISC-2||Y|1|-40|F1"_s, u"insertHand|DISC|折讓||DISC-2||Y|1|-20|I1"_s }));
    EXPECT_EQ(column(lines, u"TB200"_s), (QStringList { u"N"_s, u"N"_s, u"Y"_s, u"Y"_s }));

    // fewer pieces than kind F's minimum abort the total
    lines.last();
    lines.prior();
    lines.edit();
    lines.fieldByName(u"QTY"_s).setAsFloat(2);
    lines.post();
    messages->clear();
    EXPECT_THROW(promos->BillPromoF(), plat::Abort);
    EXPECT_EQ(texts(), QStringList { u"F1名 至少要買3件!"_s });
}

TEST_F(PosPromotionsCore, ANewLineTakesItsPromotionCodes)
{
    promo(u"K1"_s, u"K"_s);
    promo(u"S1"_s, u"A"_s);
    promo(u"S2"_s, u"A"_s);
    promo(u"MO"_s, u"A"_s, u"ME112='Y'"_s); // members only
    promo(u"AI"_s, u"I"_s, u"ALLUSE='Y'"_s);
    for (const auto &[item, code] : QList<QPair<QString, QString>> {
             { u"I-K"_s, u"K1"_s }, { u"I-SS"_s, u"S1"_s }, { u"I-SS"_s, u"S2"_s }, { u"I-MO"_s, u"MO"_s } })
        exec(u"INSERT INTO POSMQ (MQ001,MQ002,MQ003,MQ007) VALUES ('"_s + item + u"','1','"_s + code
            + u"','A')"_s);
    struct Case {
        QString item;
        QList<QVariantList> picks; // the lookup's answer
        bool result;
        QString codes; // MERCHTYPE MERCHTYPEI TB208, the lookup asked
    };
    const QList<Case> cases {
        { u"I-K"_s, {}, true, u"K1||A|"_s },
        { u"I-SS"_s, { { 5, u"x"_s, u"S2"_s, u"A"_s } }, true, u"S2|||pick POSMQ/W02"_s },
        { u"I-SS"_s, {}, true, u"|||pick POSMQ/W02"_s }, // the choice cancelled
        { u"I-MO"_s, {}, false, u"|||"_s },
    };
    addBill(u"B1"_s, u"20260320"_s);
    for (const Case &c : cases)
        line(u"B1"_s, c.item, 1, 100);
    open(u"B1"_s);
    int row = 0;
    for (const Case &c : cases) {
        lines.setRecNo(++row);
        host.calls.clear();
        host.picks = c.picks;
        EXPECT_EQ(promos->checkPOSMQ(), c.result) << c.item.toStdString();
        lines.checkBrowseMode();
        const QString codes = QStringList { lines.fieldByName(u"MERCHTYPE"_s).asString(),
            lines.fieldByName(u"MERCHTYPEI"_s).asString(), lines.fieldByName(u"TB208"_s).asString(),
            host.calls.filter(u"pick "_s).join(u',') }
                                  .join(u'|');
        EXPECT_EQ(codes, c.codes) << c.item.toStdString();
    }
    // the whole-bill percentage on a line without code
    lines.setRecNo(4);
    EXPECT_TRUE(promos->checkCMSME_AllUse(u"I"_s));
    lines.checkBrowseMode();
    EXPECT_EQ(lines.fieldByName(u"MERCHTYPEI"_s).asString(), u"AI"_s);
}
