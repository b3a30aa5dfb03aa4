// The cashier's items and totals: scanning, the item lookup, price, quantity and
// percentage keys with their refusals, the floor price, the line tax, the
// header's derived amounts, the quick running total and the recount.
#include "PosCashier.h"

#include "core/Global.h"
#include "platform/NumberText.h"

#include <QLabel>
#include <QLineEdit>

using namespace qntest;
using plat::db::DataSetState;

namespace {

// Each test drives a cashier built by the fixture, then reads the current line with l() and the
// header with h(). Both compare as text, so an amount must be expected in its printed form, such
// as 4.76 or 100.
class PosItems : public CashierFixture {
protected:
    // A bill in progress with one scanned line of P1.
    std::unique_ptr<CashierPOS> billWithLine()
    {
        // The code 4710001 finds item P1 at 100, which the expected titles and totals of the tests
        // below build on.
        auto f = cashier();
        scan(*f, u"4710001"_s);
        // A non-fatal check is needed here, because the fatal ASSERT macros only compile in
        // functions that return void. If the scan fails, the messages shown by the cashier are
        // printed and the calling test still runs on.
        EXPECT_EQ(f->qryHand1.recordCount(), 1) << texts().join(u'|').toStdString();
        return f;
    }
};

} // namespace

TEST_F(PosItems, ScanningTheSameItemTwiceRaisesItsQuantity)
{
    auto f = billWithLine();
    // The first scan alone brings the header into edit state; the test never calls edit() on it.
    EXPECT_EQ(f->qryMaster.state(), DataSetState::Edit);
    EXPECT_EQ(l(*f, u"INVMB001"_s), u"P1"_s);
    EXPECT_EQ(l(*f, u"MB002"_s), u"可樂"_s);
    EXPECT_EQ(f->lblTitle->text(), u"可樂 100元 * 1"_s);
    // The same code again finds the line already on the bill and raises it instead of appending: 2
    // x 100 = 200 on one line.
    scan(*f, u"4710001"_s);
    EXPECT_EQ(f->qryHand1.recordCount(), 1);
    EXPECT_EQ(l(*f, u"QTY"_s), u"2"_s);
    EXPECT_EQ(l(*f, u"TOTAL"_s), u"200"_s);
    f->qryHand1.post();
    EXPECT_EQ(h(*f, u"PRICE"_s), u"200"_s);
    // Another item does get its own line, and the header follows: 200 + 50 = 250.
    scan(*f, u"4710002"_s);
    EXPECT_EQ(f->qryHand1.recordCount(), 2);
    f->qryHand1.post();
    EXPECT_EQ(h(*f, u"PRICE"_s), u"250"_s);
    EXPECT_EQ(h(*f, u"TOTAL"_s), u"250"_s);

    glb.glb.CustomID = u"RW_POS"_s; // every scan is a line of its own
    // A second cashier starts with an empty bill, so the count of 2 comes from its own two scans,
    // each left at quantity 1.
    auto g = cashier();
    scan(*g, u"4710001"_s);
    scan(*g, u"4710001"_s);
    EXPECT_EQ(g->qryHand1.recordCount(), 2);
    EXPECT_EQ(l(*g, u"QTY"_s), u"1"_s);
}

TEST_F(PosItems, KeysOnTheLineAndTheirRefusals)
{
    // The limit on the length of a quantity is set before the loop creates its cashiers. With 4
    // digits, 12345 is refused and 1234 goes through.
    exec(u"UPDATE POSMC SET QTYDIGITAL=4"_s);
    item(u"P3"_s, u"巧克力"_s, u"4710003"_s, 100, u"MB097=80"_s); // floor price 80
    // The item number beginning with ZZ is what lets the last case enter a negative quantity on a
    // re-issued bill, where P1 is refused.
    item(u"ZZ1"_s, u"退瓶"_s, u"4719999"_s, 10);
    // The setup is empty, "MERCHTYPE=" with a promotion code, or exactly "RET_NEW=Y"; other text
    // would be ignored without a failure. A key other than qty or price runs the percentage key.
    struct Case {
        QString name, code, setup, key, input;
        QString title, qty, price;
    };
    // A refused key must leave the line as scanned, so those rows expect quantity 1 and the item's
    // own price. A rate is typed in tenths of the price: 9.5 turns 100 into 95, while 10 and 0 lie
    // outside the range. The floor of 80 stops a price of 70 unless the line's promotion code
    // sorts from Q on (Q1 passes, P9 does not) or the bill is a re-issue. The text 7x shows up in
    // the title but leaves the price at 100.
    const QList<Case> cases {
        { u"qty too long"_s, u"4710001"_s, {}, u"qty"_s, u"12345"_s, u"數量不可超過 4 位數."_s, u"1"_s,
            u"100"_s },
        { u"qty"_s, u"4710001"_s, {}, u"qty"_s, u"1234"_s, u"數量: 1234"_s, u"1234"_s, u"100"_s },
        { u"qty empty"_s, u"4710001"_s, {}, u"qty"_s, {}, u"請輸入數量,再按[數量]鍵"_s, u"1"_s, u"100"_s },
        { u"price empty"_s, u"4710001"_s, {}, u"price"_s, {}, u"錯誤:請輸入金額,再按[改單價]"_s, u"1"_s,
            u"100"_s },
        { u"price below floor"_s, u"4710003"_s, {}, u"price"_s, u"70"_s,
            u"錯誤 :巧克力 單價 小於 業務底價..."_s, u"1"_s, u"100"_s },
        { u"price below floor, code from Q"_s, u"4710003"_s, u"MERCHTYPE=Q1"_s, u"price"_s, u"70"_s,
            u"單價:70"_s, u"1"_s, u"70"_s },
        { u"price below floor, code before Q"_s, u"4710003"_s, u"MERCHTYPE=P9"_s, u"price"_s, u"70"_s,
            u"錯誤 :巧克力 單價 小於 業務底價..."_s, u"1"_s, u"100"_s },
        { u"price below floor, re-issue"_s, u"4710003"_s, u"RET_NEW=Y"_s, u"price"_s, u"70"_s, u"單價:70"_s,
            u"1"_s, u"70"_s },
        { u"price not a number"_s, u"4710001"_s, {}, u"price"_s, u"7x"_s, u"單價:7x"_s, u"1"_s, u"100"_s },
        { u"rate 10"_s, u"4710001"_s, {}, u"rate"_s, u"10"_s,
            u"錯誤:打折輸入錯誤.輸入格式為 9.5 或 8 或 7.5"_s, u"1"_s, u"100"_s },
        { u"rate 0"_s, u"4710001"_s, {}, u"rate"_s, u"0"_s, u"錯誤:打折輸入錯誤.輸入格式為 9.5 或 8 或 7.5"_s,
            u"1"_s, u"100"_s },
        { u"rate text"_s, u"4710001"_s, {}, u"rate"_s, u"9x"_s, u"錯誤:打折輸入錯誤."_s, u"1"_s, u"100"_s },
        { u"rate 9.5"_s, u"4710001"_s, {}, u"rate"_s, u"9.5"_s, u"9.5折 標價:100.00   折扣後:95.00   "_s,
            u"1"_s, u"95"_s },
        { u"negative qty, re-issue"_s, u"4710001"_s, u"RET_NEW=Y"_s, u"qty"_s, u"-1"_s,
            u"錯誤:退貨重開的收銀單，數量不可＜０！"_s, u"1"_s, u"100"_s },
        { u"negative qty, re-issue, ZZ item"_s, u"4719999"_s, u"RET_NEW=Y"_s, u"qty"_s, u"-1"_s,
            u"數量: -1"_s, u"-1"_s, u"10"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // A new cashier for each case keeps the title, the input text and the line of one case out
        // of the next.
        auto f = cashier();
        scan(*f, c.code);
        if (c.setup.startsWith(u"MERCHTYPE="_s)) {
            // mid(10) drops the ten characters of "MERCHTYPE=" and leaves the code, such as Q1.
            // The promotion row is inserted before the line refers to it.
            exec(u"INSERT INTO POSME (MERCHTYPE,MERCHNAME,KIND,ENABLE) VALUES ('"_s + c.setup.mid(10)
                + u"','x','A','Y')"_s);
            f->qryHand1.fieldByName(u"MERCHTYPE"_s).setAsString(c.setup.mid(10));
        } else if (c.setup == u"RET_NEW=Y"_s) {
            f->qryMaster.fieldByName(u"RET_NEW"_s).setAsString(u"Y"_s);
        }
        // The key methods take their number from the input line, so the text has to be there
        // before one of them is called.
        f->SetInputText(c.input);
        // A key method may end in plat::Abort. It is swallowed here, because a case is judged by
        // the title and the line it leaves behind, whichever way the method returned.
        try {
            if (c.key == u"qty"_s)
                f->ItemQty();
            else if (c.key == u"price"_s)
                f->ItemPrice();
            else
                f->ItemDiscountRate();
        } catch (const plat::Abort &) {
        }
        EXPECT_EQ(f->lblTitle->text(), c.title);
        EXPECT_EQ(l(*f, u"QTY"_s), c.qty);
        EXPECT_EQ(l(*f, u"PRICE"_s), c.price);
        // The total must always match the expected quantity and price, after a refusal too: 1234 x
        // 100 gives 123400, and -1 x 10 gives -10.
        EXPECT_EQ(l(*f, u"TOTAL"_s), plat::floatToStr(c.qty.toDouble() * c.price.toDouble()));
        // The line and the header are dropped unposted and the promotion rows deleted, so that the
        // next case starts without them.
        f->qryHand1.cancel();
        f->qryMaster.cancel();
        exec(u"DELETE FROM POSME"_s);
    }
}

TEST_F(PosItems, ItemLookup)
{
    // P7 and P8 share one barcode on purpose, which makes the lookup ambiguous.
    item(u"P7"_s, u"同碼甲"_s, u"4710777"_s, 10);
    item(u"P8"_s, u"同碼乙"_s, u"4710777"_s, 20);
    const QString second = u"1234567890123456789"_s; // 19 characters
    // P9 carries the 19 characters as its code, and the next item has the same characters as its
    // item number. One lookup can therefore match two different items.
    item(u"P9"_s, u"長碼"_s, second, 30, u"MB080='"_s + second + u"'"_s);
    item(second, u"同號"_s, u"X1"_s, 40);
    auto f = cashier();

    // two items under one code while the bill has no line: the first, without a window
    EXPECT_TRUE(f->DoProduct(u"4710777"_s));
    EXPECT_EQ(f->Product.fieldByName(u"MB001"_s).asString(), u"P7"_s);
    EXPECT_TRUE(windows.isEmpty());
    // on a line that holds an item: the window, and the code picked there
    scan(*f, u"4710001"_s);
    // The rows queued here are what the picking window will return, so they must be set before the
    // lookup that opens it. P8 is chosen because the lookup without a window gave P7.
    picks = { { u"P8"_s } };
    EXPECT_TRUE(f->DoProduct(u"4710777"_s));
    EXPECT_EQ(f->Product.fieldByName(u"MB001"_s).asString(), u"P8"_s);
    // The list gathers every window opened since the start of the test. A single entry also proves
    // that the scan of 4710001 opened none.
    EXPECT_EQ(windows, QStringList { u"INVMB/W82 S01,4710777"_s });
    EXPECT_TRUE(texts().contains(u"條碼重複!改開窗輸入條碼，再人工選品號!"_s));

    // a 19-character code is an item number too, except for OXAR and PLV
    f->Product.close();
    // Product is closed before each of these lookups so that the record count belongs to the
    // lookup just made. Two records are P9 by its code and the other item by its number.
    EXPECT_TRUE(f->DoProduct(second));
    EXPECT_EQ(f->Product.recordCount(), 2);
    glb.glb.CustomID = u"OXAR"_s;
    f->Product.close();
    // With the item number left out of the search, only P9 remains.
    EXPECT_TRUE(f->DoProduct(second));
    EXPECT_EQ(f->Product.recordCount(), 1);
    EXPECT_EQ(f->Product.fieldByName(u"MB001"_s).asString(), u"P9"_s);
    glb.glb.CustomID = u"QN"_s;

    // lower case finds the item; blanks find nothing
    EXPECT_TRUE(f->DoProduct(u"p2"_s));
    EXPECT_FALSE(f->DoProduct(u"   "_s));

    // a code not found: the message, and the new line is removed
    const int lines = f->qryHand1.recordCount();
    // The count was taken before this scan, so the two checks that follow would also reveal an
    // empty line left behind by it.
    scan(*f, u"4719998"_s);
    EXPECT_EQ(f->lblTitle->text(), u"錯誤:找不到條碼:4719998"_s);
    // The new line is made by hand and SetBarCode is called directly, which tests the removal
    // without the rest of the scan. The assertion is fatal because without a new line the next
    // count would prove nothing.
    ASSERT_TRUE(f->NewItem());
    f->SetBarCode(u"4719998"_s);
    EXPECT_EQ(f->qryHand1.recordCount(), lines);
    // a line that holds an item is kept
    f->qryHand1.last();
    // The same failing call now runs on a line with an item, and the count must not drop.
    f->SetBarCode(u"4719998"_s);
    EXPECT_EQ(f->qryHand1.recordCount(), lines);
}

TEST_F(PosItems, LineTaxAndTheHeadersAmounts)
{
    auto f = billWithLine();
    struct TaxCase {
        QString custom, kind, ta057;
        double total;
        QString tax;
    };
    // The tax is the 5 percent contained in the total: 105 - 105 / 1.05 = 5, 210 - 210 / 1.05 =
    // 10, and 100 - 100 / 1.05 = 4.76 to two decimals. For RW_POS, kind 4 or an FTA057 of Y brings
    // it to 0.
    const QList<TaxCase> taxes {
        { u"QN"_s, u"1"_s, {}, 105, u"5"_s },
        { u"QN"_s, u"4"_s, {}, 105, u"5"_s }, // taxed as tax-included for every other customer
        { u"RW_POS"_s, u"4"_s, {}, 105, u"0"_s },
        { u"RW_POS"_s, u"1"_s, u"Y"_s, 105, u"0"_s },
        { u"RW_POS"_s, u"2"_s, {}, 210, u"10"_s },
        { u"QN"_s, u"1"_s, {}, 100, u"4.76"_s },
    };
    for (const TaxCase &c : taxes) {
        // The customer, FTA057 and the tax kind are all in place before TOTAL is set, so the tax
        // read afterwards reflects the whole case.
        glb.glb.CustomID = c.custom;
        f->bill.FTA057 = c.ta057;
        f->qryHand1.fieldByName(u"TB202"_s).setAsString(c.kind);
        f->qryHand1.fieldByName(u"TOTAL"_s).setAsFloat(c.total);
        EXPECT_EQ(l(*f, u"TAX"_s), c.tax) << c.custom.toStdString() << ' ' << c.kind.toStdString();
    }
    // The customer and FTA057 go back to neutral values and the edited line is dropped, or the
    // last case would reach into the checks below.
    glb.glb.CustomID = u"QN"_s;
    f->bill.FTA057.clear();
    f->qryHand1.cancel();

    // the quick running total: a new line of 30 adds 30, changing it to 50 adds 20
    const double before = f->qryMaster.fieldByName(u"PRICE"_s).asFloat();
    f->qryHand1.append();
    f->qryHand1.fieldByName(u"TOTAL"_s).setAsFloat(30);
    // The header moves as soon as TOTAL changes, before the line is posted.
    EXPECT_EQ(f->qryMaster.fieldByName(u"PRICE"_s).asFloat(), before + 30);
    f->qryHand1.fieldByName(u"INVMB001"_s).setAsString(u"P2"_s);
    f->qryHand1.fieldByName(u"PRICE"_s).setAsFloat(30);
    f->qryHand1.post();
    // Posting must not add the 30 a second time.
    EXPECT_EQ(f->qryMaster.fieldByName(u"PRICE"_s).asFloat(), before + 30);
    f->qryHand1.edit();
    f->qryHand1.fieldByName(u"TOTAL"_s).setAsFloat(50);
    // Only the difference to the old amount is added: 50 - 30 = 20 on top of the 30 already
    // counted.
    EXPECT_EQ(f->qryMaster.fieldByName(u"PRICE"_s).asFloat(), before + 50);
    f->qryHand1.cancel();

    // the derived amounts
    struct CalcCase {
        QString name, set;
        QString total, discount, paybill, taxTotal, payed;
    };
    // Vouchers are payment, so 100 + 50 goes to PAYBILL and leaves 850 to pay. Discounts lower the
    // total: 1000 - (10 + 20 + 30) = 940, and the card takes 100 more off the cash part, 840. On a
    // re-issue, TAXTOTAL covers only the amount above the old bill, less vouchers and not below
    // zero: 900 - 800 - 200 gives 0, 900 - 500 - 100 gives 300.
    const QList<CalcCase> calcs {
        { u"vouchers"_s, u"PRICE=1000,TA052=100,TA066=50"_s, u"1000"_s, u"0"_s, u"150"_s, u"850"_s,
            u"850"_s },
        { u"discounts"_s, u"PRICE=1000,TA050=10,TA051=20,TA053=30,CREDITCARD=100"_s, u"940"_s, u"60"_s,
            QString() /* unchanged, so never written */, u"940"_s, u"840"_s },
        { u"re-issue below the vouchers"_s, u"RET_NEW=Y,PRICE_O=800,PRICE=900,TA052=200"_s, u"900"_s, u"0"_s,
            u"200"_s, u"0"_s, u"700"_s },
        { u"re-issue above the vouchers"_s, u"RET_NEW=Y,PRICE_O=500,PRICE=900,TA052=100"_s, u"900"_s, u"0"_s,
            u"100"_s, u"300"_s, u"800"_s },
    };
    for (const CalcCase &c : calcs) {
        SCOPED_TRACE(c.name.toStdString());
        // Cancelling first discards the fields of the previous case; otherwise its discounts or
        // vouchers would count in this one.
        f->qryMaster.cancel();
        f->qryMaster.edit();
        // The pairs are applied from left to right, each assignment running the derivation again.
        // The checks see the state after the last one.
        for (const QString &pair : c.set.split(u','))
            f->qryMaster.fieldByName(pair.section(u'=', 0, 0)).setAsString(pair.section(u'=', 1));
        EXPECT_EQ(h(*f, u"TOTAL"_s), c.total);
        EXPECT_EQ(h(*f, u"DISCOUNT"_s), c.discount);
        EXPECT_EQ(h(*f, u"PAYBILL"_s), c.paybill);
        EXPECT_EQ(h(*f, u"TAXTOTAL"_s), c.taxTotal);
        EXPECT_EQ(h(*f, u"PAYED"_s), c.payed);
    }
}

TEST_F(PosItems, RecountRunsThePromotionsInOrderAndWritesTheHeader)
{
    auto f = billWithLine();
    scan(*f, u"4710001"_s); // 2 x 100
    scan(*f, u"4710002"_s); // 1 x 50
    f->calls.clear();
    f->BillTotal();
    // The cashier records each promotion step it runs as text, some with the amounts passed.
    // Comparing the whole list catches a missing, repeated or misplaced step.
    const QStringList order { u"A_F"_s, u"K"_s, u"F"_s, u"I"_s, u"H 250 0 250"_s, u"J"_s, u"G 250"_s,
        u"L"_s };
    EXPECT_EQ(f->calls, order);
    EXPECT_EQ(h(*f, u"PRICE"_s), u"250"_s);
    EXPECT_EQ(h(*f, u"TAX"_s), u"12"_s); // 9.52 + 2.38, to the whole number
    EXPECT_EQ(h(*f, u"TOTAL"_s), u"250"_s);
    // Pieces and lines are counted separately: 2 + 1 = 3 pieces on 2 lines.
    EXPECT_EQ(f->lblTitle->text(), u"小計:250元  件數:3件 2項\n"_s);
    EXPECT_EQ(f->qryHand1.state(), DataSetState::Browse);
    // The record has to be emptied, since the second run would otherwise append its steps to those
    // of the first.
    f->calls.clear();
    f->BillTotal(); // a second run gives the same
    EXPECT_EQ(f->calls, order);
    EXPECT_EQ(h(*f, u"PRICE"_s), u"250"_s);
    EXPECT_EQ(h(*f, u"TAX"_s), u"12"_s);
    EXPECT_EQ(f->qryHand1.recordCount(), 2);

    // a return being booked skips A to F, K, I and J
    f->calls.clear();
    f->bill.FReturn_Good = true;
    f->BillTotal();
    // The parentheses around the list keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(f->calls, (QStringList { u"H 250 0 250"_s, u"G 250"_s, u"L"_s }));
    f->bill.FReturn_Good = false;

    // a birthday voucher on a bill below its minimum: refused, the header unchanged
    f->bill.FReturn_Good = true; // the line goes in without the item checks
    // The voucher line brings the bill to 250 - 100 = 150, far below the 2000 it requires.
    f->qryHand1.append();
    f->qryHand1.fieldByName(u"INVMB001"_s).setAsString(u"P2"_s);
    f->qryHand1.fieldByName(u"MB002"_s).setAsString(u"生日券"_s);
    f->qryHand1.fieldByName(u"PRICE"_s).setAsFloat(-100);
    f->qryHand1.fieldByName(u"TOTAL"_s).setAsFloat(-100);
    f->qryHand1.post();
    f->bill.FReturn_Good = false;
    // The header gets a known amount after the line is posted, so that the check after the refusal
    // shows whether the recount wrote to it.
    f->qryMaster.fieldByName(u"PRICE"_s).setAsFloat(250);
    EXPECT_THROW(f->BillTotal(), plat::Abort);
    EXPECT_EQ(h(*f, u"PRICE"_s), u"250"_s);
    EXPECT_EQ(f->lblTitle->text(), u"使用生日券消費需大於等於2000元."_s);
}

TEST_F(PosItems, RecountOfAClosedBill)
{
    addBill(u"B1"_s, u"20260320"_s);
    // The line is written straight to the table, so the cashier meets the bill as a stored one and
    // not as one it has just rung up.
    exec(u"INSERT INTO POSTB (STORENO,POSNO,ITEM,INVMB001,QTY,PRICE,TOTAL,TAX,TB202,TB201) VALUES "
         u"('S01','B1','0001','P1',1,100,100,5,'1','N')"_s);
    auto f = cashier();
    f->DoHandOpen();
    // The rest of the test only means something if the opened bill is not in edit state, hence the
    // fatal check.
    ASSERT_EQ(f->qryMaster.state(), DataSetState::Browse);
    // The settled display is switched on by hand; the recount that follows must refuse, leave the
    // state alone and run no promotion step.
    f->ShowSettleState(f->pnlStatus, true);
    f->BillTotal();
    EXPECT_EQ(f->lblTitle->text(), u"錯誤:已結帳完成!不可再修改."_s);
    EXPECT_EQ(f->qryMaster.state(), DataSetState::Browse);
    EXPECT_TRUE(f->calls.isEmpty());

    f->bill.isManagerMode = true; // reopens it for edit
    f->BillTotal();
    EXPECT_EQ(f->qryMaster.state(), DataSetState::Edit);
    // value(0) yields an empty string for an empty list, so a recount that ran nothing fails the
    // comparison instead of reading out of range.
    EXPECT_EQ(f->calls.value(0), u"A_F"_s);
    EXPECT_EQ(h(*f, u"PRICE"_s), u"100"_s);
}

TEST_F(PosItems, RungUpBillIsSaved)
{
    auto f = billWithLine();
    scan(*f, u"4710002"_s);
    // The recount comes before saving, as it writes the header amounts that the query below
    // expects.
    f->BillTotal();
    ASSERT_TRUE(f->DoMyOk()) << texts().join(u'|').toStdString();
    const QString bill = h(*f, u"POSNO"_s);
    // The header's tax is a whole number, 4.76 + 2.38 = 7.14 and so 7, while the saved lines keep
    // their decimals.
    EXPECT_EQ(rows(u"SELECT PRICE,TAX,TOTAL,TAXTOTAL,PAYED FROM POSTA WHERE POSNO='"_s + bill + u"'"_s),
        QStringList { u"150|7|150|150|150"_s });
    // The order by ITEM makes the comparison independent of the order in which the database
    // returns rows.
    EXPECT_EQ(
        rows(u"SELECT ITEM,INVMB001,BARCODE,QTY,PRICE,TOTAL,TAX,DEPAMENT,COST FROM POSTB WHERE POSNO='"_s
            + bill + u"' ORDER BY ITEM"_s),
        (QStringList { u"0001|P1|4710001|1|100|100|4.76|K1|35"_s, u"0002|P2|4710002|1|50|50|2.38|K1|35"_s }));
}

TEST_F(PosItems, TiersSignsPointsAndHistory)
{
    // the tier amount: the last tier from A to J whose threshold is set and reached
    exec(u"INSERT INTO POSME (MERCHTYPE,KIND,MEONY_BUYA,MEONY_SENDA,MEONY_BUYB,MEONY_SENDB,MEONY_BUYC,"
         u"MEONY_SENDC) VALUES ('H1','H',100,10,0,99,300,40)"_s);
    auto f = billWithLine();
    TztClientDataSet promo;
    promo.setProviderConnection(&dm->ADOConnection1);
    f->JustDoSQL(&promo, u"SELECT * FROM POSME"_s, QVariantList {}, 0, false);
    // The threshold itself qualifies: 300 gives 40, while 200 reaches only tier A and gives 10,
    // and 99 reaches none.
    for (const auto &[price, amount] : { std::pair { 350.0, 40.0 }, std::pair { 200.0, 10.0 },
             std::pair { 99.0, 0.0 }, std::pair { 300.0, 40.0 } })
        EXPECT_EQ(f->getStardDiscount(&promo, price), amount) << price;
    // Without a promotion dataset the amount is 0 and not a crash.
    EXPECT_EQ(f->getStardDiscount(nullptr, 350), 0);

    // payment signs
    struct Sign {
        QString set;
        bool ok;
        QString gs;
    };
    // A bill of -100 may be paid with -100 in cash, but not with -50. The last row has two
    // negative amounts and expects the voucher's message, which fixes the order of the checks.
    const QList<Sign> signs {
        { u"PRICE=-100,PAYED=-100"_s, true, QString() },
        { u"PRICE=-100,PAYED=-50"_s, false, u"錯誤!!![現金]金額小於零."_s },
        { u"PRICE=100,NOTPAYED=-1"_s, false, u"錯誤!!![記帳]金額小於零."_s },
        { u"PRICE=100,TA052=-5,NOTPAYED=-1"_s, false, u"錯誤!!![抵用券]金額小於零."_s },
    };
    for (const Sign &s : signs) {
        // The message is emptied for each case, because an accepted case expects it to stay empty.
        f->gs.clear();
        f->qryMaster.cancel();
        f->qryMaster.edit();
        for (const QString &pair : s.set.split(u','))
            f->qryMaster.fieldByName(pair.section(u'=', 0, 0)).setAsString(pair.section(u'=', 1));
        // the cash part is set after the amounts it is derived from
        if (s.set.contains(u"PAYED=-50"_s))
            f->qryMaster.fieldByName(u"PAYED"_s).setAsString(u"-50"_s);
        EXPECT_EQ(f->CheckMinus(), s.ok) << s.set.toStdString();
        EXPECT_EQ(f->gs, s.gs) << s.set.toStdString();
    }
    f->qryMaster.cancel();
    f->qryMaster.edit();

    // points of a line by the member's level
    exec(u"INSERT INTO POSMT (MT001,MT002,MT003,MT004,MT005,MT006) VALUES ('E1','P1',1,2,3,4)"_s);
    f->bill.FBonusCountID = u"E1"_s;
    f->qryHand1.fieldByName(u"QTY"_s).setAsFloat(3);
    for (const auto &[level, points] : { std::pair { u"A"_s, u"3"_s }, std::pair { u"D"_s, u"12"_s },
             std::pair { u"E"_s, u"0"_s }, std::pair { QString(), u"0"_s } }) {
        f->bill.BonusLevel = level;
        f->CountLineBonus();
        EXPECT_EQ(l(*f, u"BONUSCOUNT"_s), points) << level.toStdString();
    }
    // The loop ended on 0, so the 6 (3 x 2 for level B) can only come from the post, which also
    // carries it to the header.
    f->bill.BonusLevel = u"B"_s;
    f->qryHand1.post();
    EXPECT_EQ(l(*f, u"BONUSCOUNT"_s), u"6"_s);
    EXPECT_EQ(h(*f, u"TA054"_s), u"6"_s);

    // the price history statement takes barcode and member as values
    item(u"P4"_s, u"引號"_s, u"47\"1'' X"_s, 10);
    f->qryHand1.edit();
    f->qryHand1.fieldByName(u"BARCODE"_s).setAsString(u"47\"1' X"_s);
    f->qryMaster.fieldByName(u"CNO"_s).setAsString(QString());
    // The answers are used up in order: OK on the first call filters by barcode and member, Cancel
    // on the second leaves the barcode alone.
    messages->presetAnswers({ plat::mrOk, plat::mrCancel });
    f->PopHistPrice();
    EXPECT_EQ(f->FHistSQL,
        u"SELECT BARCODE,CNO,CHGPRICE,PRICE,POSNO,QTY,TOTAL FROM POSSUB WHERE BARCODE = :BARCODE and CNO = "
        u":CNO  "
        u"ORDER BY POSNO"_s);
    EXPECT_EQ(f->FHistTerms, (QVariantList { u"47\"1' X"_s, QString() }));
    f->PopHistPrice();
    EXPECT_EQ(f->FHistTerms, (QVariantList { u"47\"1' X"_s }));
}

TEST_F(PosItems, MovingBetweenAndDeletingLines)
{
    auto f = billWithLine();
    scan(*f, u"4710002"_s);
    f->SetInputText(u"60"_s);
    f->ItemPrice();
    // P2 was scanned last and is the current line, so there is no line to move on to.
    f->ItemSkip(1); // past the last line stays there
    EXPECT_EQ(l(*f, u"INVMB001"_s), u"P2"_s);
    EXPECT_EQ(f->lblTitle->text(), u"洋芋片 1PCS ＊ 60.00 = 60.00 [有更價]"_s);
    f->ItemSkip(-1);
    EXPECT_EQ(l(*f, u"INVMB001"_s), u"P1"_s);
    EXPECT_EQ(f->gs, QString());
    f->ShowCost();
    EXPECT_EQ(f->pnlPrice->text(), u"471-35-000"_s);
    EXPECT_EQ(f->pnlPrice->property("tag").toInt(), 2);

    // The first deletion is declined and must keep both lines. The second is confirmed and removes
    // P1, leaving the header at the 60 of P2.
    messages->presetAnswers({ plat::mrCancel, plat::mrOk });
    f->ItemDelete();
    EXPECT_EQ(f->qryHand1.recordCount(), 2);
    f->ItemDelete();
    EXPECT_EQ(f->qryHand1.recordCount(), 1);
    EXPECT_EQ(h(*f, u"PRICE"_s), u"60"_s);
    EXPECT_EQ(messages->recorded().value(0).request.text, u"確定要刪除\"可樂\"?\n(刪除後按[總計]重新結帳)"_s);
}

TEST_F(PosItems, LotOfANewLine)
{
    // With this customer a repeated code gets a new line, so 4710007 can be scanned twice with a
    // different outcome for its lot.
    glb.glb.CustomID = u"RW_POS"_s;
    item(u"P5"_s, u"無批號"_s, u"4710005"_s, 10, u"MB022='N'"_s);
    item(u"P6"_s, u"一批"_s, u"4710006"_s, 10);
    item(u"P7"_s, u"兩批"_s, u"4710007"_s, 10);
    const auto lot = [this](const QString &xItem, const QString &xLot, const QString &xDate, int xQty,
                         const QString &xStore = u"S01"_s) {
        exec(
            u"INSERT INTO INVMF (MF001,MF002,MF004,MF005,MF006,MF007,MF008,MF010,MF011,MF013,MF014) VALUES ('"_s
            + xItem + u"','"_s + xLot + u"','D1','"_s + xLot + u"','0001','"_s + xStore + u"',1,"_s
            + QString::number(xQty) + u",'N','"_s + xDate + u"',"_s + QString::number(xQty) + u")"_s);
    };
    lot(u"P6"_s, u"L-OLD"_s, u"20260301"_s, 5); // expired
    lot(u"P6"_s, u"L-1"_s, u"20260401"_s, 5);
    lot(u"P6"_s, u"L-S2"_s, u"20260401"_s, 5, u"S02"_s); // another store
    lot(u"P7"_s, u"L-A"_s, u"20260401"_s, 5);
    // A lot without a date is still usable. It is the second lot of P7, and without it the window
    // would have nothing to choose between.
    lot(u"P7"_s, u"L-B"_s, u""_s, 5);
    auto f = cashier();
    struct Case {
        QString code;
        QList<QStringList> pick;
        QString lot;
        bool warned;
    };
    // One usable lot is taken without asking: P6 has L-1, its others being expired or in another
    // store. Two lots open the window. Where no lot results, the field is filled with 20
    // asterisks, and only the item that has no lot at all brings the warning.
    const QList<Case> cases {
        { u"4710005"_s, {}, QString(), false },
        { u"4710006"_s, {}, u"L-1"_s, false },
        { u"4710007"_s, { { u"L-A"_s } }, u"L-A"_s, false },
        { u"4710007"_s, {}, QString(20, u'*'), false }, // the window cancelled
        { u"4710001"_s, {}, QString(20, u'*'), true },
    };
    for (const Case &c : cases) {
        // Messages are cleared for each scan, so that a warning is credited to the code that
        // caused it.
        messages->clear();
        picks = c.pick;
        scan(*f, c.code);
        EXPECT_EQ(l(*f, u"TB209"_s), c.lot) << c.code.toStdString();
        EXPECT_EQ(texts().contains(u"警告! 品號:P1找不到可用批號 "_s), c.warned) << c.code.toStdString();
    }
}

TEST_F(PosItems, HeaderFieldChecks)
{
    runScript(dm->SysConnection, u"seed/system/OpenWin_admin.SQL"_s); // the salesman check
    exec(u"INSERT INTO CMSMV (MV001,MV002) VALUES ('S9','業務甲')"_s);
    auto f = billWithLine();
    f->qryMaster.fieldByName(u"TG253"_s).setAsString(u"8888"_s);
    // TG252 follows TG253 in both directions: 1 once a value is entered, 0 when it is emptied
    // again.
    EXPECT_EQ(h(*f, u"TG252"_s), u"1"_s);
    f->qryMaster.fieldByName(u"TG253"_s).setAsString(QString());
    EXPECT_EQ(h(*f, u"TG252"_s), u"0"_s);
    f->qryMaster.fieldByName(u"SALEMAN"_s).setAsString(u"S9"_s);
    EXPECT_EQ(f->lblTitle->text(), u"業務員: S9 業務甲"_s);
    f->qryMaster.fieldByName(u"SALEMAN"_s).setAsString(u"S8"_s);
    EXPECT_EQ(f->lblTitle->text(), u"錯誤:找不到業務編號: S8"_s);
    // An unknown salesman is only reported; the typed value stays in the field.
    EXPECT_EQ(h(*f, u"SALEMAN"_s), u"S8"_s);
}

TEST_F(PosItems, PickingAnItemFromTheList)
{
    item(u"880"_s, u"礦泉水"_s, u"4710880"_s, 20);
    auto f = cashier();
    struct Case {
        QString custom;
        QStringList row; // barcode, name, spec, unit, price, item (the seventh column)
        QString window, item;
    };
    // The second row has no barcode and is found by its item number. For PLV another window opens,
    // and the last entry is looked up as a barcode: 4710002 leads to P2, whatever the first column
    // says.
    const QList<Case> cases {
        { u"QN"_s, { u"4710001"_s, u"可樂"_s, {}, {}, u"100"_s, u"P1"_s }, u"INVMB/W80 S01"_s, u"P1"_s },
        { u"QN"_s, { QString(), u"礦泉水"_s, {}, {}, u"20"_s, u"880"_s }, u"INVMB/W80 S01"_s, u"880"_s },
        { u"PLV"_s, { u"880-2"_s, u"礦泉水"_s, {}, {}, u"20"_s, u"4710002"_s }, u"INVMB/001 S01"_s, u"P2"_s },
    };
    for (const Case &c : cases) {
        glb.glb.CustomID = c.custom;
        windows.clear();
        picks = { c.row };
        // One cashier serves all the cases, so each pick adds a line to the same bill, which gives
        // the 3 lines checked after the loop.
        f->DoGetINVMB();
        EXPECT_EQ(windows, QStringList { c.window }) << c.custom.toStdString();
        EXPECT_EQ(l(*f, u"INVMB001"_s), c.item) << c.custom.toStdString();
    }
    EXPECT_EQ(f->qryHand1.recordCount(), 3);

    // the barcode test looks up without a line
    f->SetBarcodeTest();
    EXPECT_EQ(f->iStatus, 18);
    scan(*f, u"4710002"_s);
    EXPECT_EQ(f->lblTitle->text(), u"洋芋片 單價:50"_s);
    EXPECT_EQ(f->qryHand1.recordCount(), 3);
    // The same call ends the test mode and brings the former status back.
    f->SetBarcodeTest();
    EXPECT_EQ(f->iStatus, 2);
}
