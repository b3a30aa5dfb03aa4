// Inventory transaction slips confirmed and un-confirmed through the factory:
// the checks that refuse a slip, the stock, ledger and lot rows a slip of every
// kind of line moves and takes back, the costs, and a ledger row that was not
// there to remove.
#include "InventoryHooks.h"
#include "posting/engines/TxnINVI05.h"
#include "posting/engines/TxnINVI07.h"
#include "posting/engines/TxnINVI08.h"
#include "posting/framework/ConfirmM.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QThread>

#include <utility>

using namespace Qt::StringLiterals;

namespace qntest {
namespace {

// These codes choose the engine of a run. The two-process tests also swap the engine creator
// registered under the slip and transfer codes, so a test that does this must put the previous
// creator back.
const QString kSlipCode = u"TXNINVI05"_s;
const QString kAdjustmentCode = u"TXNINVI07"_s;
const QString kTransferCode = u"TXNINVI08"_s;

// Each test writes a document over the stock set up here, runs it through the kit and compares
// table rows as text joined with bars. The expected figures are worked out from the numbers in
// SetUp and stockRows, so changing one fixture quantity or cost means recalculating the tests that
// read it.
class InventoryPostingTest : public StockEngineKit {
protected:
    // Both document pairs are named, INVTA/INVTB for slips and transfers and INVTJ/INVTK for
    // adjustments, together with the item, warehouse, unit, ledger, cost and lot tables and the
    // dispatch table COPTO that the un-confirm checks consult.
    QStringList erpTables() const override
    {
        return { u"INVTA"_s, u"INVTB"_s, u"INVTJ"_s, u"INVTK"_s, u"INVMB"_s, u"INVMC"_s, u"INVMD"_s,
            u"INVLA"_s, u"INVLB"_s, u"INVME"_s, u"INVMF"_s, u"CMSMC"_s, u"CMSMF"_s, u"COPTO"_s };
    }

    // The base set-up runs first, then the parameters and master rows, and stockRows last. The
    // item totals and warehouse balances agree in quantity: PLAIN has 50 in INVMB, which is 30 in
    // W1 plus 20 in W2. Its value does not come from W1 alone: 600.6 in INVMB against 360 in
    // INVMC, so a test can tell which of the two a posting moved.
    void SetUp() override
    {
        PostingKit::SetUp();
        setCMSMA(parameters());
        // Receipts and issues costed by the company's rule; receipts at the line's amount.
        rows(u"CMSMQ"_s, u"MQ001,MQ003,MQ008,MQ010,MQ011,MQ012,MQ013,MQ014"_s,
            { { u"IN01"_s, u"11"_s, u"1"_s, u"1"_s, u"N"_s, u"Y"_s, u"Y"_s, u"N"_s },
                { u"OUT1"_s, u"11"_s, u"3"_s, u"-1"_s, u"N"_s, u"Y"_s, u"Y"_s, u"N"_s },
                { u"ING1"_s, u"11"_s, u"1"_s, u"1"_s, u"Y"_s, u"Y"_s, u"Y"_s, u"N"_s },
                { u"TR01"_s, u"12"_s, u"4"_s, QVariant(), u"N"_s, u"Y"_s, u"Y"_s, u"N"_s },
                { u"AJ01"_s, u"13"_s, u"5"_s, QVariant(), u"N"_s, u"Y"_s, u"Y"_s, u"N"_s },
                { u"AJY1"_s, u"13"_s, u"5"_s, QVariant(), u"y"_s, u"Y"_s, u"Y"_s, u"N"_s } });
        // MC004 is the kind of warehouse: in W2, of kind 2, quantities move but amounts stay 0 and
        // the item total is not touched by slips and adjustments. MC006 set to Y takes WX out of
        // the shortage check, so 99 pieces can leave it without any balance row.
        rows(u"CMSMC"_s, u"MC001,MC004,MC006"_s,
            { { u"W1"_s, u"1"_s, u"N"_s }, { u"W2"_s, u"2"_s, u"N"_s }, { u"WX"_s, u"1"_s, u"Y"_s } });
        // LOT is kept by lot and so writes INVMF rows; PLAIN is not. NS has MB019 set to N: its
        // lines are marked posted but write no ledger row and move no stock. MB057 to MB060 are
        // the four parts of the standard cost, 10+0+0+0 for LOT and 1+1+1+1 for PLAIN, used when
        // no monthly cost applies.
        rows(u"INVMB"_s,
            u"MB001,MB002,MB004,MB019,MB022,MB023,MB024,MB057,MB058,MB059,MB060,MB064,MB065,MB072,MB089,"
            u"FLAG"_s,
            { { u"LOT"_s, u"批號品"_s, u"PCS"_s, u"Y"_s, u"T"_s, 30, 60, 10, 0, 0, 0, 100, 1000, QString(), 0,
                  1 },
                { u"PLAIN"_s, u"一般品"_s, u"PCS"_s, u"Y"_s, u"N"_s, 0, 0, 1, 1, 1, 1, 50, 600.6, QString(),
                    0, 1 },
                { u"NS"_s, u"費用"_s, u"PCS"_s, u"N"_s, u"N"_s, 0, 0, 0, 0, 0, 0, 0, 0, QString(), 0, 1 } });
        stockRows();
    }

    // The quantity is in the line's own unit, so 1.5 with BOX means 18 pieces of PLAIN. The lot
    // stays empty for an item without lots. Amount and packages come last and default to 0, which
    // lets most lines be written without them.
    struct Line {
        QString seq, item, warehouse;
        double quantity;
        QString unit, lot;
        double amount = 0, packages = 0;
    };

    // A slip of type xType with its lines, all in status xStatus.
    void slip(const QString &xType, const QString &xStatus, const QList<Line> &xLines)
    {
        // The number is fixed at 0001, so a fixture holds one slip of a type at a time. TA013 is
        // the journal mark: N leaves the slip free to be un-confirmed, and a case sets it to Y to
        // see the refusal.
        rows(u"INVTA"_s, u"TA001,TA002,TA003,TA006,TA009,TA013,TA014,FLAG"_s,
            { { xType, u"0001"_s, u"20240305"_s, xStatus, u"11"_s, u"N"_s, u"20240305"_s, 1 } });
        // The header's status is repeated on every line as TB018, so the document starts out
        // consistent. The values are matched to the column list by position; a column added to one
        // must be added at the same place in the other.
        QList<QVariantList> values;
        for (const Line &l : xLines)
            values << QVariantList { xType, u"0001"_s, l.seq, l.item, u"名稱"_s, u"規格"_s, l.quantity,
                l.unit, l.amount, l.warehouse, l.lot, u"A1"_s, u"B1"_s, u"備註"_s, xStatus, l.packages, 1 };
        rows(u"INVTB"_s,
            u"TB001,TB002,TB003,TB004,TB005,TB006,TB007,TB008,TB011,TB012,TB014,TB015,TB016,TB017,TB018,"
            u"TB022,"
            u"FLAG"_s,
            values);
    }

    // A transfer line names two warehouses, the issuing one (TB012) and the receiving one (TB013).
    // It has no amount, because the ledger cost of a transfer is looked up by the engine and not
    // taken from the line.
    struct Transfer {
        QString seq, item, from, to;
        double quantity;
        QString unit, lot;
        double packages = 0;
    };

    // A transfer slip TR01-0001.
    void transfer(const QString &xStatus, const QList<Transfer> &xLines)
    {
        rows(u"INVTA"_s, u"TA001,TA002,TA003,TA006,TA009,TA013,TA014,FLAG"_s,
            { { u"TR01"_s, u"0001"_s, u"20240305"_s, xStatus, u"12"_s, u"N"_s, u"20240305"_s, 1 } });
        // The lot and packages are given once per line and serve both sides: the posting turns one
        // line into an outgoing and an incoming ledger row, and for LOT into two INVMF rows as
        // well.
        QList<QVariantList> values;
        for (const Transfer &l : xLines)
            values << QVariantList { u"TR01"_s, u"0001"_s, l.seq, l.item, l.quantity, l.unit, l.from, l.to,
                l.lot, u"A1"_s, u"B1"_s, u"備註"_s, xStatus, l.packages, 1 };
        rows(u"INVTB"_s,
            u"TB001,TB002,TB003,TB004,TB007,TB008,TB012,TB013,TB014,TB015,TB016,TB017,TB018,TB022,FLAG"_s,
            values);
    }

    // The quantity is signed, negative for a decrease, and the amount carries the same sign, as in
    // -2.25 of LOT worth -22.5. There is no unit field: the quantity counts stock pieces directly.
    struct Adjustment {
        QString seq, item, warehouse;
        double quantity;
        QString lot;
        double amount = 0, packages = 0;
    };

    // An adjustment slip 0001 of type xType; a line's amount is its first cost part.
    void adjustment(const QString &xType, const QString &xStatus, const QList<Adjustment> &xLines)
    {
        // Adjustments have their own header and line tables, so their status and journal mark are
        // TJ010 and TJ011 and the line status is TK023. Checks and faults written for INVTA/INVTB
        // do not reach them.
        rows(u"INVTJ"_s, u"TJ001,TJ002,TJ003,TJ010,TJ011,TJ012,FLAG"_s,
            { { xType, u"0001"_s, u"20240305"_s, xStatus, u"N"_s, u"20240305"_s, 1 } });
        QList<QVariantList> values;
        for (const Adjustment &l : xLines)
            values << QVariantList { xType, u"0001"_s, l.seq, l.item, l.quantity, l.amount, 0, 0, 0, l.amount,
                l.warehouse, l.lot, u"A1"_s, u"B1"_s, u"備註"_s, xStatus, l.packages, 1 };
        rows(u"INVTK"_s,
            u"TK001,TK002,TK003,TK004,TK007,TK012,TK013,TK014,TK015,TK016,TK017,TK018,TK019,TK020,TK022,"
            u"TK023,"
            u"TK024,FLAG"_s,
            values);
    }

    // The tables a slip or transfer round trip compares before and after. INVLB is not among them
    // because posting reads the monthly costs without moving them; a test that changes it has to
    // add it to its own snapshot.
    const QStringList kTables { u"INVTA"_s, u"INVTB"_s, u"INVMB"_s, u"INVMC"_s, u"INVLA"_s, u"INVME"_s,
        u"INVMF"_s };
    // The user and the date of the last posting stay.
    const QStringList kAudit { u"INVTA.TA015"_s, u"INVTB.TB019"_s };
};

TEST_F(InventoryPostingTest, ChecksRefuseASlip)
{
    // Both the date and the parameters default, so a case gives them only when it needs others.
    // The date stands before the parameters here, while the adjustment and transfer tables have
    // them the other way round; since cases are filled by position, a row cannot be copied between
    // the tables unchanged.
    struct Case {
        const char *name;
        bool confirm;
        QString type;
        QList<Line> lines;
        std::function<void()> arrange;
        QString message; // empty: passes
        QString date = u"20240305"_s;
        QMap<QString, QString> cmsma = {};
    };
    // The date has two conditions: its month must not be before MA011 (202403) and the day must be
    // after MA013. 20240305 fails when the books are frozen on that same day; 20240229 fails on
    // the month although the freeze is only 20240101; 20240301 passes, being the first day after
    // the usual freeze.
    const QString dateText = u"異動日期需大於等於庫存現行年月及大於帳務凍結日期!"_s;
    // With 12 pieces to a box, 2.5 boxes are 30, exactly what W1 holds, and 2.75 boxes are 33,
    // three too many. A check that compared boxes with pieces without converting would let both
    // through.
    const QList<Line> plainOut { { u"0001"_s, u"PLAIN"_s, u"W1"_s, 2.5, u"BOX"_s, QString() } };
    const QList<Line> plainShort { { u"0001"_s, u"PLAIN"_s, u"W1"_s, 2.75, u"BOX"_s, QString() } };
    // Half a piece more than the 100 in lot L1. W1 also holds 100, so the case raises the
    // warehouse balance to 200 first; otherwise the warehouse shortage would be reported as well
    // and the lot check would not stand alone.
    const QList<Line> lotOut { { u"0001"_s, u"LOT"_s, u"W1"_s, 100.5, u"PCS"_s, u"L1"_s } };
    // In binary doubles 0.1 + 0.2 comes to slightly more than 0.3, so a bare comparison would
    // refuse a slip that takes exactly the stock on hand. The paired cases at 0.299999 make sure
    // that the tolerance does not hide a real shortage of one millionth.
    const QList<Line> plainTenths { { u"0001"_s, u"PLAIN"_s, u"W1"_s, 0.1, u"PCS"_s, QString() },
        { u"0002"_s, u"PLAIN"_s, u"W1"_s, 0.2, u"PCS"_s, QString() } };
    const QList<Line> lotTenths { { u"0001"_s, u"LOT"_s, u"W1"_s, 0.1, u"PCS"_s, u"L1"_s },
        { u"0002"_s, u"LOT"_s, u"W1"_s, 0.2, u"PCS"_s, u"L1"_s } };
    // Modes 1, 2 and empty check quantities; mode 3 checks packages too, with a longer message. W1
    // has 4 packages of PLAIN, so 5 are short, and a receipt of -5 packages is treated as taking
    // 5. For the lot packages case the warehouse gets 5 packages while lot L1 keeps 0, so a line
    // with 1 package fails on the lot alone.
    const QList<Case> cases {
        { "confirm on Sys013", true, u"OUT1"_s, plainOut, [] {}, dateText, u"20240305"_s,
            { { u"MA013"_s, u"20240305"_s } } },
        { "un-confirm before Sys011", false, u"OUT1"_s, plainOut, [] {}, dateText, u"20240229"_s,
            { { u"MA013"_s, u"20240101"_s } } },
        { "un-confirm on Sys013", false, u"OUT1"_s, plainOut, [] {}, dateText, u"20240305"_s,
            { { u"MA013"_s, u"20240305"_s } } },
        { "the first day of Sys011", true, u"OUT1"_s, plainOut, [] {}, QString(), u"20240301"_s },
        { "the journal entry made", false, u"OUT1"_s, plainOut, [&] { sql(u"UPDATE INVTA SET TA013='Y'"_s); },
            u"已有分錄,不可取消確認!"_s },
        { "a dispatch slip", false, u"OUT1"_s, plainOut,
            [&] {
                // COPTO points back to the slip through TO005 and TO006, its type and number, and
                // the refusal names the dispatch slip by TO001 and TO002. TO017 decides whether it
                // counts.
                rows(u"COPTO"_s, u"TO001,TO002,TO005,TO006,TO017"_s,
                    { { u"DS01"_s, u"T1"_s, u"OUT1"_s, u"0001"_s, u"N"_s } });
            },
            u"此單據已有派車單:DS01-T1 不可取消確認!"_s },
        { "a void dispatch slip", false, u"OUT1"_s, plainOut,
            [&] {
                // The same dispatch slip with TO017 set to V no longer holds the slip, so the
                // un-confirm passes.
                rows(u"COPTO"_s, u"TO001,TO002,TO005,TO006,TO017"_s,
                    { { u"DS01"_s, u"T1"_s, u"OUT1"_s, u"0001"_s, u"V"_s } });
            },
            QString() },
        { "2.75 boxes of 12 short", true, u"OUT1"_s, plainShort, [] {},
            kStockText.arg(u"[PLAIN/W1]"_s, QString()) },
        { "2.5 boxes of 12 just enough", true, u"OUT1"_s, plainOut, [] {}, QString() },
        // Two lines of 0.1 and 0.2 take exactly the 0.3 on hand; 0.000001 more is short.
        { "0.1 + 0.2 of exactly 0.3 on hand", true, u"OUT1"_s, plainTenths,
            [&] { sql(u"UPDATE INVMC SET MC007=0.3 WHERE MC001='PLAIN' AND MC002='W1'"_s); }, QString() },
        { "0.1 + 0.2 of 0.299999 on hand", true, u"OUT1"_s, plainTenths,
            [&] { sql(u"UPDATE INVMC SET MC007=0.299999 WHERE MC001='PLAIN' AND MC002='W1'"_s); },
            kStockText.arg(u"[PLAIN/W1]"_s, QString()) },
        { "0.1 + 0.2 of exactly 0.3 in the lot", true, u"OUT1"_s, lotTenths,
            [&] { sql(u"UPDATE INVMF SET MF010=0.3"_s); }, QString() },
        { "0.1 + 0.2 of 0.299999 in the lot", true, u"OUT1"_s, lotTenths,
            [&] { sql(u"UPDATE INVMF SET MF010=0.299999"_s); }, kStockText.arg(QString(), u"[LOT/W1/L1]"_s) },
        { "a receipt never short", true, u"IN01"_s, plainOut, [] {}, QString() },
        { "a warehouse left out of the check", true, u"OUT1"_s,
            { { u"0001"_s, u"PLAIN"_s, u"WX"_s, 99, u"PCS"_s, QString() } }, [] {}, QString() },
        { "the lot short", true, u"OUT1"_s, lotOut, [&] { sql(u"UPDATE INVMC SET MC007=200"_s); },
            kStockText.arg(QString(), u"[LOT/W1/L1]"_s) },
        { "the lot emptied", true, u"OUT1"_s, { { u"0001"_s, u"LOT"_s, u"W1"_s, 100, u"PCS"_s, u"L1"_s } },
            [] {}, QString() },
        { "an empty mode checks as mode 1", true, u"OUT1"_s, plainShort, [] {},
            kStockText.arg(u"[PLAIN/W1]"_s, QString()), u"20240305"_s, { { u"MA024"_s, QString() } } },
        { "mode 2 short", true, u"OUT1"_s, { { u"0001"_s, u"PLAIN"_s, u"W1"_s, 31, u"PCS"_s, QString() } },
            [] {}, kStockText.arg(u"[PLAIN/W1]"_s, QString()), u"20240305"_s, { { u"MA024"_s, u"2"_s } } },
        { "mode 3 packages short", true, u"OUT1"_s,
            { { u"0001"_s, u"PLAIN"_s, u"W1"_s, 1, u"PCS"_s, QString(), 0, 5 } }, [] {},
            kPackText.arg(QString(), QString(), u"[PLAIN/W1]"_s, QString()), u"20240305"_s,
            { { u"MA024"_s, u"3"_s } } },
        { "mode 3 receipt of negative packages", true, u"IN01"_s,
            { { u"0001"_s, u"PLAIN"_s, u"W1"_s, 1, u"PCS"_s, QString(), 0, -5 } }, [] {},
            kPackText.arg(QString(), QString(), u"[PLAIN/W1]"_s, QString()), u"20240305"_s,
            { { u"MA024"_s, u"3"_s } } },
        { "mode 3 receipt of packages", true, u"IN01"_s,
            { { u"0001"_s, u"PLAIN"_s, u"W1"_s, 1, u"PCS"_s, QString(), 0, 5 } }, [] {}, QString(),
            u"20240305"_s, { { u"MA024"_s, u"3"_s } } },
        { "mode 3 lot packages short", true, u"OUT1"_s,
            { { u"0001"_s, u"LOT"_s, u"W1"_s, 1, u"PCS"_s, u"L1"_s, 0, 1 } },
            [&] { sql(u"UPDATE INVMC SET MC014=5"_s); },
            kPackText.arg(QString(), QString(), QString(), u"[LOT/W1/L1]"_s), u"20240305"_s,
            { { u"MA024"_s, u"3"_s } } },
        { "mode 1 ignores packages", true, u"OUT1"_s,
            { { u"0001"_s, u"PLAIN"_s, u"W1"_s, 1, u"PCS"_s, QString(), 0, 5 } }, [] {}, QString() },
    };
    // Every table a case changes has to be listed, since each case starts by restoring this
    // snapshot. Without INVMC here, the balance of 200 set for the lot case would carry over and
    // later shortage cases would pass.
    const QStringList tables { u"INVTA"_s, u"INVTB"_s, u"INVMB"_s, u"INVMC"_s, u"INVLA"_s, u"INVMF"_s,
        u"CMSMQ"_s, u"COPTO"_s };
    // The slip is written in the state the run starts from, N for a confirm and Y for an
    // un-confirm. The un-confirm cases thus start from a slip marked confirmed without stock
    // having been posted for it, which is enough for testing the checks.
    runChecks<Case>(tables, cases, kSlipCode, u"SELECT TA006 FROM INVTA"_s, [&](const Case &c) {
        slip(c.type, c.confirm ? u"N"_s : u"Y"_s, c.lines);
        return c.type;
    });
}

// A slip left in process by lines that failed is finished on the stock that
// is left: its posted lines count no more in the checks (10.1 of PLAIN in W2
// and 100 of lot L1, 0.1 of each left to post).
TEST_F(InventoryPostingTest, ASlipInProcessIsCheckedOnTheLinesLeftToPost)
{
    // The balances are chosen so that what remains is awkward: in doubles 10.1 - 10 and 100 - 99.9
    // both come out a little under 0.1. The second run therefore passes only if the check both
    // skips the posted lines and allows for that rounding.
    rawSql(u"UPDATE INVMC SET MC007=10.1 WHERE MC001='PLAIN' AND MC002='W2'"_s);
    slip(u"OUT1"_s, u"N"_s,
        { { u"0001"_s, u"PLAIN"_s, u"W2"_s, 10, u"PCS"_s, QString() },
            { u"0002"_s, u"PLAIN"_s, u"W2"_s, 0.1, u"PCS"_s, QString() },
            { u"0003"_s, u"LOT"_s, u"W1"_s, 99.9, u"PCS"_s, u"L1"_s },
            { u"0004"_s, u"LOT"_s, u"W1"_s, 0.1, u"PCS"_s, u"L1"_s } });
    failWrites(u"INVTB"_s, u"UPDATE"_s, u"NEW.TB003 IN ('0002','0004') AND NEW.TB018='Y'"_s);
    EXPECT_FALSE(confirm(kSlipCode, { u"OUT1"_s, u"0001"_s }, true, 0).verdict);
    EXPECT_EQ(rowList(u"SELECT TB018 FROM INVTB ORDER BY TB003"_s),
        (QStringList { u"Y"_s, u"N"_s, u"Y"_s, u"N"_s }));
    // The faults must go before the second run, or the two remaining lines would fail again in the
    // same way.
    dropFaults();
    const ConfirmOutcome again = confirm(kSlipCode, { u"OUT1"_s, u"0001"_s }, true, 0);
    EXPECT_TRUE(again.verdict) << again.errMsg.toStdString();
    EXPECT_EQ(value(u"SELECT TA006 FROM INVTA"_s), u"Y"_s);
    // The rows are LOT in W1, PLAIN in W1 and PLAIN in W2. Plain zeros mean that nothing was
    // posted twice and that no rounding residue was left behind; W1 keeps its 30 because no line
    // took PLAIN from there.
    EXPECT_EQ(rowList(u"SELECT MC007 FROM INVMC WHERE MC001 IN ('LOT','PLAIN') ORDER BY MC001,MC002"_s),
        (QStringList { u"0"_s, u"30"_s, u"0"_s }));
}

// Each inventory document, failing at its middle line, ends as a clean run.
TEST_F(InventoryPostingTest, APartlyPostedDocumentEndsRight)
{
    // W3 is a costed warehouse without a PLAIN balance, so the transfer case has to create the
    // receiving row. CMSMC is not in the snapshot restored between cases, so this row stays for
    // all three.
    rows(u"CMSMC"_s, u"MC001,MC004,MC006"_s, { { u"W3"_s, u"1"_s, u"N"_s } });
    // Each case pairs the writing of a document with the settings of its run: engine code, keys,
    // tables to compare, columns that may differ, the fault to set, and the query for the header's
    // status. The document is written after the fixture is restored, so one case does not see the
    // stock of another.
    const struct Case {
        const char *name;
        std::function<void()> document;
        PartlyPosted run;
    } cases[] = {
        { "an issue slip",
            [&] {
                // The lines before and after the failing one use different stock rows, so a line
                // wrongly skipped or posted twice shows up in its own balance. The last quantity,
                // a third of a piece, has no exact decimal form and brings rounding into the
                // comparison.
                slip(u"OUT1"_s, u"N"_s,
                    { { u"0001"_s, u"PLAIN"_s, u"W2"_s, 2, u"PCS"_s, QString() },
                        { u"0002"_s, u"LOT"_s, u"W1"_s, 0.1, u"PCS"_s, u"L1"_s },
                        { u"0003"_s, u"PLAIN"_s, u"W1"_s, 1.0 / 3, u"PCS"_s, QString() } });
            },
            { kSlipCode, { u"OUT1"_s, u"0001"_s }, kTables, kAudit,
                [this](bool) {
                    // The condition is a change of TB018 in either direction, not a change to Y,
                    // so the same fault can stop the middle line of a confirm and of an
                    // un-confirm. That is why the function ignores its flag.
                    failWrites(u"INVTB"_s, u"UPDATE"_s, u"NEW.TB003='0002' AND NEW.TB018<>OLD.TB018"_s);
                },
                u"SELECT TA006 FROM INVTA"_s } },
        { "an adjustment",
            [&] {
                adjustment(u"AJ01"_s, u"N"_s,
                    { { u"0001"_s, u"LOT"_s, u"W1"_s, -2.25, u"L1"_s, -22.5, -0.5 },
                        { u"0002"_s, u"PLAIN"_s, u"W1"_s, 1.5, QString(), 18.75 },
                        { u"0003"_s, u"PLAIN"_s, u"W2"_s, -2.5, QString(), -5 } });
                // The fixture's amount lands in TK016 too, a column of one character.
                rawSql(u"UPDATE INVTK SET TK016='0'"_s);
            },
            { kAdjustmentCode, { u"AJ01"_s, u"0001"_s },
                { u"INVTJ"_s, u"INVTK"_s, u"INVMB"_s, u"INVMC"_s, u"INVLA"_s, u"INVME"_s, u"INVMF"_s },
                { u"INVTJ.TJ013"_s },
                [this](bool) {
                    // The same fault on the adjustment's own line table, where the sequence is
                    // TK003 and the status TK023.
                    failWrites(u"INVTK"_s, u"UPDATE"_s, u"NEW.TK003='0002' AND NEW.TK023<>OLD.TK023"_s);
                },
                u"SELECT TJ010 FROM INVTJ"_s } },
        { "a transfer",
            [&] {
                transfer(u"N"_s,
                    { { u"0001"_s, u"LOT"_s, u"W1"_s, u"W2"_s, 2.25, u"PCS"_s, u"L1"_s, 0.5 },
                        { u"0002"_s, u"PLAIN"_s, u"W1"_s, u"W3"_s, 1.5, u"BOX"_s, QString(), 1.25 },
                        { u"0003"_s, u"PLAIN"_s, u"W2"_s, u"W1"_s, 2, u"PCS"_s, QString() } });
            },
            { kTransferCode, { u"TR01"_s, u"0001"_s }, kTables, kAudit,
                [this](bool) {
                    failWrites(u"INVTB"_s, u"UPDATE"_s, u"NEW.TB003='0002' AND NEW.TB018<>OLD.TB018"_s);
                },
                u"SELECT TA006 FROM INVTA"_s } },
    };
    // This list covers both document pairs, unlike kTables, because the cases mix slips,
    // adjustments and transfers and each must start without the document of the one before.
    const QStringList all { u"INVTA"_s, u"INVTB"_s, u"INVTJ"_s, u"INVTK"_s, u"INVMB"_s, u"INVMC"_s,
        u"INVLA"_s, u"INVME"_s, u"INVMF"_s };
    const Snapshot fixture = snapshot(all);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restore(all, fixture);
        c.document();
        expectPartlyPostedEndsRight(c.run);
    }
}

TEST_F(InventoryPostingTest, AnIssueOfEveryKindOfLineRoundTrip)
{
    slip(u"OUT1"_s, u"N"_s,
        { { u"0001"_s, u"LOT"_s, u"W1"_s, 2.25, u"PCS"_s, u"L1"_s, 0, 0.5 },
            { u"0002"_s, u"PLAIN"_s, u"W1"_s, 1.5, u"BOX"_s, QString(), 0, 1.25 },
            { u"0003"_s, u"NS"_s, u"W1"_s, 3, u"PCS"_s, QString() },
            { u"0004"_s, u"PLAIN"_s, u"W2"_s, 2.75, u"PCS"_s, QString() },
            { u"0005"_s, u"PLAIN"_s, u"W1"_s, 0.5, u"PCS"_s, QString() } });
    // The block runs while the slip is confirmed; the returned list holds what still differs from
    // the start after the un-confirm. PLAIN's total goes from 600.6 to 369.35, less 225 for 18
    // pieces and 6.25 for half a piece. The 2.75 pieces from W2 change neither its quantity nor
    // its value.
    const QStringList left = roundTrip(kSlipCode, { u"OUT1"_s, u"0001"_s }, kTables, kAudit, [&] {
        EXPECT_EQ(value(u"SELECT COUNT(*) FROM INVTB WHERE TB018='Y'"_s), u"5"_s);
        // The latest monthly cost for PLAIN (12.5 a piece), the standard cost
        // for LOT (no monthly row); a warehouse of kind 2 moves no amount and
        // not the item total.
        EXPECT_EQ(rowList(u"SELECT MB001,MB064,MB065,MB089 FROM INVMB ORDER BY MB001"_s),
            (QStringList { u"LOT|97.75|977.5|-0.5"_s, u"NS|0|0|0"_s, u"PLAIN|31.5|369.35|-1.25"_s }));
        EXPECT_EQ(rowList(u"SELECT MC001,MC002,MC007,MC008,MC013,MC014 FROM INVMC ORDER BY MC001,MC002"_s),
            (QStringList { u"LOT|W1|97.75|977.5|20240305|-0.5"_s, u"PLAIN|W1|11.5|128.75|20240305|2.75"_s,
                u"PLAIN|W2|17.25|0|20240305|0"_s }));
        // The cost parts are the monthly ones times the quantity: for 18 pieces 10, 2 and 0.5 give
        // 180, 36 and 9, together 225. Quantities are positive and LA005 holds the direction.
        // There is no row for 0003, the item without stock.
        EXPECT_EQ(rowList(u"SELECT LA001,LA005,LA008,LA009,LA010,LA011,LA012,LA013,LA014,LA015,LA016,LA017,"
                          "LA018,LA019,LA020,LA021 FROM INVLA ORDER BY LA008"_s),
            (QStringList { u"LOT|-1|0001|W1|備註|2.25|10|22.5|3|N|L1|22.5|0|0|0|0.5"_s,
                u"PLAIN|-1|0002|W1|備註|18|12.5|225|3|N||180|36|9|0|1.25"_s,
                u"PLAIN|-1|0004|W2|備註|2.75|0|0|3|N||0|0|0|0|0"_s,
                u"PLAIN|-1|0005|W1|備註|0.5|12.5|6.25|3|N||5|1|0.25|0|0"_s }));
        // The issue adds its own INVMF row instead of lowering the receipt's MF010. As in the
        // ledger, the quantity stays positive and MF008 says -1, so the lot's balance is a sum of
        // signed rows.
        EXPECT_EQ(rowList(u"SELECT MF002,MF004,MF005,MF006,MF007,MF008,MF009,MF010,MF013,MF014 FROM INVMF "
                          "WHERE MF004='OUT1'"_s),
            QStringList { u"L1|OUT1|0001|0001|W1|-1|3|2.25|備註|0.5"_s });
    });
    // Back to the fixture but for the slip's status, the lot's dates and the
    // warehouse's last issue date.
    EXPECT_EQ(left,
        (QStringList { u"INVMC[LOT|W1].MC013: 20240101 -> 20240305"_s,
            u"INVMC[PLAIN|W1].MC013: 20240101 -> 20240305"_s,
            u"INVMC[PLAIN|W2].MC013: 20240101 -> 20240305"_s }));
}

TEST_F(InventoryPostingTest, AReceiptRoundTripReadsTheBalanceLeftByTheLineBefore)
{
    // An empty mode converts boxes through the item's units, as its check does.
    setCMSMA(parameters({ { u"MA024"_s, QString() } }));
    rows(u"CMSMC"_s, u"MC001,MC004,MC006"_s, { { u"W3"_s, u"1"_s, u"N"_s } });
    slip(u"IN01"_s, u"N"_s,
        { { u"0001"_s, u"LOT"_s, u"W1"_s, 1.5, u"PCS"_s, u"L2"_s, 0, 0.25 },
            { u"0002"_s, u"PLAIN"_s, u"W1"_s, 0.5, u"BOX"_s, QString() },
            { u"0003"_s, u"PLAIN"_s, u"W1"_s, 1.25, u"PCS"_s, QString() },
            { u"0004"_s, u"PLAIN"_s, u"W3"_s, 2, u"PCS"_s, QString() } });
    // PLAIN gains 6 + 1.25 + 2 = 9.25 pieces, from 50 to 59.25, and 75 + 15.63 + 25 in value, from
    // 600.6 to 716.23. If each line started from the balance read at the beginning of the run,
    // only the last line's share would remain.
    const QStringList left = roundTrip(kSlipCode, { u"IN01"_s, u"0001"_s }, kTables, kAudit, [&] {
        EXPECT_EQ(rowList(u"SELECT MB001,MB064,MB065,MB089 FROM INVMB WHERE MB019='Y' ORDER BY MB001"_s),
            (QStringList { u"LOT|101.5|1015|0.25"_s, u"PLAIN|59.25|716.23|0"_s }));
        EXPECT_EQ(rowList(u"SELECT MC001,MC002,MC007,MC008,MC012,MC014 FROM INVMC ORDER BY MC001,MC002"_s),
            (QStringList { u"LOT|W1|101.5|1015|20240305|0.25"_s, u"PLAIN|W1|37.25|450.63|20240305|4"_s,
                u"PLAIN|W2|20|0|20240101|0"_s, u"PLAIN|W3|2|25|20240305|0"_s }));
        EXPECT_EQ(
            rowList(u"SELECT LA005,LA008,LA011,LA012,LA013,LA017,LA018,LA019 FROM INVLA ORDER BY LA008"_s),
            (QStringList { u"1|0001|1.5|10|15|15|0|0"_s, u"1|0002|6|12.5|75|60|12|3"_s,
                u"1|0003|1.25|12.504|15.63|12.5|2.5|0.63"_s, u"1|0004|2|12.5|25|20|4|1"_s }));
        // Lot L2 was unknown, so the receipt creates its master row with the slip's date, type and
        // number and the A1 and B1 texts of the line.
        EXPECT_EQ(
            row(u"SELECT ME001,ME002,ME003,ME005,ME006,ME007,ME009,ME010 FROM INVME WHERE ME002='L2'"_s),
            u"LOT|L2|20240305|IN01|0001|N|A1|B1"_s);
        EXPECT_EQ(
            row(u"SELECT MF002,MF007,MF008,MF009,MF010,MF014 FROM INVMF WHERE MF004='IN01' AND MF002='L2'"_s),
            u"L2|W1|1|1|1.5|0.25"_s);
    });
    // The new lot and the new warehouse row stay, empty, with the receipt dates.
    EXPECT_EQ(left,
        (QStringList { u"INVMC[LOT|W1].MC012: 20240101 -> 20240305"_s,
            u"INVMC[PLAIN|W1].MC012: 20240101 -> 20240305"_s, u"INVMC[PLAIN|W3]: added"_s,
            u"INVME[LOT|L2]: added"_s }));
    EXPECT_EQ(row(u"SELECT MC007,MC008,MC014 FROM INVMC WHERE MC002='W3'"_s), u"0|0|0"_s);
}

TEST_F(InventoryPostingTest, TheCostOfAnIssueLine)
{
    // Only the ledger's cost columns are compared, in the order unit cost, amount, then the four
    // parts. The quantity is 1.5 in every case, so each expected figure is the chosen cost times
    // 1.5.
    struct Case {
        const char *name;
        QString type, warehouse, sys014;
        std::function<void()> arrange;
        QString ledger; // LA012, LA013, LA017-LA020
    };
    // Sys014 at 2 takes the latest monthly cost and passes over March's zero row to February's
    // 12.5, giving 18.75. With no monthly row, or with 1, it uses the item's parts, 4 x 1.5 = 6.
    // ING1 keeps the line's 7.75 and derives 7.75 / 1.5 = 5.1667 from it, but W2 sets even that
    // amount to 0.
    const QList<Case> cases {
        { "the latest monthly cost", u"OUT1"_s, u"W1"_s, u"2"_s, [] {}, u"12.5|18.75|15|3|0.75|0"_s },
        { "no monthly cost: the item's parts", u"OUT1"_s, u"W1"_s, u"2"_s,
            [&] { sql(u"DELETE FROM INVLB"_s); }, u"4|6|1.5|1.5|1.5|1.5"_s },
        { "the item's parts by Sys014", u"OUT1"_s, u"W1"_s, u"1"_s, [] {}, u"4|6|1.5|1.5|1.5|1.5"_s },
        { "the line's own amount", u"ING1"_s, u"W1"_s, u"1"_s, [] {}, u"5.1667|7.75|7.75|0|0|0"_s },
        { "a warehouse without cost", u"ING1"_s, u"W2"_s, u"1"_s, [] {}, u"0|0|0|0|0|0"_s },
    };
    // INVLB joins the snapshot because one case empties it; otherwise the cases after it would
    // find no monthly cost.
    const Snapshot fixture = snapshot(kTables + QStringList { u"INVLB"_s });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restore(kTables + QStringList { u"INVLB"_s }, fixture);
        setCMSMA(parameters({ { u"MA014"_s, c.sys014 } }));
        slip(c.type, u"N"_s, { { u"0001"_s, u"PLAIN"_s, c.warehouse, 1.5, u"PCS"_s, QString(), 7.75 } });
        c.arrange();
        const double before = value(u"SELECT MB065 FROM INVMB WHERE MB001='PLAIN'"_s).toDouble();
        // The fixture writes the header with FLAG 1, the last argument here, and the un-confirm
        // below passes 2. Other tests pass 0, or read the current value through masterFlag when a
        // run in between may have changed it.
        ASSERT_TRUE(confirm(kSlipCode, { c.type, u"0001"_s }, true, 1).verdict);
        EXPECT_EQ(row(u"SELECT LA012,LA013,LA017,LA018,LA019,LA020 FROM INVLA"_s), c.ledger);
        // Un-confirmed at the ledger's amount.
        ASSERT_TRUE(confirm(kSlipCode, { c.type, u"0001"_s }, false, 2).verdict);
        // Going back uses the amount stored in the ledger, not a fresh cost, so the item's value
        // returns to its start whichever cost the case chose.
        EXPECT_DOUBLE_EQ(value(u"SELECT MB065 FROM INVMB WHERE MB001='PLAIN'"_s).toDouble(), before);
    }
}

TEST_F(InventoryPostingTest, ALedgerRowNotRemovedFailsTheLineAndAMissingOneMovesNoAmount)
{
    // 1.5 pieces at the monthly 12.5 take 18.75 from PLAIN's value, leaving 581.85. This figure
    // comes back at the end of the test.
    slip(u"OUT1"_s, u"N"_s, { { u"0001"_s, u"PLAIN"_s, u"W1"_s, 1.5, u"PCS"_s, QString() } });
    ASSERT_TRUE(confirm(kSlipCode, { u"OUT1"_s, u"0001"_s }, true, 1).verdict);
    const Snapshot confirmed = snapshot(kTables);
    // RAISE(IGNORE) makes SQLite skip the delete without an error, so the statement succeeds with
    // no row affected. The engine can notice this only from the number of rows removed.
    rawSql(u"CREATE TRIGGER KIT_KEEP BEFORE DELETE ON INVLA BEGIN SELECT RAISE(IGNORE); END"_s);
    const ConfirmOutcome out = confirm(kSlipCode, { u"OUT1"_s, u"0001"_s }, false, 2);
    EXPECT_FALSE(out.verdict);
    EXPECT_TRUE(out.errMsg.contains(u"庫存異動明細刪除未異動任何資料: OUT1-0001-0001"_s))
        << out.errMsg.toStdString();
    // The header and line tables are filtered out, since a failed run may leave its mark on them.
    // The stock, ledger and lot tables (INVL and INVM) must be exactly as confirmed: the failed
    // line may not have given back its quantity.
    EXPECT_EQ(diff(confirmed, snapshot(kTables)).filter(u"INV"_s).filter(QRegularExpression(u"^INV[LM]"_s)),
        QStringList {});
    // The trigger has to go first, or the delete below would be ignored too and the ledger row
    // would still be there.
    rawSql(u"DROP TRIGGER KIT_KEEP"_s);
    // Without its ledger row the line goes back without an amount.
    sql(u"DELETE FROM INVLA"_s);
    // The failed run lies between the two, so the flag is read from the header here instead of
    // being passed as a fixed number.
    ASSERT_TRUE(
        confirm(kSlipCode, { u"OUT1"_s, u"0001"_s }, false, masterFlag(kSlipCode, { u"OUT1"_s, u"0001"_s }))
            .verdict);
    // The quantity is back at 50, but the value stays at 581.85 instead of 600.6: the ledger row
    // was the source of the amount, and without it the 18.75 is not returned.
    EXPECT_EQ(row(u"SELECT MB064,MB065 FROM INVMB WHERE MB001='PLAIN'"_s), u"50|581.85"_s);
}

// ===== adjustments

TEST_F(InventoryPostingTest, ChecksRefuseAnAdjustment)
{
    // The parameters stand before the date here, the reverse of the slip's table.
    struct Case {
        const char *name;
        bool confirm;
        QList<Adjustment> lines;
        std::function<void()> arrange;
        QString message; // empty: passes
        QMap<QString, QString> cmsma = {};
        QString date = u"20240305"_s;
    };
    // Takes exactly the 30 in W1. A balance of zero is allowed; half a piece more is refused.
    const QList<Adjustment> emptying { { u"0001"_s, u"PLAIN"_s, u"W1"_s, -30, QString() } };
    // Decreases on one balance are added up, so -20 and -10.5 are short of 30, and raises are left
    // out of that sum: -30.5 with +5 is still refused although the net result would fit. Packages
    // are judged by their own sign, so a raise of one piece with -4.5 packages fails against 4,
    // while -4 passes.
    const QList<Case> cases {
        { "confirm on Sys013", true, emptying, [] {}, u"調整日期需大於等於庫存現行年月及大於帳務凍結日期!"_s,
            { { u"MA013"_s, u"20240305"_s } } },
        { "un-confirm on Sys013", false, emptying, [] {},
            u"調整日期需大於等於庫存現行年月及大於帳務凍結日期!"_s, { { u"MA013"_s, u"20240305"_s } } },
        { "the journal entry made", false, emptying, [&] { sql(u"UPDATE INVTJ SET TJ011='Y'"_s); },
            u"已有分錄,不可取消確認!"_s },
        { "a dispatch slip is not looked at", false, emptying,
            [&] {
                // The same kind of dispatch row stops a slip's un-confirm, but an adjustment does
                // not look at COPTO and passes.
                rows(u"COPTO"_s, u"TO001,TO002,TO005,TO006,TO017"_s,
                    { { u"DS01"_s, u"T1"_s, u"AJ01"_s, u"0001"_s, u"N"_s } });
            },
            QString() },
        { "a decrease emptying the balance", true, emptying, [] {}, QString() },
        { "two decreases beyond the balance", true,
            { { u"0001"_s, u"PLAIN"_s, u"W1"_s, -20, QString() },
                { u"0002"_s, u"PLAIN"_s, u"W1"_s, -10.5, QString() } },
            [] {}, kStockText.arg(u"[PLAIN/W1]"_s, QString()) },
        { "a raise beside the decrease does not cover it", true,
            { { u"0001"_s, u"PLAIN"_s, u"W1"_s, -30.5, QString() },
                { u"0002"_s, u"PLAIN"_s, u"W1"_s, 5, QString() } },
            [] {}, kStockText.arg(u"[PLAIN/W1]"_s, QString()) },
        { "a raise never short", true, { { u"0001"_s, u"PLAIN"_s, u"W9"_s, 100, QString() } }, [] {},
            QString() },
        { "a warehouse left out of the check", true, { { u"0001"_s, u"PLAIN"_s, u"WX"_s, -99, QString() } },
            [] {}, QString() },
        { "the lot short", true, { { u"0001"_s, u"LOT"_s, u"W1"_s, -100.5, u"L1"_s } },
            [&] { sql(u"UPDATE INVMC SET MC007=200"_s); }, kStockText.arg(QString(), u"[LOT/W1/L1]"_s) },
        { "mode 2 checks plain quantities", true, { { u"0001"_s, u"PLAIN"_s, u"W1"_s, -30.5, QString() } },
            [] {}, kStockText.arg(u"[PLAIN/W1]"_s, QString()), { { u"MA024"_s, u"2"_s } } },
        { "mode 3: negative packages on a raise", true,
            { { u"0001"_s, u"PLAIN"_s, u"W1"_s, 1, QString(), 0, -4.5 } }, [] {},
            kPackText.arg(QString(), QString(), u"[PLAIN/W1]"_s, QString()), { { u"MA024"_s, u"3"_s } } },
        { "mode 3: packages emptied", true, { { u"0001"_s, u"PLAIN"_s, u"W1"_s, 1, QString(), 0, -4 } },
            [] {}, QString(), { { u"MA024"_s, u"3"_s } } },
    };
    const QStringList tables { u"INVTJ"_s, u"INVTK"_s, u"INVMB"_s, u"INVMC"_s, u"INVLA"_s, u"INVMF"_s,
        u"COPTO"_s };
    // Adjustments are written to INVTJ and INVTK, so the verdict is read from TJ010 instead of
    // TA006.
    runChecks<Case>(tables, cases, kAdjustmentCode, u"SELECT TJ010 FROM INVTJ"_s, [&](const Case &c) {
        adjustment(u"AJ01"_s, c.confirm ? u"N"_s : u"Y"_s, c.lines);
        return u"AJ01"_s;
    });
}

TEST_F(InventoryPostingTest, AnAdjustmentOfEveryKindOfLineRoundTrip)
{
    // A decrease of a lot item, a raise, a decrease in the warehouse without cost, and an item
    // without stock. The amounts are written on the lines, and the default Sys014 of 2 lets the
    // ledger keep them.
    adjustment(u"AJ01"_s, u"N"_s,
        { { u"0001"_s, u"LOT"_s, u"W1"_s, -2.25, u"L1"_s, -22.5, -0.5 },
            { u"0002"_s, u"PLAIN"_s, u"W1"_s, 1.5, QString(), 18.75 },
            { u"0003"_s, u"PLAIN"_s, u"W2"_s, -2.5, QString(), -5 },
            { u"0004"_s, u"NS"_s, u"W1"_s, 3, QString(), 3 } });
    const QStringList tables { u"INVTJ"_s, u"INVTK"_s, u"INVMB"_s, u"INVMC"_s, u"INVLA"_s, u"INVME"_s,
        u"INVMF"_s };
    const QStringList left
        = roundTrip(kAdjustmentCode, { u"AJ01"_s, u"0001"_s }, tables, { u"INVTJ.TJ013"_s }, [&] {
              EXPECT_EQ(value(u"SELECT COUNT(*) FROM INVTK WHERE TK023='Y'"_s), u"4"_s);
              // The line's own amounts; a warehouse of kind 2 moves neither an amount
              // nor the item total.
              EXPECT_EQ(rowList(u"SELECT MB001,MB064,MB065,MB089 FROM INVMB ORDER BY MB001"_s),
                  (QStringList { u"LOT|97.75|977.5|-0.5"_s, u"NS|0|0|0"_s, u"PLAIN|51.5|619.35|0"_s }));
              // A raise moves the receipt date MC012 and a decrease the issue date MC013, even
              // though both come from the same type of document. PLAIN in W1 gains 18.75 on 360
              // and ends at 378.75; in W2 the line's -5 is dropped.
              EXPECT_EQ(
                  rowList(
                      u"SELECT MC001,MC002,MC007,MC008,MC012,MC013,MC014 FROM INVMC ORDER BY MC001,MC002"_s),
                  (QStringList { u"LOT|W1|97.75|977.5|20240101|20240305|-0.5"_s,
                      u"PLAIN|W1|31.5|378.75|20240305|20240101|4"_s,
                      u"PLAIN|W2|17.5|0|20240101|20240305|0"_s }));
              // In contrast to an issue slip, LA005 is 1 for decreases as well and the sign sits
              // in the quantity and amount. Code that multiplies LA005 by LA011 gets the right
              // movement for both kinds of document.
              EXPECT_EQ(
                  rowList(u"SELECT LA005,LA008,LA009,LA010,LA011,LA012,LA013,LA014,LA015,LA016,LA017,LA018,"
                          "LA021 FROM INVLA ORDER BY LA008"_s),
                  (QStringList { u"1|0001|W1|備註|-2.25|10|-22.5|5|N|L1|-22.5|0|-0.5"_s,
                      u"1|0002|W1|備註|1.5|12.5|18.75|5|N||18.75|0|0"_s,
                      u"1|0003|W2|備註|-2.5|0|0|5|N||0|0|0"_s }));
              // The lot row follows the ledger: MF008 stays 1 and MF010 is -2.25, with -0.5
              // packages.
              EXPECT_EQ(
                  row(u"SELECT MF002,MF007,MF008,MF009,MF010,MF013,MF014 FROM INVMF WHERE MF004='AJ01'"_s),
                  u"L1|W1|1|5|-2.25|備註|-0.5"_s);
          });
    EXPECT_EQ(left,
        (QStringList { u"INVMC[LOT|W1].MC013: 20240101 -> 20240305"_s,
            u"INVMC[PLAIN|W1].MC012: 20240101 -> 20240305"_s,
            u"INVMC[PLAIN|W2].MC013: 20240101 -> 20240305"_s }));
}

TEST_F(InventoryPostingTest, TheCostOfAnAdjustmentLine)
{
    struct Case {
        const char *name;
        QString type, sys014;
        QString ledger; // LA012, LA013, LA017-LA020
    };
    // The choice depends on Sys014 and on MQ011: with 2 the line's 18.75 stands, with 1 the item's
    // standard cost replaces it by 4 x 1.5 = 6, unless the type says to keep the line's own. AJY1
    // shows that this mark is read without regard to case.
    const QList<Case> cases {
        { "the line's own by Sys014", u"AJ01"_s, u"2"_s, u"12.5|18.75|18.75|0|0|0"_s },
        { "the item's standard cost", u"AJ01"_s, u"1"_s, u"4|6|1.5|1.5|1.5|1.5"_s },
        { "a lower-case y keeps the line's own", u"AJY1"_s, u"1"_s, u"12.5|18.75|18.75|0|0|0"_s },
    };
    const QStringList tables { u"INVTJ"_s, u"INVTK"_s, u"INVMB"_s, u"INVMC"_s, u"INVLA"_s };
    const Snapshot fixture = snapshot(tables);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restore(tables, fixture);
        setCMSMA(parameters({ { u"MA014"_s, c.sys014 } }));
        adjustment(c.type, u"N"_s, { { u"0001"_s, u"PLAIN"_s, u"W1"_s, 1.5, QString(), 18.75 } });
        ASSERT_TRUE(confirm(kAdjustmentCode, { c.type, u"0001"_s }, true, 1).verdict);
        EXPECT_EQ(row(u"SELECT LA012,LA013,LA017,LA018,LA019,LA020 FROM INVLA"_s), c.ledger);
        // The totals move by the line's amount whatever the ledger's cost.
        EXPECT_EQ(row(u"SELECT MB065 FROM INVMB WHERE MB001='PLAIN'"_s), u"619.35"_s);
    }
}

// ===== transfers

TEST_F(InventoryPostingTest, ChecksRefuseATransfer)
{
    // Laid out like the adjustment's table, parameters before date. The type is not a field
    // because all cases run as TR01.
    struct Case {
        const char *name;
        bool confirm;
        QList<Transfer> lines;
        std::function<void()> arrange;
        QString message; // empty: passes
        QMap<QString, QString> cmsma = {};
        QString date = u"20240305"_s;
    };
    const QList<Transfer> all { { u"0001"_s, u"PLAIN"_s, u"W1"_s, u"W2"_s, 30, u"PCS"_s, QString() } };
    // Only the issuing side is checked: 20.5 out of W2 is refused against its 20, while W1 on the
    // receiving side plays no part. Moving 31 pieces from W1 to W1 changes nothing in the end but
    // is refused all the same, because the outgoing quantity is compared with the 30 on hand.
    const QList<Case> cases {
        { "confirm on Sys013", true, all, [] {}, u"轉撥日期需大於等於庫存現行年月及大於帳務凍結日期!"_s,
            { { u"MA013"_s, u"20240305"_s } } },
        { "un-confirm on Sys013", false, all, [] {}, u"轉撥日期需大於等於庫存現行年月及大於帳務凍結日期!"_s,
            { { u"MA013"_s, u"20240305"_s } } },
        { "a journal mark does not block", false, all, [&] { sql(u"UPDATE INVTA SET TA013='Y'"_s); },
            QString() },
        { "a dispatch slip", false, all,
            [&] {
                // Unlike the journal mark, a dispatch slip does hold back a transfer, and it is
                // found through the transfer's type and number.
                rows(u"COPTO"_s, u"TO001,TO002,TO005,TO006,TO017"_s,
                    { { u"DS01"_s, u"T1"_s, u"TR01"_s, u"0001"_s, u"N"_s } });
            },
            u"此單據已有派車單:DS01-T1 不可取消確認!"_s },
        { "a void dispatch slip", false, all,
            [&] {
                rows(u"COPTO"_s, u"TO001,TO002,TO005,TO006,TO017"_s,
                    { { u"DS01"_s, u"T1"_s, u"TR01"_s, u"0001"_s, u"V"_s } });
            },
            QString() },
        { "the whole balance", true, all, [] {}, QString() },
        { "more than the issuing balance", true,
            { { u"0001"_s, u"PLAIN"_s, u"W1"_s, u"W2"_s, 30.5, u"PCS"_s, QString() } }, [] {},
            kStockText.arg(u"[PLAIN/W1]"_s, QString()) },
        { "the receiving balance is not checked", true,
            { { u"0001"_s, u"PLAIN"_s, u"W2"_s, u"W1"_s, 20.5, u"PCS"_s, QString() } }, [] {},
            kStockText.arg(u"[PLAIN/W2]"_s, QString()) },
        { "2.75 boxes of 12 short", true,
            { { u"0001"_s, u"PLAIN"_s, u"W1"_s, u"W2"_s, 2.75, u"BOX"_s, QString() } }, [] {},
            kStockText.arg(u"[PLAIN/W1]"_s, QString()) },
        { "within one warehouse still checked", true,
            { { u"0001"_s, u"PLAIN"_s, u"W1"_s, u"W1"_s, 31, u"PCS"_s, QString() } }, [] {},
            kStockText.arg(u"[PLAIN/W1]"_s, QString()) },
        { "a warehouse left out of the check", true,
            { { u"0001"_s, u"PLAIN"_s, u"WX"_s, u"W1"_s, 99, u"PCS"_s, QString() } }, [] {}, QString() },
        { "the lot short", true, { { u"0001"_s, u"LOT"_s, u"W1"_s, u"W2"_s, 100.5, u"PCS"_s, u"L1"_s } },
            [&] { sql(u"UPDATE INVMC SET MC007=200"_s); }, kStockText.arg(QString(), u"[LOT/W1/L1]"_s) },
        { "mode 3 lot packages short", true,
            { { u"0001"_s, u"LOT"_s, u"W1"_s, u"W2"_s, 1, u"PCS"_s, u"L1"_s, 1 } },
            [&] { sql(u"UPDATE INVMC SET MC014=5"_s); },
            kPackText.arg(QString(), QString(), QString(), u"[LOT/W1/L1]"_s), { { u"MA024"_s, u"3"_s } } },
    };
    const QStringList tables { u"INVTA"_s, u"INVTB"_s, u"INVMB"_s, u"INVMC"_s, u"INVLA"_s, u"INVMF"_s,
        u"COPTO"_s };
    // Transfers share INVTA and INVTB with the slips, so the status is again TA006; only the type
    // and the engine code differ.
    runChecks<Case>(tables, cases, kTransferCode, u"SELECT TA006 FROM INVTA"_s, [&](const Case &c) {
        transfer(c.confirm ? u"N"_s : u"Y"_s, c.lines);
        return u"TR01"_s;
    });
}

TEST_F(InventoryPostingTest, ATransferOfEveryKindOfLineRoundTrip)
{
    rows(u"CMSMC"_s, u"MC001,MC004,MC006"_s, { { u"W3"_s, u"1"_s, u"N"_s } });
    // PLAIN in W1 is touched by three lines: 18 pieces go out, half a piece goes out and comes
    // back, and 2 come in from W2, so 30 ends at 14. The value falls by 225 to 135, since the 2
    // pieces from W2 arrive without an amount. LOT in W2 and PLAIN in W3 have no row yet.
    transfer(u"N"_s,
        { { u"0001"_s, u"LOT"_s, u"W1"_s, u"W2"_s, 2.25, u"PCS"_s, u"L1"_s, 0.5 },
            { u"0002"_s, u"PLAIN"_s, u"W1"_s, u"W3"_s, 1.5, u"BOX"_s, QString(), 1.25 },
            { u"0003"_s, u"PLAIN"_s, u"W1"_s, u"W1"_s, 0.5, u"PCS"_s, QString() },
            { u"0004"_s, u"PLAIN"_s, u"W2"_s, u"W1"_s, 2, u"PCS"_s, QString() },
            { u"0005"_s, u"NS"_s, u"W1"_s, u"W2"_s, 3, u"PCS"_s, QString() } });
    // The item master is kept apart to show that a transfer leaves INVMB alone even when goods go
    // into or out of a warehouse of kind 2.
    const Snapshot items = snapshot({ u"INVMB"_s });
    const QStringList left = roundTrip(kTransferCode, { u"TR01"_s, u"0001"_s }, kTables, kAudit, [&] {
        EXPECT_EQ(value(u"SELECT COUNT(*) FROM INVTB WHERE TB018='Y'"_s), u"5"_s);
        EXPECT_EQ(diff(items, snapshot({ u"INVMB"_s })), QStringList {});
        // Boxes move as 18 pieces; within W1 the balance stays; out of a
        // warehouse of kind 2 and into one no amount moves there.
        EXPECT_EQ(
            rowList(u"SELECT MC001,MC002,MC007,MC008,MC012,MC013,MC014 FROM INVMC ORDER BY MC001,MC002"_s),
            (QStringList { u"LOT|W1|97.75|977.5|20240101|20240305|-0.5"_s, u"LOT|W2|2.25|0|20240305||0.5"_s,
                u"PLAIN|W1|14|135|20240305|20240305|2.75"_s, u"PLAIN|W2|18|0|20240101|20240305|0"_s,
                u"PLAIN|W3|18|225|20240305||1.25"_s }));
        EXPECT_EQ(rowList(u"SELECT LA005,LA008,LA009,LA011,LA012,LA013,LA014,LA016,LA017,LA018,LA019,LA021 "
                          "FROM INVLA ORDER BY LA008,LA005"_s),
            (QStringList { u"-1|0001|W1|2.25|10|22.5|4|L1|22.5|0|0|0.5"_s,
                u"1|0001|W2|2.25|0|0|4|L1|0|0|0|0.5"_s, u"-1|0002|W1|18|12.5|225|4||180|36|9|1.25"_s,
                u"1|0002|W3|18|12.5|225|4||180|36|9|1.25"_s, u"-1|0003|W1|0.5|12.5|6.25|4||5|1|0.25|0"_s,
                u"1|0003|W1|0.5|12.5|6.25|4||5|1|0.25|0"_s, u"-1|0004|W2|2|0|0|4||0|0|0|0"_s,
                u"1|0004|W1|2|0|0|4||0|0|0|0"_s }));
        EXPECT_EQ(
            rowList(u"SELECT MF007,MF008,MF009,MF010,MF014 FROM INVMF WHERE MF004='TR01' ORDER BY MF008"_s),
            (QStringList { u"W1|-1|4|2.25|0.5"_s, u"W2|1|4|2.25|0.5"_s }));
    });
    // The receiving rows made stay, emptied.
    EXPECT_EQ(left,
        (QStringList { u"INVMC[LOT|W1].MC013: 20240101 -> 20240305"_s,
            u"INVMC[PLAIN|W1].MC012: 20240101 -> 20240305"_s,
            u"INVMC[PLAIN|W1].MC013: 20240101 -> 20240305"_s,
            u"INVMC[PLAIN|W2].MC013: 20240101 -> 20240305"_s, u"INVMC[LOT|W2]: added"_s,
            u"INVMC[PLAIN|W3]: added"_s }));
    // AND binds tighter than OR here, so the query picks the LOT row in W2 and whatever is in W3:
    // the two balances the transfer created.
    EXPECT_EQ(
        rowList(
            u"SELECT MC007,MC008,MC014 FROM INVMC WHERE MC002 IN ('W2','W3') AND MC001<>'PLAIN' OR MC002='W3'"_s),
        (QStringList { u"0|0|0"_s, u"0|0|0"_s }));
}

TEST_F(InventoryPostingTest, ATransferInBoxesMovesStockUnitsInEveryMode)
{
    rows(u"CMSMC"_s, u"MC001,MC004,MC006"_s, { { u"W3"_s, u"1"_s, u"N"_s } });
    const QStringList tables { u"INVTA"_s, u"INVTB"_s, u"INVMC"_s, u"INVLA"_s };
    const Snapshot fixture = snapshot(tables);
    // Both settings must convert 1.5 boxes to 18 pieces. If a mode moved the line's bare quantity,
    // W1 would end at 28.5 instead of 12.
    for (const QString &mode : { u"1"_s, QString() }) {
        SCOPED_TRACE(mode.toStdString());
        restore(tables, fixture);
        setCMSMA(parameters({ { u"MA024"_s, mode } }));
        // The second line moves LOT within WX, where it has no balance. The posting has to create
        // the row and end it at 0 without failing on the missing one.
        transfer(u"N"_s,
            { { u"0001"_s, u"PLAIN"_s, u"W1"_s, u"W3"_s, 1.5, u"BOX"_s, QString() },
                { u"0002"_s, u"LOT"_s, u"WX"_s, u"WX"_s, 1, u"PCS"_s, QString() } });
        ASSERT_TRUE(confirm(kTransferCode, { u"TR01"_s, u"0001"_s }, true, 1).verdict);
        // Within a warehouse without a row the balance is 0, as with one.
        EXPECT_EQ(rowList(u"SELECT MC001,MC002,MC007 FROM INVMC WHERE MC002<>'W2' ORDER BY MC001,MC002"_s),
            (QStringList { u"LOT|W1|100"_s, u"LOT|WX|0"_s, u"PLAIN|W1|12"_s, u"PLAIN|W3|18"_s }));
        // 18 out and 18 in: LA011 is positive on both sides, so the plain sum is 36 and not 0.
        EXPECT_EQ(value(u"SELECT SUM(LA011) FROM INVLA WHERE LA008='0001'"_s), u"36"_s);
        EXPECT_EQ(value(u"SELECT COUNT(*) FROM INVLA WHERE LA008='0002' AND LA009='WX'"_s), u"2"_s);
    }
}

// ===== two processes at once

// The child process of the tests below: it waits for "task<n>" and does it,
// then touches "done<n>"; "stop" ends it. "move <item> <w1> <w2> <count>":
// another user's stock moves, each its own transaction adding 5 pieces worth
// 60 to both rows; "moveitem <item>": one such move of the item's totals
// (INVMB MB064, MB065); "post <code> <type> <number> DO|UNDO <delay ms>": a run of
// the document after the delay, its verdict into "result<n>"; "kill <code>
// <type> <number> <lines>": a confirm that stops for good once it committed
// that many lines (the parent kills it).

TEST(InventoryChild, DISABLED_WorksBesideTheParent)
{
    // The DISABLED_ prefix keeps GoogleTest from running this in an ordinary pass; the parent
    // starts it by name in a process of its own. The second connection below keeps the stock moves
    // apart from the connection the engines use.
    PostingChild child;
    plat::db::Connection moves(Glb->MainConnection->connectionString());
    moves.setDefaultDatabase(u"DEMO"_s);
    moves.open();
    // Written once the connection is open. startWorker waits for this file, so no task is handed
    // out before the child can act on it.
    touchFile(child.folder + u"ready"_s);
    // The count runs in step with the parent's m_task, which startWorker sets back to 0. Tasks are
    // therefore taken strictly in order, and each number is used once in the life of a child.
    for (int n = 0;; ++n) {
        // Watched without a pause, so the task starts beside the parent's run.
        const QString name = child.folder + u"task"_s + QString::number(n);
        // After 60 seconds without a task the file cannot be opened and the loop ends, so a child
        // whose parent has gone does not stay behind.
        QElapsedTimer waited;
        waited.start();
        while (!QFile::exists(name) && waited.elapsed() < 60000)
            QThread::usleep(50);
        // The parent writes the text under a .part name and renames it, so a file found under the
        // task name is already complete.
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly))
            break;
        const QStringList task = QString::fromUtf8(file.readAll()).split(u' ');
        if (task.value(0) == u"move") {
            for (int i = 0; i < task.value(4).toInt(); ++i) {
                plat::db::Transaction transaction(moves);
                // One statement raises both warehouses, so they change together. It adds to the
                // stored values instead of writing figures read earlier, and so cannot itself wipe
                // out what the parent's run has posted.
                moves.execute(
                    u"UPDATE INVMC SET MC007=MC007+5, MC008=MC008+60 WHERE MC001=? AND MC002 IN (?,?)"_s,
                    { { plat::db::FieldType::String, 20, task.value(1) },
                        { plat::db::FieldType::String, 10, task.value(2) },
                        { plat::db::FieldType::String, 10, task.value(3) } });
                transaction.commit();
                QThread::usleep(500);
            }
        } else if (task.value(0) == u"moveitem") {
            plat::db::Transaction transaction(moves);
            // Unlike the warehouse move, this one also raises the row's FLAG.
            moves.execute(u"UPDATE INVMB SET MB064=MB064+5, MB065=MB065+60, FLAG=FLAG+1 WHERE MB001=?"_s,
                { { plat::db::FieldType::String, 20, task.value(1) } });
            transaction.commit();
        } else if (task.value(0) == u"post") {
            QThread::msleep(task.value(5).toUInt());
            const ConfirmOutcome out = child.call(PostingKit::option(
                task.value(1), { task.value(2), task.value(3) }, task.value(4) == u"DO", 0, kToday));
            // The result file is closed at the end of this branch, before the done file is made
            // below. verdictOf relies on that order: it waits for done and then reads the first
            // character, 1 or 0.
            QFile result(child.folder + u"result"_s + QString::number(n));
            if (result.open(QIODevice::WriteOnly))
                result.write((out.verdict ? u"1 "_s : u"0 "_s).toUtf8() + out.errMsg.toUtf8());
        } else if (task.value(0) == u"kill") {
            const QString folder = child.folder;
            const int lines = task.value(4).toInt();
            // The creator is replaced in the child only, so the parent's engines are not affected.
            // It builds a TxnINVI08 whichever code the task names, which makes this a task for
            // transfers. The folder and the count are captured by value because the engine is made
            // later, inside the call.
            SetTxnEngineCreator(task.value(1), [folder, lines] {
                return std::unique_ptr<TbaseTxnDM>(new StopsAfterLines<TxnINVI08>(folder, lines));
            });
            // The call is not expected to return; the parent kills the process while it stands
            // still. Getting past it is reported as a failure.
            child.call(PostingKit::option(task.value(1), { task.value(2), task.value(3) }, true, 0, kToday));
            ADD_FAILURE() << "the run was not stopped";
        } else {
            // Any other word ends the loop, stop among them, and no done file is written for it.
            // The parent waits for the process to finish instead.
            break;
        }
        touchFile(child.folder + u"done"_s + QString::number(n));
    }
}

// Adds a transfer of eight lines that all use the same two balance rows, so another process has
// many chances to come between the reads and the writes of a run.
class InventoryTwoProcessTest : public InventoryPostingTest {
protected:
    void SetUp() override
    {
        InventoryPostingTest::SetUp();
        rows(u"CMSMC"_s, u"MC001,MC004,MC006"_s, { { u"W3"_s, u"1"_s, u"N"_s } });
        rows(u"INVMC"_s, u"MC001,MC002,MC007,MC008,MC012,MC013,MC014,FLAG"_s,
            { { u"PLAIN"_s, u"W3"_s, 2, 24, u"20240101"_s, u"20240101"_s, 0, 1 } });
        // Eight lines of 0.7 move 5.6 pieces, and at 12.5 each line is worth 8.75, together 70. A
        // clean run thus takes W1 from 30 and 360 to 24.4 and 290, and W3 from 2 and 24 to 7.6 and
        // 94.
        QList<Transfer> lines;
        for (int i = 1; i <= kLines; ++i)
            lines << Transfer { QString::asprintf("%04d", i), u"PLAIN"_s, u"W1"_s, u"W3"_s, 0.7, u"PCS"_s,
                QString() };
        transfer(u"N"_s, lines);
    }
    // The slip and its lines agree: "Y" with every line posted or "N" with
    // none; the status.
    QString agreedStatus()
    {
        // A slip left in process has another status, such as U, and fails here. The count looks
        // for lines that differ from the header, so it covers both directions with one query.
        const QString status = value(u"SELECT TA006 FROM INVTA"_s);
        EXPECT_TRUE(status == u"Y" || status == u"N") << status.toStdString();
        EXPECT_EQ(value(u"SELECT COUNT(*) FROM INVTB WHERE TB018<>'"_s + status + u"'"_s), u"0"_s);
        return status;
    }
    static constexpr int kLines = 8;
    // Only the warehouse and ledger tables are compared for the clean-run check. The columns below
    // are left out since dates and flags depend on how many runs took place, not on whether the
    // stock is right.
    const QStringList kStock { u"INVMC"_s, u"INVLA"_s };
    // Dates a round trip leaves moved, and the audit columns.
    const QStringList kMoved { u"MC012"_s, u"MC013"_s, u"FLAG"_s, u"MODI_DATE"_s, u"MODIFIER"_s };
};

// A transfer confirmed, and confirmed and un-confirmed, while another process
// moves the same two rows between each line's reads and its transaction: each
// warehouse ends with the transfer's and the other process's quantities and
// values, exactly, and the transfer's ledger at a clean run's cost.
TEST_F(InventoryTwoProcessTest, ATransferKeepsTheOtherProcesssStockMoves)
{
    const QStringList tables { u"INVTA"_s, u"INVTB"_s, u"INVMC"_s, u"INVLA"_s, u"INVMF"_s, u"INVME"_s };
    const Snapshot start = snapshot(tables);
    // A run without interference comes first, to supply the balances and the ledger costs that the
    // disturbed runs are measured against.
    ASSERT_TRUE(confirm(kTransferCode, { u"TR01"_s, u"0001"_s }, true, 0).verdict);
    const QString rowsSql
        = u"SELECT MC002,MC007,MC008 FROM INVMC WHERE MC001='PLAIN' AND MC002 IN ('W1','W3') ORDER BY MC002"_s;
    const QStringList confirmed = rowList(rowsSql);
    EXPECT_EQ(confirmed, (QStringList { u"W1|24.4|290"_s, u"W3|7.6|94"_s }));
    const QStringList ledger
        = rowList(u"SELECT LA005,LA008,LA009,LA011,LA012,LA013 FROM INVLA ORDER BY LA008,LA005"_s);
    const std::unique_ptr<QProcess> child = startWorker();
    constexpr int kMoves = 3;
    int interleaved = 0;
    const TxnEngineCreator previous = TxnEngineCreatorOf(kTransferCode);
    // The guard puts the creator back even when an ASSERT leaves the test early; otherwise later
    // tests in this process would post through the disturbing engine.
    const auto restoreEngine = qScopeGuard([&] { SetTxnEngineCreator(kTransferCode, previous); });
    SetTxnEngineCreator(kTransferCode, [this, &interleaved] {
        // Another process's moves of the same stock rows before each line.
        return std::unique_ptr<TbaseTxnDM>(
            new WriteBeforeLine<TxnINVI08>(u"TB003"_s, QString(), [this, &interleaved] {
                // The hook waits until the child has committed its three moves, so they are
                // certain to fall inside the line's work. An ASSERT here leaves only the hook, but
                // the count then stays short and the check after the run reports it.
                const int task = give(u"move PLAIN W1 W3 %1"_s.arg(kMoves));
                ASSERT_TRUE(waitForFile(childFolder() + u"done"_s + QString::number(task), 60000));
                ++interleaved;
            }));
    });
    // The first pass confirms; the second confirms and un-confirms, so both directions meet the
    // moves. The count starts afresh each time and should reach 8, then 16.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        restore(tables, start);
        interleaved = 0;
        const bool back = i % 2 == 1;
        const ConfirmOutcome done = confirm(kTransferCode, { u"TR01"_s, u"0001"_s }, true, 0);
        EXPECT_TRUE(done.verdict) << done.errMsg.toStdString();
        if (back) {
            const ConfirmOutcome undone = confirm(kTransferCode, { u"TR01"_s, u"0001"_s }, false, 0);
            EXPECT_TRUE(undone.verdict) << undone.errMsg.toStdString();
        }
        // Every line of every run met the other process's moves.
        EXPECT_EQ(interleaved, back ? 2 * kLines : kLines);
        EXPECT_EQ(agreedStatus(), back ? u"N"_s : u"Y"_s);
        // The first pass sees 3 x 8 = 24 moves, adding 120 pieces and 1440 in value to each
        // warehouse: W1 ends at 144.4 and 1730. After the second pass, with 48 moves, the transfer
        // itself is gone and W1 holds 30 + 240 = 270 and 360 + 2880 = 3240. A single lost update
        // would show in these figures.
        const int moves = kMoves * interleaved;
        const double w1 = back ? 30 : 24.4, w3 = back ? 2 : 7.6, v1 = back ? 360 : 290, v3 = back ? 24 : 94;
        EXPECT_EQ(rowList(rowsSql),
            (QStringList { u"W1|%1|%2"_s.arg(w1 + 5 * moves).arg(v1 + 60 * moves),
                u"W3|%1|%2"_s.arg(w3 + 5 * moves).arg(v3 + 60 * moves) }));
        // The ledger must match the clean run although the warehouse values changed in the
        // meantime: the cost comes from the monthly rows, not from the balance. After an
        // un-confirm the comparison would not apply.
        if (!back) {
            EXPECT_EQ(
                rowList(u"SELECT LA005,LA008,LA009,LA011,LA012,LA013 FROM INVLA ORDER BY LA008,LA005"_s),
                ledger);
        }
    }
    give(u"stop"_s);
    EXPECT_TRUE(child->waitForFinished(60000));
}

// A receipt confirmed, and un-confirmed, while another process moves the
// item master's totals (INVMB MB064, MB065) of its item after a line read
// them: the line is posted again from what the row holds then, and the item
// ends with both moves, exactly.
TEST_F(InventoryTwoProcessTest, AReceiptKeepsTheOtherProcesssItemTotals)
{
    // Each line carries 24, but type IN01 does not use the line's amount, so 2 pieces come in at
    // 12.5, or 25. Three lines make 6 pieces and 75, taking the totals from 50 and 600.6 to 56 and
    // 675.6.
    QList<Line> lines;
    for (int i = 1; i <= 3; ++i)
        lines << Line { QString::asprintf("%04d", i), u"PLAIN"_s, u"W1"_s, 2, u"PCS"_s, QString(), 24 };
    slip(u"IN01"_s, u"N"_s, lines);
    const QStringList keys { u"IN01"_s, u"0001"_s };
    const QString totals = u"SELECT MB064,MB065 FROM INVMB WHERE MB001='PLAIN'"_s;
    const QString before = row(totals);
    const Snapshot start = snapshot(kTables);
    ASSERT_TRUE(confirm(kSlipCode, keys, true, 0).verdict);
    const QString confirmed = row(totals);
    EXPECT_EQ(confirmed, u"56|675.6"_s);
    // Applies one outside move to a totals text of the form quantity|value, so that expected and
    // actual can be compared in the same format.
    const auto moved = [](const QString &xTotals) -> QString {
        return QString::number(xTotals.section(u'|', 0, 0).toDouble() + 5) + u'|'
            + QString::number(xTotals.section(u'|', 1, 1).toDouble() + 60);
    };
    const std::unique_ptr<QProcess> child = startWorker();
    const TxnEngineCreator previous = TxnEngineCreatorOf(kSlipCode);
    const auto restoreEngine = qScopeGuard([&] { SetTxnEngineCreator(kSlipCode, previous); });
    // The order matters: the un-confirm works on the slip and the totals the confirm left, so the
    // tables are restored only before the first pass.
    for (const bool back : { false, true }) {
        SCOPED_TRACE(back ? "un-confirmed" : "confirmed");
        if (!back)
            restore(kTables, start);
        SetTxnEngineCreator(kSlipCode, [this] {
            return std::unique_ptr<TbaseTxnDM>(new WriteBeforeLine<TxnINVI05>(u"TB003"_s, u"0002"_s, [this] {
                const int task = give(u"moveitem PLAIN"_s);
                EXPECT_TRUE(waitForFile(childFolder() + u"done"_s + QString::number(task), 60000));
            }));
        });
        const ConfirmOutcome out = confirm(kSlipCode, keys, !back, 0);
        EXPECT_TRUE(out.verdict) << out.errMsg.toStdString();
        // Confirmed: the slip's receipt and one move; then un-confirmed: the moves alone.
        EXPECT_EQ(row(totals), back ? moved(moved(before)) : moved(confirmed));
    }
    give(u"stop"_s);
    EXPECT_TRUE(child->waitForFinished(60000));
}

// A confirm and an un-confirm of one transfer at once, each way, the other
// run started after a spread of pauses: the slip and its lines agree, a run
// answers true only for work it did, and stock and ledger are a clean run's
// for the status the slip ends in. Then a confirm killed halfway, and two runs
// of the slip it left at once.
TEST_F(InventoryTwoProcessTest, AConfirmAndAnUnconfirmAtOnceLeaveTheSlipWhole)
{
    const QStringList tables { u"INVTA"_s, u"INVTB"_s, u"INVMC"_s, u"INVLA"_s, u"INVMF"_s, u"INVME"_s };
    const Snapshot start = snapshot(tables);
    // One clean confirm supplies both reference states: the full tables to restart from when the
    // slip is to begin confirmed, and the stock alone to compare with. The restore afterwards
    // takes the stock picture for the unconfirmed side.
    ASSERT_TRUE(confirm(kTransferCode, { u"TR01"_s, u"0001"_s }, true, 0).verdict);
    const Snapshot confirmedStart = snapshot(tables);
    const Snapshot stockConfirmed = snapshot(kStock);
    restore(tables, start);
    const Snapshot stockStart = snapshot(kStock);
    // If the slip ends where it began, both runs must have done their work, one undoing the other.
    // If it ends in the other status, only one may answer true: starting from N, an un-confirm
    // that comes first finds nothing to undo and is refused, and the confirm then leaves Y.
    const auto expectWhole = [&](int xTrue, const QString &xFrom) {
        const QString status = agreedStatus();
        EXPECT_EQ(
            diff(status == u"Y" ? stockConfirmed : stockStart, snapshot(kStock), kMoved), QStringList {});
        // Both ran, one after the other, or one did the work and the other was refused.
        EXPECT_EQ(xTrue, status == xFrom ? 2 : 1) << status.toStdString();
    };
    std::unique_ptr<QProcess> child = startWorker();
    // No single delay is sure to hit the critical moment, so several are tried, from starting
    // together to 20 ms later.
    const QList<int> pauses { 0, 1, 3, 6, 10, 20 };
    for (const bool parentConfirms : { true, false }) {
        for (int pause : pauses) {
            SCOPED_TRACE(QStringLiteral("parent %1, pause %2")
                             .arg(parentConfirms ? u"DO"_s : u"UNDO"_s)
                             .arg(pause)
                             .toStdString());
            // The slip starts in the status the parent's run can act on, so it is the child's
            // opposite run that depends on the timing.
            restore(tables, parentConfirms ? start : confirmedStart);
            const int task = give(
                u"post TXNINVI08 TR01 0001 %1 %2"_s.arg(parentConfirms ? u"UNDO"_s : u"DO"_s).arg(pause));
            const bool mine = confirm(kTransferCode, { u"TR01"_s, u"0001"_s }, parentConfirms, 0).verdict;
            // Waiting for the child's verdict also makes sure its run is over before the tables
            // are compared.
            const bool theirs = verdictOf(task);
            expectWhole(int(mine) + int(theirs), parentConfirms ? u"N"_s : u"Y"_s);
        }
    }
    give(u"stop"_s);
    EXPECT_TRUE(child->waitForFinished(60000));

    // A confirm killed after three lines leaves the slip in process; two runs of it at once end it whole.
    for (const bool parentConfirms : { true, false }) {
        SCOPED_TRACE(
            parentConfirms ? "killed, then a confirm and an un-confirm" : "killed, then two un-confirms");
        restore(tables, start);
        // Each start clears the task, done, result, ready and stopped files and begins the task
        // numbers again. Without that, a stopped file left from the previous pass would be taken
        // for the new child's and the kill would come too early.
        child = startWorker();
        give(u"kill TXNINVI08 TR01 0001 3"_s);
        ASSERT_TRUE(waitForFile(childFolder() + u"stopped"_s, 60000));
        // The kill gives the run no chance to tidy up, so what remains is what it had committed:
        // the header at U and three lines posted.
        child->kill();
        ASSERT_TRUE(child->waitForFinished(60000));
        EXPECT_EQ(value(u"SELECT TA006 FROM INVTA"_s), u"U"_s);
        EXPECT_EQ(value(u"SELECT COUNT(*) FROM INVTB WHERE TB018='Y'"_s), u"3"_s);
        // The killed process cannot take another task, so the second run needs a new child.
        child = startWorker();
        // The child always un-confirms here, while the parent confirms in one pass and un-confirms
        // in the other. Either kind of run may take up the half-posted slip.
        const int task = give(u"post TXNINVI08 TR01 0001 UNDO 0"_s);
        const bool mine = confirm(kTransferCode, { u"TR01"_s, u"0001"_s }, parentConfirms, 0).verdict;
        const bool theirs = verdictOf(task);
        const QString status = agreedStatus();
        // Whichever way the slip ends, the three lines from the killed run must be counted once:
        // kept if it is confirmed, fully taken back if not.
        EXPECT_EQ(
            diff(status == u"Y" ? stockConfirmed : stockStart, snapshot(kStock), kMoved), QStringList {});
        // Two un-confirms: one finishes the slip; a confirm and an un-confirm may both run.
        EXPECT_GE(int(mine) + int(theirs), 1);
        // Once one un-confirm has brought the slip back to N there is nothing left for the other,
        // so a second true would claim work that was not done.
        if (!parentConfirms) {
            EXPECT_EQ(int(mine) + int(theirs), 1);
        }
        give(u"stop"_s);
        EXPECT_TRUE(child->waitForFinished(60000));
    }
}

} // namespace
} // namespace qntest
