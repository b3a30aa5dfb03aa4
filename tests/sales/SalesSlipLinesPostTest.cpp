// The sales slip's lines before they are posted and as a whole: duplicate
// order lines, over-delivery, the order line's maximum, stock by the site's
// mode, price floors, packed quantities, and the lines taxed again.
#include "SalesLinesFixture.h"

#include "core/DataSetHelpers.h"
#include "core/Global.h"

using namespace qntest;

namespace {

// Types sales slip lines through the rules object, posts them, and checks the result of post(),
// the messages shown and the values left in the fields. A case opens a slip with newSlip() and its
// settings, adds a line, types the fields in the order their links need, posts, and calls
// clearSlip() when another case follows. Setting 26 at 3 keeps stock messages out, so the tests on
// orders, price floors and taxes see only their own. Copy cases change FIsCopySelf and G_Valid2
// after the typing, just before post(). The tax tests run UpdateBodyMoneyField() over lines
// already posted.
class SlipLinePost : public SalesLinesFixture {
protected:
    // The quantity is typed last because completing the order link fills TH008 with the open
    // quantity; typed earlier, it would be overwritten. Left empty, xQty keeps what the link
    // filled in.
    bool orderLine(const QString &xNumber, const QString &xLine, const QString &xQty = QString())
    {
        if (!type({ { u"TH014"_s, u"2200"_s }, { u"TH015"_s, xNumber }, { u"TH016"_s, xLine } }))
            return false;
        return xQty.isEmpty() || type({ { u"TH008"_s, xQty } });
    }
};

TEST_F(SlipLinePost, DuplicateOrderLinesAreRefusedUnlessTheSiteIsQelso)
{
    for (const char16_t *site : { u"", u"QELSO" }) {
        glb.glb.CustomID = QString::fromUtf16(site);
        newSlip({ { 26, u"3"_s } });
        newLine();
        ASSERT_TRUE(orderLine(u"O2"_s, u"0001"_s, u"1"_s));
        ASSERT_TRUE(post()) << shown().join(u'|').toStdString();
        newLine();
        ASSERT_TRUE(orderLine(u"O2"_s, u"0001"_s, u"1"_s));
        // An empty site string makes site[0] zero, so the second post must fail there and succeed
        // for QELSO, without a message.
        EXPECT_EQ(post(), site[0] != 0);
        EXPECT_EQ(
            shown(), site[0] ? QStringList {} : QStringList { u"E訂單單別+訂單單號+訂單序號+批號+庫別"_s });
        // A refused post leaves the line in editing, and it has to be dropped before the next
        // newLine(). After a successful post the lines are already browsing and there is nothing
        // to cancel.
        if (lines.state() != plat::db::DataSetState::Browse)
            lines.cancel();
        // Lines without an order link are never compared.
        for (int i = 0; i < 2; ++i) {
            newLine();
            ASSERT_TRUE(type({ { u"TH004"_s, u"ITEM1"_s }, { u"TH008"_s, u"1"_s } }));
            EXPECT_TRUE(post()) << shown().join(u'|').toStdString();
        }
        clearSlip();
    }
}

TEST_F(SlipLinePost, OverDeliveryShowsTheMaximumOfEachQuantity)
{
    // Order line O2/0001: ten ordered, nothing delivered, no gifts.
    const struct {
        const char16_t *qty, *gift, *kind;
        const char16_t *message;
    } cases[] = {
        { u"10", u"0", u"1", nullptr },
        { u"12", u"0", u"1", u"E數量超交, 本次最大可銷貨量為:[10]!\n" },
        { u"12", u"1", u"1",
            u"E數量超交, 本次最大可銷貨量為:[10]!\n贈品數量超交, 本次最大可贈品量為:[0]!\n" },
        { u"10", u"3", u"2", nullptr },
    };
    for (const auto &c : cases) {
        newSlip({ { 26, u"3"_s } });
        newLine();
        ASSERT_TRUE(orderLine(u"O2"_s, u"0001"_s, QString::fromUtf16(c.qty)));
        // Gift quantity and kind follow the order link, so that they replace what it brought. The
        // last case shows that the kind matters: three gifts against a maximum of zero still post
        // with TH031 at 2, while a single one is reported with TH031 at 1.
        ASSERT_TRUE(
            type({ { u"TH024"_s, QString::fromUtf16(c.gift) }, { u"TH031"_s, QString::fromUtf16(c.kind) } }));
        EXPECT_EQ(post(), c.message == nullptr) << QString::fromUtf16(c.qty).toStdString();
        EXPECT_EQ(shown(), c.message ? QStringList { QString::fromUtf16(c.message) } : QStringList {});
        clearSlip();
    }
}

TEST_F(SlipLinePost, SelfCopyCutsAnOverDeliveredLineToTheOpenQuantity)
{
    newSlip({ { 26, u"3"_s } });
    newLine();
    ASSERT_TRUE(orderLine(u"O2"_s, u"0001"_s, u"12"_s));
    // The copy switches are set only now, so the quantity of 12 is typed under the normal rules
    // and the cut happens in post() alone.
    rules->FIsCopySelf = true;
    rules->G_Valid2 = false;
    EXPECT_TRUE(post()) << shown().join(u'|').toStdString();
    EXPECT_DOUBLE_EQ(n(u"TH008"_s), 10);
    // The amount and the net amount have to follow the cut quantity: 10 at 90 gives 900, where the
    // typed 12 would have left 1080.
    EXPECT_DOUBLE_EQ(n(u"TH013"_s), 900);
    EXPECT_DOUBLE_EQ(n(u"TH035"_s), 900);
}

TEST_F(SlipLinePost, MaximumOfAnOrderLine)
{
    newSlip({ { 26, u"3"_s } });
    newLine();
    ASSERT_TRUE(orderLine(u"O1"_s, u"0001"_s));
    // 10 ordered, 3 delivered, 2 held on another slip.
    QVariantList M = rules->CountMaxQty();
    EXPECT_EQ(M.mid(0, 4), (QVariantList { 5.0, 1.0, 5.0, 1.0 }));
    // The stored quantity of the line itself is added back.
    SetField(&lines.fieldByName(u"TH008C"_s), u"5"_s, true);
    // Open are 10 - 3 - 2 = 5. With 5 in TH008C as the line's own stored quantity the maximum
    // becomes 5 + 5 = 10, so an unchanged line is not measured against itself.
    const QVariantList R = rules->CheckTH008TH024QTY();
    EXPECT_EQ(R.value(2).toDouble(), 10);
    clearSlip();

    // Packed: ten boxes of twelve; without a conversion factor nothing is open.
    newSlip({ { 24, u"2"_s }, { 26, u"3"_s } });
    newLine();
    ASSERT_TRUE(orderLine(u"O1"_s, u"0002"_s));
    EXPECT_EQ(d(u"TH011"_s), u"BOX"_s);
    M = rules->CountMaxQty();
    EXPECT_EQ(M.value(2).toDouble(), 10);
    dm->ADOConnection1.execute(u"DELETE FROM INVMD WHERE MD001='PK1'"_s);
    M = rules->CountMaxQty();
    // The result keeps its eight entries even when the conversion is gone, so callers can go on
    // reading it by index.
    EXPECT_EQ(M, QVariantList(8, 0.0));
}

TEST_F(SlipLinePost, PackedQuantityIsNormalisedWhenPostedOrWhenTheCellIsLeft)
{
    newSlip({ { 24, u"2"_s }, { 26, u"3"_s } });
    newLine();
    ASSERT_TRUE(type({ { u"TH004"_s, u"PK1"_s } }));
    // Entering and leaving the column are called by hand, as there is no grid here. The decimals
    // count single pieces, three digits wide, at twelve to the box: 1.013 is 12 + 13 = 25 pieces,
    // which is two boxes and one piece, 2.001.
    rules->grdDetailColEnter(u"TH008"_s);
    ASSERT_TRUE(type({ { u"TH008"_s, u"1.013"_s } }));
    rules->grdDetailColExit(u"TH008"_s);
    EXPECT_DOUBLE_EQ(n(u"TH008"_s), 2.001);
    EXPECT_EQ(rules->OldQtyAddValue, u"0"_s);
    ASSERT_TRUE(type({ { u"TH008"_s, u"2.015"_s } }));
    // This time the cell is never left, so post() itself must normalise the column named as
    // focused: 2.015 is 24 + 15 = 39 pieces, or 3.003.
    rules->FocusedDetailField = u"TH008"_s;
    ASSERT_TRUE(post()) << shown().join(u'|').toStdString();
    EXPECT_DOUBLE_EQ(n(u"TH008"_s), 3.003);
    // A whole number of boxes must come through the same step unchanged.
    lines.edit();
    ASSERT_TRUE(type({ { u"TH008"_s, u"4"_s } }));
    ASSERT_TRUE(post());
    EXPECT_DOUBLE_EQ(n(u"TH008"_s), 4);
}

TEST_F(SlipLinePost, StockShortageBySiteMode)
{
    // A100 has five in W1 (shortage refused) and five in W2 (shortage allowed).
    const struct {
        const char16_t *site, *qtyMode, *warehouse, *qty;
        bool posted;
        const char16_t *message;
    } cases[] = {
        { u"1", u"1", u"W1", u"6", false, u"E100341" },
        { u"1", u"3", u"W1", u"6", false, u"E100390" },
        { u"1", u"1", u"W2", u"6", true, u"W100084" },
        { u"1", u"3", u"W2", u"6", true, u"W100091" },
        { u"2", u"1", u"W1", u"6", true, u"W100084" },
        { u"2", u"1", u"W2", u"6", true, u"W100084" },
        { u"3", u"1", u"W1", u"6", true, nullptr },
        { u"1", u"1", u"W1", u"5", true, nullptr },
    };
    // Site mode 1 lets the warehouse decide between refusal and warning, mode 2 only warns even in
    // W1, and mode 3 stays silent. The quantity mode merely selects another message for the same
    // shortage. Asking for exactly the five in stock is no shortage, which the last case pins
    // down.
    for (const auto &c : cases) {
        const std::string label = QString::fromUtf16(c.site).toStdString() + "/"
            + QString::fromUtf16(c.warehouse).toStdString() + "/" + QString::fromUtf16(c.qty).toStdString();
        newSlip({ { 26, QString::fromUtf16(c.site) }, { 24, QString::fromUtf16(c.qtyMode) } });
        newLine();
        ASSERT_TRUE(type({ { u"TH004"_s, u"A100"_s }, { u"TH007"_s, QString::fromUtf16(c.warehouse) },
            { u"TH008"_s, QString::fromUtf16(c.qty) } }))
            << label;
        EXPECT_EQ(post(), c.posted) << label;
        EXPECT_EQ(shown(), c.message ? QStringList { QString::fromUtf16(c.message) } : QStringList {})
            << label;
        clearSlip();
    }
}

TEST_F(SlipLinePost, CopyWritesTheShortageIntoTheRemark)
{
    const struct {
        const char16_t *warehouse;
        bool self;
        double qty;
        const char16_t *note;
    } cases[] = {
        { u"W1", false, 0, u"庫存數量 [ 5 ] 不足；原數量: 0 ，原贈品量: 0 " },
        { u"W1", true, 0, u"庫存數量 [ 5 ] 不足；原數量: 6 ，原贈品量: 0 " },
        { u"W2", true, 6, u"庫存數量 [ 5 ] 不足；原數量: 6 ，原贈品量: 0 " },
    };
    for (const auto &c : cases) {
        newSlip();
        newLine();
        ASSERT_TRUE(type({ { u"TH004"_s, u"A100"_s }, { u"TH007"_s, QString::fromUtf16(c.warehouse) },
            { u"TH008"_s, u"6"_s } }));
        rules->FIsCopySelf = c.self;
        rules->G_Valid2 = false;
        // With FTH008 at zero the note shows where its original quantity comes from: a plain copy
        // reports 0, a self copy reports the 6 typed on the line.
        rules->FTH008 = 0;
        EXPECT_TRUE(post()) << shown().join(u'|').toStdString();
        EXPECT_EQ(shown(), QStringList {});
        EXPECT_EQ(d(u"TH018"_s), QString::fromUtf16(c.note).trimmed());
        EXPECT_DOUBLE_EQ(n(u"TH008"_s), c.qty);
        // The amount must follow the quantity at a price of 100: a line cut to 0 ends at 0, while
        // W2, which allows shortage, keeps 6 and 600.
        EXPECT_DOUBLE_EQ(n(u"TH013"_s), c.qty * 100);
        clearSlip();
    }
}

TEST_F(SlipLinePost, PriceFloors)
{
    // PC1: customer price 100 with a 10 % limit, standard price 80; FW1 standard price 10 without control.
    const struct {
        const char16_t *item, *order, *amount, *site;
        bool self;
        const char16_t *message;
        double amountAfter;
    } cases[] = {
        { u"PC1", nullptr, u"90", u"", false, nullptr, 90 },
        { u"PC1", nullptr, u"89.999999999", u"", false, nullptr, 89.999999999 },
        { u"PC1", nullptr, u"89.99", u"", false, u"E100343", 89.99 },
        { u"PC1", u"0002", u"85", u"", false, nullptr, 85 },
        { u"PC1", u"0002", u"79", u"", false, u"E100548", 79 },
        { u"PC1", nullptr, u"50", u"", true, nullptr, 100 },
        { u"FW1", nullptr, u"5", u"", false, u"W100115", 5 },
        { u"FW1", nullptr, u"5", u"DORV", false, nullptr, 5 },
        { u"FW1", nullptr, u"5", u"", true, nullptr, 5 },
    };
    // The customer floor is 100 less 10 %, so 90 passes and 89.99 does not; 89.999999999 passes
    // because a tiny rounding difference is tolerated. A line linked to an order is held to the
    // standard price of 80 instead, so 85 passes and 79 is refused. A self copy shows nothing: PC1
    // goes back to 100, and FW1 keeps its 5.
    for (const auto &c : cases) {
        const std::string label
            = QString::fromUtf16(c.item).toStdString() + "/" + QString::fromUtf16(c.amount).toStdString();
        glb.glb.CustomID = QString::fromUtf16(c.site);
        newSlip({ { 26, u"3"_s } });
        newLine();
        if (c.order)
            ASSERT_TRUE(type({ { u"TH014"_s, u"2200"_s }, { u"TH015"_s, u"O2"_s },
                { u"TH016"_s, QString::fromUtf16(c.order) } }))
                << label;
        else
            ASSERT_TRUE(type({ { u"TH004"_s, QString::fromUtf16(c.item) } })) << label;
        ASSERT_TRUE(type({ { u"TH008"_s, u"1"_s }, { u"TH013"_s, QString::fromUtf16(c.amount) } })) << label;
        // Reading the messages also empties the list, so what the typing produced does not mix
        // with what post() reports.
        shown();
        rules->FIsCopySelf = c.self;
        rules->G_Valid2 = !c.self;
        EXPECT_EQ(post(), c.message == nullptr || c.message[0] == u'W') << label;
        EXPECT_EQ(shown(), c.message ? QStringList { QString::fromUtf16(c.message) } : QStringList {})
            << label;
        EXPECT_DOUBLE_EQ(n(u"TH013"_s), c.amountAfter) << label;
        clearSlip();
    }
}

TEST_F(SlipLinePost, NewRateTaxesEveryLineAndWritesTheTotalsOnce)
{
    newSlip({ { 26, u"3"_s } });
    for (int i = 0; i < 5; ++i) {
        newLine();
        ASSERT_TRUE(type({ { u"TH004"_s, u"ITEM1"_s }, { u"TH008"_s, u"1"_s }, { u"TH013"_s, u"100"_s } }));
        ASSERT_TRUE(post()) << shown().join(u'|').toStdString();
    }
    // The cursor is parked on the third line so that the check on TH003 can tell whether the
    // recalculation returns to where it started.
    lines.first();
    lines.next();
    lines.next();
    int writes = 0;
    // The counter is attached after the five posts, so only writes made by the recalculation
    // count. Totals written once per line would give 5.
    master.fieldByName(u"TG013"_s).onChange = [&writes](TField &) { ++writes; };
    TField &rate = master.fieldByName(u"TG044"_s);
    // The rate is set with its validator detached, so that the explicit call below is the only
    // thing that taxes the lines again. At 0.1 each line of 100 carries 10, five of them 50, and
    // the total with tax is 550.
    const auto handler = rate.onValidate;
    rate.onValidate = nullptr;
    rate.setAsFloat(0.1);
    rate.onValidate = handler;
    rules->UpdateBodyMoneyField();
    EXPECT_EQ(d(u"TH003"_s), u"0003"_s);
    EXPECT_EQ(writes, 1);
    EXPECT_DOUBLE_EQ(master.fieldByName(u"TG013"_s).asFloat(), 500);
    EXPECT_DOUBLE_EQ(master.fieldByName(u"TG025"_s).asFloat(), 50);
    EXPECT_DOUBLE_EQ(master.fieldByName(u"TG013C"_s).asFloat(), 550);
    EXPECT_DOUBLE_EQ(master.fieldByName(u"TG033"_s).asFloat(), 5);
    for (lines.first(); !lines.eof(); lines.next())
        EXPECT_DOUBLE_EQ(n(u"TH036"_s), 10);
}

} // namespace

namespace {

TEST_F(SlipLinePost, LineThatFailsToTaxAgainIsShownAndTheLinesWorkOn)
{
    newSlip({ { 26, u"3"_s } });
    for (int i = 0; i < 3; ++i) {
        newLine();
        ASSERT_TRUE(type({ { u"TH004"_s, u"ITEM1"_s }, { u"TH008"_s, u"1"_s }, { u"TH013"_s, u"100"_s } }));
        ASSERT_TRUE(post());
    }
    lines.first();
    TField &tax = lines.fieldByName(u"TH036"_s);
    // Only the second of three lines fails, so the error strikes in the middle of the run, with
    // one line already passed and one still to come.
    tax.onValidate = [this](TField &) {
        if (d(u"TH003"_s) == u"0002")
            throw plat::Error(u"稅額寫入失敗"_s);
    };
    rules->UpdateBodyMoneyField();
    EXPECT_EQ(shown(), QStringList { u"SetField:稅額寫入失敗"_s });
    EXPECT_EQ(lines.state(), plat::db::DataSetState::Browse);
    EXPECT_FALSE(lines.controlsDisabled());
    // The lines must still have their beforePost handler after the error; without it later lines
    // would be stored with nothing run before the post.
    EXPECT_TRUE(bool(lines.beforePost));
    EXPECT_EQ(d(u"TH003"_s), u"0001"_s);
    EXPECT_EQ(master.state(), plat::db::DataSetState::Insert);
    // The lines still post through their checks afterwards.
    tax.onValidate = nullptr;
    lines.edit();
    ASSERT_TRUE(type({ { u"TH013"_s, u"200"_s } }));
    EXPECT_TRUE(post());
}

TEST_F(SlipLinePost, LendingLineWarnsAboveTheQuantityStillLent)
{
    // Ten lent, two returned, one sold: seven remain.
    for (const char16_t *qty : { u"7", u"8" }) {
        newSlip({ { 26, u"3"_s } });
        newLine();
        // The lending link comes before the quantity because it fills TH008 itself. Seven equals
        // the remainder and stays silent; eight is warned about but still posts.
        ASSERT_TRUE(type({ { u"TH032"_s, u"1301"_s }, { u"TH033"_s, u"L1"_s }, { u"TH034"_s, u"0001"_s },
            { u"TH008"_s, QString::fromUtf16(qty) } }));
        EXPECT_TRUE(post());
        EXPECT_EQ(shown(), qty[0] == u'8' ? QStringList { u"W7"_s } : QStringList {});
        clearSlip();
    }
}

} // namespace
