// The cashier's items and totals: scanning, the item lookup, price, quantity and
// percentage keys with their refusals, the floor price, the line tax, the
// header's derived amounts, the quick running total and the recount.
#include "PosCashier.h"

#include "core/Global.h"
#include "platform/DelphiFormat.h"

#include <QLabel>
#include <QLineEdit>

using namespace qntest;
using plat::db::DataSetState;

namespace {

class PosItems : public CashierFixture {
protected:
    // A bill in progress with one scanned line of P1.
    std::unique_ptr<CashierPOS> billWithLine()
    {
        auto f = cashier();
        scan(*f, u"4710001"_s);
        EXPECT_EQ(f->qryHand1.recordCount(), 1) << texts().join(u'|').toStdString();
        return f;
    }
};

} // namespace

TEST_F(PosItems, ScanningTheSameItemTwiceRaisesItsQuantity)
{
    auto f = billWithLine();
    EXPECT_EQ(f->qryMaster.state(), DataSetState::Edit);
    EXPECT_EQ(l(*f, u"INVMB001"_s), u"P1"_s);
    EXPECT_EQ(l(*f, u"MB002"_s), u"可樂"_s);
    EXPECT_EQ(f->lblTitle->text(), u"可樂 100元 * 1"_s);
    scan(*f, u"4710001"_s);
    EXPECT_EQ(f->qryHand1.recordCount(), 1);
    EXPECT_EQ(l(*f, u"QTY"_s), u"2"_s);
    EXPECT_EQ(l(*f, u"TOTAL"_s), u"200"_s);
    f->qryHand1.post();
    EXPECT_EQ(h(*f, u"PRICE"_s), u"200"_s);
    scan(*f, u"4710002"_s);
    EXPECT_EQ(f->qryHand1.recordCount(), 2);
    f->qryHand1.post();
    EXPECT_EQ(h(*f, u"PRICE"_s), u"250"_s);
    EXPECT_EQ(h(*f, u"TOTAL"_s), u"250"_s);

    glb.glb.CustomID = u"RW_POS"_s; // every scan is a line of its own
    auto g = cashier();
    scan(*g, u"4710001"_s);
    scan(*g, u"4710001"_s);
    EXPECT_EQ(g->qryHand1.recordCount(), 2);
    EXPECT_EQ(l(*g, u"QTY"_s), u"1"_s);
}

TEST_F(PosItems, KeysOnTheLineAndTheirRefusals)
{
    exec(u"UPDATE POSMC SET QTYDIGITAL=4"_s);
    item(u"P3"_s, u"巧克力"_s, u"4710003"_s, 100, u"MB097=80"_s); // floor price 80
    item(u"ZZ1"_s, u"退瓶"_s, u"4719999"_s, 10);
    struct Case {
        QString name, code, setup, key, input;
        QString title, qty, price;
    };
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
        { u"rate 10"_s, u"4710001"_s, {}, u"rate"_s, u"10"_s, u"錯誤:打折輸入錯誤.輸入格式為 9.5 或 8 或 7.5"_s,
            u"1"_s, u"100"_s },
        { u"rate 0"_s, u"4710001"_s, {}, u"rate"_s, u"0"_s, u"錯誤:打折輸入錯誤.輸入格式為 9.5 或 8 或 7.5"_s,
            u"1"_s, u"100"_s },
        { u"rate text"_s, u"4710001"_s, {}, u"rate"_s, u"9x"_s, u"錯誤:打折輸入錯誤."_s, u"1"_s, u"100"_s },
        { u"rate 9.5"_s, u"4710001"_s, {}, u"rate"_s, u"9.5"_s,
            u"9.5折 標價:100.00   折扣後:95.00   "_s, u"1"_s, u"95"_s },
        { u"negative qty, re-issue"_s, u"4710001"_s, u"RET_NEW=Y"_s, u"qty"_s, u"-1"_s,
            u"錯誤:退貨重開的收銀單，數量不可＜０！"_s, u"1"_s, u"100"_s },
        { u"negative qty, re-issue, ZZ item"_s, u"4719999"_s, u"RET_NEW=Y"_s, u"qty"_s, u"-1"_s, u"數量: -1"_s,
            u"-1"_s, u"10"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        auto f = cashier();
        scan(*f, c.code);
        if (c.setup.startsWith(u"MERCHTYPE="_s)) {
            exec(u"INSERT INTO POSME (MERCHTYPE,MERCHNAME,KIND,ENABLE) VALUES ('"_s + c.setup.mid(10)
                + u"','x','A','Y')"_s);
            f->qryHand1.fieldByName(u"MERCHTYPE"_s).setAsString(c.setup.mid(10));
        } else if (c.setup == u"RET_NEW=Y"_s) {
            f->qryMaster.fieldByName(u"RET_NEW"_s).setAsString(u"Y"_s);
        }
        f->SetInputText(c.input);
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
        EXPECT_EQ(l(*f, u"TOTAL"_s), plat::floatToStr(c.qty.toDouble() * c.price.toDouble()));
        f->qryHand1.cancel();
        f->qryMaster.cancel();
        exec(u"DELETE FROM POSME"_s);
    }
}
