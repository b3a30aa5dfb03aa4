// The cashier's items and totals: scanning, the item lookup, price, quantity and
// percentage keys with their refusals, the floor price, the line tax, the
// header's derived amounts, the quick running total and the recount.
#include "PosCashier.h"

#include "core/Global.h"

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
