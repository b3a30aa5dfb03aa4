// Sales returns confirmed and un-confirmed through the factory as
// "TXNCOPI09": a return of every kind of line taken back into stock at cost
// and out again at the ledger's cost, with its delivery and order lines; the
// checks that refuse it; its receivable bill; a line changed after it was
// prepared.
#include "posting/engines/TxnCOPI09.h"
#include "posting/kit/PostingKit.h"

using namespace Qt::StringLiterals;

namespace qntest {
namespace {

// Confirms and un-confirms one sales return against seeded tables and compares the rows left
// behind with figures worked out by hand. SetUp lays the stock, costs, order and delivery lines;
// fullReturn then adds the return, and a test alters those rows by SQL before it runs the engine.
// The table-driven tests share one database, so each case first restores kTables from a snapshot
// taken before any return was written, then writes the return anew. What gets judged is the status
// in TI019 and TJ021, the stock and ledger rows, and the bill in ACRTA.
const QString kSalesReturnCode = u"TXNCOPI09"_s;
const QStringList kSalesReturnKeys { u"SR01"_s, u"0001"_s };

class SalesReturnPostingTest : public PostingKit {
protected:
    QStringList erpTables() const override
    {
        return { u"COPTI"_s, u"COPTJ"_s, u"COPTD"_s, u"COPTH"_s, u"COPMA"_s, u"INVMB"_s, u"INVMC"_s,
            u"INVMD"_s, u"INVLA"_s, u"INVLB"_s, u"INVME"_s, u"INVMF"_s, u"CMSMC"_s, u"CMSMF"_s, u"CMSNA"_s,
            u"ACRTA"_s, u"ACRTB"_s, u"ACRTD"_s, u"TISTA"_s, u"COPTC"_s, u"ASTTC"_s };
    }

    // Gives the whole parameter set on each call, with xChanged laid over the defaults. Changes do
    // not add up across calls: a case that passes parameters() to setCMSMA a second time puts its
    // earlier change back to the default.
    static QMap<QString, QString> parameters(const QMap<QString, QString> &xChanged = {})
    {
        QMap<QString, QString> values { { u"MA001"_s, u"1"_s }, { u"MA003"_s, u"NTD"_s },
            { u"MA011"_s, u"202403"_s }, { u"MA013"_s, u"20240229"_s }, { u"MA014"_s, u"2"_s },
            { u"MA024"_s, u"1"_s }, { u"MA026"_s, u"1"_s }, { u"MA027"_s, u"202403"_s },
            { u"MA028"_s, u"202402"_s } };
        // Inserting a map into a QMap replaces the value of a key both hold, so xChanged wins over
        // the defaults above.
        values.insert(xChanged);
        return values;
    }

    void SetUp() override
    {
        PostingKit::SetUp();
        setCMSMA(parameters());
        rows(
            u"CMSMF"_s, u"MF001,MF003,MF004,MF005,MF006"_s, { { u"NTD"_s, u"2"_s, u"2"_s, u"4"_s, u"2"_s } });
        // Returns SR01 make closing bills 6100, left unconfirmed by the bill type;
        // its invoice limit 110.25 holds only with MQ036 "Y".
        rows(u"CMSMQ"_s, u"MQ001,MQ003,MQ015,MQ020,MQ021,MQ036,MQ037"_s,
            { { u"SR01"_s, u"24"_s, u"N"_s, u"Y"_s, u"6100"_s, u"N"_s, 0 },
                { u"6100"_s, u"61"_s, u"N"_s, u"N"_s, QString(), u"N"_s, 110.25 } });
        setNumberingRule(u"6100"_s, 3);
        rows(
            u"CMSMC"_s, u"MC001,MC004,MC006"_s, { { u"W1"_s, u"1"_s, u"N"_s }, { u"W2"_s, u"2"_s, u"N"_s } });
        // PLAIN's cost parts MB057 to MB060 add up to 3.25 + 1 + 0.5 + 0 = 4.75, while February's
        // monthly cost is 12.5, so a ledger row shows which source its cost came from. LOT's 30
        // and 60 are days, counted from the return's date for a lot it brings in. NS, with MB019
        // "N", is the item not kept in stock.
        rows(u"INVMB"_s,
            u"MB001,MB002,MB004,MB019,MB022,MB023,MB024,MB057,MB058,MB059,MB060,MB064,MB065,MB089,FLAG"_s,
            { { u"PLAIN"_s, u"一般品"_s, u"PCS"_s, u"Y"_s, u"N"_s, 0, 0, 3.25, 1, 0.5, 0, 50, 600.6, 0, 1 },
                { u"LOT"_s, u"批號品"_s, u"PCS"_s, u"Y"_s, u"T"_s, 30, 60, 1, 0, 0, 0, 100, 1000, 0, 1 },
                { u"NS"_s, u"費用"_s, u"PCS"_s, u"N"_s, u"N"_s, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1 } });
        // A box holds 12 pieces.
        rows(u"INVMD"_s, u"MD001,MD002,MD003,MD004"_s, { { u"PLAIN"_s, u"BOX"_s, 1, 12 } });
        // The latest month with a cost is February.
        rows(u"INVLB"_s, u"LB001,LB002,LB010,LB011,LB012,LB013,LB014"_s,
            { { u"PLAIN"_s, u"202401"_s, 11, 9, 1, 1, 0 }, { u"PLAIN"_s, u"202402"_s, 12.5, 10, 2, 0.5, 0 },
                { u"PLAIN"_s, u"202403"_s, 0, 0, 0, 0, 0 } });
        // W1 holds only 30 of PLAIN's 50 pieces, at 360 of 600.6, so the item's totals and the
        // warehouse's move by the same amounts but from different starts, and a mix-up of the two
        // shows.
        rows(u"INVMC"_s, u"MC001,MC002,MC007,MC008,MC012,MC013,MC014,FLAG"_s,
            { { u"PLAIN"_s, u"W1"_s, 30, 360, u"20240101"_s, u"20240101"_s, 0, 1 },
                { u"LOT"_s, u"W2"_s, 5, 0, u"20240101"_s, u"20240101"_s, 0, 1 } });
        rows(u"COPMA"_s, u"MA001,MA002,FLAG"_s, { { u"C001"_s, u"甲客戶"_s, 1 } });
        // The order lines delivered whole; 0002 closed by an order change.
        rows(u"COPTD"_s,
            u"TD001,TD002,TD003,TD004,TD008,TD009,TD010,TD016,TD024,TD025,TD032,TD033,TD034,TD035,FLAG"_s,
            { { u"SO01"_s, u"O1"_s, u"0001"_s, u"PLAIN"_s, 18, 18, u"PCS"_s, u"Y"_s, 0, 0, 1, 1, 0, 0, 1 },
                { u"SO01"_s, u"O1"_s, u"0002"_s, u"LOT"_s, 5, 5, u"PCS"_s, u"y"_s, 0, 0, 0, 0, 0, 0, 1 },
                { u"SO01"_s, u"O1"_s, u"0003"_s, u"NS"_s, 5, 5, u"PCS"_s, u"Y"_s, 0, 0, 0, 0, 0, 0, 1 } });
        rows(u"COPTH"_s, u"TH001,TH002,TH003,TH004,TH009,TH043,TH044,TH045,TH046,TH047,TH048,FLAG"_s,
            { { u"SD01"_s, u"D1"_s, u"0001"_s, u"PLAIN"_s, u"BOX"_s, 0.25, 0, 0.25, 25, 1.25, 0, 1 },
                { u"SD01"_s, u"D1"_s, u"0002"_s, u"LOT"_s, u"PCS"_s, 0, 0, 0, 0, 0, 0, 1 },
                { u"SD01"_s, u"D1"_s, u"0003"_s, u"NS"_s, u"PCS"_s, 0, 0, 0, 0, 0, 0, 1 } });
    }

    void sql(const QString &xSql) { dm->ADOConnection1.execute(xSql); }

    // The return SR01-0001 of C001, status xStatus: 1.25 boxes of PLAIN into W1
    // and 2.25 of the lot L1 into the warehouse without cost, each on its
    // delivery and order line; 3 of an item not in stock on both; a line of
    // quantity 0; a line already billed. Amounts 105 + 5.25 in both currencies.
    void fullReturn(const QString &xStatus)
    {
        // The date 20240305 lies in the stock month 202403 and after the frozen date 20240229.
        // TI037 and TI038 repeat TI010 and TI011 at rate 1; the invoice limit is tested by
        // changing TI038 alone.
        rows(u"COPTI"_s,
            u"TI001,TI002,TI003,TI004,TI008,TI009,TI010,TI011,TI013,TI019,TI031,TI032,TI034,TI037,TI038,FLAG"_s,
            { { u"SR01"_s, u"0001"_s, u"20240305"_s, u"C001"_s, u"NTD"_s, 1, 105, 5.25, u"2"_s, xStatus,
                u"N"_s, u"N"_s, u"20240305"_s, 105, 5.25, 1 } });
        // One return line. xLine is the number of both the delivery line and the order line it
        // came from, and an empty xLine leaves all six source fields without a value.
        const auto line = [&](const QString &xSeq, const QString &xItem, double xQuantity,
                              const QString &xUnit, const QString &xWarehouse, const QString &xLot,
                              const QString &xLine, double xPackages, const QString &xBilled) {
            const QString none;
            // A billed line keeps status "N" whatever xStatus says, so a return written as
            // confirmed still holds one line the run does not touch. The four figures after
            // xPackages go to TJ031 to TJ034 and are the same on each line.
            return QVariantList { u"SR01"_s, u"0001"_s, xSeq, xItem, u"品名"_s, u"規格"_s, xQuantity, xUnit,
                xWarehouse, xLot, xLine.isEmpty() ? none : u"SD01"_s, xLine.isEmpty() ? none : u"D1"_s, xLine,
                xLine.isEmpty() ? none : u"SO01"_s, xLine.isEmpty() ? none : u"O1"_s, xLine,
                xBilled == u"Y"_s ? u"N"_s : xStatus, xBilled, xPackages, 0.75, 50.5, 2.53, 0.5, 1 };
        };
        rows(u"COPTJ"_s,
            u"TJ001,TJ002,TJ003,TJ004,TJ005,TJ006,TJ007,TJ008,TJ013,TJ014,TJ015,TJ016,TJ017,TJ018,TJ019,"
            u"TJ020,"
            "TJ021,TJ024,TJ035,TJ031,TJ032,TJ033,TJ034,FLAG"_s,
            { line(u"0001"_s, u"PLAIN"_s, 1.25, u"BOX"_s, u"W1"_s, QString(), u"0001"_s, 0.5, u"N"_s),
                line(u"0002"_s, u"LOT"_s, 2.25, u"PCS"_s, u"W2"_s, u"L1"_s, u"0002"_s, 0, u"N"_s),
                line(u"0003"_s, u"NS"_s, 3, u"PCS"_s, u"W1"_s, QString(), u"0003"_s, 0, u"N"_s),
                line(u"0004"_s, u"PLAIN"_s, 0, u"PCS"_s, u"W1"_s, QString(), QString(), 0, u"N"_s),
                line(u"0005"_s, u"PLAIN"_s, 1, u"PCS"_s, u"W1"_s, QString(), QString(), 0, u"Y"_s) });
    }

    // For the tests that read the run's returned text or its errors; the others use confirm() or
    // roundTrip().
    EngineRun confirmReturn() { return confirmBy<TxnCOPI09>(kSalesReturnCode, kSalesReturnKeys); }

    // What the snapshots cover. A table that a case changes has to be listed here, or the change
    // carries over into the next case; CMSMQ is in it because cases edit the slip types. CMSMA is
    // not, so the loops that vary a parameter set it again for each case.
    const QStringList kTables { u"COPTI"_s, u"COPTJ"_s, u"COPTD"_s, u"COPTH"_s, u"INVMB"_s, u"INVMC"_s,
        u"INVLA"_s, u"INVLB"_s, u"INVME"_s, u"INVMF"_s, u"ACRTA"_s, u"ACRTB"_s, u"CMSMQ"_s };
};

TEST_F(SalesReturnPostingTest, AReturnComesBackAtCostAndGoesOutAtTheLedgersCost)
{
    // The 1.25 boxes are 15 pieces. With MA014 "1" the item's parts give 15 x 4.75 = 71.25, split
    // into 15 x 3.25 = 48.75, 15, 7.5 and 0; with "2" February's 12.5 gives 187.5, split into 150,
    // 30, 7.5 and 0. When INVLB is empty, "2" falls back to the item's parts.
    const struct Case {
        const char *name;
        QString sys014;
        std::function<void()> arrange;
        QString ledger; // INVLA of the 15 pieces: LA012,LA013,LA017,LA018,LA019,LA020
    } cases[] = {
        { "the item's cost parts", u"1"_s, [] {}, u"4.75|71.25|48.75|15|7.5|0"_s },
        { "the latest monthly cost", u"2"_s, [] {}, u"12.5|187.5|150|30|7.5|0"_s },
        { "no monthly cost: the item's cost parts", u"2"_s, [&] { sql(u"DELETE FROM INVLB"_s); },
            u"4.75|71.25|48.75|15|7.5|0"_s },
    };
    // Taken before the first fullReturn, so that restoring it also removes the return of the case
    // before, whose keys are the same.
    const Snapshot fixture = snapshot(kTables);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restore(kTables, fixture);
        setCMSMA(parameters({ { u"MA014"_s, c.sys014 } }));
        fullReturn(u"N"_s);
        c.arrange();
        // The second field of the expected ledger text is LA013, the value of the 15 pieces. The
        // same figure must arrive in the item's and the warehouse's totals: 600.6 + 71.25 and 360
        // + 71.25 in the first case.
        const double cost = c.ledger.section(u'|', 1, 1).toDouble();
        // The callback sees the return while it is confirmed, between the two halves of the trip.
        // What comes back lists the differences from the start that remain after the un-confirm.
        const QStringList left = roundTrip(kSalesReturnCode, kSalesReturnKeys, kTables, {}, [&] {
            EXPECT_EQ(row(u"SELECT TI019,TI035 FROM COPTI"_s), u"Y|U1"_s);
            // The billed line stays outside the run.
            EXPECT_EQ(rowList(u"SELECT TJ021 FROM COPTJ ORDER BY TJ003"_s).join(u'|'), u"Y|Y|Y|Y|N"_s);
            // The warehouse without cost is outside the item totals.
            EXPECT_EQ(rowList(u"SELECT MB001,MB064,MB065,MB089 FROM INVMB ORDER BY MB001"_s),
                (QStringList { u"LOT|100|1000|0"_s, u"NS|0|0|0"_s,
                    u"PLAIN|65|"_s + QString::number(600.6 + cost) + u"|0.5"_s }));
            // LOT's warehouse row does rise, 5 + 2.25 = 7.25, though its value stays 0 and the
            // item total stays 100.
            EXPECT_EQ(rowList(u"SELECT MC001,MC002,MC007,MC008,MC012,MC014 FROM INVMC ORDER BY MC001"_s),
                (QStringList { u"LOT|W2|7.25|0|20240101|0"_s,
                    u"PLAIN|W1|45|"_s + QString::number(360 + cost) + u"|20240101|0.5"_s }));
            EXPECT_EQ(
                rowList(u"SELECT LA001,LA005,LA008,LA009,LA010,LA011,LA014,LA015,LA016,LA021,LA012,LA013,"
                        "LA017,LA018,LA019,LA020 FROM INVLA ORDER BY LA008"_s),
                (QStringList { u"PLAIN|1|0001|W1|甲客戶|15|2|N||0.5|"_s + c.ledger,
                    u"LOT|1|0002|W2|甲客戶|2.25|2|N|L1|0|0|0|0|0|0|0"_s,
                    u"PLAIN|1|0004|W1|甲客戶|0|2|N||0|0|0|0|0|0|0"_s }));
            EXPECT_EQ(row(u"SELECT MF001,MF002,MF004,MF006,MF007,MF008,MF009,MF010 FROM INVMF"_s),
                u"LOT|L1|SR01|0002|W2|1|2|2.25"_s);
            // The lot's dates run from the return's 20240305: 30 days on is 20240404, 60 days on
            // 20240504.
            EXPECT_EQ(row(u"SELECT ME001,ME002,ME003,ME009,ME010 FROM INVME"_s),
                u"LOT|L1|20240305|20240404|20240504"_s);
            // The delivered quantities drop, the order change's "y" stays; the
            // delivery lines' returns rise, the non-stock line's stays.
            EXPECT_EQ(rowList(u"SELECT TD009,TD016,TD033 FROM COPTD ORDER BY TD003"_s),
                (QStringList { u"3|N|0.5"_s, u"2.75|y|0"_s, u"2|N|0"_s }));
            // Here the quantity is added in the line's own unit, boxes: 0.25 + 1.25 = 1.5, where
            // the order line above dropped by pieces, 18 - 15 = 3.
            EXPECT_EQ(rowList(u"SELECT TH043,TH044,TH045,TH046,TH047,TH048 FROM COPTH ORDER BY TH003"_s),
                (QStringList {
                    u"1.5|0.5|1|75.5|3.78|0.5"_s, u"2.25|0|0.75|50.5|2.53|0.5"_s, u"0|0|0|0|0|0"_s }));
            // The bill of the return's amounts negated: voided so that the
            // return can be taken back.
            EXPECT_EQ(row(u"SELECT TA001,TA002,TA004,TA025,TA029,TA030,TA041,TA042 FROM ACRTA"_s),
                u"6100|0001|C001|N|-105|-5.25|-105|-5.25"_s);
            EXPECT_EQ(row(u"SELECT TB003,TB004,TB005,TB006 FROM ACRTB"_s), u"0001|2|SR01|0001"_s);
            sql(u"UPDATE ACRTA SET TA025='V'"_s);
        });
        // The un-confirm undoes stock, ledger, order and delivery lines, but leaves the bill, the
        // lot's master row and the user in TI035.
        EXPECT_EQ(left,
            (QStringList { u"COPTI[SR01|0001].TI035: <null> -> U1"_s, u"ACRTA[6100|0001]: added"_s,
                u"ACRTB[6100|0001|0001]: added"_s, u"INVME[LOT|L1]: added"_s }));
    }
}

// 333.333 pieces back at the monthly cost's parts: 4166.67 of stock value.
// The un-confirm takes back what the ledger row holds (not its unit cost 12.5
// times the quantity, 4166.66), so five round trips in a row leave the item
// and the warehouse as they were.
// Whichever run brings the return to "Y" writes its bill, once, though it
// posts no line: after a failed final status, a run killed inside it, or two
// processes at once.
TEST_F(SalesReturnPostingTest, TheRunThatConfirmsTheReturnBillsItOnce)
{
    // The kit needs the status field to see which run reached "Y", a query to count the bills, and
    // the full name of the child test, which has to match the test below letter for letter.
    fullReturn(u"N"_s);
    expectBilledOnce({ kSalesReturnCode, kSalesReturnKeys, kTables, u"COPTI"_s, u"TI019"_s,
        u"SELECT TA001,TA002,TA003,TA025 FROM ACRTA"_s, u"SalesReturnChild.DISABLED_ConfirmsForTheBill"_s });
}

// Meant to run in a second process. The DISABLED_ prefix keeps GoogleTest from running it with the
// rest, and a plain TEST has no fixture, so SalesReturnPostingTest::SetUp does not write its rows
// again over the return being confirmed.
TEST(SalesReturnChild, DISABLED_ConfirmsForTheBill)
{
    childConfirms<TxnCOPI09>(kSalesReturnCode, kSalesReturnKeys);
}

TEST_F(SalesReturnPostingTest, APartlyPostedReturnEndsRight)
{
    fullReturn(u"N"_s);
    // A billed return is not un-confirmed: this one makes no bill.
    sql(u"UPDATE CMSMQ SET MQ021='' WHERE MQ001='SR01'"_s);
    sql(u"DELETE FROM COPTJ WHERE TJ003='0005'"_s);
    expectPartlyPostedEndsRight({ kSalesReturnCode, kSalesReturnKeys, kTables, {},
        [this](bool) { failWrites(u"COPTJ"_s, u"UPDATE"_s, u"NEW.TJ003='0002' AND NEW.TJ021<>OLD.TJ021"_s); },
        u"SELECT TI019 FROM COPTI"_s });
}

// Each cost part is rounded before the sum: 3333.33 + 666.67 + 166.67 = 4166.67, a cent more than
// 333.333 x 12.5 rounded as a whole. If the two directions used different figures, each trip would
// leave a cent behind, and five trips make that visible.
TEST_F(SalesReturnPostingTest, AReturnOfAFractionComesBackExactly)
{
    setCMSMA(parameters({ { u"MA014"_s, u"2"_s } }));
    fullReturn(u"N"_s);
    // One line is left so that INVLA holds a single row to read.
    sql(u"DELETE FROM COPTJ WHERE TJ003<>'0001'"_s);
    sql(u"UPDATE COPTJ SET TJ007=333.333,TJ008='PCS' WHERE TJ003='0001'"_s);
    // Only stock is compared. The bill that each trip leaves behind is outside these tables, so
    // the list of differences can be empty.
    const QStringList tables { u"INVMB"_s, u"INVMC"_s, u"INVLA"_s };
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        const QStringList left = roundTrip(kSalesReturnCode, kSalesReturnKeys, tables, {}, [&] {
            EXPECT_EQ(row(u"SELECT LA011,LA012,LA013 FROM INVLA"_s), u"333.333|12.5|4166.67"_s);
            EXPECT_EQ(row(u"SELECT MB065 FROM INVMB WHERE MB001='PLAIN'"_s), u"4767.27"_s);
            EXPECT_EQ(row(u"SELECT MC008 FROM INVMC WHERE MC001='PLAIN'"_s), u"4526.67"_s);
            // Without a WHERE this voids the bills of earlier trips too; a live one would refuse
            // the un-confirm.
            sql(u"UPDATE ACRTA SET TA025='V'"_s);
        });
        EXPECT_EQ(left, QStringList {});
    }
    EXPECT_EQ(row(u"SELECT MB064,MB065 FROM INVMB WHERE MB001='PLAIN'"_s), u"50|600.6"_s);
    EXPECT_EQ(row(u"SELECT MC007,MC008 FROM INVMC WHERE MC001='PLAIN'"_s), u"30|360"_s);
}

TEST_F(SalesReturnPostingTest, ChecksRefuseAReturn)
{
    const QString dateText = u"銷退日期需大於等於庫存現行年月及大於帳務凍結日期!"_s;
    const QString limitText = u"單頭本幣銷退金額+本幣銷退稅額不能大於結帳單別的發票限定金額"_s;
    // A bill line for the return under a header of the given status. TB012 is "N" both times, so
    // it is the header's TA025 that decides whether the un-confirm is refused.
    const auto bill = [&](const QString &xStatus) {
        rows(u"ACRTA"_s, u"TA001,TA002,TA025"_s, { { u"6100"_s, u"B1"_s, xStatus } });
        rows(u"ACRTB"_s, u"TB001,TB002,TB003,TB004,TB005,TB006,TB012"_s,
            { { u"6100"_s, u"B1"_s, u"0002"_s, u"2"_s, u"SR01"_s, u"0001"_s, u"N"_s } });
    };
    const QString limited = u"UPDATE CMSMQ SET MQ036='Y' WHERE MQ001='6100'"_s;
    // The limit cases turn on one cent: 105 + 5.25 = 110.25 equals MQ037 and passes, 110.26 is
    // refused. The refusal takes all of MA026 "2", MQ036 "Y" on the bill type and MQ020 "Y" on the
    // return type; the three cases after it drop one each and pass.
    const struct Case {
        const char *name;
        bool confirm;
        QString sys026;
        QString change; // SQL, statements split at ';'
        QString message; // empty: passes
        QString date = kToday;
        std::function<void()> arrange = {};
    } cases[] = {
        { "on the frozen date", true, u"1"_s, QString(), dateText, u"20240229"_s },
        { "an un-confirm on the frozen date", false, u"1"_s, QString(), dateText, u"20240229"_s },
        { "the first day of the stock month", true, u"1"_s, QString(), QString(), u"20240301"_s,
            [&] {
                // Moves the frozen date back, so that only the stock month 202403 bounds the date.
                // This puts MA026 back to "1", which is what the case uses anyway.
                setCMSMA(parameters({ { u"MA013"_s, u"20240101"_s } }));
            } },
        { "the invoice limit reached", true, u"2"_s, limited, QString() },
        { "the invoice limit exceeded by 0.01", true, u"2"_s, limited + u";UPDATE COPTI SET TI038=5.26"_s,
            limitText },
        { "without sys026 2 no limit", true, u"1"_s, limited + u";UPDATE COPTI SET TI038=5.26"_s, QString() },
        { "a bill type without a limit", true, u"2"_s, u"UPDATE COPTI SET TI038=5.26"_s, QString() },
        { "a return type without bills", true, u"2"_s,
            limited + u";UPDATE COPTI SET TI038=5.26;UPDATE CMSMQ SET MQ020='N' WHERE MQ001='SR01'"_s,
            QString() },
        { "journalised", false, u"1"_s, u"UPDATE COPTI SET TI031='Y'"_s, u"已有分錄,不可取消確認!"_s },
        { "journalised otherwise", false, u"1"_s, u"UPDATE COPTI SET TI032='Y'"_s,
            u"已有分錄,不可取消確認!"_s },
        { "on a bill", false, u"1"_s, QString(), u"此來源單據已在結帳單 6100-B1-0002 中結帳!"_s, kToday,
            [&] { bill(u"N"_s); } },
        { "on a void bill", false, u"1"_s, QString(), QString(), kToday, [&] { bill(u"V"_s); } },
    };
    const Snapshot fixture = snapshot(kTables);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restore(kTables, fixture);
        setCMSMA(parameters({ { u"MA026"_s, c.sys026 } }));
        // For an un-confirm the return is written as confirmed outright, with no posting before
        // it, so there is no ledger row and no bill except one the case adds.
        fullReturn(c.confirm ? u"N"_s : u"Y"_s);
        if (!c.confirm) {
            sql(u"UPDATE CMSMQ SET MQ020='N' WHERE MQ001='SR01'"_s);
        }
        for (const QString &statement : c.change.split(u';', Qt::SkipEmptyParts))
            sql(statement);
        if (c.arrange) {
            c.arrange();
        }
        // The date under test is the one passed here; TI003 stays 20240305 in every case.
        const ConfirmOutcome out = confirm(kSalesReturnCode, kSalesReturnKeys, c.confirm, 0, c.date);
        expectChecked(out, c.confirm, c.message, u"SELECT TI019 FROM COPTI"_s);
    }
}

// A return reaches "Y" in all of these cases, also when no bill can be made: a failed numbering
// shows only in the returned text. The live bill line has no header in ACRTA, so the line alone is
// enough to prevent a second bill.
TEST_F(SalesReturnPostingTest, WhichReturnsGetABillAndWhichBillsAreConfirmed)
{
    const struct Case {
        const char *name;
        std::function<void()> arrange;
        QString bill; // TA025 of the bill 6100-0001, "-" for none
        QString returned = {}; // ReturnSeq without a bill
    } cases[] = {
        { "the bill type leaves it unconfirmed", [] {}, u"N"_s },
        { "the bill type confirms it", [&] { sql(u"UPDATE CMSMQ SET MQ015='Y' WHERE MQ001='6100'"_s); },
            u"Y"_s },
        { "only Y makes a bill", [&] { sql(u"UPDATE CMSMQ SET MQ020='X' WHERE MQ001='SR01'"_s); }, u"-"_s },
        { "a live bill line",
            [&] {
                rows(u"ACRTB"_s, u"TB001,TB002,TB003,TB004,TB005,TB006,TB012"_s,
                    { { u"6100"_s, u"B0"_s, u"0001"_s, u"2"_s, u"SR01"_s, u"0001"_s, u"N"_s } });
            },
            u"-"_s },
        { "the numbering fails",
            [&] { numberingAnswersError(u"6100"_s, u"ACRTA"_s, u"TA001"_s, u"TA002"_s); }, u"-"_s,
            u"取到的結帳單號為UnKnow 無法產生結帳單!!\r"_s },
    };
    const Snapshot fixture = snapshot(kTables);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restore(kTables, fixture);
        fullReturn(u"N"_s);
        c.arrange();
        const EngineRun run = confirmReturn();
        EXPECT_TRUE(run.result) << run.errors.toStdString();
        EXPECT_EQ(value(u"SELECT TI019 FROM COPTI"_s), u"Y"_s);
        const bool billed = c.bill != u"-"_s;
        EXPECT_EQ(run.returned, billed ? u"帳單號碼: 6100-0001\r"_s : c.returned);
        // The amounts are checked with the status, since a bill confirmed by its type must carry
        // the same negated figures as one left open.
        EXPECT_EQ(row(u"SELECT TA025,TA041,TA042 FROM ACRTA WHERE TA002='0001'"_s),
            billed ? c.bill + u"|-105|-5.25"_s : u"-"_s);
    }
}

TEST_F(SalesReturnPostingTest, TheDeliveryLineAddsByCounterInEveryMode)
{
    fullReturn(u"N"_s);
    {
        // Mode 1 adds by arithmetic elsewhere.
        ScopedCounters counters;
        // 9.5 is no sum of the fixture's figures, so finding it in TH043 shows that the counter's
        // answer is what gets written, not 0.25 + 1.25.
        counters.answer(u"QtyAdd"_s, QVariantList { 9.5 });
        const ConfirmOutcome out = confirm(kSalesReturnCode, kSalesReturnKeys, true, 0);
        EXPECT_TRUE(out.verdict) << out.errMsg.toStdString();
        // One question for each line with a delivery line, 0001 to 0003. The non-stock line asks
        // as well, though its TH043 stays 0.
        EXPECT_EQ(counters.asked.count(u"QTYADD"_s), 3);
    }
    EXPECT_EQ(
        rowList(u"SELECT TH043 FROM COPTH ORDER BY TH003"_s), (QStringList { u"9.5"_s, u"9.5"_s, u"0"_s }));
    // The item's total ignores the counter: 50 + 15 pieces.
    EXPECT_EQ(row(u"SELECT MB064 FROM INVMB WHERE MB001='PLAIN'"_s), u"65"_s);

    // A counter that fails skips its line: the return stays in process, without a bill.
    sql(u"DELETE FROM INVLA;DELETE FROM ACRTA;DELETE FROM ACRTB;DELETE FROM COPTI;DELETE FROM COPTJ"_s);
    fullReturn(u"N"_s);
    ScopedCounters counters;
    counters.raise(u"QtyAdd"_s);
    confirm(kSalesReturnCode, kSalesReturnKeys, true, 0);
    EXPECT_EQ(rowList(u"SELECT TJ021 FROM COPTJ ORDER BY TJ003"_s).join(u'|'), u"N|N|N|Y|N"_s);
    EXPECT_EQ(value(u"SELECT TI019 FROM COPTI"_s), u"U"_s);
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM ACRTA"_s), u"0"_s);
}

TEST_F(SalesReturnPostingTest, ALineChangedAfterItsPreparationLeavesTheReturnWithoutABill)
{
    fullReturn(u"N"_s);
    // The trigger fires on the line's own status update and changes the item the line was prepared
    // against, so the change falls between preparation and writing.
    rawSql(u"CREATE TRIGGER RETURN_BUMP AFTER UPDATE OF TJ021 ON COPTJ WHEN NEW.TJ003='0001' "
           "BEGIN UPDATE INVMB SET MB064=MB064+1 WHERE MB001='PLAIN'; END"_s);
    const EngineRun run = confirmReturn();
    EXPECT_EQ(run.returned, QString());
    EXPECT_EQ(value(u"SELECT TI019 FROM COPTI"_s), u"U"_s);
    EXPECT_EQ(rowList(u"SELECT TJ021 FROM COPTJ ORDER BY TJ003"_s).join(u'|'), u"N|Y|Y|Y|N"_s);
    // The line is undone as a whole, the trigger's own +1 included: the quantity is 50, not 51 or
    // 65. The other lines keep their "Y", and the header stays at "U".
    EXPECT_EQ(row(u"SELECT MB064,MB065 FROM INVMB WHERE MB001='PLAIN'"_s), u"50|600.6"_s);
    EXPECT_EQ(row(u"SELECT TH043 FROM COPTH WHERE TH003='0001'"_s), u"0.25"_s);
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM ACRTA"_s), u"0"_s);
}

} // namespace
} // namespace qntest
