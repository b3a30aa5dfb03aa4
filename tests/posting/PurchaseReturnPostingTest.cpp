// Purchase returns confirmed and un-confirmed through the factory as
// "TXNPURI11": a return of every kind of line posted and taken back, the
// checks that refuse it (date, stock per quantity mode, journal, bill), its
// payable bill, and a line changed after it was prepared.
#include "posting/PurchaseReceiptKit.h"
#include "posting/engines/TxnPURI11.h"

using namespace Qt::StringLiterals;

namespace qntest {
namespace {

// The code the posting factory looks the engine up by, and the key of the return RT01-0001 that
// fullReturn() writes. The tests' SQL repeats these values as literals, so a change of key has to
// be made there too.
const QString kPurchaseReturnCode = u"TXNPURI11"_s;
const QStringList kPurchaseReturnKeys { u"RT01"_s, u"0001"_s };

// Shared ground for the tests: SetUp() lays down the master data, fullReturn() puts one three-line
// return on top, and a test then bends single rows before it confirms. Quantities in the tests are
// worked out from these fixtures, so changing a number in SetUp() or fullReturn() moves expected
// values in several tests at once.
class PurchaseReturnPostingTest : public PostingKit {
protected:
    QStringList erpTables() const override
    {
        // PURTG, PURTH, SFCTB, MOCTI, MOCTL, EPSTH and EPSTI get no rows from this fixture. INVLA
        // and INVME also start empty, so rows found there after a confirm come from the posting.
        return { u"PURTI"_s, u"PURTJ"_s, u"PURTD"_s, u"PURMA"_s, u"INVMB"_s, u"INVMC"_s, u"INVMD"_s,
            u"INVLA"_s, u"INVME"_s, u"INVMF"_s, u"CMSMC"_s, u"CMSMF"_s, u"CMSNA"_s, u"CMSMP"_s, u"ACPTA"_s,
            u"ACPTB"_s, u"ACPTD"_s, u"ACPMA"_s, u"SFCTB"_s, u"PURTG"_s, u"PURTH"_s, u"MOCTI"_s, u"MOCTL"_s,
            u"EPSTH"_s, u"EPSTI"_s };
    }

    static QMap<QString, QString> parameters(const QMap<QString, QString> &xChanged = {})
    {
        return purchaseParameters(xChanged);
    }

    void SetUp() override
    {
        PostingKit::SetUp();
        setCMSMA(parameters());
        rows(
            u"CMSMF"_s, u"MF001,MF003,MF004,MF005,MF006"_s, { { u"NTD"_s, u"2"_s, u"2"_s, u"4"_s, u"2"_s } });
        // Returns RT01 make payable bills 7300, left unconfirmed by the bill type.
        rows(u"CMSMQ"_s, u"MQ001,MQ003,MQ015,MQ020,MQ021"_s,
            { { u"RT01"_s, u"35"_s, u"N"_s, u"Y"_s, u"7300"_s },
                { u"7300"_s, u"71"_s, u"N"_s, u"N"_s, QString() } });
        setNumberingRule(u"7300"_s, 3);
        // W1 carries cost, W2 is the warehouse without cost, and WX is left out of the stock check
        // through MC006 "Y". The return uses W1 and W2; one check case moves a line to WX.
        rows(u"CMSMC"_s, u"MC001,MC004,MC006"_s,
            { { u"W1"_s, u"1"_s, u"N"_s }, { u"W2"_s, u"2"_s, u"N"_s }, { u"WX"_s, u"1"_s, u"Y"_s } });
        // A has 30 pieces worth 300 and cost parts MB057 to MB060 of 1.5 + 2 + 0.25 + 0 = 3.75 a
        // piece. LOT has its lots checked because MB022 is "T", and its 30 and 60 days in MB023
        // and MB024 give the dates of a new lot. NS is not kept in stock because MB019 is "N", so
        // its return line moves nothing.
        rows(u"INVMB"_s,
            u"MB001,MB002,MB004,MB019,MB022,MB023,MB024,MB057,MB058,MB059,MB060,MB064,MB065,MB072,MB089,FLAG"_s,
            { { u"A"_s, u"甲品"_s, u"PCS"_s, u"Y"_s, u"N"_s, 0, 0, 1.5, 2, 0.25, 0, 30, 300, u"BOX"_s, 2, 1 },
                { u"LOT"_s, u"批號品"_s, u"PCS"_s, u"Y"_s, u"T"_s, 30, 60, 0, 0, 0, 0, 10, 0, QString(), 0,
                    1 },
                { u"NS"_s, u"費用"_s, u"PCS"_s, u"N"_s, u"N"_s, 0, 0, 0, 0, 0, 0, 0, 0, QString(), 0, 1 } });
        // A box holds 12 pieces.
        rows(u"INVMD"_s, u"MD001,MD002,MD003,MD004"_s, { { u"A"_s, u"BOX"_s, 1, 12 } });
        // A's figures in W1 equal its totals in INVMB, 30 pieces, 300 and 2 packages, so both must
        // fall by the same amounts. LOT's stock in W2 has a zero amount because that warehouse
        // carries no cost.
        rows(u"INVMC"_s, u"MC001,MC002,MC007,MC008,MC012,MC013,MC014,FLAG"_s,
            { { u"A"_s, u"W1"_s, 30, 300, u"20240101"_s, u"20240101"_s, 2, 1 },
                { u"LOT"_s, u"W2"_s, 10, 0, u"20240101"_s, u"20240101"_s, 1, 1 } });
        // The lot's opening receipt of 10, sign 1 in MF008, matches the 10 in W2. A return adds a
        // row with sign -1 beside it instead of lowering this one.
        rows(u"INVMF"_s, u"MF001,MF002,MF003,MF004,MF005,MF006,MF007,MF008,MF009,MF010,MF014,FLAG"_s,
            { { u"LOT"_s, u"L1"_s, u"20240101"_s, u"PR01"_s, u"0001"_s, u"0001"_s, u"W2"_s, 1, u"1"_s, 10, 1,
                1 } });
        rows(u"PURMA"_s, u"MA001,MA002,FLAG"_s, { { u"V001"_s, u"甲廠商"_s, 1 } });
        // The order line 0001 received whole, 0002 closed by an order change.
        rows(u"PURTD"_s, u"TD001,TD002,TD003,TD004,TD008,TD009,TD015,TD016,TD030,TD031,FLAG"_s,
            { { u"PO01"_s, u"O1"_s, u"0001"_s, u"A"_s, 3, u"BOX"_s, 3, u"Y"_s, 1, 1, 1 },
                { u"PO01"_s, u"O1"_s, u"0002"_s, u"LOT"_s, 10, u"PCS"_s, 5, u"y"_s, 0, 0, 1 } });
    }

    void sql(const QString &xSql) { dm->ADOConnection1.execute(xSql); }

    // The return RT01-0001 of V001, status xStatus: 0.25 boxes of A out of W1 at
    // its own amount 30.75 on the order line 0001, 2.5 of the lot L1 out of the
    // warehouse without cost on the order line 0002, 3 of an item not in stock
    // without an order line. Amounts 61.5 + 3.08 in both currencies.
    void fullReturn(const QString &xStatus)
    {
        // The header amount is the sum of the three lines: 30.75 + 25.5 + 5.25 = 61.5. Keep them
        // in step, because the payable bill is expected to carry exactly -61.5 and -3.08.
        rows(u"PURTI"_s,
            u"TI001,TI002,TI003,TI004,TI006,TI007,TI008,TI009,TI011,TI013,TI014,TI015,TI024,TI028,TI029,FLAG"_s,
            { { u"RT01"_s, u"0001"_s, u"20240305"_s, u"V001"_s, u"NTD"_s, 1, u"1"_s, u"2"_s, 61.5, xStatus,
                u"20240305"_s, 3.08, u"N"_s, 61.5, 3.08, 1 } });
        // The status goes on the lines as well as the header. With "Y" the return only looks
        // confirmed: no ledger, lot or bill rows are written and stock is not lowered, which is
        // enough for the un-confirm checks.
        rows(u"PURTJ"_s,
            u"TJ001,TJ002,TJ003,TJ004,TJ005,TJ006,TJ007,TJ009,TJ011,TJ012,TJ016,TJ017,TJ018,TJ020,TJ024,TJ032,FLAG"_s,
            { { u"RT01"_s, u"0001"_s, u"0001"_s, u"A"_s, u"品名"_s, u"規格"_s, u"BOX"_s, 0.25, u"W1"_s,
                  QString(), u"PO01"_s, u"O1"_s, u"0001"_s, xStatus, 0.5, 30.75, 1 },
                { u"RT01"_s, u"0001"_s, u"0002"_s, u"LOT"_s, u"品名"_s, u"規格"_s, u"PCS"_s, 2.5, u"W2"_s,
                    u"L1"_s, u"PO01"_s, u"O1"_s, u"0002"_s, xStatus, 0, 25.5, 1 },
                { u"RT01"_s, u"0001"_s, u"0003"_s, u"NS"_s, u"品名"_s, u"規格"_s, u"PCS"_s, 3, u"W1"_s,
                    QString(), QString(), QString(), QString(), xStatus, 0, 5.25, 1 } });
    }

    // The lot line 0002 returns 0.1 and a line 0004 0.2 more of L1; W2 holds
    // xWarehouse, the lot xLot.
    void tenthsOfTheLot(double xWarehouse, double xLot)
    {
        sql(u"UPDATE PURTJ SET TJ009=0.1 WHERE TJ003='0002'"_s);
        rows(u"PURTJ"_s,
            u"TJ001,TJ002,TJ003,TJ004,TJ005,TJ006,TJ007,TJ009,TJ011,TJ012,TJ016,TJ017,TJ018,TJ020,TJ024,TJ032,FLAG"_s,
            { { u"RT01"_s, u"0001"_s, u"0004"_s, u"LOT"_s, u"品名"_s, u"規格"_s, u"PCS"_s, 0.2, u"W2"_s,
                u"L1"_s, u"PO01"_s, u"O1"_s, u"0002"_s, u"N"_s, 0, 2.04, 1 } });
        // QString::number() keeps six significant digits by default. 0.299999 just fits; 0.2999999
        // would be written as 0.3 and turn a shortage into an exact match.
        sql(u"UPDATE INVMC SET MC007="_s + QString::number(xWarehouse) + u" WHERE MC001='LOT'"_s);
        // No WHERE is needed while the fixture holds a single lot movement; a second one in INVMF
        // would be overwritten too.
        sql(u"UPDATE INVMF SET MF010="_s + QString::number(xLot));
    }

    EngineRun confirmReturn() { return confirmBy<TxnPURI11>(kPurchaseReturnCode, kPurchaseReturnKeys); }

    // The tables compared by the round trip and put back between cases. A case may change only
    // these freely: CMSMC and INVMD, for example, are not restored, and the parameters are set
    // again by the loops that alter them.
    const QStringList kTables { u"PURTI"_s, u"PURTJ"_s, u"PURTD"_s, u"INVMB"_s, u"INVMC"_s, u"INVLA"_s,
        u"INVME"_s, u"INVMF"_s, u"ACPTA"_s, u"ACPTB"_s, u"CMSMQ"_s };
};

// The same return is posted under both settings of MA014. The lambda given to roundTrip() runs
// between confirm and un-confirm: it checks the posted state, then clears the way for taking it
// back.
TEST_F(PurchaseReturnPostingTest, AReturnTakesEveryKindOfLineOutAndBack)
{
    const struct Case {
        const char *name;
        // MA014 decides the cost of A's 3 pieces (0.25 boxes of 12). With "2" the line's 30.75 is
        // used, 30.75 / 3 = 10.25 each, leaving 300 - 30.75 = 269.25. With "1" the item's parts
        // give 3 x 3.75 = 11.25, split 4.5, 6 and 0.75, leaving 288.75.
        QString sys014;
        QString ledgerA; // INVLA of A: LA011,LA012,LA013,LA017,LA018,LA019,LA021
        QString itemA; // INVMB of A: MB064,MB065,MB089
    } cases[] = {
        { "the line's own amount", u"2"_s, u"3|10.25|30.75|30.75|0|0|0.5"_s, u"27|269.25|1.5"_s },
        { "the item's cost parts", u"1"_s, u"3|3.75|11.25|4.5|6|0.75|0.5"_s, u"27|288.75|1.5"_s },
    };
    const Snapshot fixture = snapshot(kTables);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restore(kTables, fixture);
        setCMSMA(parameters({ { u"MA014"_s, c.sys014 } }));
        fullReturn(u"N"_s);
        const QStringList left = roundTrip(kPurchaseReturnCode, kPurchaseReturnKeys, kTables, {}, [&] {
            EXPECT_EQ(row(u"SELECT TI013,TI026 FROM PURTI"_s), u"Y|U1"_s);
            // The warehouse without cost is outside the item totals.
            EXPECT_EQ(rowList(u"SELECT MB001,MB064,MB065,MB089 FROM INVMB ORDER BY MB001"_s),
                (QStringList { u"A|"_s + c.itemA, u"LOT|10|0|0"_s, u"NS|0|0|0"_s }));
            // W1 is the only warehouse holding A, so its amount must equal the item total;
            // section() picks that second field out of itemA. LOT drops from 10 to 7.5 here
            // although its item total stays at 10.
            EXPECT_EQ(rowList(u"SELECT MC001,MC002,MC007,MC008,MC013,MC014 FROM INVMC ORDER BY MC001"_s),
                (QStringList { u"A|W1|27|"_s + c.itemA.section(u'|', 1, 1) + u"|20240101|1.5"_s,
                    u"LOT|W2|7.5|0|20240101|1"_s }));
            // Out at cost, the warehouse without cost at zero.
            EXPECT_EQ(
                rowList(u"SELECT LA001,LA004,LA005,LA008,LA009,LA010,LA014,LA015,LA016,LA011,LA012,LA013,"
                        "LA017,LA018,LA019,LA021 FROM INVLA ORDER BY LA008"_s),
                (QStringList { u"A|20240305|-1|0001|W1|甲廠商|1|Y||"_s + c.ledgerA,
                    u"LOT|20240305|-1|0002|W2|甲廠商|1|Y|L1|2.5|0|0|0|0|0|0"_s }));
            EXPECT_EQ(
                rowList(u"SELECT MF004,MF005,MF006,MF007,MF008,MF009,MF010 FROM INVMF ORDER BY MF004"_s),
                (QStringList { u"PR01|0001|0001|W2|1|1|10"_s, u"RT01|0001|0002|W2|-1|1|2.5"_s }));
            // The lot master is created by the return itself, dated 20240305. Adding MB023's 30
            // days gives 20240404 and MB024's 60 days gives 20240504.
            EXPECT_EQ(row(u"SELECT ME001,ME002,ME003,ME005,ME006,ME009,ME010 FROM INVME"_s),
                u"LOT|L1|20240305|RT01|0001|20240404|20240504"_s);
            // The received quantities drop: the closed line opens, the order change's "y" stays.
            EXPECT_EQ(rowList(u"SELECT TD015,TD016,TD031 FROM PURTD ORDER BY TD003"_s),
                (QStringList { u"2.75|N|0.5"_s, u"2.5|y|0"_s }));
            // The bill of the return's amounts negated, unconfirmed by its type:
            // voided so that the return can be taken back.
            EXPECT_EQ(row(u"SELECT TA001,TA002,TA003,TA004,TA016,TA017,TA024,TA037,TA038 FROM ACPTA"_s),
                u"7300|0001|20240305|V001|-61.5|-3.08|N|-61.5|-3.08"_s);
            EXPECT_EQ(row(u"SELECT TB003,TB004,TB005,TB006,TB017,TB018 FROM ACPTB"_s),
                u"0001|2|RT01|0001|-61.5|-3.08"_s);
            // Only the header is voided; the bill line keeps its own status. A live bill would
            // make the un-confirm refuse.
            sql(u"UPDATE ACPTA SET TA024='V'"_s);
        });
        // What un-confirming does not undo: the user in TI026, the voided bill and the lot master.
        // Any other difference in kTables, such as an order line not closed again or a leftover
        // ledger row, would show up in this list and fail the test.
        EXPECT_EQ(left,
            (QStringList { u"PURTI[RT01|0001].TI026: <null> -> U1"_s, u"ACPTA[7300|0001]: added"_s,
                u"ACPTB[7300|0001|0001]: added"_s, u"INVME[LOT|L1]: added"_s }));
    }
}

// Whichever run brings the return to "Y" writes its bill, once, though it
// posts no line: after a failed final status, a run killed inside it, or two
// processes at once.
TEST_F(PurchaseReturnPostingTest, TheRunThatConfirmsTheReturnBillsItOnce)
{
    fullReturn(u"N"_s);
    // The last argument is the suite and test name of the child below as plain text. Renaming that
    // test without this string breaks the link, and the compiler will not notice.
    expectBilledOnce({ kPurchaseReturnCode, kPurchaseReturnKeys, kTables, u"PURTI"_s, u"TI013"_s,
        u"SELECT TA001,TA002,TA003,TA024 FROM ACPTA"_s,
        u"PurchaseReturnChild.DISABLED_ConfirmsForTheBill"_s });
}

// The DISABLED_ prefix keeps googletest from running this in an ordinary pass; it is meant to be
// started by name. It is a plain TEST, so the fixture's SetUp() does not run and lay its rows down
// a second time.
TEST(PurchaseReturnChild, DISABLED_ConfirmsForTheBill)
{
    childConfirms<TxnPURI11>(kPurchaseReturnCode, kPurchaseReturnKeys);
}

TEST_F(PurchaseReturnPostingTest, APartlyPostedReturnEndsRight)
{
    fullReturn(u"N"_s);
    // A billed return is not un-confirmed: this one makes no bill.
    sql(u"UPDATE CMSMQ SET MQ021='' WHERE MQ001='RT01'"_s);
    expectPartlyPostedEndsRight({ kPurchaseReturnCode, kPurchaseReturnKeys, kTables, {},
        [this](bool) { failWrites(u"PURTJ"_s, u"UPDATE"_s, u"NEW.TJ003='0002' AND NEW.TJ020<>OLD.TJ020"_s); },
        u"SELECT TI013 FROM PURTI"_s });
}

TEST_F(PurchaseReturnPostingTest, ChecksRefuseAReturn)
{
    const QString dateText = u"退貨日期需大於等於庫存現行年月及大於帳務凍結日期!"_s;
    // Both sections appear in the text even when only one is short; the other is expected with
    // nothing between its brackets. Modes 1 and 2 use this form.
    const auto short2 = [](const QString &xQuantity, const QString &xLot) -> QString {
        return u"庫存量不足[品號-庫別]:["_s + xQuantity + u"]! 批號庫存量不足[品號-庫別-批號]:["_s + xLot
            + u"]!"_s;
    };
    // Mode 3 and unknown modes also check packages, so their message has four sections, again
    // printed whether or not each one is short.
    const auto short4 = [&](const QString &xQuantity, const QString &xLot, const QString &xPackages,
                            const QString &xLotPackages) -> QString {
        return short2(xQuantity, xLot) + u" 庫存包裝量不足[品號-庫別]:["_s + xPackages
            + u"]! 批號包裝量不足[品號-庫別-批號]:["_s + xLotPackages + u"]!"_s;
    };
    const auto liveBill = [&](const QString &xKind, const QString &xStatus) {
        rows(u"ACPTA"_s, u"TA001,TA002,TA024"_s, { { u"7300"_s, u"B1"_s, xStatus } });
        rows(u"ACPTB"_s, u"TB001,TB002,TB003,TB004,TB005,TB006,TB012"_s,
            { { u"7300"_s, u"B1"_s, u"0002"_s, xKind, u"RT01"_s, u"0001"_s, u"N"_s } });
    };
    const struct Case {
        const char *name;
        bool confirm;
        QString mode; // Sys024
        std::function<void()> arrange;
        QString message; // empty: passes
        QString date = kToday;
    } cases[] = {
        { "on the frozen date", true, u"1"_s, [] {}, dateText, u"20240229"_s },
        { "an un-confirm on the frozen date", false, u"1"_s, [] {}, dateText, u"20240229"_s },
        { "before the stock month", true, u"1"_s,
            [&] {
                // Moving the frozen date back to 20240101 takes it out of play, so 20240229 can be
                // refused only for lying before the stock month. The next case passes on 20240301
                // with the same parameters, which pins the boundary to the first of the month.
                setCMSMA(parameters({ { u"MA013"_s, u"20240101"_s } }));
            },
            dateText, u"20240229"_s },
        { "the first day of the stock month", true, u"1"_s,
            [&] {
                setCMSMA(parameters({ { u"MA013"_s, u"20240101"_s } }));
            },
            QString(), u"20240301"_s },
        { "stock exactly covers the return", true, u"1"_s,
            [&] { sql(u"UPDATE INVMC SET MC007=3 WHERE MC001='A';UPDATE INVMF SET MF010=2.5"_s); },
            QString() },
        // Lines of 0.1 and 0.2 of the lot take exactly the 0.3 on hand; 0.000001 less is short.
        { "0.1 + 0.2 of exactly 0.3 on hand", true, u"1"_s, [&] { tenthsOfTheLot(0.3, 0.3); }, QString() },
        { "0.1 + 0.2 of 0.299999 in the warehouse", true, u"1"_s, [&] { tenthsOfTheLot(0.299999, 0.3); },
            short2(u"[LOT/W2]"_s, QString()) },
        { "0.1 + 0.2 of 0.299999 in the lot", true, u"1"_s, [&] { tenthsOfTheLot(0.3, 0.299999); },
            short2(QString(), u"[LOT/W2/L1]"_s) },
        { "mode 1: a warehouse and a lot short", true, u"1"_s,
            [&] { sql(u"UPDATE INVMC SET MC007=2.99 WHERE MC001='A';UPDATE INVMF SET MF010=2.4"_s); },
            short2(u"[A/W1]"_s, u"[LOT/W2/L1]"_s) },
        { "a warehouse left out of the check", true, u"1"_s,
            [&] {
                // W1 is emptied and the line moved to WX, where A has no stock row at all. It
                // still passes because WX is excluded from the check.
                sql(u"UPDATE INVMC SET MC007=0 WHERE MC001='A';UPDATE PURTJ SET TJ011='WX' WHERE TJ003='0001'"_s);
            },
            QString() },
        { "a lot not checked without MB022 T", true, u"1"_s,
            [&] { sql(u"UPDATE INVMF SET MF010=0;UPDATE INVMB SET MB022='Y' WHERE MB001='LOT'"_s); },
            QString() },
        // 0.25 in mode 2: no box and 250 pieces.
        { "mode 2: whole boxes and pieces", true, u"2"_s, [] {}, short2(u"[A/W1]"_s, QString()) },
        { "mode 2: the pieces covered", true, u"2"_s,
            [&] {
                // The three decimals count pieces: 1.005 is one box and 5 pieces, and 5.005 on
                // hand covers both parts.
                sql(u"UPDATE PURTJ SET TJ009=1.005 WHERE TJ003='0001';UPDATE INVMC SET MC007=5.005 WHERE MC001='A'"_s);
            },
            QString() },
        { "mode 3: quantities short", true, u"3"_s,
            [&] { sql(u"UPDATE INVMC SET MC007=2.99 WHERE MC001='A'"_s); },
            short4(u"[A/W1]"_s, QString(), QString(), QString()) },
        { "mode 3: packages short", true, u"3"_s,
            [&] { sql(u"UPDATE INVMC SET MC014=0.4 WHERE MC001='A'"_s); },
            short4(QString(), QString(), u"[A/W1]"_s, QString()) },
        { "an unknown mode: lot packages short", true, u"4"_s,
            [&] { sql(u"UPDATE PURTJ SET TJ024=1.5 WHERE TJ003='0002'"_s); },
            short4(QString(), QString(), u"[LOT/W2]"_s, u"[LOT/W2/L1]"_s) },
        { "journalised", false, u"1"_s, [&] { sql(u"UPDATE PURTI SET TI024='Y'"_s); },
            u"已有分錄,不可取消確認!"_s },
        { "on a bill", false, u"1"_s, [&] { liveBill(u"2"_s, u"N"_s); },
            u"此來源單據已在結帳單 7300-B1-0002 中結帳!"_s },
        { "on a void bill", false, u"1"_s, [&] { liveBill(u"2"_s, u"V"_s); }, QString() },
        { "a bill line of a receipt", false, u"1"_s, [&] { liveBill(u"1"_s, u"N"_s); }, QString() },
    };
    const Snapshot fixture = snapshot(kTables);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restore(kTables, fixture);
        // Set on each pass because kTables does not include the parameters, so restore() would
        // leave the previous case's mode in force.
        setCMSMA(parameters({ { u"MA024"_s, c.mode } }));
        fullReturn(c.confirm ? u"N"_s : u"Y"_s);
        if (!c.confirm) {
            // Un-confirm cases run on a return type that makes no bills. The billed case is
            // refused all the same, so the refusal rests on the bill rows found and not on this
            // flag.
            sql(u"UPDATE CMSMQ SET MQ020='N' WHERE MQ001='RT01'"_s);
        }
        // Runs last so that a case can override the parameters and change rows fullReturn() has
        // just written.
        c.arrange();
        const ConfirmOutcome out = confirm(kPurchaseReturnCode, kPurchaseReturnKeys, c.confirm, 0, c.date);
        expectChecked(out, c.confirm, c.message, u"SELECT TI013 FROM PURTI"_s);
    }
}

// Whether a bill is made depends on the return type and on bill lines already there; whether it is
// confirmed depends on the bill type's MQ015. Only "N" in MQ020 turns billing off, as the case
// with "X" shows.
TEST_F(PurchaseReturnPostingTest, WhichReturnsGetABillAndWhichBillsAreConfirmed)
{
    const struct Case {
        const char *name;
        std::function<void()> arrange;
        QString bill; // TA024 of the bill 7300-0001, "-" for none
        QString returned = {}; // ReturnSeq without a bill
    } cases[] = {
        { "the bill type leaves it unconfirmed", [] {}, u"N"_s },
        { "the bill type confirms it", [&] { sql(u"UPDATE CMSMQ SET MQ015='Y' WHERE MQ001='7300'"_s); },
            u"Y"_s },
        { "a return type without bills", [&] { sql(u"UPDATE CMSMQ SET MQ020='N' WHERE MQ001='RT01'"_s); },
            u"-"_s },
        { "any other bill flag makes one", [&] { sql(u"UPDATE CMSMQ SET MQ020='X' WHERE MQ001='RT01'"_s); },
            u"N"_s },
        { "a live bill line",
            [&] {
                rows(u"ACPTB"_s, u"TB001,TB002,TB003,TB004,TB005,TB006,TB012"_s,
                    { { u"7300"_s, u"B0"_s, u"0001"_s, u"2"_s, u"RT01"_s, u"0001"_s, u"N"_s } });
            },
            u"-"_s },
        { "a void bill line",
            [&] {
                // Confirming goes by the line's TB012: "V" frees the return to be billed again,
                // even with no bill header present.
                rows(u"ACPTB"_s, u"TB001,TB002,TB003,TB004,TB005,TB006,TB012"_s,
                    { { u"7300"_s, u"B0"_s, u"0001"_s, u"2"_s, u"RT01"_s, u"0001"_s, u"V"_s } });
            },
            u"N"_s },
        { "the numbering fails",
            [&] { numberingAnswersError(u"7300"_s, u"ACPTA"_s, u"TA001"_s, u"TA002"_s); }, u"-"_s,
            u"取到的結帳單號為UnKnow 無法產生結帳單!!\r"_s },
        { "the numbering gives no number", [&] { numberingAnswersEmpty(u"7300"_s); }, u"-"_s },
    };
    const Snapshot fixture = snapshot(kTables);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restore(kTables, fixture);
        fullReturn(u"N"_s);
        c.arrange();
        const EngineRun run = confirmReturn();
        EXPECT_TRUE(run.result) << run.errors.toStdString();
        EXPECT_EQ(value(u"SELECT TI013 FROM PURTI"_s), u"Y"_s);
        const bool billed = c.bill != u"-"_s;
        EXPECT_EQ(run.returned, billed ? u"帳單號碼: 7300-0001\r"_s : c.returned);
        EXPECT_EQ(row(u"SELECT TA024,TA037,TA038 FROM ACPTA WHERE TA002='0001'"_s),
            billed ? c.bill + u"|-61.5|-3.08"_s : u"-"_s);
    }
}

TEST_F(PurchaseReturnPostingTest, ALineChangedAfterItsPreparationLeavesTheReturnWithoutABill)
{
    fullReturn(u"N"_s);
    rawSql(u"CREATE TRIGGER RETURN_BUMP AFTER UPDATE OF TJ020 ON PURTJ WHEN NEW.TJ003='0001' "
           "BEGIN UPDATE INVMB SET MB064=MB064+1 WHERE MB001='A'; END"_s);
    const EngineRun run = confirmReturn();
    EXPECT_EQ(run.returned, QString());
    // One line failing leaves the header at "U" rather than "Y", and the bill belongs to the step
    // that reaches "Y", so none is written.
    EXPECT_EQ(value(u"SELECT TI013 FROM PURTI"_s), u"U"_s);
    EXPECT_EQ(rowList(u"SELECT TJ020 FROM PURTJ ORDER BY TJ003"_s), (QStringList { u"N"_s, u"Y"_s, u"Y"_s }));
    EXPECT_EQ(row(u"SELECT MB064,MB065 FROM INVMB WHERE MB001='A'"_s), u"30|300"_s);
    EXPECT_EQ(row(u"SELECT TD015 FROM PURTD WHERE TD003='0001'"_s), u"3"_s);
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM ACPTA"_s), u"0"_s);
}

} // namespace
} // namespace qntest
