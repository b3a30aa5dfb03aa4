// The sales slip's line fields and links without a screen: the item cascade,
// units and prices, the amount rule, packed and packing quantities, typed
// taxes, and the links to order lines and lending lines.
#include "SalesLinesFixture.h"

#include "core/Global.h"

using namespace qntest;

namespace {

// Types values into single fields of a sales slip line and checks what the rules fill in,
// recalculate, lock or refuse, mostly without posting the line. newSlip() and newLine() prepare
// the datasets, type() runs the field validators in the order given, and that order matters
// because one field fills or empties others. The rules object holds the shared switches, such as
// G_Valid, which has to be on again after a refusal for later fields to cascade. Two helpers serve
// the links: raw() sets up header values without their side effects, and linkOrder() types a
// complete order key.
class SlipLines : public SalesLinesFixture {
protected:
    // Writes a header value without its validator.
    void raw(const QString &xField, const QString &xValue)
    {
        TField &field = master.fieldByName(xField);
        // The validator is detached for this one write and put back at once, so a later put() on
        // the same field is checked as usual.
        const auto handler = field.onValidate;
        field.onValidate = nullptr;
        field.setAsString(xValue);
        field.onValidate = handler;
    }
    // Type, number and line have to be typed in this order, since a new order type empties the
    // other two. The line number completes the key and fills the slip line.
    bool linkOrder(const QString &xNumber, const QString &xLine)
    {
        return type({ { u"TH014"_s, u"2200"_s }, { u"TH015"_s, xNumber }, { u"TH016"_s, xLine } });
    }
};

TEST_F(SlipLines, ItemFillsTheLineAndAnUnknownItemIsRefused)
{
    newSlip();
    newLine();
    ASSERT_TRUE(type({ { u"TH004"_s, u"A100"_s } })) << shown().join(u'|').toStdString();
    EXPECT_EQ(d(u"TH005"_s) + u'|' + d(u"TH006"_s) + u'|' + d(u"TH007"_s) + u'|' + d(u"TH007C"_s) + u'|'
            + d(u"TH009"_s) + u'|' + d(u"TH019"_s) + u'|' + d(u"TH007C1"_s),
        u"鉛筆|HB|W1|成品倉|PCS|K-PENCIL|A-01"_s);
    EXPECT_EQ(n(u"TH012"_s), 100);
    EXPECT_EQ(n(u"MB049"_s), 60);
    EXPECT_EQ(n(u"INST"_s), 40);
    EXPECT_TRUE(rules->FTH004);
    // MB066 "N": name and specification may not be changed.
    EXPECT_TRUE(lines.fieldByName(u"TH005"_s).readOnly);
    EXPECT_TRUE(lines.fieldByName(u"TH039"_s).readOnly);

    EXPECT_FALSE(put(lines, u"TH004"_s, u"NOPE"_s));
    EXPECT_EQ(shown(), QStringList { u"E品號 不存在"_s });
    // The refused item is not stored, so TH004 keeps A100, yet the name is already empty: the
    // columns filled from the item are cleared before the refusal.
    EXPECT_EQ(d(u"TH004"_s), u"A100"_s);
    EXPECT_EQ(d(u"TH005"_s), QString());
}

TEST_F(SlipLines, DefaultWarehouseThatDoesNotExistRefusesTheItem)
{
    newSlip();
    newLine();
    // The item itself exists. The refusal comes from its default warehouse, and it has to reach
    // the caller through the item's own validation.
    EXPECT_FALSE(type({ { u"TH004"_s, u"A200"_s } }));
    EXPECT_EQ(shown(), QStringList { u"E庫別 不存在"_s });
    // The refusal came while the item's columns were written: the cascade is on again.
    EXPECT_TRUE(rules->G_Valid);
}

TEST_F(SlipLines, AmountIsPriceTimesQuantityTimesDiscountUnrounded)
{
    newSlip();
    newLine();
    ASSERT_TRUE(type({ { u"TH004"_s, u"A100"_s }, { u"TH008"_s, u"3"_s }, { u"TH012"_s, u"33.3333"_s } }));
    // The product 3 x 33.3333 stays at 99.9999 although the currency has no decimals; only the tax
    // is rounded.
    EXPECT_EQ(d(u"TH013"_s), u"99.9999"_s);
    // The amount rule puts the cascade switch back as it found it.
    rules->G_Valid = false;
    rules->DefaultTH013();
    EXPECT_FALSE(rules->G_Valid);
    rules->G_Valid = true;
    ASSERT_TRUE(type({ { u"TH025"_s, u"0.5"_s } }));
    EXPECT_DOUBLE_EQ(n(u"TH013"_s), 49.99995);
    // An amount typed at price 0 gives the price; with a price, only the tax follows.
    ASSERT_TRUE(type({ { u"TH025"_s, u"1"_s }, { u"TH012"_s, u"0"_s }, { u"TH013"_s, u"60"_s } }));
    EXPECT_DOUBLE_EQ(n(u"TH012"_s), 20);
    ASSERT_TRUE(type({ { u"TH013"_s, u"75"_s } }));
    EXPECT_DOUBLE_EQ(n(u"TH012"_s), 20);
    // The net amount equals the typed amount, so tax is added on top here. At 5 % the tax on 75 is
    // 3.75, which becomes 4.
    EXPECT_DOUBLE_EQ(n(u"TH035"_s), 75);
    EXPECT_DOUBLE_EQ(n(u"TH036"_s), 4); // NTD amounts have no decimals
    // A negative amount is only warned about.
    ASSERT_TRUE(type({ { u"TH013"_s, u"-5"_s } }));
    EXPECT_EQ(shown(), QStringList { u"W100002"_s });
}

TEST_F(SlipLines, PackedQuantityIsPricedByItsPlainQuantity)
{
    newSlip({ { 24, u"2"_s } });
    newLine();
    ASSERT_TRUE(type({ { u"TH004"_s, u"PK1"_s }, { u"TH008"_s, u"3.005"_s } }))
        << shown().join(u'|').toStdString();
    const double plain = dm->GetCounter(u"QtyDTos"_s, QVariantList { u"PK1"_s, 3.005, 0, u"PCS"_s, u"PCS"_s },
                               QVariantList { u"C01"_s, u"DEMO"_s })
                             .toDouble();
    // Guards the next check: if the conversion handed back its input, the amount would agree
    // without any conversion having taken place.
    EXPECT_NE(plain, 3.005);
    EXPECT_NEAR(n(u"TH013"_s), 10 * plain, 1e-9);
    ASSERT_TRUE(type({ { u"TH008"_s, u"3"_s } }));
    // A whole quantity converts to itself, so 10 x 3 = 30; only the part behind the point needs
    // converting.
    EXPECT_DOUBLE_EQ(n(u"TH013"_s), 30);
    // Unit, small unit and packing unit are not typed in this mode.
    EXPECT_TRUE(lines.fieldByName(u"TH009"_s).readOnly);
}

TEST_F(SlipLines, FixedWeightItemConvertsQuantityAndPackingQuantity)
{
    newSlip({ { 24, u"3"_s } });
    newLine();
    // Twelve pieces make one carton, so 24 gives a packing quantity of 2.
    ASSERT_TRUE(type({ { u"TH004"_s, u"FW1"_s }, { u"TH008"_s, u"24"_s } }));
    EXPECT_EQ(d(u"TH041"_s), u"CTN"_s);
    EXPECT_DOUBLE_EQ(n(u"TH039"_s), 2);
    // A packing quantity already there stays when the quantity changes.
    ASSERT_TRUE(type({ { u"TH008"_s, u"36"_s } }));
    // Recalculated from 36 it would be 3. The quantity fills the packing quantity only while that
    // is empty, whereas the other direction always overwrites: 4 cartons give 48.
    EXPECT_DOUBLE_EQ(n(u"TH039"_s), 2);
    // Typed first, the packing quantity gives the quantity.
    ASSERT_TRUE(type({ { u"TH039"_s, u"4"_s } }));
    EXPECT_DOUBLE_EQ(n(u"TH008"_s), 48);
    // The gift quantity resets its packing quantity unless it converts.
    ASSERT_TRUE(type({ { u"TH024"_s, u"12"_s } }));
    EXPECT_DOUBLE_EQ(n(u"TH040"_s), 1);
    newLine();
    ASSERT_TRUE(type({ { u"TH004"_s, u"A100"_s }, { u"TH008"_s, u"24"_s } }));
    // A100 does not convert, so its packing quantity stays 0 whatever the quantity.
    EXPECT_DOUBLE_EQ(n(u"TH039"_s), 0);
}

TEST_F(SlipLines, TypedTaxesOnTaxIncludedAndTaxAddedSlips)
{
    const struct {
        const char16_t *kind;
        double net, localNet;
    } cases[] = { { u"1", 99, 99 }, { u"2", 105, 105 } };
    for (const auto &c : cases) {
        newSlip();
        ASSERT_TRUE(put(master, u"TG017"_s, QString::fromUtf16(c.kind)));
        newLine();
        ASSERT_TRUE(type({ { u"TH004"_s, u"ITEM1"_s }, { u"TH008"_s, u"1"_s }, { u"TH013"_s, u"105"_s },
            { u"TH036"_s, u"6"_s } }));
        // On a tax-included slip the net amount is what the tax leaves, 105 - 6 = 99; with tax
        // added it stays 105. The local tax TH038 takes over the typed 6 in both cases.
        EXPECT_DOUBLE_EQ(n(u"TH035"_s), c.net) << QString::fromUtf16(c.kind).toStdString();
        EXPECT_DOUBLE_EQ(n(u"TH038"_s), 6);
        ASSERT_TRUE(type({ { u"TH037"_s, u"1"_s }, { u"TH038"_s, u"7"_s } }));
        // The local net amount is typed as 1 before the local tax. Tax included, the tax of 7
        // replaces it with 105 - 7 = 98; tax added, the typed 1 stays.
        EXPECT_DOUBLE_EQ(n(u"TH037"_s), c.kind[0] == u'1' ? 98 : 1)
            << QString::fromUtf16(c.kind).toStdString();
        clearSlip();
    }
}

TEST_F(SlipLines, OrderLineFillsTheLineAndKeepsItsPriceUntilTheUnitChanges)
{
    newSlip();
    newLine();
    ASSERT_TRUE(linkOrder(u"O1"_s, u"0001"_s)) << shown().join(u'|').toStdString();
    // 10 ordered, 3 delivered, 2 held on slip H1; one gift of two held.
    EXPECT_EQ(d(u"TH004"_s) + u'|' + d(u"TH005"_s) + u'|' + d(u"TH018"_s) + u'|' + d(u"TH016c"_s) + u'|'
            + d(u"TH030"_s),
        u"A100|鉛筆|急件|PO-9|PJ1"_s);
    EXPECT_DOUBLE_EQ(n(u"TH008"_s), 5);
    EXPECT_DOUBLE_EQ(n(u"TH024"_s), 1);
    EXPECT_DOUBLE_EQ(n(u"TH012"_s), 90);
    // The order's discount of 0.9 comes along with its price: 5 x 90 x 0.9 = 405, and 4 pieces
    // give 324 below.
    EXPECT_DOUBLE_EQ(n(u"TH013"_s), 405);
    ASSERT_TRUE(type({ { u"TH008"_s, u"4"_s } }));
    EXPECT_DOUBLE_EQ(n(u"TH012"_s), 90);
    EXPECT_DOUBLE_EQ(n(u"TH013"_s), 324);
    ASSERT_TRUE(type({ { u"TH009"_s, u"BOX"_s } }));
    // The order's price of 90 holds only while its unit does. Changing to BOX looks the price up
    // afresh, and a unit the item does not know is refused.
    EXPECT_DOUBLE_EQ(n(u"TH012"_s), 1200);
    EXPECT_FALSE(type({ { u"TH009"_s, u"KG"_s } }));
    EXPECT_EQ(shown(), QStringList { u"E100026"_s });
    // A new order type empties the number and the line.
    ASSERT_TRUE(type({ { u"TH014"_s, u"2201"_s } }));
    EXPECT_EQ(d(u"TH015"_s) + d(u"TH016"_s), QString());
}

TEST_F(SlipLines, OrderLinkAgainstTheHeaderOrderAndAMissingLine)
{
    newSlip();
    // The header order is set raw, so that only the comparison with the line's link is tested and
    // nothing is brought in from the order.
    raw(u"TG048"_s, u"2200"_s);
    raw(u"TG049"_s, u"O2"_s);
    newLine();
    EXPECT_FALSE(type({ { u"TH014"_s, u"2200"_s }, { u"TH015"_s, u"O1"_s } }));
    EXPECT_EQ(shown(), QStringList { u"E100347"_s });
    ASSERT_TRUE(type({ { u"TH015"_s, u"O2"_s } }));
    EXPECT_FALSE(type({ { u"TH016"_s, u"0009"_s } }));
    EXPECT_EQ(shown(), QStringList { u"E100061"_s });
    EXPECT_EQ(d(u"TH016"_s), QString());
    // Emptying the type alone lifts the restriction, even though TG049 still holds O2.
    raw(u"TG048"_s, QString());
    ASSERT_TRUE(type({ { u"TH015"_s, u"O1"_s }, { u"TH016"_s, u"0001"_s } }));
}

TEST_F(SlipLines, StoredLineGivesBackItsQuantityButNotItsGift)
{
    newSlip();
    master.post();
    const QString number = v(master, u"TG002"_s);
    // The stored line needs a header row in the table, so one is inserted when posting the dataset
    // did not write it.
    if (column(u"SELECT TG002 FROM COPTG WHERE TG002='"_s + number + u"'"_s).isEmpty())
        dm->ADOConnection1.execute(
            u"INSERT INTO COPTG (TG001,TG002,TG004,TG023) VALUES ('2300','"_s + number + u"','K1','N')"_s);
    dm->ADOConnection1.execute(
        u"INSERT INTO COPTH (TH001,TH002,TH003,TH004,TH007,TH008,TH009,TH014,TH015,TH016,TH024,TH031) "
        u"VALUES ('2300','"_s
        + number + u"','0001','A100','W1',5,'PCS','2200','O1','0001',1,'1')"_s);
    master.edit();
    newLine();
    ASSERT_TRUE(linkOrder(u"O1"_s, u"0001"_s)) << shown().join(u'|').toStdString();
    EXPECT_DOUBLE_EQ(n(u"TH008C"_s), 5);
    // Of 10 ordered, 3 are delivered, 2 are on H1 and 5 on this stored line, which leaves 0; its
    // own 5 are added back. Gifts get nothing back: 2 - 1 - 1 = 0.
    EXPECT_DOUBLE_EQ(n(u"TH008"_s), 5);
    EXPECT_DOUBLE_EQ(n(u"TH024"_s), 0);
}

TEST_F(SlipLines, LendingLineFillsTheLineOrIsRefused)
{
    newSlip();
    newLine();
    ASSERT_TRUE(type({ { u"TH032"_s, u"1301"_s }, { u"TH033"_s, u"L1"_s }, { u"TH034"_s, u"0001"_s } }))
        << shown().join(u'|').toStdString();
    EXPECT_EQ(d(u"TH004"_s) + u'|' + d(u"TH007"_s) + u'|' + d(u"TH018"_s) + u'|' + d(u"TH031"_s),
        u"A100|W2|借出|1"_s);
    EXPECT_DOUBLE_EQ(n(u"TH008"_s), 7);
    EXPECT_DOUBLE_EQ(n(u"TH025"_s), 1);
    // Seven pieces still lent at a price of 80 make 560.
    EXPECT_DOUBLE_EQ(n(u"TH013"_s), 560);
    lines.cancel();

    const struct {
        const char16_t *number, *line, *orderRule;
    } refused[] = { { u"L1", u"0002", u"N" }, { u"L2", u"0001", u"N" }, { u"L1", u"0001", u"Y" } };
    // The third case repeats the line accepted above with TG001C2 at Y, so that setting alone
    // causes the refusal. A refused link also empties TH034, so no half-valid key stays behind.
    for (const auto &c : refused) {
        raw(u"TG001C2"_s, QString::fromUtf16(c.orderRule));
        newLine();
        EXPECT_FALSE(type({ { u"TH032"_s, u"1301"_s }, { u"TH033"_s, QString::fromUtf16(c.number) },
            { u"TH034"_s, QString::fromUtf16(c.line) } }))
            << QString::fromUtf16(c.number).toStdString();
        EXPECT_EQ(shown(), QStringList { u"E100061"_s });
        EXPECT_EQ(d(u"TH034"_s), QString());
        lines.cancel();
    }
}

TEST_F(SlipLines, ScrollingSetsTheEditStatesOfTheLineNowCurrent)
{
    newSlip({ { 26, u"3"_s } });
    for (const QString &item : { u"A100"_s, u"ITEM1"_s }) {
        newLine();
        ASSERT_TRUE(type({ { u"TH004"_s, item }, { u"TH008"_s, u"1"_s } }));
        ASSERT_TRUE(post()) << shown().join(u'|').toStdString();
    }
    // The switch is set wrong on purpose while the cursor stands on the second line, so that
    // first() really scrolls and has to restore it. Read-only belongs to the field and not to the
    // row, which is why it must be set again for each line reached.
    rules->MoneyFieldValidate = false;
    lines.first();
    EXPECT_TRUE(rules->MoneyFieldValidate);
    EXPECT_TRUE(lines.fieldByName(u"TH005"_s).readOnly);
    lines.next();
    EXPECT_FALSE(lines.fieldByName(u"TH005"_s).readOnly);
    EXPECT_TRUE(rules->FTH004);
}

} // namespace
