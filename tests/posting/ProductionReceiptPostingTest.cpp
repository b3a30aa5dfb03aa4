// Production receipts ("TXNMOCI05") and their inspections ("TXNQMSI09")
// confirmed and un-confirmed through the factory: the checks that refuse them,
// the stock, ledger and lot rows and the work orders a receipt moves and takes
// back, the inspection results on the receipt lines, and the receipt a
// shop-floor transfer makes through TUpdateMOCTG.
#include "InventoryHooks.h"
#include "posting/manufacturing/ManufacturingUpdaters.h"

using namespace Qt::StringLiterals;

namespace qntest {
namespace {

// These codes tell the kit's confirm(), roundTrip() and option() which transaction to run. The
// same code goes into a TUpdateMOCTG built by hand, and its alert text then carries it, as in
// "TRANSMANAGERS-TXNQMSI09:MOCTG".
const QString kProductionReceipt = u"TXNMOCI05"_s;
const QString kInspection = u"TXNQMSI09"_s;

// Fixture of a small stock world: four items, two warehouses and two work orders. A test writes a
// receipt with receipt(), confirms or un-confirms it through the kit and compares table rows with
// figures worked out from the ones in SetUp, so changing a number there changes expectations in
// many tests.
class ProductionReceiptPostingTest : public StockEngineKit {
protected:
    // QMSTG serves the inspection tests and SFCTA the open-transfer case. CMSMQ and CMSMA are
    // filled in SetUp without being listed here.
    QStringList erpTables() const override
    {
        return { u"MOCTA"_s, u"MOCTF"_s, u"MOCTG"_s, u"QMSTG"_s, u"QMSTH"_s, u"INVMB"_s, u"INVMC"_s,
            u"INVMD"_s, u"INVLA"_s, u"INVLB"_s, u"INVME"_s, u"INVMF"_s, u"CMSMC"_s, u"CMSMF"_s, u"SFCTA"_s };
    }

    void SetUp() override
    {
        // The qualified call runs PostingKit's version directly, so whatever a SetUp of
        // StockEngineKit would do is not run; the stock rows are filled by the calls below
        // instead.
        PostingKit::SetUp();
        setCMSMA(parameters());
        // The kind in MQ003 belongs to the document type: work orders of type WO51 are of kind 51,
        // those of WO52 of kind 52.
        rows(u"CMSMQ"_s, u"MQ001,MQ003"_s,
            { { u"PR01"_s, u"58"_s }, { u"WO51"_s, u"51"_s }, { u"WO52"_s, u"52"_s } });
        rows(u"CMSMC"_s, u"MC001,MC004"_s, { { u"W1"_s, u"1"_s }, { u"W2"_s, u"2"_s } });
        // MB057 to MB060 are the four unit costs a receipt is valued with: PROD's 2, 1, 0.5 and
        // 0.25 make 3.75 a piece. MB064, MB065 and MB089 hold the item's quantity, amount and
        // packages, which for PROD must agree with its single warehouse row below.
        rows(u"INVMB"_s,
            u"MB001,MB002,MB004,MB019,MB022,MB057,MB058,MB059,MB060,MB064,MB065,MB089,MB090,FLAG"_s,
            { { u"LOT"_s, u"批號品"_s, u"PCS"_s, u"Y"_s, u"T"_s, 10, 0, 0, 0, 100, 1000, 0, u"BAG"_s, 1 },
                { u"PLAIN"_s, u"一般品"_s, u"PCS"_s, u"Y"_s, u"N"_s, 1, 1, 1, 1, 50, 600, 5, u"BOX"_s, 1 },
                { u"NS"_s, u"費用"_s, u"PCS"_s, u"N"_s, u"N"_s, 0, 0, 0, 0, 0, 0, 0, QString(), 1 },
                { u"PROD"_s, u"成品"_s, u"PCS"_s, u"Y"_s, u"N"_s, 2, 1, 0.5, 0.25, 5, 10, 1, QString(),
                    1 } });
        stockRows();
        rows(u"INVMC"_s, u"MC001,MC002,MC007,MC008,MC012,MC013,MC014,FLAG"_s,
            { { u"PROD"_s, u"W1"_s, 5, 10, u"20240101"_s, u"20240101"_s, 1, 1 } });
        // A1 in production, 2 of 10 received; B1 of kind 52, 1 received.
        rows(u"MOCTA"_s,
            u"TA001,TA002,TA006,TA011,TA012,TA013,TA014,TA015,TA016,TA017,TA018,TA046,TA047,FLAG"_s,
            { { u"WO51"_s, u"A1"_s, u"PROD"_s, u"3"_s, u"20240301"_s, u"Y"_s, u"20240320"_s, 10, 5, 2, 0.5, 1,
                  0, 1 },
                { u"WO52"_s, u"B1"_s, u"LOT"_s, u"3"_s, u"20240301"_s, u"Y"_s, u"20240320"_s, 10, 5, 1, 0, 0,
                    0, 1 } });
    }

    // Filled by position, so the order of the members matters, above all received, accepted,
    // rejected, scrapped. The lines in kLines keep received equal to the sum of the other three,
    // for example 3.5 = 3.25 + 0.25 + 0; a line that breaks this is refused on confirm.
    struct Line {
        QString seq, item, warehouse, unit;
        double received, accepted, rejected, scrapped;
        QString lot = {};
        QString order = u"A1"_s;
        // Packages received, accepted, rejected, scrapped.
        double packages[4] = { 0, 0, 0, 0 };
        QString inspection = u"N"_s;
    };

    // Receipt PR01-0001 dated xDate with its lines, all in status xStatus.
    void receipt(const QString &xStatus, const QList<Line> &xLines, const QString &xDate = u"20240305"_s)
    {
        // The one date goes into both TF003 and TF012. A test that needs the slip date to differ
        // updates TF012 afterwards.
        rows(u"MOCTF"_s, u"TF001,TF002,TF003,TF006,TF010,TF012,FLAG"_s,
            { { u"PR01"_s, u"0001"_s, xDate, xStatus, u"N"_s, xDate, 1 } });
        QList<QVariantList> values;
        // The columns do not follow the order of Line: TG012 takes the rejected and TG013 the
        // accepted quantity, and likewise TG026 takes packages[2] and TG027 packages[1]. The
        // order's type follows from its number, WO51 for A1 and WO52 for anything else.
        for (const Line &l : xLines)
            values << QVariantList { u"PR01"_s, u"0001"_s, l.seq, l.item, l.unit, l.warehouse, l.received,
                l.rejected, l.accepted, l.order == u"A1"_s ? u"WO51"_s : u"WO52"_s, l.order, l.inspection,
                l.lot, xStatus, l.scrapped, l.packages[0], l.packages[2], l.packages[1], l.packages[3], 1 };
        rows(u"MOCTG"_s,
            u"TG001,TG002,TG003,TG004,TG007,TG010,TG011,TG012,TG013,TG014,TG015,TG016,TG017,TG022,TG023,"
            u"TG025,TG026,TG027,TG028,FLAG"_s,
            values);
    }

    // Sorted by order number, so A1 is the first row and B1 the second; value(0) in a test means
    // A1.
    QStringList workOrders()
    {
        return rowList(u"SELECT TA002,TA011,TA012,TA014,TA017,TA018,TA046,TA047 FROM MOCTA ORDER BY TA002"_s);
    }

    // The tables compared before and after a posting. QMSTG and SFCTA are not among them, so tests
    // that touch those add them to a copy.
    const QStringList kTables { u"MOCTA"_s, u"MOCTF"_s, u"MOCTG"_s, u"INVMB"_s, u"INVMC"_s, u"INVLA"_s,
        u"INVME"_s, u"INVMF"_s };
    // Left out of the comparison, because posting writes the user into TF013 and an un-confirm
    // need not bring back what was there.
    const QStringList kAudit { u"MOCTF.TF013"_s };
    // The finished product at its standard cost, a new lot of kind 52, boxes
    // into a warehouse of kind 2, and an item not kept in stock.
    const QList<Line> kLines { { u"0001"_s, u"PROD"_s, u"W1"_s, u"PCS"_s, 3.5, 3.25, 0.25, 0, QString(),
                                   u"A1"_s, { 1.75, 1.25, 0.5, 0 } },
        { u"0002"_s, u"LOT"_s, u"W1"_s, u"PCS"_s, 2, 1.5, 0.25, 0.25, u"L2"_s, u"B1"_s },
        { u"0003"_s, u"PLAIN"_s, u"W2"_s, u"BOX"_s, 0.75, 0.5, 0, 0.25 },
        { u"0004"_s, u"NS"_s, u"W1"_s, u"PCS"_s, 1, 1, 0, 0 } };
};

TEST_F(ProductionReceiptPostingTest, APartlyPostedReceiptEndsRight)
{
    receipt(u"N"_s, kLines);
    expectPartlyPostedEndsRight({ kProductionReceipt, { u"PR01"_s, u"0001"_s }, kTables, kAudit,
        [this](bool) { failWrites(u"MOCTG"_s, u"UPDATE"_s, u"NEW.TG003='0002' AND NEW.TG022<>OLD.TG022"_s); },
        u"SELECT TF006 FROM MOCTF"_s });
}

TEST_F(ProductionReceiptPostingTest, AReceiptOfEveryKindOfLineRoundTrip)
{
    receipt(u"N"_s, kLines);
    // The checks in the braces run while the receipt is confirmed; left then lists what still
    // differs once it has been un-confirmed. For A1 the confirm gives 2 + 3.25 + 6 + 1 = 12.25
    // received, over the planned 10, hence status Y, and 0.5 + 0.25 = 0.75 rejected. Scrapped
    // quantities do not enter that sum.
    const QStringList left = roundTrip(kProductionReceipt, { u"PR01"_s, u"0001"_s }, kTables, kAudit, [&] {
        // The NS line is confirmed with the rest, though it leaves no stock or ledger row.
        EXPECT_EQ(value(u"SELECT COUNT(*) FROM MOCTG WHERE TG022='Y'"_s), u"4"_s);
        // LOT gains 1.5 at 10, so 100 and 1000 become 101.5 and 1015. PROD gains 3.25 worth 12.19
        // and 1.25 packages. PLAIN stays at 50 and 600, because its boxes went into W2, a
        // warehouse of kind 2 that does not count towards the item's own totals.
        EXPECT_EQ(rowList(u"SELECT MB001,MB064,MB065,MB089 FROM INVMB ORDER BY MB001"_s),
            (QStringList {
                u"LOT|101.5|1015|0"_s, u"NS|0|0|0"_s, u"PLAIN|50|600|5"_s, u"PROD|8.25|22.19|2.25"_s }));
        // The accepted 0.5 box is 6 pieces at 12 to the box, which takes PLAIN in W2 to 26 while
        // its amount stays 0.
        EXPECT_EQ(rowList(u"SELECT MC001,MC002,MC007,MC008,MC014 FROM INVMC ORDER BY MC001,MC002"_s),
            (QStringList { u"LOT|W1|101.5|1015|0"_s, u"PLAIN|W1|30|360|4"_s, u"PLAIN|W2|26|0|0"_s,
                u"PROD|W1|8.25|22.19|2.25"_s }));
        // PROD's four costs times 3.25 are 6.5, 3.25, 1.625 and 0.8125, shown as 6.5, 3.25, 1.63
        // and 0.81. They add up to 12.19, and 12.19 / 3.25 gives the unit cost 3.7508. PLAIN moves
        // its 6 pieces without any cost, and NS has no row.
        EXPECT_EQ(materialLedger(),
            (QStringList { u"PROD|1|0001|W1|WO51-A1|3.25|3.7508|12.19|1|Y||6.5|3.25|1.63|0.81|1.25"_s,
                u"LOT|1|0002|W1|WO52-B1|1.5|10|15|1|R|L2|15|0|0|0|0"_s,
                u"PLAIN|1|0003|W2|WO51-A1|6|0|0|1|Y||0|0|0|0|0"_s }));
        // L1 was there before; L2 is created by the receipt and dated with it. The un-confirm
        // leaves this row behind, although the lot's movement is taken back.
        EXPECT_EQ(rowList(u"SELECT ME001,ME002,ME003 FROM INVME ORDER BY ME002"_s),
            (QStringList { u"LOT|L1|20240101"_s, u"LOT|L2|20240305"_s }));
        // The lot movement names the work order without a separator, WO52B1, where the ledger has
        // WO52-B1.
        EXPECT_EQ(rowList(u"SELECT MF002,MF004,MF006,MF007,MF008,MF009,MF010,MF013 FROM INVMF "
                          "WHERE MF004='PR01'"_s),
            QStringList { u"L2|PR01|0002|W1|1|1|1.5|WO52B1"_s });
        // A1 completed by PROD, PLAIN's boxes in pieces and NS; B1 by the lot.
        EXPECT_EQ(workOrders(),
            (QStringList {
                u"A1|Y|20240301|20240320|12.25|0.75|2.25|0.5"_s, u"B1|3|20240301|20240320|2.5|0.25|0|0"_s }));
    });
    // Back to the fixture but for the dates of the last receipt.
    EXPECT_EQ(left,
        (QStringList { u"INVMC[LOT|W1].MC012: 20240101 -> 20240305"_s,
            u"INVMC[PLAIN|W2].MC012: 20240101 -> 20240305"_s, u"INVMC[PROD|W1].MC012: 20240101 -> 20240305"_s,
            u"INVME[LOT|L2]: added"_s }));
}

TEST_F(ProductionReceiptPostingTest, AnUnConfirmTakesStockByTheLedgerAndTheOrderByTheLine)
{
    receipt(u"N"_s, { kLines[0] });
    ASSERT_TRUE(confirm(kProductionReceipt, { u"PR01"_s, u"0001"_s }, true, 0).verdict);
    // The ledger row is made to disagree with the receipt line, so that the result shows which of
    // the two each figure is taken back from.
    sql(u"UPDATE INVLA SET LA011=3,LA013=12,LA021=1"_s);
    ASSERT_TRUE(confirm(kProductionReceipt, { u"PR01"_s, u"0001"_s }, false, 0).verdict);
    // Stock was 8.25, 22.19 and 2.25 after the confirm; less the changed ledger's 3, 12 and 1 that
    // leaves 5.25, 10.19 and 1.25. By the line's own 3.25 it would be back at 5.
    EXPECT_EQ(row(u"SELECT MC007,MC008,MC014 FROM INVMC WHERE MC001='PROD'"_s), u"5.25|10.19|1.25"_s);
    // TA017/TA046 by the ledger, TA018/TA047 by the line.
    EXPECT_EQ(workOrders().value(0), u"A1|3|20240301|20240320|2.25|0.5|1.25|0"_s);
}

// A work order completed by one receipt only: the receipt's round trip brings its
// completion date back with its quantities.
TEST_F(ProductionReceiptPostingTest, TheCompletionDateComesBackWithTheReceipt)
{
    // Makes A1 an order that has received nothing and has no completion date, so whatever the
    // confirm fills in comes from this one receipt.
    sql(u"UPDATE MOCTA SET TA011='2',TA014='',TA017=0,TA018=0,TA046=0,TA047=0 WHERE TA002='A1'"_s);
    receipt(u"N"_s, { kLines[0] });
    // Read after the update above, since the comparison at the end is with this state and not with
    // the one SetUp wrote.
    const QString before = row(u"SELECT TA011,TA014,TA017,TA018 FROM MOCTA WHERE TA002='A1'"_s);
    ASSERT_TRUE(confirm(kProductionReceipt, { u"PR01"_s, u"0001"_s }, true, 0).verdict);
    EXPECT_EQ(value(u"SELECT TA014 FROM MOCTA WHERE TA002='A1'"_s), u"20240305"_s);
    ASSERT_TRUE(confirm(kProductionReceipt, { u"PR01"_s, u"0001"_s }, false, 0).verdict);
    EXPECT_EQ(row(u"SELECT TA011,TA014,TA017,TA018 FROM MOCTA WHERE TA002='A1'"_s), before);
}

TEST_F(ProductionReceiptPostingTest, TheWorkOrderMovesOnToItsStatus)
{
    // Each case sets the planned quantity, status and start date of A1 before the receipt. The
    // planned 5.25 is exactly the 2 already received plus 3.25, which shows that reaching the
    // quantity is enough to complete the order.
    struct Case {
        const char *name;
        double planned;
        QString status, start;
        bool openTransfer;
        QString after;
    };
    // Receiving 3.25 onto 2 of A1.
    const QList<Case> cases {
        { "below the planned quantity", 10, u"3"_s, u"20240301"_s, false, u"A1|3|20240301|20240320"_s },
        { "at it", 5.25, u"3"_s, u"20240301"_s, false, u"A1|Y|20240301|20240320"_s },
        { "at it with an open transfer", 5.25, u"3"_s, u"20240301"_s, true, u"A1|3|20240301|20240320"_s },
        { "not started", 10, u"1"_s, QString(), false, u"A1|3|20240305|20240320"_s },
    };
    // SFCTA has to be in the list, or the open transfer written for one case would still hold back
    // the order in the next.
    const QStringList tables = kTables + QStringList { u"SFCTA"_s };
    const Snapshot fixture = snapshot(tables);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restore(tables, fixture);
        // The first arg() fills %1 with the number and the second fills %2 and %3 together. An
        // empty start date stands for an order not yet begun, which then takes the receipt's date
        // and status 3.
        sql(u"UPDATE MOCTA SET TA015=%1,TA011='%2',TA012='%3' WHERE TA002='A1'"_s.arg(c.planned).arg(
            c.status, c.start));
        // A transfer of the same order with TA032 still N keeps the order at status 3, though its
        // quantity is reached.
        if (c.openTransfer) {
            rows(u"SFCTA"_s, u"TA001,TA002,TA003,TA032"_s, { { u"WO51"_s, u"A1"_s, u"0010"_s, u"N"_s } });
        }
        receipt(u"N"_s, { kLines[0] });
        EXPECT_TRUE(confirm(kProductionReceipt, { u"PR01"_s, u"0001"_s }, true, 0).verdict);
        EXPECT_EQ(row(u"SELECT TA002,TA011,TA012,TA014 FROM MOCTA WHERE TA002='A1'"_s), c.after);
    }
    // A receipt after the order's last date moves it on.
    restore(tables, fixture);
    receipt(u"N"_s, { kLines[0] });
    // The order's date now lies before the receipt's 20240305. In the cases above it was 20240320,
    // later than the receipt, and stayed as it was.
    sql(u"UPDATE MOCTA SET TA014='20240302'"_s);
    EXPECT_TRUE(confirm(kProductionReceipt, { u"PR01"_s, u"0001"_s }, true, 0).verdict);
    EXPECT_EQ(value(u"SELECT TA014 FROM MOCTA WHERE TA002='A1'"_s), u"20240305"_s);
}

TEST_F(ProductionReceiptPostingTest, ChecksRefuseAReceipt)
{
    struct Case {
        const char *name;
        bool confirm;
        QList<Line> lines;
        std::function<void()> arrange;
        QString message; // empty: passes
        QString date = u"20240305"_s;
        QMap<QString, QString> cmsma = {};
    };
    // Copies of lines that would otherwise pass, each changed in one respect, so a refusal can
    // only come from that change.
    Line waiting = kLines[0];
    waiting.inspection = u"1"_s;
    Line placeholder = kLines[1];
    placeholder.lot = u"********************"_s;
    // Accepted 1.25, rejected 0.5 and now scrapped 0.25 make 2 packages against 1.75 received,
    // while the quantities themselves still add up.
    Line packs = kLines[0];
    packs.packages[3] = 0.25;
    const QList<Line> plain { kLines[0] };
    const QString date = u"入庫日期需大於等於庫存現行年月及大於帳務凍結日期!"_s;
    const QString month = u"入庫月份不可大於此製令之完工月份"_s;
    // The inner lambda takes xDay by value because it runs long after completedIn has returned; a
    // reference to the parameter would dangle by then.
    const auto completedIn = [&](const QString &xDay) {
        return
            [this, xDay] { sql(u"UPDATE MOCTA SET TA011='Y',TA014='"_s + xDay + u"' WHERE TA002='A1'"_s); };
    };
    // The case of tenths guards the sum check against a plain comparison of doubles: 0.1 + 0.2
    // comes out slightly above 0.3, so an exact test would refuse a correct line. The date cases
    // sit on the limits: the day in MA013 is refused, the first day of the open month passes.
    const QList<Case> cases {
        { "received on Sys013", true, plain, [] {}, date, u"20240305"_s, { { u"MA013"_s, u"20240305"_s } } },
        { "received on the first day of Sys011", true, plain, [] {}, QString(), u"20240301"_s },
        { "taken back before Sys011", false, plain, [] {}, date, u"20240229"_s,
            { { u"MA013"_s, u"20240101"_s } } },
        { "a line awaiting inspection", true, { waiting }, [] {}, u"單身還有未檢驗之品號,不可確認!"_s },
        { "taken back awaiting inspection", false, { waiting }, [] {}, QString() },
        { "a lot still to enter", true, { placeholder }, [] {}, u"單身仍有批號未輸入!"_s },
        { "after the order's completion month", true, plain, completedIn(u"20240229"_s), month },
        // The receipt's own date counts, not the later confirm date.
        { "dated in its completion month, confirmed later", true, plain, completedIn(u"20240310"_s),
            QString(), u"20240402"_s },
        { "taken back with journal entries", false, plain, [&] { sql(u"UPDATE MOCTF SET TF010='Y'"_s); },
            u"已有分錄,不可取消確認!"_s },
        { "tenths that add up", true, { { u"0001"_s, u"PROD"_s, u"W1"_s, u"PCS"_s, 0.3, 0.1, 0.2, 0 } },
            [] {}, QString() },
        { "packages that do not add up", true, { packs }, [] {}, u"(驗收+驗退+報廢)數量不等於進貨數量!!"_s },
        { "packages that do not add up in mode 3", false, { packs }, [] {},
            u"(驗收+驗退+報廢)數量不等於進貨數量 或 (驗收+驗退+報廢)包裝數量不等於進貨包裝數量!"_s,
            u"20240305"_s, { { u"MA024"_s, u"3"_s } } },
    };
    runChecks<Case>(kTables, cases, kProductionReceipt, u"SELECT TF006 FROM MOCTF"_s, [&](const Case &c) {
        // A receipt to confirm starts at N, one to take back at Y. It is written without a date,
        // so it keeps 20240305 while the case's own date serves as the confirm date. The case that
        // sets TF010 needs this header to exist before its update runs.
        receipt(c.confirm ? u"N"_s : u"Y"_s, c.lines);
        return u"PR01"_s;
    });
}

TEST_F(ProductionReceiptPostingTest, AQuantityThatCannotBeConvertedFailsTheLine)
{
    receipt(u"N"_s, { kLines[0] });
    ScopedCounters counters;
    // Makes the unit conversion fail. The checks below then look at the line, header, stock, work
    // order and ledger in turn, as a half-posted receipt could leave a trace in any one of them.
    counters.raise(u"UnitConvert"_s);
    EXPECT_FALSE(confirm(kProductionReceipt, { u"PR01"_s, u"0001"_s }, true, 0).verdict);
    EXPECT_EQ(value(u"SELECT TG022 FROM MOCTG"_s), u"N"_s);
    EXPECT_EQ(value(u"SELECT TF006 FROM MOCTF"_s), u"N"_s);
    EXPECT_EQ(row(u"SELECT MC007,MC008 FROM INVMC WHERE MC001='PROD'"_s), u"5|10"_s);
    EXPECT_EQ(value(u"SELECT TA017 FROM MOCTA WHERE TA002='A1'"_s), u"2"_s);
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM INVLA"_s), u"0"_s);
}

// Adds an inspection to the receipt fixture. The tests of the base class are not run again for it,
// since TEST_F ties a test to the fixture it names.
class ProductionInspectionTest : public ProductionReceiptPostingTest {
protected:
    // Line 0001 of receipt PR01-0001 received 100 of PLAIN, 5 not accepted,
    // awaiting inspection; its inspection rejecting 10 with judgement "2".
    void inspected(const QString &xStatus = u"N"_s)
    {
        // By position: 100 received, 0 accepted, 5 rejected, 0 scrapped. Confirming the inspection
        // scraps its 10 and accepts the rest, 100 - 5 - 10 = 85.
        Line line { u"0001"_s, u"PLAIN"_s, u"W1"_s, u"PCS"_s, 100, 0, 5, 0 };
        line.inspection = u"1"_s;
        // The receipt itself stays at N whatever xStatus is; only the inspection takes that
        // status.
        receipt(u"N"_s, { line });
        rows(u"QMSTG"_s, u"TG001,TG002,TG003,TG008,TG011,TG014,TG019,FLAG"_s,
            { { u"PR01"_s, u"0001"_s, u"0001"_s, 10, u"2"_s, xStatus, u"20240305"_s, 1 } });
    }
    // Accepted, scrapped, inspection mark, accepted and scrapped packages, and FLAG. FLAG rises by
    // one with each write of the line, so it also tells how often the line was written.
    QString inspectedLine()
    {
        return row(u"SELECT TG013,TG023,TG016,TG027,TG028,FLAG FROM MOCTG WHERE TG003='0001'"_s);
    }
};

// An inspection posts in one step: a run failing at the receipt line leaves
// the line and the inspection as they were.
TEST_F(ProductionInspectionTest, AFailedInspectionEndsRight)
{
    inspected();
    // The condition 1 holds for any update of MOCTG, so the one line the inspection writes is the
    // one that fails.
    expectPartlyPostedEndsRight({ .code = kInspection,
        .keys = { u"PR01"_s, u"0001"_s, u"0001"_s },
        .tables = kTables + QStringList { u"QMSTG"_s },
        .failMiddleLine = [this](bool) { failWrites(u"MOCTG"_s, u"UPDATE"_s, u"1"_s); },
        .statusSql = u"SELECT TG014 FROM QMSTG"_s,
        .oneStep = true });
}

TEST_F(ProductionInspectionTest, AnInspectedReceiptConfirms)
{
    inspected();
    const QStringList keys { u"PR01"_s, u"0001"_s, u"0001"_s };
    // Awaiting inspection, the receipt is refused.
    expectChecked(confirm(kProductionReceipt, { u"PR01"_s, u"0001"_s }, true, 0), true,
        u"單身還有未檢驗之品號,不可確認!"_s, u"SELECT TF006 FROM MOCTF"_s);
    ASSERT_TRUE(confirm(kInspection, keys, true, 0).verdict);
    EXPECT_EQ(value(u"SELECT TG014 FROM QMSTG"_s), u"Y"_s);
    // The mark goes from 1 to the judgement 2, and FLAG from 1 to 2 for a single write.
    EXPECT_EQ(inspectedLine(), u"85|10|2|0|0|2"_s);
    // Taken back, the line is reset; confirmed again it is written again.
    ASSERT_TRUE(confirm(kInspection, keys, false, 0).verdict);
    EXPECT_EQ(inspectedLine(), u"0|0|1|0|0|3"_s);
    ASSERT_TRUE(confirm(kInspection, keys, true, 0).verdict);
    EXPECT_EQ(inspectedLine(), u"85|10|2|0|0|4"_s);
    // The inspection confirms nothing else; the receipt then goes through.
    EXPECT_EQ(value(u"SELECT TF006 FROM MOCTF"_s), u"N"_s);
    ASSERT_TRUE(confirm(kProductionReceipt, { u"PR01"_s, u"0001"_s }, true, 0).verdict);
    // The receipt puts the 85 pieces the inspection accepted onto the 30 in stock, not the 100
    // received.
    EXPECT_EQ(row(u"SELECT MC007 FROM INVMC WHERE MC001='PLAIN' AND MC002='W1'"_s), u"115"_s);
    // A confirmed receipt line keeps its inspection.
    expectChecked(confirm(kInspection, keys, false, 0), false, u"該生產入庫單已確認,不可確認或取消確認!"_s,
        u"SELECT TG014 FROM QMSTG"_s);
}

TEST_F(ProductionInspectionTest, SecondUnitQuantitiesInMode3)
{
    const QStringList keys { u"PR01"_s, u"0001"_s, u"0001"_s };
    inspected();
    // A second unit on the line and mode 3 are both set here before the package quantities are
    // expected to be converted.
    sql(u"UPDATE MOCTG SET TG029='BOX'"_s);
    // A negative accepted quantity is written as it comes.
    sql(u"UPDATE QMSTG SET TG008=96"_s);
    setCMSMA(parameters({ { u"MA024"_s, u"3"_s } }));
    ASSERT_TRUE(confirm(kInspection, keys, true, 0).verdict);
    // 100 - 5 - 96 = -1 accepted. At 12 pieces to the box that is -0.083 packages, and the 96
    // scrapped make 8.
    EXPECT_EQ(inspectedLine(), u"-1|96|2|-0.083|8|2"_s);
    // Without MB090 nothing is converted.
    ASSERT_TRUE(confirm(kInspection, keys, false, 0).verdict);
    sql(u"UPDATE INVMB SET MB090='' WHERE MB001='PLAIN'"_s);
    ASSERT_TRUE(confirm(kInspection, keys, true, 0).verdict);
    EXPECT_EQ(inspectedLine(), u"-1|96|2|0|0|4"_s);
}

TEST_F(ProductionInspectionTest, AFailedConversionWritesNothing)
{
    inspected();
    sql(u"UPDATE MOCTG SET TG029='BOX'"_s);
    setCMSMA(parameters({ { u"MA024"_s, u"3"_s } }));
    ScopedCounters counters;
    counters.raise(u"UnitConvert"_s);
    // Calls the updater directly, since the reason "skip" and the alert text are read from it
    // here; the factory run after this block shows the outcome for the inspection.
    rolledBack({ u"MOCTG"_s }, [&] {
        TUpdateMOCTG updater(kInspection, dm->ADOConnection1, dm.get());
        const auto [done, msg]
            = updateOn(updater, u"SELECT * FROM QMSTG"_s, u"A"_s, { kToday, u"DEMO"_s, u"3"_s });
        EXPECT_FALSE(done);
        EXPECT_EQ(msg.value(0), u"skip"_s);
        EXPECT_TRUE(updater.AlertFile.startsWith(u"TRANSMANAGERS-TXNQMSI09:MOCTG LINE[128] "_s))
            << updater.AlertFile.toStdString();
        // FLAG still at 1 means the line was not written at all.
        EXPECT_EQ(inspectedLine(), u"0|0|1|0|0|1"_s);
    });
    EXPECT_FALSE(confirm(kInspection, { u"PR01"_s, u"0001"_s, u"0001"_s }, true, 0).verdict);
    EXPECT_EQ(value(u"SELECT TG014 FROM QMSTG"_s), u"N"_s);
}

TEST_F(ProductionInspectionTest, ChecksRefuseAnInspection)
{
    struct Case {
        const char *name;
        bool confirm;
        std::function<void()> arrange;
        QString message; // empty: passes
        QString date = u"20240305"_s;
        QMap<QString, QString> cmsma = {};
    };
    const QString early = u"檢驗日期需大於等於入庫單單據日期!"_s;
    // The inspection's date defaults to 20240305, the receipt's slip date, and that equality
    // passes; moving TF012 one day on is enough to refuse. With no header there is no slip date to
    // compare, and the check lets the inspection through.
    const QList<Case> cases {
        { "inspected on Sys013", true, [] {}, u"檢驗日期需大於等於庫存現行年月及大於帳務凍結日期!"_s,
            u"20240305"_s, { { u"MA013"_s, u"20240305"_s } } },
        { "before the receipt's slip date", true, [&] { sql(u"UPDATE MOCTF SET TF012='20240306'"_s); },
            early },
        { "taken back before it", false, [&] { sql(u"UPDATE MOCTF SET TF012='20240306'"_s); }, early },
        { "on the receipt's slip date", true, [] {}, QString() },
        { "without the receipt's header", true, [&] { sql(u"DELETE FROM MOCTF"_s); }, QString() },
        { "of a confirmed receipt line", true, [&] { sql(u"UPDATE MOCTG SET TG022='Y'"_s); },
            u"該生產入庫單已確認,不可確認或取消確認!"_s },
    };
    const QStringList tables { u"MOCTF"_s, u"MOCTG"_s, u"QMSTG"_s };
    const Snapshot fixture = snapshot(tables);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restore(tables, fixture);
        // Set anew for each case, because the parameters are not among the restored tables and an
        // override would carry over to the next one.
        setCMSMA(parameters(c.cmsma));
        inspected(c.confirm ? u"N"_s : u"Y"_s);
        // Comes after inspected(), since the cases update or delete the rows it has just written.
        c.arrange();
        expectChecked(call(option(kInspection, { u"PR01"_s, u"0001"_s, u"0001"_s }, c.confirm, 0, c.date)),
            c.confirm, c.message, u"SELECT TG014 FROM QMSTG"_s);
    }
}

TEST_F(ProductionInspectionTest, AnInspectionOfAMissingLineWritesNothing)
{
    inspected();
    sql(u"DELETE FROM MOCTG"_s);
    // The inspection is confirmed although there is no receipt line to take its result; the
    // missing line is neither an error nor created.
    EXPECT_TRUE(confirm(kInspection, { u"PR01"_s, u"0001"_s, u"0001"_s }, true, 0).verdict);
    EXPECT_EQ(value(u"SELECT TG014 FROM QMSTG"_s), u"Y"_s);
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM MOCTG"_s), u"0"_s);
}

// Transfer line xLine of SR01-X1 of xQuantity, kind xKind, header TB004 "1"
// and TB007 "3", as a shop-floor transfer engine would pass it.
QString productionTransfer(const QString &xLine, const QString &xQuantity, const QString &xKind)
{
    // The quantity goes in unquoted, as a number, and also makes the received total TC036 as
    // itself plus the 0.25 rejected. So 0.1 gives 0.35 received, and -0.25 gives 0, which is
    // nothing received.
    return u"SELECT '1' AS TB004,'V1' AS TB005,'3' AS TB007,'W1' AS TB008,'D1' AS TB010,"
           "'SR01' AS TC001,'X1' AS TC002,'%1' AS TC003,'WO51' AS TC004,'A1' AS TC005,'OP' AS TC007,"
           "'PCS' AS TC010,'%3' AS TC013,%2 AS TC014,0.25 AS TC016,'L9' AS TC032,1.5 AS TC033,2.5 AS TC034,"
           "'c5' AS TC035,%2+0.25 AS TC036,0 AS TC037,'2' AS TC039,3 AS TC042,2 AS TC043,0.5 AS TC044,"
           "0.5 AS TC045,'PROD' AS TC047,'n' AS TC048,'s' AS TC049,'BOX' AS TC050"_s.arg(
               xLine, xQuantity, xKind);
}

TEST_F(ProductionReceiptPostingTest, ATransferLineMakesAReceiptAndTakesItBack)
{
    const QVariantList other { kToday, u"DEMO"_s, u"3"_s };
    rolledBack({ u"MOCTF"_s, u"MOCTG"_s }, [&] {
        // One updater serves the four calls in this block, passing "A" to confirm a transfer line
        // and "B" to take it back.
        TUpdateMOCTG updater(u"TXNSFCI05"_s, dm->ADOConnection1, dm.get());
        // The first line makes line and header, the second rewrites the header.
        const auto [done, msg]
            = updateOn(updater, productionTransfer(u"0001"_s, u"0.1"_s, u"1"_s), u"A"_s, other);
        EXPECT_TRUE(done);
        EXPECT_EQ(msg, (QStringList { QString(), u"MOCTG"_s, u"SR01 X1 0001"_s }));
        // The quantities arrive as 0.35 received, 0.25 rejected and 0.1 accepted. The new line has
        // status N: the transfer makes the receipt but does not confirm it.
        EXPECT_EQ(row(u"SELECT TG004,TG007,TG009,TG010,TG011,TG012,TG013,TG014,TG015,TG016,TG017,TG018,TG022,"
                      "TG025,TG026,TG027,TG028,TG029,TG030,CREATOR,FLAG FROM MOCTG"_s),
            u"PROD|PCS|1|W1|0.35|0.25|0.1|WO51|A1|2|L9|1.5|N|3|0.5|2|0.5|BOX|N|U1|1"_s);
        EXPECT_EQ(row(u"SELECT TF003,TF004,TF006,TF011,TF012,TF013,TF015,FLAG FROM MOCTF"_s),
            u"20240305|D1|N|V1|20240305|U1|N|1"_s);
        // A marker that can only disappear if the next line rewrites the header; V1 with FLAG 2
        // then shows it was updated and not inserted a second time.
        sql(u"UPDATE MOCTF SET TF011='old'"_s);
        EXPECT_TRUE(updateOn(updater, productionTransfer(u"0002"_s, u"0.7"_s, u"2"_s), u"A"_s, other).first);
        EXPECT_EQ(value(u"SELECT COUNT(*) FROM MOCTG"_s), u"2"_s);
        EXPECT_EQ(row(u"SELECT TF011,FLAG FROM MOCTF"_s), u"V1|2"_s);
        // An existing line is kept as it is.
        EXPECT_TRUE(updateOn(updater, productionTransfer(u"0001"_s, u"5"_s, u"1"_s), u"A"_s, other).first);
        EXPECT_EQ(value(u"SELECT TG013 FROM MOCTG WHERE TG003='0001'"_s), u"0.1"_s);
        // Un-confirming one line deletes the whole receipt.
        EXPECT_TRUE(updateOn(updater, productionTransfer(u"0002"_s, u"0.7"_s, u"2"_s), u"B"_s, other).first);
        EXPECT_EQ(value(u"SELECT COUNT(*) FROM MOCTG"_s) + value(u"SELECT COUNT(*) FROM MOCTF"_s), u"00"_s);
    });
    // A line of nothing received or of kind "3" writes nothing.
    for (const auto &[quantity, kind] : { std::pair { u"-0.25"_s, u"1"_s }, { u"1"_s, u"3"_s } }) {
        // Both quantity and kind can stop a line: here -0.25 is of the accepted kind 1 but totals
        // 0, and the other has a quantity but kind 3.
        rolledBack({ u"MOCTF"_s, u"MOCTG"_s }, [&] {
            TUpdateMOCTG updater(u"TXNSFCI05"_s, dm->ADOConnection1, dm.get());
            EXPECT_TRUE(
                updateOn(updater, productionTransfer(u"0001"_s, quantity, kind), u"A"_s, other).first);
            EXPECT_EQ(value(u"SELECT COUNT(*) FROM MOCTG"_s), u"0"_s);
        });
    }
}

} // namespace
} // namespace qntest
