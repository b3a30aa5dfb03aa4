// Material issues and returns confirmed and un-confirmed through the factory
// ("TXNMOCI03", "TXNMOCI04"): the checks that refuse them, the stock, ledger
// and lot rows and the work-order lines and headers they move and take back,
// the line costs, and the work orders moved once per document.
#include "InventoryHooks.h"

using namespace Qt::StringLiterals;

namespace qntest {
namespace {

// Writes material issue and return documents into a small fixture, confirms or un-confirms them,
// and compares stock, ledger, lot and work-order rows with expected figures. SetUp() lays down
// items, warehouses and the work orders A1 and B1; document() adds the document under test with
// its lines and the work orders it lists. A test then posts it directly or through roundTrip(),
// expectPartlyPostedEndsRight() or runChecks(), and reads rows back as strings joined by '|'.
// Tests that write more than one document take a snapshot first and restore it in between, because
// document() always uses the number 0001.
const QString kMaterialIssue = u"TXNMOCI03"_s;
const QString kMaterialReturn = u"TXNMOCI04"_s;

// The expected figures below follow from a few starting values: PLAIN has 30 pieces worth 360 and
// 4 packages in W1, one BOX of it is 12 PCS, and its monthly cost is 12.5 against a standard cost
// of 1+1+1+1 = 4. LOT costs 10 and PROD 2 at standard.
class MaterialPostingTest : public StockEngineKit {
protected:
    QStringList erpTables() const override
    {
        return { u"MOCTA"_s, u"MOCTB"_s, u"MOCTC"_s, u"MOCTD"_s, u"MOCTE"_s, u"INVMB"_s, u"INVMC"_s,
            u"INVMD"_s, u"INVLA"_s, u"INVLB"_s, u"INVME"_s, u"INVMF"_s, u"CMSMC"_s, u"CMSMF"_s, u"SFCTA"_s };
    }

    void SetUp() override
    {
        PostingKit::SetUp();
        setCMSMA(parameters());
        // Issue and return types that refuse over-issuing; work orders of kinds 51 and 52.
        rows(u"CMSMQ"_s, u"MQ001,MQ003,MQ019"_s,
            { { u"MI01"_s, u"54"_s, u"Y"_s }, { u"MR01"_s, u"56"_s, u"N"_s }, { u"WO51"_s, u"51"_s, u"N"_s },
                { u"WO52"_s, u"52"_s, u"N"_s } });
        rows(u"CMSMC"_s, u"MC001,MC004,MC006"_s,
            { { u"W1"_s, u"1"_s, u"N"_s }, { u"W2"_s, u"2"_s, u"N"_s }, { u"WX"_s, u"1"_s, u"Y"_s } });
        // MB019 is 'N' for NS, which therefore moves no stock, and MB022 is 'T' for LOT, the one
        // item with lot rows. MB057 to MB060 are the four parts of the standard cost. MB064, MB065
        // and MB089 are quantity, amount and packages over the warehouses of kind 1.
        rows(u"INVMB"_s,
            u"MB001,MB002,MB004,MB019,MB022,MB057,MB058,MB059,MB060,MB064,MB065,MB089,MB090,FLAG"_s,
            { { u"LOT"_s, u"批號品"_s, u"PCS"_s, u"Y"_s, u"T"_s, 10, 0, 0, 0, 100, 1000, 0, u"BAG"_s, 1 },
                { u"PLAIN"_s, u"一般品"_s, u"PCS"_s, u"Y"_s, u"N"_s, 1, 1, 1, 1, 50, 600, 5, QString(), 1 },
                { u"NS"_s, u"費用"_s, u"PCS"_s, u"N"_s, u"N"_s, 0, 0, 0, 0, 0, 0, 0, QString(), 1 },
                { u"PROD"_s, u"成品"_s, u"PCS"_s, u"Y"_s, u"N"_s, 2, 0, 0, 0, 5, 10, 0, QString(), 1 } });
        stockRows();
        rows(u"INVMC"_s, u"MC001,MC002,MC007,MC008,MC012,MC013,MC014,FLAG"_s,
            { { u"PROD"_s, u"W1"_s, 5, 10, u"20240101"_s, u"20240101"_s, 0, 1 } });
        // A1 not started; B1 of kind 52 issued 4 of its own product.
        rows(u"MOCTA"_s, u"TA001,TA002,TA006,TA011,TA012,TA013,TA014,TA015,TA016,TA017,TA018,TA019,FLAG"_s,
            { { u"WO51"_s, u"A1"_s, u"PROD"_s, u"1"_s, QString(), u"Y"_s, QString(), 10, 0, 0, 0, u"D1"_s,
                  1 },
                { u"WO52"_s, u"B1"_s, u"PROD"_s, u"2"_s, u"20240301"_s, u"Y"_s, QString(), 10, 4, 0, 0,
                    u"D1"_s, 1 } });
        // TB004 is the required quantity, TB005 the issued one and TB016 the date of the first
        // issue. A1 has no line for NS and B1 none for PLAIN, so a document that moves those items
        // for these orders adds a line to the work order.
        rows(u"MOCTB"_s, u"TB001,TB002,TB003,TB004,TB005,TB006,TB016,TB018,TB020,FLAG"_s,
            { { u"WO51"_s, u"A1"_s, u"LOT"_s, 5, 0, u"P1"_s, QString(), u"Y"_s, 0, 1 },
                { u"WO51"_s, u"A1"_s, u"PLAIN"_s, 40, 0, u"P1"_s, QString(), u"Y"_s, 0, 1 },
                { u"WO52"_s, u"B1"_s, u"PROD"_s, 10, 4, u"P1"_s, u"20240301"_s, u"Y"_s, 0, 1 } });
    }

    // One document line for document(). Brace initialisers fill the members in order, so a line
    // for B1 has to give packages first, even when it is 0; a line that stops earlier has no
    // packages and belongs to A1.
    struct Line {
        QString seq, item, warehouse;
        double quantity;
        QString unit, lot;
        double packages = 0;
        QString order = u"A1"_s;
    };

    // Document xType-0001 with its lines, all in status xStatus, listing the
    // work orders its lines name (xListed of each; their FLAG differs from the
    // lines' as the line query reads both).
    void document(const QString &xType, const QString &xStatus, const QList<Line> &xLines,
        const QMap<QString, double> &xListed = {})
    {
        rows(u"MOCTC"_s, u"TC001,TC002,TC003,TC004,TC009,TC011,TC014,FLAG"_s,
            { { xType, u"0001"_s, u"20240305"_s, u"D1"_s, xStatus, u"N"_s, u"20240305"_s, 1 } });
        QList<QVariantList> values;
        // An order other than A1 is taken to be of type WO52. The work order of the line is in
        // TE011 and TE012; the A1 and B1 written to TE017 and TE018 are the same on each line
        // whatever l.order says.
        for (const Line &l : xLines)
            values << QVariantList { xType, u"0001"_s, l.seq, l.item, l.quantity, l.unit, l.warehouse,
                u"P1"_s, l.lot, l.order == u"A1"_s ? u"WO51"_s : u"WO52"_s, l.order, u"A1"_s, u"B1"_s,
                xStatus, l.packages, 1 };
        rows(u"MOCTE"_s,
            u"TE001,TE002,TE003,TE004,TE005,TE006,TE008,TE009,TE010,TE011,TE012,TE017,TE018,TE019,TE021,"
            u"FLAG"_s,
            values);
        // TD006 is the amount by which TA016 of the work order moves, independent of the line
        // quantities: in the issue round trip A1 is listed with 3 and its TA016 goes from 0 to 3,
        // though its lines issue 2.25 + 18 + 3 + 2.75 = 26.
        for (auto it = xListed.begin(); it != xListed.end(); ++it)
            rows(u"MOCTD"_s, u"TD001,TD002,TD003,TD004,TD005,TD006,FLAG"_s,
                { { xType, u"0001"_s, it.key() == u"A1"_s ? u"WO51"_s : u"WO52"_s, it.key(), u"1"_s,
                    it.value(), 7 } });
    }

    QStringList workOrders()
    {
        return rowList(u"SELECT TA002,TA011,TA012,TA016 FROM MOCTA ORDER BY TA002"_s);
    }
    QStringList orderLines()
    {
        return rowList(u"SELECT TB002,TB003,TB005,TB016,TB020 FROM MOCTB ORDER BY TB002,TB003"_s);
    }

    const QStringList kTables { u"MOCTA"_s, u"MOCTB"_s, u"MOCTC"_s, u"MOCTE"_s, u"INVMB"_s, u"INVMC"_s,
        u"INVLA"_s, u"INVME"_s, u"INVMF"_s };
    // The user of the last posting stays.
    const QStringList kAudit { u"MOCTC.TC015"_s };
    // Every kind of line: a lot, boxes at the monthly cost, an item not kept in
    // stock, a warehouse of kind 2, and the work order's own product on kind 52.
    const QList<Line> kIssueLines { { u"0001"_s, u"LOT"_s, u"W1"_s, 2.25, u"PCS"_s, u"L1"_s, 0.5 },
        { u"0002"_s, u"PLAIN"_s, u"W1"_s, 1.5, u"BOX"_s, QString(), 1.25 },
        { u"0003"_s, u"NS"_s, u"W1"_s, 3, u"PCS"_s, QString() },
        { u"0004"_s, u"PLAIN"_s, u"W2"_s, 2.75, u"PCS"_s, QString() },
        { u"0005"_s, u"PROD"_s, u"W1"_s, 1, u"PCS"_s, QString(), 0, u"B1"_s } };
};

// An issue and a return failing at a middle line end as clean runs.
TEST_F(MaterialPostingTest, APartlyPostedDocumentEndsRight)
{
    const QStringList tables = kTables + QStringList { u"MOCTD"_s };
    const Snapshot fixture = snapshot(tables);
    const auto failMiddle = [this](bool) {
        failWrites(u"MOCTE"_s, u"UPDATE"_s, u"NEW.TE003='0002' AND NEW.TE019<>OLD.TE019"_s);
    };
    {
        SCOPED_TRACE("an issue");
        // (Not the line of an item the work order lacks: the order line it
        // inserts stays after an un-confirm, and the over-issue check refuses
        // the next confirm of it, after a clean un-confirm too.)
        document(u"MI01"_s, u"N"_s, { kIssueLines[0], kIssueLines[1], kIssueLines[3], kIssueLines[4] },
            { { u"A1"_s, 3 }, { u"B1"_s, 1 } });
        expectPartlyPostedEndsRight({ kMaterialIssue, { u"MI01"_s, u"0001"_s }, tables, kAudit, failMiddle,
            u"SELECT TC009 FROM MOCTC"_s });
    }
    // Takes the issue out before the return is written. Otherwise MOCTC would hold two headers,
    // and the status query, which has no WHERE, would read both.
    restore(tables, fixture);
    {
        SCOPED_TRACE("a return");
        document(u"MR01"_s, u"N"_s,
            { { u"0001"_s, u"PROD"_s, u"W1"_s, 2, u"PCS"_s, QString(), 0, u"B1"_s },
                { u"0002"_s, u"PLAIN"_s, u"W1"_s, 0.1, u"PCS"_s, QString(), 0, u"B1"_s },
                { u"0003"_s, u"PROD"_s, u"W1"_s, 1.0 / 3, u"PCS"_s, QString(), 0, u"B1"_s } },
            { { u"B1"_s, 2 } });
        expectPartlyPostedEndsRight({ kMaterialReturn, { u"MR01"_s, u"0001"_s }, tables, kAudit, failMiddle,
            u"SELECT TC009 FROM MOCTC"_s });
    }
}

TEST_F(MaterialPostingTest, AnIssueOfEveryKindOfLineRoundTrip)
{
    document(u"MI01"_s, u"N"_s, kIssueLines, { { u"A1"_s, 3 }, { u"B1"_s, 1 } });
    // The lambda sees the confirmed state, between the confirm and the un-confirm. What
    // roundTrip() returns are the differences from the start that remain afterwards, apart from
    // the columns in kAudit.
    const QStringList left = roundTrip(kMaterialIssue, { u"MI01"_s, u"0001"_s }, kTables, kAudit, [&] {
        EXPECT_EQ(value(u"SELECT COUNT(*) FROM MOCTE WHERE TE019='Y'"_s), u"5"_s);
        // LOT at its standard cost (no monthly row), PLAIN at February's; the
        // item totals only for warehouses of kind 1.
        EXPECT_EQ(rowList(u"SELECT MB001,MB064,MB065,MB089 FROM INVMB ORDER BY MB001"_s),
            (QStringList {
                u"LOT|97.75|977.5|-0.5"_s, u"NS|0|0|0"_s, u"PLAIN|32|375|3.75"_s, u"PROD|4|8|0"_s }));
        // PLAIN in W1 goes from 30 worth 360 to 12 worth 135, and its packages from 4 to 2.75. W2
        // is of kind 2: it loses 2.75 pieces but no value.
        EXPECT_EQ(rowList(u"SELECT MC001,MC002,MC007,MC008,MC013,MC014 FROM INVMC ORDER BY MC001,MC002"_s),
            (QStringList { u"LOT|W1|97.75|977.5|20240305|-0.5"_s, u"PLAIN|W1|12|135|20240305|2.75"_s,
                u"PLAIN|W2|17.25|0|20240305|0"_s, u"PROD|W1|4|8|20240305|0"_s }));
        // Four rows for five lines, as NS writes none. 1.5 BOX are 18 pieces, and 18 at 12.5 is
        // 225, split over the cost parts as 180, 36, 9 and 0. The flag is 'r' where the item
        // issued is the product the work order makes, and 'N' on the others.
        EXPECT_EQ(materialLedger(),
            (QStringList { u"LOT|-1|0001|W1|WO51-A1|2.25|10|22.5|3|N|L1|22.5|0|0|0|0.5"_s,
                u"PLAIN|-1|0002|W1|WO51-A1|18|12.5|225|3|N||180|36|9|0|1.25"_s,
                u"PLAIN|-1|0004|W2|WO51-A1|2.75|0|0|3|N||0|0|0|0|0"_s,
                u"PROD|-1|0005|W1|WO52-B1|1|2|2|3|r||2|0|0|0|0"_s }));
        // Lot movements are written for LOT alone, with sign -1 and the quantity and packages of
        // its line. The WHERE keeps lot rows of the fixture itself out of the result.
        EXPECT_EQ(rowList(u"SELECT MF002,MF004,MF006,MF007,MF008,MF009,MF010,MF014 FROM INVMF "
                          "WHERE MF004='MI01'"_s),
            QStringList { u"L1|MI01|0001|W1|-1|3|2.25|0.5"_s });
        // The work-order lines, NS's inserted; the headers by the document's list.
        EXPECT_EQ(orderLines(),
            (QStringList { u"A1|LOT|2.25|20240305|0.5"_s, u"A1|NS|3|20240305|0"_s,
                u"A1|PLAIN|20.75|20240305|1.25"_s, u"B1|PROD|5|20240301|0"_s }));
        // The order lines above add up per item: PLAIN on A1 gets 18 from W1 and 2.75 from W2,
        // which makes 20.75. A1 goes from status 1 to 2 and takes the document date as its start;
        // B1, already started, keeps 20240301 and goes from 4 to 5.
        EXPECT_EQ(workOrders(), (QStringList { u"A1|2|20240305|3"_s, u"B1|2|20240301|5"_s }));
    });
    // Back to the fixture but for the dates of the last and the first issue and NS's new line.
    EXPECT_EQ(left,
        (QStringList { u"INVMC[LOT|W1].MC013: 20240101 -> 20240305"_s,
            u"INVMC[PLAIN|W1].MC013: 20240101 -> 20240305"_s,
            u"INVMC[PLAIN|W2].MC013: 20240101 -> 20240305"_s, u"INVMC[PROD|W1].MC013: 20240101 -> 20240305"_s,
            u"MOCTB[WO51|A1|LOT|P1].TB016:  -> 20240305"_s, u"MOCTB[WO51|A1|PLAIN|P1].TB016:  -> 20240305"_s,
            u"MOCTB[WO51|A1|NS|P1]: added"_s }));
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM INVME"_s), u"1"_s);
}

// Each case returns 2 pieces for B1, so stock rises and TA016 of B1 falls from 4 to 2. MA014
// decides the unit cost: '1' takes the standard cost, '2' the latest monthly cost, with the
// standard cost as fallback when the item has no monthly row.
TEST_F(MaterialPostingTest, AReturnRoundTripCostsByTheCompanysRule)
{
    struct Case {
        const char *name;
        QString sys014;
        QString item;
        // The ledger row and item totals while confirmed. PLAIN at standard cost adds 2 x 4 = 8,
        // so 600 becomes 608; at the monthly 12.5 it adds 25, split 20, 4, 1 and 0, so 625. PROD
        // at its standard 2 adds 4 to 10.
        QString ledger, itemTotal;
    };
    // By standard cost, by the latest monthly cost, and without a monthly row.
    const QList<Case> cases {
        { "standard cost", u"1"_s, u"PLAIN"_s, u"PLAIN|1|0001|W1|WO52-B1|2|4|8|3|N||2|2|2|2|0"_s,
            u"PLAIN|52|608"_s },
        { "monthly cost", u"2"_s, u"PLAIN"_s, u"PLAIN|1|0001|W1|WO52-B1|2|12.5|25|3|N||20|4|1|0|0"_s,
            u"PLAIN|52|625"_s },
        { "no monthly row", u"2"_s, u"PROD"_s, u"PROD|1|0001|W1|WO52-B1|2|2|4|3|r||4|0|0|0|0"_s,
            u"PROD|7|14"_s },
    };
    const Snapshot fixture = snapshot(kTables + QStringList { u"MOCTD"_s });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restore(kTables + QStringList { u"MOCTD"_s }, fixture);
        setCMSMA(parameters({ { u"MA014"_s, c.sys014 } }));
        document(u"MR01"_s, u"N"_s, { { u"0001"_s, c.item, u"W1"_s, 2, u"PCS"_s, QString(), 0, u"B1"_s } },
            { { u"B1"_s, 2 } });
        const QStringList left = roundTrip(kMaterialReturn, { u"MR01"_s, u"0001"_s }, kTables, kAudit, [&] {
            EXPECT_EQ(materialLedger(), QStringList { c.ledger });
            EXPECT_EQ(
                row(u"SELECT MB001,MB064,MB065 FROM INVMB WHERE MB001='"_s + c.item + u"'"_s), c.itemTotal);
            EXPECT_EQ(workOrders(), (QStringList { u"A1|1||0"_s, u"B1|2|20240301|2"_s }));
        });
        // The return's line is added when the order has none of the item.
        if (c.item == u"PROD"_s) {
            EXPECT_EQ(left, QStringList {});
        } else {
            // B1 has no PLAIN line of its own. The one the confirm adds stays after the
            // un-confirm, as NS's line does after an issue.
            EXPECT_EQ(left, QStringList { u"MOCTB[WO52|B1|PLAIN|P1]: added"_s });
        }
    }
}

TEST_F(MaterialPostingTest, AnUnConfirmWithoutItsLedgerRowMovesNothing)
{
    document(u"MI01"_s, u"N"_s, { { u"0001"_s, u"PLAIN"_s, u"W1"_s, 1, u"PCS"_s, QString() } });
    // An ASSERT, because without a posted issue there is no ledger row to delete and the checks
    // after it would mean nothing.
    ASSERT_TRUE(confirm(kMaterialIssue, { u"MI01"_s, u"0001"_s }, true, 0).verdict);
    sql(u"DELETE FROM INVLA"_s);
    // Quantity and cost come from the ledger row: without it they are 0.
    EXPECT_TRUE(confirm(kMaterialIssue, { u"MI01"_s, u"0001"_s }, false, 0).verdict);
    EXPECT_EQ(value(u"SELECT TC009 FROM MOCTC"_s), u"N"_s);
    // Still the figures of the confirmed issue, 30 less 1 and 360 less 12.5. The un-confirm
    // succeeds and resets the status, yet adds 0 back to stock and to the order line.
    EXPECT_EQ(row(u"SELECT MC007,MC008 FROM INVMC WHERE MC001='PLAIN' AND MC002='W1'"_s), u"29|347.5"_s);
    EXPECT_EQ(value(u"SELECT TB005 FROM MOCTB WHERE TB003='PLAIN'"_s), u"1"_s);
}

// Runs one document per case. An un-confirm case starts from a document written in status Y that
// was never posted, so it shows whether the checks refuse, not how stock is taken back.
TEST_F(MaterialPostingTest, ChecksRefuseADocument)
{
    struct Case {
        const char *name;
        QString code;
        bool confirm;
        QList<Line> lines;
        std::function<void()> arrange;
        QString message; // empty: passes
        QString date = u"20240305"_s;
        QMap<QString, QString> cmsma = {};
    };
    // 2.5 boxes are 30 pieces, exactly what W1 holds. The line passes the stock check, so a case
    // using it is refused for its own reason.
    const QList<Line> plain { { u"0001"_s, u"PLAIN"_s, u"W1"_s, 2.5, u"BOX"_s, QString() } };
    const QList<Line> plainShort { { u"0001"_s, u"PLAIN"_s, u"W1"_s, 2.75, u"BOX"_s, QString() } };
    // Two lines of one item and warehouse, which the check has to add up before comparing. In
    // binary 0.1 + 0.2 comes out slightly above 0.3, so an exact comparison would refuse the case
    // that must pass.
    const QList<Line> plainTenths { { u"0001"_s, u"PLAIN"_s, u"W1"_s, 0.1, u"PCS"_s, QString() },
        { u"0002"_s, u"PLAIN"_s, u"W1"_s, 0.2, u"PCS"_s, QString() } };
    // The same sums against the lot. INVMC keeps its 100 pieces of LOT in these cases, so a
    // refusal comes from MF010 and the message names just the lot.
    const QList<Line> lotTenths { { u"0001"_s, u"LOT"_s, u"W1"_s, 0.1, u"PCS"_s, u"L1"_s },
        { u"0002"_s, u"LOT"_s, u"W1"_s, 0.2, u"PCS"_s, u"L1"_s } };
    // One piece fits the 30 in W1, but 5 packages exceed its 4: refused in mode 3, passed in mode
    // 1.
    const QList<Line> packsShort { { u"0001"_s, u"PLAIN"_s, u"W1"_s, 1, u"PCS"_s, QString(), 5 } };
    // Completed in February, while the document is dated in March. The case that sets TA011 but
    // leaves TA014 empty passes, since there is no completion month to compare with.
    const auto completed = [&] { sql(u"UPDATE MOCTA SET TA011='Y',TA014='20240229' WHERE TA002='A1'"_s); };
    // The document() call below passes no list, so the return case adds its MOCTD row here. The
    // issue cases reach their completion message without one.
    const auto listed = [&] {
        rows(u"MOCTD"_s, u"TD001,TD002,TD003,TD004,TD005,TD006"_s,
            { { u"MR01"_s, u"0001"_s, u"WO51"_s, u"A1"_s, u"1"_s, 1 } });
    };
    const QString issueDate = u"領料日期需大於等於庫存現行年月及大於帳務凍結日期!"_s;
    const QString returnDate = u"退料日期需大於等於庫存現行年月及大於帳務凍結日期!"_s;
    const QString journal = u"已有分錄,不可取消確認!"_s;
    const QString warehouse = u"庫別 不可空白!"_s;
    // The document date has to be later than the freeze date MA013, so 20240305 against 20240305
    // is refused. 20240301, the first day of the open month, passes. 20240229 is refused by the
    // month alone, as its case moves the freeze back to 20240101. In kStockText the first place
    // names item and warehouse, the second the lot. For the short lot INVMC is raised to 200, so
    // 100.5 pieces pass the warehouse and fail on L1.
    const QList<Case> cases {
        { "issued on Sys013", kMaterialIssue, true, plain, [] {}, issueDate, u"20240305"_s,
            { { u"MA013"_s, u"20240305"_s } } },
        { "issued on the first day of Sys011", kMaterialIssue, true, plain, [] {}, QString(), u"20240301"_s },
        { "returned before Sys011", kMaterialReturn, false, plain, [] {}, returnDate, u"20240229"_s,
            { { u"MA013"_s, u"20240101"_s } } },
        { "issued after the order's completion month", kMaterialIssue, true, plain, completed,
            u"領料月份不可大於此製令之完工月份 !"_s },
        { "un-issued after it", kMaterialIssue, false, plain, completed,
            u"領料月份不可大於此製令之完工月份 !"_s },
        { "completed without a date", kMaterialIssue, true, plain,
            [&] { sql(u"UPDATE MOCTA SET TA011='y' WHERE TA002='A1'"_s); }, QString() },
        { "returned after it", kMaterialReturn, true, plain,
            [&] {
                completed();
                listed();
            },
            u"退料月份不可大於此製令之完工月份 !"_s },
        { "2.75 boxes of 12 short", kMaterialIssue, true, plainShort, [] {},
            kStockText.arg(u"[PLAIN/W1]"_s, QString()) },
        // Lines of 0.1 and 0.2 take exactly the 0.3 on hand; 0.000001 less is short.
        { "0.1 + 0.2 of exactly 0.3 on hand", kMaterialIssue, true, plainTenths,
            [&] { sql(u"UPDATE INVMC SET MC007=0.3 WHERE MC001='PLAIN' AND MC002='W1'"_s); }, QString() },
        { "0.1 + 0.2 of 0.299999 on hand", kMaterialIssue, true, plainTenths,
            [&] { sql(u"UPDATE INVMC SET MC007=0.299999 WHERE MC001='PLAIN' AND MC002='W1'"_s); },
            kStockText.arg(u"[PLAIN/W1]"_s, QString()) },
        { "0.1 + 0.2 of exactly 0.3 in the lot", kMaterialIssue, true, lotTenths,
            [&] { sql(u"UPDATE INVMF SET MF010=0.3"_s); }, QString() },
        { "0.1 + 0.2 of 0.299999 in the lot", kMaterialIssue, true, lotTenths,
            [&] { sql(u"UPDATE INVMF SET MF010=0.299999"_s); }, kStockText.arg(QString(), u"[LOT/W1/L1]"_s) },
        { "mode 2 checks nothing", kMaterialIssue, true, plainShort, [] {}, QString(), u"20240305"_s,
            { { u"MA024"_s, u"2"_s } } },
        { "mode 1 ignores packages", kMaterialIssue, true, packsShort, [] {}, QString() },
        { "mode 3 packages short", kMaterialIssue, true, packsShort, [] {},
            kPackText.arg(QString(), QString(), u"[PLAIN/W1]"_s, QString()), u"20240305"_s,
            { { u"MA024"_s, u"3"_s } } },
        { "an unknown mode checks quantities", kMaterialIssue, true, plainShort, [] {},
            kStockText.arg(u"[PLAIN/W1]"_s, QString()), u"20240305"_s, { { u"MA024"_s, u"9"_s } } },
        { "the lot short", kMaterialIssue, true,
            { { u"0001"_s, u"LOT"_s, u"W1"_s, 100.5, u"PCS"_s, u"L1"_s } },
            [&] { sql(u"UPDATE INVMC SET MC007=200 WHERE MC001='LOT'"_s); },
            kStockText.arg(QString(), u"[LOT/W1/L1]"_s) },
        { "a lot still to enter", kMaterialIssue, false,
            { { u"0001"_s, u"LOT"_s, u"W1"_s, 1, u"PCS"_s, u"********************"_s } }, [] {},
            u"單身仍有批號未輸入!"_s },
        { "un-issued with journal entries", kMaterialIssue, false, plain,
            [&] { sql(u"UPDATE MOCTC SET TC011='Y'"_s); }, journal },
        { "un-returned with journal entries", kMaterialReturn, false, plain,
            [&] { sql(u"UPDATE MOCTC SET TC011='Y'"_s); }, journal },
        { "issued over the order line", kMaterialIssue, true,
            { { u"0001"_s, u"PLAIN"_s, u"W1"_s, 10, u"PCS"_s, QString() } },
            [&] { sql(u"UPDATE MOCTB SET TB005=31 WHERE TB003='PLAIN'"_s); }, u"數量超領!"_s },
        { "over the order line of a type that allows it", kMaterialIssue, true,
            { { u"0001"_s, u"PLAIN"_s, u"W1"_s, 10, u"PCS"_s, QString() } },
            [&] {
                sql(u"UPDATE MOCTB SET TB005=31 WHERE TB003='PLAIN'"_s);
                // 31 issued plus 10 is 41 against the 40 required, as in the case before; MQ019 of
                // 'N' is the one difference and lets it pass.
                sql(u"UPDATE CMSMQ SET MQ019='N' WHERE MQ001='MI01'"_s);
            },
            QString() },
        { "issued without a warehouse", kMaterialIssue, true,
            { { u"0001"_s, u"NS"_s, QString(), 1, u"PCS"_s, QString() } }, [] {}, warehouse },
        { "returned without a warehouse", kMaterialReturn, true,
            { { u"0001"_s, u"NS"_s, QString(), 1, u"PCS"_s, QString() } }, [] {}, warehouse },
    };
    const QStringList tables { u"MOCTA"_s, u"MOCTB"_s, u"MOCTC"_s, u"MOCTD"_s, u"MOCTE"_s, u"INVMB"_s,
        u"INVMC"_s, u"INVLA"_s, u"INVMF"_s, u"CMSMQ"_s };
    const Snapshot fixture = snapshot(tables);
    for (const QString &code : { kMaterialIssue, kMaterialReturn }) {
        restore(tables, fixture);
        QList<Case> own;
        for (const Case &c : cases)
            if (c.code == code)
                own << c;
        runChecks<Case>(tables, own, code, u"SELECT TC009 FROM MOCTC"_s, [&](const Case &c) {
            const QString type = code == kMaterialIssue ? u"MI01"_s : u"MR01"_s;
            document(type, c.confirm ? u"N"_s : u"Y"_s, c.lines);
            return type;
        });
    }
}

TEST_F(MaterialPostingTest, TheWorkOrdersMoveOncePerDocument)
{
    for (const QString &code : { kMaterialIssue, kMaterialReturn }) {
        SCOPED_TRACE(code.toStdString());
        const QStringList tables = kTables + QStringList { u"MOCTD"_s };
        const Snapshot fixture = snapshot(tables);
        const QString type = code == kMaterialIssue ? u"MI01"_s : u"MR01"_s;
        // Both lines belong to B1, which the document lists once with 1, so TA016 has to change by
        // 1 and not by 2.
        document(type, u"N"_s,
            { { u"0001"_s, u"PROD"_s, u"W1"_s, 1, u"PCS"_s, QString(), 0, u"B1"_s },
                { u"0002"_s, u"PLAIN"_s, u"W1"_s, 1, u"PCS"_s, QString(), 0, u"B1"_s } },
            { { u"B1"_s, 1 } });
        // The second line fails: the document stays in process, the work order unmoved.
        failWrites(u"INVLA"_s, u"INSERT"_s, u"NEW.LA001='PLAIN'"_s);
        EXPECT_FALSE(confirm(code, { type, u"0001"_s }, true, 0).verdict);
        EXPECT_EQ(value(u"SELECT TC009 FROM MOCTC"_s), u"U"_s);
        EXPECT_EQ(value(u"SELECT TA016 FROM MOCTA WHERE TA002='B1'"_s), u"4"_s);
        // Run again without the fault: the rest posted, the work order moved once.
        rawSql(u"DROP TRIGGER KIT_FAULT"_s + QString::number(triggers));
        // This run posts the line still open and leaves the first one as it is. Completing the
        // document is what moves TA016, from 4 to 5 for an issue and to 3 for a return.
        EXPECT_TRUE(confirm(code, { type, u"0001"_s }, true, 0).verdict);
        EXPECT_EQ(value(u"SELECT TC009 FROM MOCTC"_s), u"Y"_s);
        EXPECT_EQ(
            value(u"SELECT TA016 FROM MOCTA WHERE TA002='B1'"_s), code == kMaterialIssue ? u"5"_s : u"3"_s);
        restore(tables, fixture);
    }
}

TEST_F(MaterialPostingTest, TheWorkOrdersFollowTheDocumentAcrossRunsOfBothDirections)
{
    // A document left in process by a failed line, then run the other way:
    // the work order moves only with the line that completes the document or
    // first leaves it, never twice and never back without having moved.
    for (const QString &code : { kMaterialIssue, kMaterialReturn }) {
        SCOPED_TRACE(code.toStdString());
        const QStringList tables = kTables + QStringList { u"MOCTD"_s };
        const Snapshot fixture = snapshot(tables);
        const QString type = code == kMaterialIssue ? u"MI01"_s : u"MR01"_s;
        const QStringList key { type, u"0001"_s };
        const QString moved = code == kMaterialIssue ? u"5"_s : u"3"_s;
        const QString issued = u"SELECT TA016 FROM MOCTA WHERE TA002='B1'"_s;
        // The trigger's name ends in the kit's running counter, so this drops the latest fault. It
        // has to go before a run that is meant to succeed.
        auto dropFault = [&] { rawSql(u"DROP TRIGGER KIT_FAULT"_s + QString::number(triggers)); };
        // The second line belongs to A1, yet the document lists B1 alone. B1 therefore moves by
        // the list and the state of the document, not by the line that happens to complete it.
        document(type, u"N"_s,
            { { u"0001"_s, u"PROD"_s, u"W1"_s, 1, u"PCS"_s, QString(), 0, u"B1"_s },
                { u"0002"_s, u"PLAIN"_s, u"W1"_s, 1, u"PCS"_s, QString() } },
            { { u"B1"_s, 1 } });

        // A confirm stops on the second line; the un-confirm takes the first back.
        failWrites(u"INVLA"_s, u"INSERT"_s, u"NEW.LA001='PLAIN'"_s);
        EXPECT_FALSE(confirm(code, key, true, 0).verdict);
        dropFault();
        EXPECT_TRUE(confirm(code, key, false, 0).verdict);
        // The confirm never completed, so TA016 had not moved, and the un-confirm has to leave it
        // at 4.
        EXPECT_EQ(value(u"SELECT TC009 FROM MOCTC"_s), u"N"_s);
        EXPECT_EQ(value(issued), u"4"_s);

        // A confirmed document whose un-confirm stops on the second line: the
        // work order went back with the first; the next confirm moves it once.
        EXPECT_TRUE(confirm(code, key, true, 0).verdict);
        EXPECT_EQ(value(issued), moved);
        failWrites(u"INVLA"_s, u"DELETE"_s, u"OLD.LA001='PLAIN'"_s);
        EXPECT_FALSE(confirm(code, key, false, 0).verdict);
        EXPECT_EQ(value(u"SELECT TC009 FROM MOCTC"_s), u"U"_s);
        EXPECT_EQ(value(issued), u"4"_s);
        dropFault();
        const ConfirmOutcome again = confirm(code, key, true, 0);
        EXPECT_TRUE(again.verdict) << again.errMsg.toStdString();
        EXPECT_EQ(value(u"SELECT TC009 FROM MOCTC"_s), u"Y"_s);
        EXPECT_EQ(value(issued), moved);
        EXPECT_TRUE(confirm(code, key, false, 0).verdict);
        EXPECT_EQ(value(issued), u"4"_s);
        restore(tables, fixture);
    }
}

TEST_F(MaterialPostingTest, AFailedWorkOrderUpdateFailsTheLineThatWouldMoveIt)
{
    document(u"MI01"_s, u"N"_s, { { u"0001"_s, u"PROD"_s, u"W1"_s, 1, u"PCS"_s, QString(), 0, u"B1"_s } },
        { { u"B1"_s, 1 } });
    // Fires when TA016 changes and lets the line's other writes through, so the zero ledger rows
    // checked below come from the rollback.
    failWrites(u"MOCTA"_s, u"UPDATE"_s, u"NEW.TA016<>OLD.TA016"_s);
    const ConfirmOutcome out = confirm(kMaterialIssue, { u"MI01"_s, u"0001"_s }, true, 0);
    EXPECT_FALSE(out.verdict);
    // The line rolls back with the work order's move: nothing half posted,
    // the document as it was.
    EXPECT_TRUE(out.errMsg.contains(u"失敗  1筆"_s)) << out.errMsg.toStdString();
    EXPECT_EQ(value(u"SELECT TC009 FROM MOCTC"_s), u"N"_s);
    EXPECT_EQ(value(u"SELECT TE019 FROM MOCTE"_s), u"N"_s);
    EXPECT_EQ(value(u"SELECT TA016 FROM MOCTA WHERE TA002='B1'"_s), u"4"_s);
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM INVLA"_s), u"0"_s);
}

// A failed conversion must not be posted as some other quantity: W1 keeps its 30 pieces worth 360,
// no ledger row is written, and line and header stay at N.
TEST_F(MaterialPostingTest, AQuantityThatCannotBeConvertedFailsTheLine)
{
    document(u"MI01"_s, u"N"_s, { { u"0001"_s, u"PLAIN"_s, u"W1"_s, 1, u"PCS"_s, QString() } },
        { { u"A1"_s, 1 } });
    ScopedCounters counters;
    counters.raise(u"UnitConvert"_s);
    EXPECT_FALSE(confirm(kMaterialIssue, { u"MI01"_s, u"0001"_s }, true, 0).verdict);
    EXPECT_EQ(value(u"SELECT TE019 FROM MOCTE"_s), u"N"_s);
    EXPECT_EQ(value(u"SELECT TC009 FROM MOCTC"_s), u"N"_s);
    EXPECT_EQ(row(u"SELECT MC007,MC008 FROM INVMC WHERE MC001='PLAIN' AND MC002='W1'"_s), u"30|360"_s);
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM INVLA"_s), u"0"_s);
}

} // namespace
} // namespace qntest
