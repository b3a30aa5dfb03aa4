// The checkout without a form: the payment methods of the store and their
// amounts, the invoice number drawn with the check for another bill holding it,
// and the sums of the total key.
#include "PosCoreFixture.h"

using namespace qntest;

namespace {

class PosCheckoutCore : public PosCoreFixture { };

} // namespace

TEST_F(PosCheckoutCore, PaymentMethodsOfTheStore)
{
    storeSet(u"ISPAYKIND2='Y',ISPAYKIND3='N',ISPAYKIND4='Y',CARD1='100',CARD2='5000'"_s);
    addBill(u"B1"_s, u"20260320"_s, u"TOTAL=300,PAYED=300"_s);
    open(u"B1"_s);
    EXPECT_EQ(checkout->PayKindChoices(), u"<1> 現金\n<2> 記帳\n<4> 抵用券"_s);
    struct Case {
        int method;
        QString refusal;
    };
    for (const Case &c : { Case { 0, u"重新輸入1..4"_s }, Case { 1, QString() },
             Case { 2, u"若\"記帳\"須先輸入會員代號..."_s }, Case { 3, u"重新輸入"_s }, Case { 4, QString() },
             Case { 5, u"重新輸入1..4"_s } })
        EXPECT_EQ(checkout->PayKindRefusal(c.method), c.refusal) << c.method;
    EXPECT_EQ(checkout->CreditCardRefusal(), u"不能使用 信用卡 "_s);
    EXPECT_EQ(checkout->PayBillRefusal(u"抵用券"_s), QString());
    for (const auto &[amount, refusal] : QList<QPair<int, QString>> { { 100, QString() },
             { 5001, u"信用卡限制金額:100～5000\n請重新輸入金額"_s },
             { 99, u"信用卡限制金額:100～5000\n請重新輸入金額"_s }, { -300, QString() } })
        EXPECT_EQ(checkout->CardAmountRefusal(amount), refusal) << amount;

    master.edit();
    master.fieldByName(u"PAYBILL"_s).setAsFloat(50);
    EXPECT_FALSE(checkout->PaymentsAddUp());
    checkout->SetAccountAmount(120);
    EXPECT_TRUE(checkout->PaymentsAddUp());
    EXPECT_EQ(master.fieldByName(u"PAYED"_s).asFloat(), 180);
    EXPECT_EQ(master.fieldByName(u"PAYBILL"_s).asFloat(), 0);
    // a swipe keeps its last four digits; the change is for the log
    QString previous, kept;
    EXPECT_TRUE(checkout->SetCardNumber(u"%B4111222233334444^XYZ"_s, previous, kept));
    EXPECT_EQ(QString(previous + u'>' + kept), u">4444"_s);
    EXPECT_FALSE(checkout->SetCardNumber(u"9999888877774444"_s, previous, kept));
    EXPECT_EQ(checkout->SumTitle(500), u"總計:300元 找零:200元已收:180未收款:120"_s);
}

TEST_F(PosCheckoutCore, InvoiceNumberDrawnOnceAcrossBills)
{
    PosSet.TaxHead = u"AB"_s;
    PosSet.lTaxCount = 7;
    addBill(u"B0"_s, u"20260320"_s, u"TAXNO='AB00000008'"_s);
    addBill(u"B1"_s, u"20260320"_s, u"TAXTOTAL=100"_s);
    open(u"B1"_s);
    EXPECT_TRUE(checkout->TaxNoWanted(false));
    EXPECT_FALSE(checkout->TaxNoWanted(true));
    ASSERT_TRUE(checkout->SetTaxno());
    EXPECT_EQ(bill->M(u"TAXNO"_s), u"AB00000007"_s);
    EXPECT_EQ(bill->M(u"TG251"_s), u"10:00:00"_s);
    EXPECT_EQ(bill->M(u"TG258"_s).size(), 4);
    EXPECT_FALSE(checkout->TaxNoWanted(false)); // numbered already
    int applied = 0;
    EXPECT_TRUE(checkout->CheckTAXNO([&applied] { ++applied; }));
    EXPECT_EQ(applied, 0);

    // the next number is another bill's: the cashier takes the one offered after it
    master.edit();
    master.fieldByName(u"TAXNO"_s).setAsString(u"AB00000008"_s);
    master.post();
    messages->clear();
    messages->presetInputs({ u"AB00000010"_s });
    EXPECT_TRUE(checkout->CheckTAXNO([&applied] { ++applied; }));
    EXPECT_EQ(texts().value(0), u"發票號碼:AB00000008已存在收銀單號:B0"_s);
    EXPECT_EQ(bill->M(u"TAXNO"_s), u"AB00000010"_s);
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(PosSet.lTaxCount, 9);

    // a cancelled entry keeps the old number and fails the check
    master.edit();
    master.fieldByName(u"TAXNO"_s).setAsString(u"AB00000008"_s);
    master.post();
    messages->clear();
    messages->presetAnswers({ plat::mrOk, plat::mrCancel });
    EXPECT_FALSE(checkout->CheckTAXNO([&applied] { ++applied; }));
    EXPECT_EQ(bill->M(u"TAXNO"_s), u"AB00000008"_s);
    EXPECT_EQ(applied, 1);
}
