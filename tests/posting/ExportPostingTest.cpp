// Export documents confirmed and un-confirmed through the factory: shipping
// notices over their order lines ("TXNEPSI06", rebuilding the shipment lines
// and the header total) and over their shipment lines ("TXNEPSI05"), with the
// notice stock check; shipping-notice reference slips ("TXNEPSI07"); letters of
// credit ("TXNEPSI08") and their change slips ("TXNEPSI11").
#include "posting/kit/PostingKit.h"

using namespace Qt::StringLiterals;

namespace qntest {
namespace {

// The two notice codes work on the same document but keep separate statuses, TA033 for the order
// lines and TA034 for the shipment lines, so a test must read the column that belongs to the code
// it posts.
const QString kNoticeOrders = u"TXNEPSI06"_s;
const QString kNoticeShipments = u"TXNEPSI05"_s;
const QString kNoticeReference = u"TXNEPSI07"_s;
const QString kCreditLetter = u"TXNEPSI08"_s;
const QString kCreditChange = u"TXNEPSI11"_s;

// Tests fill the ERP tables directly, post through the kit's confirm calls and read the result
// back as text, with the columns of a row joined by "|". A column that was never given a value
// reads as "~", while an emptied one reads as nothing between the bars, so the two can be told
// apart in the expected strings.
class ExportPostingTest : public PostingKit {
protected:
    // Tables the export postings read or write and the tests fill. CMSMQ and the CMSMA settings
    // are used as well without being named here.
    QStringList erpTables() const override
    {
        return { u"EPSTA"_s, u"EPSTB"_s, u"EPSTC"_s, u"EPSTD"_s, u"EPSTE"_s, u"EPSTF"_s, u"EPSTG"_s,
            u"EPSTJ"_s, u"EPSTK"_s, u"COPTC"_s, u"COPTD"_s, u"CMSMF"_s, u"CMSMC"_s, u"INVMB"_s, u"INVMC"_s,
            u"INVMD"_s, u"INVMF"_s, u"MTPMB"_s };
    }

    void SetUp() override
    {
        PostingKit::SetUp();
        // Stock month March 2024 and a freeze date on the last day of February let the usual
        // posting date 20240305 pass. Tests of the date checks move the posting date or the freeze
        // date against these two values.
        setCMSMA({ { u"MA011"_s, u"202403"_s }, { u"MA013"_s, u"20240229"_s } });
    }

    void sql(const QString &xSql) { dm->ADOConnection1.execute(xSql); }

    // The notice EP01/N1 (currency USD) in the statuses xOrders (TA033) and
    // xShipments (TA034).
    void notice(const QString &xOrders, const QString &xShipments, const QString &xType = u"EP01"_s)
    {
        // TA066 is filled and TA065 is left out on purpose: a confirm may fill an empty address
        // column from the order but must keep a filled one, and this one row shows both. TA032 "N"
        // means not yet shipped, and P1 in TA078 is the partner that the "B4" cases look up in
        // MTPMB.
        rows(u"EPSTA"_s, u"TA001,TA002,TA003,TA022,TA032,TA033,TA034,TA066,TA070,TA072,TA078,FLAG"_s,
            { { xType, u"N1"_s, u"20240301"_s, u"USD"_s, u"N"_s, xOrders, xShipments, u"own"_s, u"20240301"_s,
                u"20240301"_s, u"P1"_s, 1 } });
    }

    // The code's result message [kind, id, values] as a text "id:value|value".
    static QString refusal(const ConfirmOutcome &xOut)
    {
        // An outcome without a refusal has no list here and gives a null string, which compares
        // equal to the empty expectation of a passing case. The kind in element 0 is dropped.
        // Values "[A/W1]" and "" of id 100335 become "100335:[A/W1]|", so the trailing bar stands
        // for an empty second value.
        const QVariantList desc = xOut.resultDesc.toList();
        if (desc.isEmpty())
            return QString();
        return desc.value(1).toString() + u':' + desc.value(2).toStringList().join(u'|');
    }
};

// ===== shipping notices over their order lines

// Order lines 0001 and 0002 name one order line, item and lot and make one
// shipment line; 0003 another. The notice already has line 0095 (cleared by
// the confirm), so the new lines are 0105 and 0115.
TEST_F(ExportPostingTest, OrderLinesRebuildTheShipmentLines)
{
    // Both statuses start at "N", since the order lines are posted before the shipment lines they
    // produce are confirmed in their turn.
    notice(u"N"_s, u"N"_s);
    rows(u"CMSMF"_s, u"MF001,MF004"_s, { { u"USD"_s, u"2"_s } });
    // TC038 is the source for TA065 and TC037 for TA066. The two texts differ so that a swap of
    // the columns would show.
    rows(u"COPTC"_s, u"TC001,TC002,TC037,TC038,FLAG"_s,
        { { u"SO01"_s, u"O1"_s, u"addr37"_s, u"addr38"_s, 1 } });
    rows(u"COPTD"_s, u"TD001,TD002,TD003,TD011,TD026,FLAG"_s,
        { { u"SO01"_s, u"O1"_s, u"0001"_s, 2.345, 0, 1 }, { u"SO01"_s, u"O1"_s, u"0002"_s, 2, 1.5, 1 } });
    const QString cols = u"TC001,TC002,TC003,TC020,TC021,TC022,TC008,TC027,TC013,TC014,TC011,TC012,TC029,"
                         u"TC030,TC031,TC032,TC009,TC010,TC023,FLAG"_s;
    // The first two lines carry 1, 2, 3, 4 and 10, 20, 30, 40 in TC029 to TC032, so their sums 11,
    // 22, 33 and 44 show at once if one lands in the wrong column of TB034, TB035, TB038 and
    // TB039. TC011 sums to 2 + 3 = 5 and TC012 to 0.5 + 0.25 = 0.75.
    rows(u"EPSTC"_s, cols,
        { { u"EP01"_s, u"N1"_s, u"0001"_s, u"SO01"_s, u"O1"_s, u"0001"_s, u"A"_s, u"PCS"_s, u"W1"_s,
              QString(), 2, 0.5, 1, 2, 3, 4, u"c9"_s, u"T1"_s, u"N"_s, 1 },
            { u"EP01"_s, u"N1"_s, u"0002"_s, u"SO01"_s, u"O1"_s, u"0001"_s, u"A"_s, u"PCS"_s, u"W1"_s,
                QString(), 3, 0.25, 10, 20, 30, 40, u"c9"_s, u"T1"_s, u"N"_s, 1 },
            { u"EP01"_s, u"N1"_s, u"0003"_s, u"SO01"_s, u"O1"_s, u"0002"_s, u"B"_s, u"PCS"_s, u"W1"_s,
                QString(), 4, 0, 0, 0, 0, 0, u"c8"_s, u"T2"_s, u"N"_s, 1 } });
    // This line belongs to another order and item, so no order line can match it. It shows what a
    // first confirm does to lines already there: quantity and amount go to 0, while the price 1
    // and the FLAG 5 stay. Its number is the highest, so new lines count on from it in steps of
    // ten.
    rows(u"EPSTB"_s, u"TB001,TB002,TB003,TB004,TB005,TB006,TB007,TB009,TB012,TB013,TB025,FLAG"_s,
        { { u"EP01"_s, u"N1"_s, u"0095"_s, u"SO09"_s, u"O9"_s, u"0001"_s, u"Z"_s, 7, 1, 7, u"N"_s, 5 } });
    const QString lines
        = u"SELECT TB003,TB004,TB006,TB007,TB009,TB011,TB012,TB013,TB032,TB033,TB034,TB035,TB038,"
          u"TB039,TB025,FLAG FROM EPSTB ORDER BY TB003"_s;

    EXPECT_TRUE(confirm(kNoticeOrders, { u"EP01"_s, u"N1"_s }, true, 0).verdict);
    // 5 x 2.345 = 11.725 rounds half away from zero to 11.73; factor 1.5 on 0115.
    EXPECT_EQ(rowList(lines),
        (QStringList { u"0095|SO09|0001|Z|0|0|1|0|~|~|0|0|0|0|N|5"_s,
            u"0105|SO01|0001|A|5|0.75|2.345|11.73|0|c9|11|22|33|44|N|2"_s,
            u"0115|SO01|0002|B|4|0|2|12|1.5|c8|0|0|0|0|N|1"_s }));
    // Two order lines share 0105 because they name the same order line, item and lot. TC019 keeps
    // this link, and the later un-confirm and second confirm both depend on it.
    EXPECT_EQ(rowList(u"SELECT TC003,TC019,TC023 FROM EPSTC ORDER BY TC003"_s),
        (QStringList { u"0001|0105|Y"_s, u"0002|0105|Y"_s, u"0003|0115|Y"_s }));
    // The empty TA065 takes the first order's TC038; TA066 keeps its own.
    EXPECT_EQ(row(u"SELECT TA029,TA065,TA066,TA033,TA072 FROM EPSTA"_s), u"23.73|addr38|own|Y|20240305"_s);

    // Each order line comes off its shipment line; nothing is cleared and TC019 stays.
    EXPECT_TRUE(confirm(kNoticeOrders, { u"EP01"_s, u"N1"_s }, false, 0).verdict);
    // The quantities come off one order line at a time, 5 - 2 - 3 = 0 for 0105, and its FLAG rises
    // by two writes from 2 to 4. The emptied lines are kept with their price and factor, and the
    // amount follows the quantity down to 0.
    EXPECT_EQ(rowList(lines),
        (QStringList { u"0095|SO09|0001|Z|0|0|1|0|~|~|0|0|0|0|N|5"_s,
            u"0105|SO01|0001|A|0|0|2.345|0|0|c9|0|0|0|0|N|4"_s,
            u"0115|SO01|0002|B|0|0|2|0|1.5|c8|0|0|0|0|N|2"_s }));
    EXPECT_EQ(rowList(u"SELECT TC003,TC019,TC023 FROM EPSTC ORDER BY TC003"_s),
        (QStringList { u"0001|0105|N"_s, u"0002|0105|N"_s, u"0003|0115|N"_s }));
    // The un-confirm takes back the total and the status but not the address: TA065 keeps the
    // value the first confirm put there.
    EXPECT_EQ(row(u"SELECT TA029,TA065,TA066,TA033 FROM EPSTA"_s), u"0|addr38|own|N"_s);

    // Confirmed again: the lines are found by TC019 and take the totals once more.
    EXPECT_TRUE(confirm(kNoticeOrders, { u"EP01"_s, u"N1"_s }, true, 0).verdict);
    // Still three lines, so no 0125 was added, and the quantities equal those of the first confirm
    // rather than twice as much.
    EXPECT_EQ(rowList(u"SELECT TB003,TB009,TB013 FROM EPSTB ORDER BY TB003"_s),
        (QStringList { u"0095|0|0"_s, u"0105|5|11.73"_s, u"0115|4|12"_s }));
}

// A notice of a batch with no order line to post takes no order values of
// the notice before it into its empty TA065 and TA066.
TEST_F(ExportPostingTest, ANoticeWithoutLinesTakesNoOrderValuesOfAnother)
{
    // Both notices leave TA065 and TA066 out, so each could take order values. N2 has no lines at
    // all, which is why anything found in its address columns could only have come from N1.
    rows(u"EPSTA"_s, u"TA001,TA002,TA003,TA033,TA070,TA072,FLAG"_s,
        { { u"EP01"_s, u"N1"_s, u"20240301"_s, u"N"_s, u"20240301"_s, u"20240301"_s, 1 },
            { u"EP01"_s, u"N2"_s, u"20240301"_s, u"N"_s, u"20240301"_s, u"20240301"_s, 1 } });
    rows(u"COPTC"_s, u"TC001,TC002,TC037,TC038,FLAG"_s, { { u"SO01"_s, u"O1"_s, u"a37"_s, u"a38"_s, 1 } });
    rows(u"COPTD"_s, u"TD001,TD002,TD003,TD011,TD026,FLAG"_s, { { u"SO01"_s, u"O1"_s, u"0001"_s, 1, 1, 1 } });
    rows(u"EPSTC"_s, u"TC001,TC002,TC003,TC020,TC021,TC022,TC008,TC011,TC023,FLAG"_s,
        { { u"EP01"_s, u"N1"_s, u"0001"_s, u"SO01"_s, u"O1"_s, u"0001"_s, u"A"_s, 1, u"N"_s, 1 } });
    // Both notices must go through one call, because values left over from one notice to the next
    // can only show within the same run.
    const ConfirmOutcome out = confirmBatch(kNoticeOrders, true, u"EP01"_s, range(u"N1"_s, u"N2"_s));
    EXPECT_TRUE(out.verdict) << out.errMsg.toStdString();
    // N2 is confirmed even though it has nothing to post. Its address columns are written as empty
    // and its total is 0, while N1 gets 1 x 1 x 1 = 1.
    EXPECT_EQ(rowList(u"SELECT TA002,TA065,TA066,TA029,TA033 FROM EPSTA ORDER BY TA002"_s),
        (QStringList { u"N1|a38|a37|1|Y"_s, u"N2|||0|Y"_s }));
}

// A run that stops at line 0002 leaves the notice in process; the re-run
// posts 0002 and keeps the shipment lines of 0001 and 0003, so the header
// total is that of a clean run: 0.25 + 1.75 + 0.83.
TEST_F(ExportPostingTest, ARerunKeepsTheShipmentLinesOfPostedOrderLines)
{
    notice(u"N"_s, u"N"_s);
    rows(u"COPTC"_s, u"TC001,TC002,TC037,TC038,FLAG"_s, { { u"SO01"_s, u"O1"_s, u"a37"_s, u"a38"_s, 1 } });
    // Three separate order lines make three shipment lines, so the share of each posted order line
    // can be read on its own.
    rows(u"COPTD"_s, u"TD001,TD002,TD003,TD011,TD026,FLAG"_s,
        { { u"SO01"_s, u"O1"_s, u"0001"_s, 2.5, 0, 1 }, { u"SO01"_s, u"O1"_s, u"0002"_s, 2.5, 0, 1 },
            { u"SO01"_s, u"O1"_s, u"0003"_s, 2.5, 0, 1 } });
    // The quantities are chosen for their fractions: 0.7 x 2.5 = 1.75, and a third is stored as
    // 0.333333, whose amount 0.8333 rounds to 0.83. With no CMSMF row for USD the amounts take two
    // decimals.
    rows(u"EPSTC"_s, u"TC001,TC002,TC003,TC020,TC021,TC022,TC008,TC011,TC023,FLAG"_s,
        { { u"EP01"_s, u"N1"_s, u"0001"_s, u"SO01"_s, u"O1"_s, u"0001"_s, u"A"_s, 0.1, u"N"_s, 1 },
            { u"EP01"_s, u"N1"_s, u"0002"_s, u"SO01"_s, u"O1"_s, u"0002"_s, u"A"_s, 0.7, u"N"_s, 1 },
            { u"EP01"_s, u"N1"_s, u"0003"_s, u"SO01"_s, u"O1"_s, u"0003"_s, u"A"_s, 1.0 / 3, u"N"_s, 1 } });
    // Sorted by the order line in TB006 and not by TB003, because the shipment line numbers depend
    // on the order in which the order lines are posted, and the re-run posts 0002 later than a
    // clean run would.
    const QString shipped = u"SELECT TB006,TB009,TB013 FROM EPSTB ORDER BY TB006"_s;
    failWrites(u"EPSTC"_s, u"UPDATE"_s, u"NEW.TC003='0002' AND NEW.TC023='Y'"_s);
    EXPECT_FALSE(confirm(kNoticeOrders, { u"EP01"_s, u"N1"_s }, true, 0).verdict);
    // "U" marks a notice whose posting has begun but not ended. The next confirm has to take it up
    // again from there instead of starting over.
    EXPECT_EQ(row(u"SELECT TA033 FROM EPSTA"_s), u"U"_s);
    // The fault has to go first, or the re-run would fail at 0002 in the same way.
    dropFaults();

    // A fresh confirm sets the notice's existing shipment lines to 0 before it adds the order
    // lines. Doing that here would lose 0.25 and 0.83, since the order lines behind them already
    // have the status "Y" and are not posted again, and the header would end at 1.75 instead of
    // 2.83.
    const ConfirmOutcome rerun = confirm(kNoticeOrders, { u"EP01"_s, u"N1"_s }, true, 0);
    EXPECT_TRUE(rerun.verdict) << rerun.errMsg.toStdString();
    EXPECT_EQ(
        rowList(shipped), (QStringList { u"0001|0.1|0.25"_s, u"0002|0.7|1.75"_s, u"0003|0.333333|0.83"_s }));
    EXPECT_EQ(row(u"SELECT TA029,TA033,TA065,TA066 FROM EPSTA"_s), u"2.83|Y|a38|own"_s);
}

// A notice failing at a middle order line ends as a clean run; its shipment
// lines are numbered in the order their order lines are posted, so they
// compare as a set and the order lines' TC019 is left out.
TEST_F(ExportPostingTest, APartlyPostedNoticeEndsRight)
{
    notice(u"N"_s, u"N"_s);
    rows(u"COPTC"_s, u"TC001,TC002,TC037,TC038,FLAG"_s, { { u"SO01"_s, u"O1"_s, u"a37"_s, u"a38"_s, 1 } });
    rows(u"COPTD"_s, u"TD001,TD002,TD003,TD011,TD026,FLAG"_s,
        { { u"SO01"_s, u"O1"_s, u"0001"_s, 2.5, 0, 1 }, { u"SO01"_s, u"O1"_s, u"0002"_s, 2.5, 1.5, 1 } });
    rows(u"EPSTC"_s, u"TC001,TC002,TC003,TC020,TC021,TC022,TC008,TC011,TC023,FLAG"_s,
        { { u"EP01"_s, u"N1"_s, u"0001"_s, u"SO01"_s, u"O1"_s, u"0001"_s, u"A"_s, 0.1, u"N"_s, 1 },
            { u"EP01"_s, u"N1"_s, u"0002"_s, u"SO01"_s, u"O1"_s, u"0002"_s, u"A"_s, 0.7, u"N"_s, 1 },
            { u"EP01"_s, u"N1"_s, u"0003"_s, u"SO01"_s, u"O1"_s, u"0001"_s, u"A"_s, 1.0 / 3, u"N"_s, 1 } });
    // TC019 holds a shipment line number, so it varies with the posting order just as TB003 does.
    // The fault condition compares the new status with the old one, so it strikes in both
    // directions, on the way to "Y" and on the way back to "N", and the lambda can ignore its
    // argument.
    expectPartlyPostedEndsRight({ kNoticeOrders, { u"EP01"_s, u"N1"_s },
        { u"EPSTA"_s, u"EPSTB"_s, u"EPSTC"_s }, { u"EPSTC.TC019"_s },
        [this](bool) { failWrites(u"EPSTC"_s, u"UPDATE"_s, u"NEW.TC003='0002' AND NEW.TC023<>OLD.TC023"_s); },
        u"SELECT TA033 FROM EPSTA"_s, { u"EPSTB.TB003"_s } });
}

// A notice confirmed over its shipment lines, failing at a middle line, ends
// as a clean run.
TEST_F(ExportPostingTest, APartlyPostedNoticeOverItsShipmentLinesEndsRight)
{
    notice(u"N"_s, u"N"_s);
    rows(u"INVMB"_s, u"MB001,MB019,MB022"_s, { { u"A"_s, u"Y"_s, u"N"_s } });
    rows(u"CMSMC"_s, u"MC001,MC006"_s, { { u"W1"_s, u"N"_s } });
    // The stock of 10 covers the lines' 2 + 3 + 0.1 = 5.1, so the stock check lets the notice
    // through and the injected fault is what stops the run.
    rows(u"INVMC"_s, u"MC001,MC002,MC007,MC014"_s, { { u"A"_s, u"W1"_s, 10, 4 } });
    rows(u"EPSTB"_s, u"TB001,TB002,TB003,TB007,TB028,TB018,TB019,TB009,TB011,TB038,TB039,TB025,FLAG"_s,
        { { u"EP01"_s, u"N1"_s, u"0001"_s, u"A"_s, u"PCS"_s, u"W1"_s, QString(), 2, 0, 2, 0, u"N"_s, 1 },
            { u"EP01"_s, u"N1"_s, u"0002"_s, u"A"_s, u"PCS"_s, u"W1"_s, QString(), 3, 0, 2, 0, u"N"_s, 1 },
            { u"EP01"_s, u"N1"_s, u"0003"_s, u"A"_s, u"PCS"_s, u"W1"_s, QString(), 0.1, 0, 0, 0, u"N"_s,
                1 } });
    // The stock tables INVMC and INVMB are compared along with the notice, so a line posted twice
    // or missed in the re-run would show there too. Nothing is left out of the comparison: the
    // shipment lines exist beforehand and get no new numbers. The status to watch is TA034, as the
    // notice is posted over its shipment lines.
    expectPartlyPostedEndsRight({ kNoticeShipments, { u"EP01"_s, u"N1"_s },
        { u"EPSTA"_s, u"EPSTB"_s, u"EPSTC"_s, u"INVMC"_s, u"INVMB"_s }, {},
        [this](bool) { failWrites(u"EPSTB"_s, u"UPDATE"_s, u"NEW.TB003='0002' AND NEW.TB025<>OLD.TB025"_s); },
        u"SELECT TA034 FROM EPSTA"_s });
}

// An un-confirm whose order line finds no shipment line writes none.
TEST_F(ExportPostingTest, AnUnconfirmWithoutShipmentLineWritesNone)
{
    notice(u"Y"_s, u"N"_s);
    rows(u"EPSTC"_s, u"TC001,TC002,TC003,TC008,TC011,TC019,TC023,FLAG"_s,
        { { u"EP01"_s, u"N1"_s, u"0001"_s, u"A"_s, 2, u"0010"_s, u"Y"_s, 1 } });
    const ConfirmOutcome out = confirm(kNoticeOrders, { u"EP01"_s, u"N1"_s }, false, 0);
    EXPECT_TRUE(out.verdict) << out.errMsg.toStdString();
    // A confirm adds a shipment line when it finds none. The un-confirm must not do the same, or
    // the notice would gain a line that was never shipped.
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM EPSTB"_s), u"0"_s);
    EXPECT_EQ(row(u"SELECT TC019,TC023 FROM EPSTC"_s), u"0010|N"_s);
}

// The amount decimals of the currency and the first line number.
TEST_F(ExportPostingTest, ShipmentLineAmountsAndNumbers)
{
    // The price 3.333 with a quantity of 1 shows the rounding directly: 3.33 with two decimals,
    // 3.3 with one, 3 with none. The new number is the highest one plus ten, 0095 giving 0105, and
    // 0010 when the notice has no line yet.
    const struct Case {
        const char *name;
        QVariant decimals; // MF004; null: no currency row
        QString highest; // the notice's highest line; empty: none
        QString expected; // TB003|TB013 of the new line
    } cases[] = {
        { "no currency row: 2 decimals", QVariant(), QString(), u"0010|3.33"_s },
        { "empty: 2 decimals", u""_s, u"0010"_s, u"0020|3.33"_s },
        { "not a number: whole numbers", u"x"_s, QString(), u"0010|3"_s },
        { "one decimal", u"1"_s, u"0095"_s, u"0105|3.3"_s },
    };
    const QStringList tables { u"EPSTA"_s, u"EPSTB"_s, u"EPSTC"_s, u"CMSMF"_s, u"COPTD"_s };
    // Taken before a case has added rows. Putting it back at the start of each case removes the
    // lines of the case before, whose numbers would otherwise count as the highest.
    const Snapshot fixture = snapshot(tables);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restore(tables, fixture);
        notice(u"N"_s, u"N"_s);
        // A null variant means no currency row, while the empty text of the second case is not
        // null and does write a row, with an empty MF004. Both end at two decimals, but they get
        // there from different data.
        if (!c.decimals.isNull()) {
            rows(u"CMSMF"_s, u"MF001,MF004"_s, { { u"USD"_s, c.decimals } });
        }
        if (!c.highest.isEmpty()) {
            rows(u"EPSTB"_s, u"TB001,TB002,TB003,FLAG"_s, { { u"EP01"_s, u"N1"_s, c.highest, 1 } });
        }
        rows(u"COPTD"_s, u"TD001,TD002,TD003,TD011,TD026"_s, { { u"SO01"_s, u"O1"_s, u"0001"_s, 3.333, 0 } });
        rows(u"EPSTC"_s, u"TC001,TC002,TC003,TC020,TC021,TC022,TC008,TC011,TC023,FLAG"_s,
            { { u"EP01"_s, u"N1"_s, u"0001"_s, u"SO01"_s, u"O1"_s, u"0001"_s, u"A"_s, 1, u"N"_s, 1 } });
        EXPECT_TRUE(confirm(kNoticeOrders, { u"EP01"_s, u"N1"_s }, true, 0).verdict);
        // The filter on item A picks the new line, since the line put in for the highest number
        // has no item.
        EXPECT_EQ(row(u"SELECT TB003,TB013 FROM EPSTB WHERE TB007='A'"_s), c.expected);
    }
}

// A shipment line that cannot be written fails its order line: nothing of
// the notice is confirmed, and the alert names the table and line tag.
TEST_F(ExportPostingTest, AShipmentLineThatCannotBeWrittenFailsTheNotice)
{
    notice(u"N"_s, u"N"_s);
    // The line names no sales order, so the test rests on the write to EPSTB alone and needs no
    // order tables.
    rows(u"EPSTC"_s, u"TC001,TC002,TC003,TC008,TC011,TC023,FLAG"_s,
        { { u"EP01"_s, u"N1"_s, u"0001"_s, u"A"_s, 1, u"N"_s, 1 } });
    // The condition "1" is true for every row, so no insert into EPSTB can succeed.
    failWrites(u"EPSTB"_s, u"INSERT"_s, u"1"_s);
    const ConfirmOutcome out = confirm(kNoticeOrders, { u"EP01"_s, u"N1"_s }, true, 0);
    EXPECT_FALSE(out.verdict);
    EXPECT_TRUE(out.errLines.contains(u"TRANSMANAGERS-TXNEPSI06:EPSTB LINE[264] locked"_s))
        << out.errLines.toStdString();
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM EPSTB"_s), u"0"_s);
    // The order line keeps neither a shipment line number nor a new status. A link to a line that
    // was never written would mislead the next confirm, which looks lines up by TC019.
    EXPECT_EQ(row(u"SELECT TC019,TC023 FROM EPSTC"_s), u"~|N"_s);
}

// ===== the checks of a notice

TEST_F(ExportPostingTest, NoticeChecks)
{
    // Each case starts from the same notice, which uses up its stock exactly, and changes it
    // through its setup statements, so one small change decides between passing and refusal. Cases
    // with confirm false start from a confirmed notice and run the un-confirm. The date and freeze
    // defaults let the date check pass, so cases that are not about dates leave them out.
    const struct Case {
        const char *name;
        QString code;
        bool confirm;
        QString sys024, type; // type EP01 nature "", EP04 nature "B4" (partner P1)
        QString partner; // MTPMB: the newest row's MB011 for P1; empty: no rows
        QStringList setup; // statements run before the call
        QString expected; // the refusal "id:values"; empty: passes
        QString date = u"20240305"_s;
        QString freeze = u"20240229"_s; // Sys013
    } cases[] = {
        { "before the stock month", kNoticeOrders, true, QString(), u"EP01"_s, QString(), {},
            u"100071:通知單日期"_s, u"20240229"_s },
        { "on the freeze date", kNoticeShipments, true, QString(), u"EP01"_s, QString(), {},
            u"100071:通知單日期"_s, u"20240305"_s, u"20240305"_s },
        { "a filled TA026 refuses TXNEPSI06", kNoticeOrders, false, QString(), u"EP01"_s, QString(),
            { u"UPDATE EPSTA SET TA026='INV1'"_s }, u"100170:"_s },
        { "a filled TA026 lets TXNEPSI05 pass", kNoticeShipments, false, QString(), u"EP01"_s, QString(),
            { u"UPDATE EPSTA SET TA026='INV1'"_s }, QString() },
        { "a filled TA027 refuses TXNEPSI06", kNoticeOrders, false, QString(), u"EP01"_s, QString(),
            { u"UPDATE EPSTA SET TA027='X'"_s }, u"100170:"_s },
        { "shipped refuses TXNEPSI05", kNoticeShipments, false, QString(), u"EP01"_s, QString(),
            { u"UPDATE EPSTA SET TA032='Y'"_s }, u"100170:"_s },
        { "stock covers the lines", kNoticeOrders, true, QString(), u"EP01"_s, QString(), {}, QString() },
        // Lines of 0.1 and 0.2 take exactly the 0.3 on hand; 0.000001 less is short.
        { "0.1 + 0.2 of exactly 0.3 on hand", kNoticeOrders, true, QString(), u"EP01"_s, QString(),
            { u"UPDATE EPSTC SET TC011=0.1 WHERE TC003='0001'"_s,
                u"UPDATE EPSTC SET TC011=0.2 WHERE TC003='0002'"_s,
                u"UPDATE INVMC SET MC007=0.3 WHERE MC001='A'"_s },
            QString() },
        { "0.1 + 0.2 of 0.299999 on hand", kNoticeOrders, true, QString(), u"EP01"_s, QString(),
            { u"UPDATE EPSTC SET TC011=0.1 WHERE TC003='0001'"_s,
                u"UPDATE EPSTC SET TC011=0.2 WHERE TC003='0002'"_s,
                u"UPDATE INVMC SET MC007=0.299999 WHERE MC001='A'"_s },
            u"100335:[A/W1]|"_s },
        { "0.001 over the warehouse's stock", kNoticeOrders, true, QString(), u"EP01"_s, QString(),
            { u"UPDATE EPSTC SET TC012=0.001 WHERE TC003='0002'"_s }, u"100335:[A/W1]|"_s },
        { "0.001 over, shipment lines", kNoticeShipments, true, QString(), u"EP01"_s, QString(),
            { u"UPDATE EPSTB SET TB011=0.001 WHERE TB003='0002'"_s }, u"100335:[A/W1]|"_s },
        { "a unit converted to more than the stock", kNoticeOrders, true, QString(), u"EP01"_s, QString(),
            { u"INSERT INTO INVMD (MD001,MD002,MD003,MD004) VALUES ('A','BOX',1,2)"_s,
                u"UPDATE EPSTC SET TC027='BOX'"_s },
            u"100335:[A/W1]|"_s },
        { "a warehouse MC006 Y is never short", kNoticeOrders, true, QString(), u"EP01"_s, QString(),
            { u"UPDATE CMSMC SET MC006='Y'"_s, u"UPDATE EPSTC SET TC011=100"_s }, QString() },
        { "a warehouse without CMSMC row is never short", kNoticeOrders, true, QString(), u"EP01"_s,
            QString(), { u"DELETE FROM CMSMC"_s, u"UPDATE EPSTC SET TC011=100"_s }, QString() },
        { "a lot short of its movements", kNoticeOrders, true, QString(), u"EP01"_s, QString(),
            { u"UPDATE INVMF SET MF010=2.999"_s }, u"100335:|[B/W1/L1]"_s },
        { "packages only short, mode 3", kNoticeOrders, true, u"3"_s, u"EP01"_s, QString(),
            { u"UPDATE EPSTC SET TC031=3 WHERE TC003='0001'"_s }, u"100392:||[A/W1]|"_s },
        { "mode 2 counts no packages", kNoticeOrders, true, u"2"_s, u"EP01"_s, QString(),
            { u"UPDATE EPSTC SET TC031=3 WHERE TC003='0001'"_s }, QString() },
        { "B4 of another database skips the stock", kNoticeOrders, true, QString(), u"EP04"_s, u"OTHER"_s,
            { u"UPDATE EPSTC SET TC011=100"_s }, QString() },
        { "B4 of another database still needs its lots", kNoticeShipments, true, QString(), u"EP04"_s,
            u"OTHER"_s, { u"UPDATE EPSTB SET TB019='********************'"_s }, u"100161:"_s },
        { "B4 of this database is checked", kNoticeOrders, true, QString(), u"EP04"_s, u"DEMO"_s,
            { u"UPDATE EPSTC SET TC011=100 WHERE TC008='A'"_s }, u"100335:[A/W1]|"_s },
        { "a lot still to be entered", kNoticeOrders, true, QString(), u"EP01"_s, QString(),
            { u"UPDATE EPSTC SET TC014='********************' WHERE TC003='0001'"_s }, u"100161:"_s },
    };
    const QStringList tables { u"EPSTA"_s, u"EPSTB"_s, u"EPSTC"_s, u"CMSMC"_s, u"INVMB"_s, u"INVMC"_s,
        u"INVMD"_s, u"INVMF"_s, u"MTPMB"_s, u"CMSMQ"_s };
    const Snapshot fixture = snapshot(tables);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restore(tables, fixture);
        // CMSMA is not among the tables put back for each case, so all three settings are given
        // again every time. Otherwise the freeze date 20240305 of the second case would stay and
        // refuse the cases after it, which post on that same day.
        setCMSMA({ { u"MA011"_s, u"202403"_s }, { u"MA013"_s, c.freeze }, { u"MA024"_s, c.sys024 } });
        // Both TA033 and TA034 take this status, and so do the order and shipment lines, so the
        // same rows serve whichever code the case posts.
        const QString status = c.confirm ? u"N"_s : u"Y"_s;
        notice(status, status, c.type);
        rows(u"CMSMQ"_s, u"MQ001,MQ003"_s, { { u"EP04"_s, u"B4"_s } });
        if (!c.partner.isEmpty()) {
            // The older row names this database in every case and the newer one, 0002, names the
            // case's partner. Reading the wrong row would turn the "OTHER" cases into checked
            // ones.
            rows(u"MTPMB"_s, u"MB001,MB002,MB011"_s,
                { { u"P1"_s, u"0001"_s, u"DEMO"_s }, { u"P1"_s, u"0002"_s, c.partner } });
        }
        // A: 5 in W1 (packages 4); B lot-managed, 3 of lot L1 in W1.
        rows(u"INVMB"_s, u"MB001,MB019,MB022"_s, { { u"A"_s, u"Y"_s, u"N"_s }, { u"B"_s, u"Y"_s, u"T"_s } });
        rows(u"CMSMC"_s, u"MC001,MC006"_s, { { u"W1"_s, u"N"_s } });
        // The lines below take all of it: 2 + 3 = 5 of item A, 2 + 2 = 4 packages, and 3 of B.
        // Hence 0.001 more of A is short, a package count raised from 2 to 3 makes 5 against 4,
        // and two pieces to the box turn 5 into 10.
        rows(u"INVMC"_s, u"MC001,MC002,MC007,MC014"_s,
            { { u"A"_s, u"W1"_s, 5, 4 }, { u"B"_s, u"W1"_s, 3, 0 } });
        // The lot's stock comes from these movements and not from INVMC. With MF010 at 2.999 the
        // warehouse still shows 3 of item B, so the refusal names the lot and leaves the warehouse
        // value empty.
        rows(u"INVMF"_s, u"MF001,MF002,MF003,MF004,MF005,MF006,MF007,MF008,MF010,MF014"_s,
            { { u"B"_s, u"L1"_s, u"20240301"_s, u"IN01"_s, u"I1"_s, u"0001"_s, u"W1"_s, 1, 3, 0 } });
        const QString type = c.type;
        rows(u"EPSTC"_s, u"TC001,TC002,TC003,TC008,TC027,TC013,TC014,TC011,TC012,TC031,TC032,TC023,FLAG"_s,
            { { type, u"N1"_s, u"0001"_s, u"A"_s, u"PCS"_s, u"W1"_s, QString(), 2, 0, 2, 0, status, 1 },
                { type, u"N1"_s, u"0002"_s, u"A"_s, u"PCS"_s, u"W1"_s, QString(), 3, 0, 2, 0, status, 1 },
                { type, u"N1"_s, u"0003"_s, u"B"_s, u"PCS"_s, u"W1"_s, u"L1"_s, 3, 0, 0, 0, status, 1 } });
        // The shipment lines repeat the quantities, warehouses and lots of the order lines, so the
        // stock is used up just as exactly under TXNEPSI05 and both codes can be held to the same
        // limits.
        rows(u"EPSTB"_s, u"TB001,TB002,TB003,TB007,TB028,TB018,TB019,TB009,TB011,TB038,TB039,TB025,FLAG"_s,
            { { type, u"N1"_s, u"0001"_s, u"A"_s, u"PCS"_s, u"W1"_s, QString(), 2, 0, 2, 0, status, 1 },
                { type, u"N1"_s, u"0002"_s, u"A"_s, u"PCS"_s, u"W1"_s, QString(), 3, 0, 2, 0, status, 1 },
                { type, u"N1"_s, u"0003"_s, u"B"_s, u"PCS"_s, u"W1"_s, u"L1"_s, 3, 0, 0, 0, status, 1 } });
        // The statements run after all rows are in place, because they alter rows of the standard
        // notice.
        for (const QString &statement : c.setup)
            sql(statement);
        const ConfirmOutcome out = call(option(c.code, { type, u"N1"_s }, c.confirm, 0, c.date));
        // Checks the id and values of the refusal. The check that follows builds its message from
        // the outcome's own result, so it could not notice a wrong id by itself.
        EXPECT_EQ(refusal(out), c.expected);
        // The two codes keep their status in different columns. Reading the other one would show
        // it unchanged and hide a wrong posting.
        const QString column = c.code == kNoticeOrders ? u"TA033"_s : u"TA034"_s;
        expectChecked(out, c.confirm,
            c.expected.isEmpty() ? QString()
                                 : TbaseTxnDM::MessageText(dm->ADOConnection1, out.resultDesc,
                                     out.resultDesc.toList().value(2), u"SYS"_s),
            u"SELECT "_s + column + u" FROM EPSTA"_s);
    }
}

// In a batch, a notice whose type has no CMSMQ row is checked for stock even
// after a "B4" notice of another database that skipped the check.
TEST_F(ExportPostingTest, ATypeWithoutNatureIsCheckedAfterAPartnerNotice)
{
    rows(u"CMSMQ"_s, u"MQ001,MQ003"_s, { { u"EP04"_s, u"B4"_s } });
    // P1 belongs to another database, so the "B4" notice skips the stock check. EP09 gets no CMSMQ
    // row, and if it took over the nature of EP04 it would skip the check as well.
    rows(u"MTPMB"_s, u"MB001,MB002,MB011"_s, { { u"P1"_s, u"0001"_s, u"OTHER"_s } });
    rows(u"INVMB"_s, u"MB001,MB019,MB022"_s, { { u"A"_s, u"Y"_s, u"N"_s } });
    // W1 does not allow a shortage, and item A has no INVMC row at all, so even a quantity of 1 is
    // short as soon as the check is made.
    rows(u"CMSMC"_s, u"MC001,MC006"_s, { { u"W1"_s, u"N"_s } });
    for (const QString &type : { u"EP04"_s, u"EP09"_s }) {
        notice(u"N"_s, u"N"_s, type);
        rows(u"EPSTC"_s, u"TC001,TC002,TC003,TC008,TC013,TC011,TC012,TC023,FLAG"_s,
            { { type, u"N1"_s, u"0001"_s, u"A"_s, u"W1"_s, 1, 0, u"N"_s, 1 } });
    }
    // With an empty type the number range takes in N1 of both types, which puts EP04 and EP09 into
    // the same run.
    const QVariantList option = batchOption(kNoticeOrders, true, QString(), range(u"N1"_s, u"N1"_s));
    const ConfirmOutcome out = call(option);
    EXPECT_EQ(refusal(out), u"100335:[A/W1]|"_s);
    // The refusal of EP09 does not undo EP04, which was confirmed before it in the same batch.
    EXPECT_EQ(rowList(u"SELECT TA001,TA033 FROM EPSTA ORDER BY TA001"_s),
        (QStringList { u"EP04|Y"_s, u"EP09|N"_s }));
}

// ===== shipping-notice reference slips

TEST_F(ExportPostingTest, ReferenceSlipWritesItsNumberIntoTheNotices)
{
    notice(u"Y"_s, u"Y"_s);
    // The start value shows how FLAG runs over: two slip lines write the notice twice, 998 to 999
    // and then to 1. The un-confirm adds two more and ends at 3.
    sql(u"UPDATE EPSTA SET FLAG=998"_s);
    rows(u"EPSTD"_s, u"TD001,TD002,TD004,TD013,TD016,FLAG"_s,
        { { u"RS01"_s, u"R1"_s, u"20240301"_s, u"N"_s, u"20240301"_s, 1 } });
    // Two lines name the notice; a third a notice that does not exist.
    rows(u"EPSTE"_s, u"TE001,TE002,TE003,TE004,TE005,TE014,FLAG"_s,
        { { u"RS01"_s, u"R1"_s, u"0001"_s, u"EP01"_s, u"N1"_s, u"N"_s, 1 },
            { u"RS01"_s, u"R1"_s, u"0002"_s, u"EP01"_s, u"N1"_s, u"N"_s, 1 },
            { u"RS01"_s, u"R1"_s, u"0003"_s, u"EP01"_s, u"N9"_s, u"N"_s, 1 } });
    EXPECT_TRUE(confirm(kNoticeReference, { u"RS01"_s, u"R1"_s }, true, 0).verdict);
    // TA055 takes the slip's type and number joined by a hyphen.
    EXPECT_EQ(row(u"SELECT TA055,FLAG FROM EPSTA"_s), u"RS01-R1|1"_s);
    EXPECT_EQ(rowList(u"SELECT TE014 FROM EPSTE ORDER BY TE003"_s), (QStringList { u"Y"_s, u"Y"_s, u"Y"_s }));
    EXPECT_TRUE(confirm(kNoticeReference, { u"RS01"_s, u"R1"_s }, false, 0).verdict);
    // The un-confirm empties TA055 rather than setting it to null, as the expected text has
    // nothing before the bar instead of "~".
    EXPECT_EQ(row(u"SELECT TA055,FLAG FROM EPSTA"_s), u"|3"_s);
    EXPECT_EQ(row(u"SELECT TD013 FROM EPSTD"_s), u"N"_s);
}

// A reference slip failing at a middle line ends as a clean run: the notice it
// names carries its number while a line of it is posted.
TEST_F(ExportPostingTest, APartlyPostedReferenceSlipEndsRight)
{
    notice(u"Y"_s, u"Y"_s);
    rows(u"EPSTD"_s, u"TD001,TD002,TD004,TD013,TD016,FLAG"_s,
        { { u"RS01"_s, u"R1"_s, u"20240301"_s, u"N"_s, u"20240301"_s, 1 } });
    // All three lines name the same notice, so its TA055 depends on several lines at once and has
    // to come out right although the middle one is posted in a later run.
    rows(u"EPSTE"_s, u"TE001,TE002,TE003,TE004,TE005,TE014,FLAG"_s,
        { { u"RS01"_s, u"R1"_s, u"0001"_s, u"EP01"_s, u"N1"_s, u"N"_s, 1 },
            { u"RS01"_s, u"R1"_s, u"0002"_s, u"EP01"_s, u"N1"_s, u"N"_s, 1 },
            { u"RS01"_s, u"R1"_s, u"0003"_s, u"EP01"_s, u"N1"_s, u"N"_s, 1 } });
    expectPartlyPostedEndsRight({ kNoticeReference, { u"RS01"_s, u"R1"_s },
        { u"EPSTA"_s, u"EPSTD"_s, u"EPSTE"_s }, {},
        [this](bool) { failWrites(u"EPSTE"_s, u"UPDATE"_s, u"NEW.TE003='0002' AND NEW.TE014<>OLD.TE014"_s); },
        u"SELECT TD013 FROM EPSTD"_s });
}

// ===== letters of credit

TEST_F(ExportPostingTest, LetterOfCreditWritesItsNumberIntoTheOrders)
{
    rows(u"EPSTF"_s, u"TF001,TF008,TF022,FLAG"_s, { { u"L1"_s, u"20240301"_s, u"N"_s, 1 } });
    // Line 0002 covers an order that no longer exists.
    rows(u"EPSTG"_s, u"TG001,TG002,TG003,TG004,TG006,FLAG"_s,
        { { u"L1"_s, u"0001"_s, u"SO01"_s, u"O1"_s, u"N"_s, 1 },
            { u"L1"_s, u"0002"_s, u"SO01"_s, u"O9"_s, u"N"_s, 1 } });
    rows(u"COPTC"_s, u"TC001,TC002,TC017,FLAG"_s, { { u"SO01"_s, u"O1"_s, QString(), 1 } });
    // The checks in the lambda see the state between confirm and un-confirm, and the result lists
    // what still differs afterwards. TF025 takes the posting date on the confirm, so it and TF026
    // are left out of that comparison.
    const QStringList left = roundTrip(kCreditLetter, { u"L1"_s }, { u"EPSTF"_s, u"EPSTG"_s, u"COPTC"_s },
        { u"EPSTF.TF025"_s, u"EPSTF.TF026"_s }, [&] {
            EXPECT_EQ(row(u"SELECT TC017 FROM COPTC"_s), u"L1"_s);
            EXPECT_EQ(row(u"SELECT TF022,TF025 FROM EPSTF"_s), u"Y|20240305"_s);
            EXPECT_EQ(rowList(u"SELECT TG006 FROM EPSTG ORDER BY TG002"_s), (QStringList { u"Y"_s, u"Y"_s }));
        });
    EXPECT_EQ(left, QStringList {});

    // A change slip that is not void refuses the un-confirm; a void one does not.
    EXPECT_TRUE(confirm(kCreditLetter, { u"L1"_s }, true, 0).verdict);
    // The void slip stands next to an open one, so the refusal can be tied to slip 2: once that is
    // deleted, the void one alone lets the un-confirm pass.
    rows(u"EPSTJ"_s, u"TJ001,TJ002,TJ021,FLAG"_s,
        { { u"L1"_s, u"1"_s, u"V"_s, 1 }, { u"L1"_s, u"2"_s, u"N"_s, 1 } });
    ConfirmOutcome out = confirm(kCreditLetter, { u"L1"_s }, false, 0);
    EXPECT_EQ(refusal(out), u"100212:"_s);
    // Each table holds one row, so the join without a condition gives one row with both values.
    // The refused un-confirm has changed neither the letter nor the order.
    EXPECT_EQ(row(u"SELECT TF022,TC017 FROM EPSTF,COPTC"_s), u"Y|L1"_s);
    sql(u"DELETE FROM EPSTJ WHERE TJ002='2'"_s);
    out = confirm(kCreditLetter, { u"L1"_s }, false, 0);
    EXPECT_TRUE(out.verdict) << out.errMsg.toStdString();
    EXPECT_EQ(row(u"SELECT TF022,TC017 FROM EPSTF,COPTC"_s), u"N|"_s);
}

// ===== letter-of-credit change slips

TEST_F(ExportPostingTest, ChangeSlipVersions)
{
    // A confirm is refused while an earlier version is at "N" or "U", an un-confirm while a later
    // one is at "Y" or "U". Versions compare as numbers: as text, "10" would come before "9" and
    // both cases with these two would pass wrongly.
    const struct Case {
        const char *name;
        bool confirm;
        QString version; // the version posted
        QList<std::pair<QString, QString>> others; // version, status
        QString expected;
        QString date = u"20240305"_s;
    } cases[] = {
        { "3 while 2 is unconfirmed", true, u"3"_s, { { u"1"_s, u"Y"_s }, { u"2"_s, u"N"_s } },
            u"100028:"_s },
        { "2 while 1 is in process", true, u"2"_s, { { u"1"_s, u"U"_s } }, u"100028:"_s },
        { "3 after 1 and 2", true, u"3"_s, { { u"1"_s, u"Y"_s }, { u"2"_s, u"Y"_s } }, QString() },
        { "10 comes after 9", true, u"10"_s, { { u"9"_s, u"N"_s } }, u"100028:"_s },
        { "a void earlier version passes", true, u"2"_s, { { u"1"_s, u"V"_s } }, QString() },
        { "un-confirm 2 while 3 is confirmed", false, u"2"_s, { { u"3"_s, u"Y"_s } }, u"100029:"_s },
        { "un-confirm 9 while 10 is in process", false, u"9"_s, { { u"10"_s, u"U"_s } }, u"100029:"_s },
        { "un-confirm 2 while 3 is unconfirmed", false, u"2"_s, { { u"3"_s, u"N"_s } }, QString() },
        { "confirmed before its slip date", true, u"1"_s, {}, u"100308:"_s, u"20240302"_s },
        { "un-confirmed before its slip date", false, u"1"_s, {}, QString(), u"20240302"_s },
        { "outside the stock month", true, u"1"_s, {}, u"100071:變更日期"_s, u"20240229"_s },
    };
    // EPSTJ is the one table these cases fill. The letter L1 itself has no row, and the cases that
    // pass do so without it.
    const QStringList tables { u"EPSTJ"_s };
    const Snapshot fixture = snapshot(tables);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restore(tables, fixture);
        const QString status = c.confirm ? u"N"_s : u"Y"_s;
        // TJ003 and TJ023 differ so that the posting date 20240302 falls between them. The confirm
        // is refused on that day, so the date that counts is the 20240303 in TJ023. The posting
        // date 20240229 lies before both the slip date and the stock month, and the refusal names
        // the month, which is therefore checked first.
        rows(u"EPSTJ"_s, u"TJ001,TJ002,TJ003,TJ021,TJ023,FLAG"_s,
            { { u"L1"_s, c.version, u"20240301"_s, status, u"20240303"_s, 1 } });
        for (const auto &[version, other] : c.others) {
            rows(u"EPSTJ"_s, u"TJ001,TJ002,TJ021,FLAG"_s, { { u"L1"_s, version, other, 1 } });
        }
        const ConfirmOutcome out = call(option(kCreditChange, { u"L1"_s, c.version }, c.confirm, 0, c.date));
        EXPECT_EQ(refusal(out), c.expected);
        EXPECT_EQ(out.verdict, c.expected.isEmpty()) << out.errMsg.toStdString();
        // A refused call has to leave the slip in the status it started with, so the expected
        // value falls back to that.
        const QString after = c.expected.isEmpty() ? (c.confirm ? u"Y"_s : u"N"_s) : status;
        EXPECT_EQ(value(u"SELECT TJ021 FROM EPSTJ WHERE TJ002='"_s + c.version + u'\''), after);
    }
}

// A change slip gives the letter its values after the change and each line its
// order's number and the letter's line; an un-confirm puts back the values
// before it: the changed line goes back, the added line goes.
// A letter of credit and a change slip of it failing at a middle line end as
// clean runs.
TEST_F(ExportPostingTest, APartlyPostedLetterOfCreditEndsRight)
{
    rows(u"COPTC"_s, u"TC001,TC002,TC017,FLAG"_s,
        { { u"SO01"_s, u"O1"_s, QString(), 1 }, { u"SO01"_s, u"O2"_s, QString(), 1 },
            { u"SO01"_s, u"O3"_s, QString(), 1 } });
    const QStringList tables { u"EPSTF"_s, u"EPSTG"_s, u"EPSTJ"_s, u"EPSTK"_s, u"COPTC"_s };
    // The snapshot already holds the three orders with an empty TC017, so both parts start from
    // the same orders and only the letter's rows are filled in anew.
    const Snapshot fixture = snapshot(tables);
    {
        SCOPED_TRACE("a letter of credit");
        rows(u"EPSTF"_s, u"TF001,TF008,TF022,FLAG"_s, { { u"L1"_s, u"20240301"_s, u"N"_s, 1 } });
        rows(u"EPSTG"_s, u"TG001,TG002,TG003,TG004,TG006,FLAG"_s,
            { { u"L1"_s, u"0001"_s, u"SO01"_s, u"O1"_s, u"N"_s, 1 },
                { u"L1"_s, u"0002"_s, u"SO01"_s, u"O2"_s, u"N"_s, 1 },
                { u"L1"_s, u"0003"_s, u"SO01"_s, u"O3"_s, u"N"_s, 1 } });
        // Each line covers a different order, so the numbers in COPTC show which lines have been
        // posted.
        expectPartlyPostedEndsRight(
            { kCreditLetter, { u"L1"_s }, tables, { u"EPSTF.TF025"_s, u"EPSTF.TF026"_s },
                [this](bool) {
                    failWrites(u"EPSTG"_s, u"UPDATE"_s, u"NEW.TG002='0002' AND NEW.TG006<>OLD.TG006"_s);
                },
                u"SELECT TF022 FROM EPSTF"_s });
    }
    // Takes the first part's letter and the numbers it wrote into the orders away again. The
    // second part adds its own L1.
    restore(tables, fixture);
    {
        SCOPED_TRACE("a change slip");
        rawSql(u"UPDATE COPTC SET TC017='L1' WHERE TC002='O1'"_s);
        // A change slip works on a letter that is already confirmed, so the letter, its line and
        // the number in order O1 are set up as a finished confirm would leave them.
        rows(u"EPSTF"_s, u"TF001,TF004,TF018,TF019,TF021,TF022,FLAG"_s,
            { { u"L1"_s, u"old"_s, 1000, 400, u"N"_s, u"Y"_s, 1 } });
        rows(u"EPSTG"_s, u"TG001,TG002,TG003,TG004,TG005,TG006,FLAG"_s,
            { { u"L1"_s, u"0001"_s, u"SO01"_s, u"O1"_s, 100, u"Y"_s, 1 } });
        rows(u"EPSTJ"_s,
            u"TJ001,TJ002,TJ003,TJ006,TJ016,TJ017,TJ019,TJ106,TJ116,TJ117,TJ119,TJ021,TJ023,FLAG"_s,
            { { u"L1"_s, u"1"_s, u"20240301"_s, u"new"_s, 1500, 450, u"N"_s, u"old"_s, 1000, 400, u"N"_s,
                u"N"_s, u"20240301"_s, 1 } });
        rows(u"EPSTK"_s, u"TK001,TK002,TK003,TK103,TK004,TK005,TK006,TK104,TK105,TK106,TK007,FLAG"_s,
            { { u"L1"_s, u"1"_s, u"0001"_s, u"0001"_s, u"SO01"_s, u"O2"_s, 150, u"SO01"_s, u"O1"_s, 100,
                  u"N"_s, 1 },
                { u"L1"_s, u"1"_s, u"0002"_s, u"0002"_s, u"SO01"_s, u"O3"_s, 50, QString(), QString(), 0,
                    u"N"_s, 1 },
                { u"L1"_s, u"1"_s, u"0003"_s, u"0003"_s, u"SO01"_s, u"O3"_s, 25, QString(), QString(), 0,
                    u"N"_s, 1 } });
        // No column is left out here, so the letter, its lines, the slip and the orders must all
        // match those of a clean run.
        expectPartlyPostedEndsRight({ kCreditChange, { u"L1"_s, u"1"_s }, tables, {},
            [this](bool) {
                failWrites(u"EPSTK"_s, u"UPDATE"_s, u"NEW.TK003='0002' AND NEW.TK007<>OLD.TK007"_s);
            },
            u"SELECT TJ021 FROM EPSTJ"_s });
    }
}

// Follows one slip through confirm and un-confirm and checks the values themselves: a changed
// line, an added line and the order numbers that go with them.
TEST_F(ExportPostingTest, ChangeSlipRoundTrip)
{
    rows(u"EPSTF"_s, u"TF001,TF004,TF018,TF019,TF021,TF022,FLAG"_s,
        { { u"L1"_s, u"old"_s, 1000, 400, u"N"_s, u"Y"_s, 1 } });
    rows(u"EPSTG"_s, u"TG001,TG002,TG003,TG004,TG005,TG006,FLAG"_s,
        { { u"L1"_s, u"0001"_s, u"SO01"_s, u"O1"_s, 100, u"Y"_s, 1 } });
    // O2 already carries another number, "X", which shows that the confirm overwrites it and that
    // the un-confirm does not bring it back.
    rows(u"COPTC"_s, u"TC001,TC002,TC017,FLAG"_s,
        { { u"SO01"_s, u"O1"_s, u"L1"_s, 1 }, { u"SO01"_s, u"O2"_s, u"X"_s, 1 },
            { u"SO01"_s, u"O3"_s, QString(), 1 } });
    // TJ006, TJ016, TJ017 and TJ019 hold the values after the change, and the columns numbered a
    // hundred higher those before it. They go to TF004, TF018, TF019 and TF021 of the letter, the
    // first set on the confirm and the second on the un-confirm.
    rows(u"EPSTJ"_s, u"TJ001,TJ002,TJ003,TJ006,TJ016,TJ017,TJ019,TJ106,TJ116,TJ117,TJ119,TJ021,TJ023,FLAG"_s,
        { { u"L1"_s, u"1"_s, u"20240301"_s, u"new"_s, 1500, 450, u"N"_s, u"old"_s, 1000, 400, u"N"_s, u"N"_s,
            u"20240301"_s, 1 } });
    // 0001 moves line 0001 from O1 to O2; 0002 adds line 0002 for O3.
    rows(u"EPSTK"_s, u"TK001,TK002,TK003,TK103,TK004,TK005,TK006,TK104,TK105,TK106,TK007,FLAG"_s,
        { { u"L1"_s, u"1"_s, u"0001"_s, u"0001"_s, u"SO01"_s, u"O2"_s, 150, u"SO01"_s, u"O1"_s, 100, u"N"_s,
              1 },
            { u"L1"_s, u"1"_s, u"0002"_s, u"0002"_s, u"SO01"_s, u"O3"_s, 50, QString(), QString(), 0, u"N"_s,
                1 } });
    const QString header = u"SELECT TF004,TF018,TF019,TF021 FROM EPSTF"_s;
    const QString lines = u"SELECT TG002,TG003,TG004,TG005,TG006 FROM EPSTG ORDER BY TG002"_s;
    const QString orders = u"SELECT TC002,TC017 FROM COPTC ORDER BY TC002"_s;

    EXPECT_TRUE(confirm(kCreditChange, { u"L1"_s, u"1"_s }, true, 0).verdict);
    EXPECT_EQ(row(header), u"new|1500|450|N"_s);
    EXPECT_EQ(rowList(lines), (QStringList { u"0001|SO01|O2|150|Y"_s, u"0002|SO01|O3|50|Y"_s }));
    // O1 keeps L1 although the letter's line has moved on to O2: the confirm writes the number
    // into the new order and does not clear the old one.
    EXPECT_EQ(rowList(orders), (QStringList { u"O1|L1"_s, u"O2|L1"_s, u"O3|L1"_s }));

    EXPECT_TRUE(confirm(kCreditChange, { u"L1"_s, u"1"_s }, false, 0).verdict);
    EXPECT_EQ(row(header), u"old|1000|400|N"_s);
    EXPECT_EQ(rowList(lines), (QStringList { u"0001|SO01|O1|100|Y"_s }));
    // The order of a changed line keeps its number; that of an added line loses it.
    EXPECT_EQ(rowList(orders), (QStringList { u"O1|L1"_s, u"O2|L1"_s, u"O3|"_s }));
    EXPECT_EQ(rowList(u"SELECT TK007 FROM EPSTK ORDER BY TK003"_s), (QStringList { u"N"_s, u"N"_s }));
}

} // namespace
} // namespace qntest
