// Subcontract receipts ("TXNMOCI06"), their inspected lines ("TXNMOCI11") and
// subcontract returns ("TXNMOCI07") confirmed and un-confirmed through the
// factory: stock at cost, the work orders, the supplier's date and the price
// list, the checks that refuse them, the payable bill made and confirmed by a
// real "TXNACPI02" run, and the tax rounding spread over the receipt's lines.
#include "SubcontractReceiptKit.h"
#include "posting/engines/TxnMOCI06.h"
#include "posting/engines/TxnMOCI07.h"
#include "posting/engines/TxnMOCI11.h"

using namespace Qt::StringLiterals;

namespace qntest {
namespace {

// Program codes handed to the kit's helpers together with the document's keys. A whole receipt or
// return is named by two keys (type, number), an inspected line by three (type, number, sequence),
// so the code and the length of its key list have to match.
const QString kSubReceipt = u"TXNMOCI06"_s;
const QString kSubLine = u"TXNMOCI11"_s;
const QString kSubReturn = u"TXNMOCI07"_s;

// The fixture adds nothing to the kit; it gives these cases a suite name of their own. Tests that
// loop over scenarios take a snapshot before the first document exists and restore it at the head
// of each pass, so a scenario never starts from the stock, work orders or bill numbers left by the
// one before.
class SubcontractPostingTest : public SubcontractReceiptKit { };

// ===== the receipt

TEST_F(SubcontractPostingTest, AReceiptOfEveryKindOfLineRoundTrip)
{
    // The receipt is stored unconfirmed with four lines: boxes into W1, a lot into W1, an item
    // without stock (NS) and boxes into W2. Each has its own acceptance date, 20240306, 20240304,
    // 20240305 and 20240303 in line order, so the expected values below show which date each table
    // takes.
    receipt(u"0001"_s, u"N"_s, kSubLines);
    // The lambda runs while the receipt is confirmed. What the round trip returns afterwards is
    // the list of differences that un-confirming did not remove, compared whole at the end of the
    // test: a new side effect that is not reversed shows up there even if no query in the lambda
    // reads it.
    const QStringList left = roundTrip(
        kSubReceipt, { u"SR01"_s, u"0001"_s }, kSubTables, { u"MOCTI.TI043"_s }, [&] {
            EXPECT_EQ(row(u"SELECT TH003,TH023 FROM MOCTH"_s), u"20240305|Y"_s);
            // The item master moves for the warehouse of kind 1 only.
            EXPECT_EQ(rowList(u"SELECT MB001,MB064,MB065,MB089 FROM INVMB ORDER BY MB001"_s),
                (QStringList { u"LOT|102.5|1025|0"_s, u"NS|0|0|0"_s, u"PLAIN|65|787.5|5.5"_s }));
            // Quantity and value start at 30 and 360 for PLAIN in W1: the 15 pieces at 12.5 add
            // 187.5, giving 45 and 547.5. The 9 pieces into W2 raise the quantity there from 20 to
            // 29 and leave the value at 0. In the item master PLAIN goes from 50 to 65, so those 9
            // are not in it.
            EXPECT_EQ(
                rowList(u"SELECT MC001,MC002,MC007,MC008,MC012,MC014 FROM INVMC ORDER BY MC001,MC002"_s),
                (QStringList { u"LOT|W1|102.5|1025|20240304|0"_s, u"PLAIN|W1|45|547.5|20240306|4.5"_s,
                    u"PLAIN|W2|29|0|20240303|0"_s }));
            // Boxes at February's monthly cost, the lot at its standard cost, W2 without cost.
            EXPECT_EQ(materialLedger(),
                (QStringList { u"PLAIN|1|0001|W1|甲加工廠|15|12.5|187.5|1|Y||150|30|7.5|0|0.5"_s,
                    u"LOT|1|0002|W1|甲加工廠|2.5|10|25|1|R|L2|25|0|0|0|0"_s,
                    u"PLAIN|1|0004|W2|甲加工廠|9|0|0|1|Y||0|0|0|0|0"_s }));
            // L2 is new to the lot master and is added with the date of its own line, 20240304.
            // The existing L1 must come out untouched.
            EXPECT_EQ(rowList(u"SELECT ME001,ME002,ME003,ME008,ME009,ME010 FROM INVME ORDER BY ME002"_s),
                (QStringList { u"LOT|L1|20240101|~|~|~"_s, u"LOT|L2|20240304|W|20240101|20240601"_s }));
            // The lot movement carries the receipt's type and line, the direction 1 and the line's
            // work order. The filter on SR01 keeps out movements that other documents brought.
            EXPECT_EQ(
                rowList(u"SELECT MF002,MF003,MF004,MF006,MF008,MF010,MF013 FROM INVMF WHERE MF004='SR01'"_s),
                QStringList { u"L2|20240304|SR01|0002|1|2.5|WO52B1"_s });
            // A1 completed by the boxes (in pieces, the second quantity too) and NS.
            EXPECT_EQ(workOrders(), (QStringList { u"A1|Y|20|3.5|1.5|0.25"_s, u"B1|3|3.5|0|0|0"_s }));
            EXPECT_EQ(value(u"SELECT MA023 FROM PURMA"_s), u"20240306"_s);
            // A price row for each line, from its own acceptance date.
            EXPECT_EQ(
                rowList(u"SELECT MA001,MA004,MA005,MA007,MA011,MA012 FROM MOCMA ORDER BY MA001,MA012"_s),
                (QStringList { u"LOT|PCS|10.25|20240304|N|20240304"_s, u"NS|PCS|7.5|20240305|N|20240305"_s,
                    u"PLAIN|BOX|100.5|20240303|N|20240303"_s, u"PLAIN|BOX|100.5|20240306|N|20240306"_s }));
            // The bill of the whole receipt, dated by its last line.
            EXPECT_EQ(bills(),
                QStringList {
                    u"7300|0001|20240303|V001|N|249.14|12.46|249.14|12.46|0001|3|SR01|0001|249.14|249.14|12.46"_s });
            // Without its bill the receipt can be taken back.
            sql(u"DELETE FROM ACPTB"_s);
            // The bill has to go inside the lambda, lines and header both, since un-confirming
            // follows as soon as it returns and a billed receipt is refused. These deletes are
            // therefore part of the test's order, and not a clean-up that could move to the end.
            sql(u"DELETE FROM ACPTA"_s);
        });
    // The dates moved forward and the price rows stay; the rest is back.
    EXPECT_EQ(left,
        (QStringList { u"INVMC[LOT|W1].MC012: 20240101 -> 20240304"_s,
            u"INVMC[PLAIN|W1].MC012: 20240101 -> 20240306"_s,
            u"INVMC[PLAIN|W2].MC012: 20240101 -> 20240303"_s, u"INVME[LOT|L2]: added"_s,
            u"PURMA[V001].MA023: 20240301 -> 20240306"_s, u"MOCMA[LOT|P1|V001|PCS|NTD|20240304]: added"_s,
            u"MOCMA[NS|P1|V001|PCS|NTD|20240305]: added"_s, u"MOCMA[PLAIN|P1|V001|BOX|NTD|20240303]: added"_s,
            u"MOCMA[PLAIN|P1|V001|BOX|NTD|20240306]: added"_s }));
}

// Shows when the header's totals are rewritten. With the unit conversion made to fail, no line
// gets through, so what is read back is the header as it was settled before the lines. The verdict
// is left unchecked for that reason.
TEST_F(SubcontractPostingTest, TheHeaderTotalsFollowTheLinesBeforeTheConfirm)
{
    // The header is spoiled on purpose before each run. In the first case only the quantities are
    // wrong, and the zeros stay because the amounts agree. In the second a wrong amount causes the
    // full rewrite: 1.25 + 2.5 + 3 + 0.75 = 7.5. Mode 2 cuts each line to a whole number first, 1
    // + 2 + 3 + 0 = 6, and leaves the 9 packages alone.
    const struct Case {
        const char *name;
        QString mode; // Sys024
        QString header; // the header's totals set before
        QString totals; // TH018,TH019,TH020,TH021,TH027,TH031,TH032,TH022,TH034 after
    } cases[] = {
        { "amounts agree: the quantities are left", u"1"_s, u"TH022=0,TH034=0"_s,
            u"249.14|0|12.46|0|249.14|249.14|12.46|0|0"_s },
        { "an amount differs: all of them and the quantities", u"1"_s, u"TH018=0,TH032=1,TH022=0,TH034=0"_s,
            u"249.14|0|12.46|0|249.14|249.14|12.46|7.5|0.5"_s },
        { "quantity mode 2: whole quantities, no packages", u"2"_s, u"TH021=1,TH022=0,TH034=9"_s,
            u"249.14|0|12.46|0|249.14|249.14|12.46|6|9"_s },
    };
    const Snapshot fixture = snapshot(kSubTables);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restore(kSubTables, fixture);
        setCMSMA(common({ { u"MA024"_s, c.mode } }));
        receipt(u"0001"_s, u"N"_s, kSubLines);
        // Must come after the receipt is stored, as it changes that receipt's only header row. No
        // WHERE is needed while the table holds a single receipt.
        sql(u"UPDATE MOCTH SET "_s + c.header);
        ScopedCounters counters; // a failing counter fails its line, not the header
        counters.raise(u"UnitConvert"_s);
        confirm(kSubReceipt, { u"SR01"_s, u"0001"_s }, true, 0);
        EXPECT_EQ(
            row(u"SELECT TH018,TH019,TH020,TH021,TH027,TH031,TH032,TH022,TH034 FROM MOCTH"_s), c.totals);
    }
}

TEST_F(SubcontractPostingTest, ThePriceListAndTheSuppliersDate)
{
    // The leading columns of the row in force, its own start date 20240101 included. Both cases
    // that expect this prefix thereby check that the existing row was changed in place and no
    // second row was added for 20240306.
    const QString price = u"PLAIN|P1|V001|BOX|NTD|20240101|"_s;
    // MQ018 decides how far the list is changed. With Y a missing row is made and a row in force
    // takes the new price and its date; with N no row is made; with A the old price 99 and its
    // date 20240101 stay while the two later dates still move to 20240306. The last case also
    // starts the supplier at 20240310, which is later than the line, to show that this date never
    // moves back.
    const struct Case {
        const char *name;
        QString mq018;
        bool priced; // a row in force from 20240101
        QString supplier; // MA023 before
        QStringList prices; // MA001..MA004,MA010,MA012,MA005,MA007,MA008,MA009 after
        QString date; // MA023 after
    } cases[] = {
        { "no row: one is made", u"Y"_s, false, u"20240301"_s,
            { u"PLAIN|P1|V001|BOX|NTD|20240306|100.5|20240306|20240306|20240306"_s }, u"20240306"_s },
        { "no row and MQ018 N: none", u"N"_s, false, u"20240301"_s, {}, u"20240306"_s },
        { "a row in force takes the price", u"Y"_s, true, u"20240301"_s,
            { price + u"100.5|20240306|20240306|20240306"_s }, u"20240306"_s },
        { "a row in force keeps its price but for MQ018 Y", u"A"_s, true, u"20240310"_s,
            { price + u"99|20240101|20240306|20240306"_s }, u"20240310"_s },
    };
    // The loop changes CMSMQ, so it is added to the tables put back; otherwise the MQ018 of one
    // case would carry over into the next.
    const QStringList tables = kSubTables + QStringList { u"CMSMQ"_s };
    const Snapshot fixture = snapshot(tables);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restore(tables, fixture);
        sql(u"UPDATE CMSMQ SET MQ018='"_s + c.mq018 + u"' WHERE MQ001='SR01'"_s);
        sql(u"UPDATE PURMA SET MA023='"_s + c.supplier + u'\'');
        if (c.priced)
            rows(u"MOCMA"_s, u"MA001,MA002,MA003,MA004,MA005,MA007,MA008,MA009,MA010,MA011,MA012,FLAG"_s,
                { { u"PLAIN"_s, u"P1"_s, u"V001"_s, u"BOX"_s, 99, u"20240101"_s, QString(), u"20240201"_s,
                    u"NTD"_s, u"N"_s, u"20240101"_s, 1 } });
        // One line is enough, and the first has the date 20240306 and the price 100.5 that the
        // expected rows repeat. A second line would add rows or dates of its own and hide which
        // one made the change.
        receipt(u"0001"_s, u"N"_s, { kSubLines[0] });
        EXPECT_TRUE(confirm(kSubReceipt, { u"SR01"_s, u"0001"_s }, true, 0).verdict);
        EXPECT_EQ(rowList(u"SELECT MA001,MA002,MA003,MA004,MA010,MA012,MA005,MA007,MA008,MA009 FROM MOCMA"_s),
            c.prices);
        EXPECT_EQ(value(u"SELECT MA023 FROM PURMA"_s), c.date);
    }
}

// Separates two questions: whether the receipt type, the held lines and existing bill lines let a
// bill be made, and whether the bill type then has it confirmed. A bill left out by its settings
// still leaves the receipt at Y; a bill that should exist and cannot be stored leaves it at U and
// the run fails.
TEST_F(SubcontractPostingTest, WhichReceiptsGetABillAndWhichBillsAreConfirmed)
{
    const auto confirming = [&] { sql(u"UPDATE CMSMQ SET MQ015='Y' WHERE MQ001='7300'"_s); };
    const struct Case {
        const char *name;
        std::function<void()> arrange;
        QStringList bills; // TA002|TA024
        QString returned;
        QString status = u"Y"_s; // of the receipt after
    } cases[] = {
        { "the bill type leaves it unconfirmed", [] {}, { u"0001|N"_s }, u"帳單號碼: 7300-0001\r"_s },
        { "the bill type confirms it", confirming, { u"0001|Y"_s }, u"帳單號碼: 7300-0001\r"_s },
        { "a receipt type without bills", [&] { sql(u"UPDATE CMSMQ SET MQ020='N' WHERE MQ001='SR01'"_s); },
            {}, QString() },
        { "a receipt type without bill type", [&] { sql(u"UPDATE CMSMQ SET MQ021='' WHERE MQ001='SR01'"_s); },
            {}, QString() },
        { "a held line", [&] { sql(u"UPDATE MOCTI SET TI033='Y' WHERE TI003='0003'"_s); }, {}, QString() },
        { "a live bill line",
            [&] {
                // A bill line alone, without a bill header, is enough to count as billed. It names
                // the receipt's type and number in TB005 and TB006, and naming one line, 0001,
                // stops the bill for the whole receipt.
                rows(u"ACPTB"_s, u"TB001,TB002,TB003,TB004,TB005,TB006,TB012"_s,
                    { { u"7300"_s, u"B0"_s, u"0001"_s, u"3"_s, u"SR01"_s, u"0001"_s, u"N"_s } });
            },
            {}, QString() },
        { "the numbering fails",
            [&] { numberingAnswersError(u"7300"_s, u"ACPTA"_s, u"TA001"_s, u"TA002"_s); }, { u"ZZZZ|N"_s },
            u"取到的結帳單號為UnKnow 無法產生結帳單!!\r"_s },
        { "its number taken meanwhile: stored and confirmed under the next",
            [&] {
                confirming();
                // The insert is refused for number 0001 only, as if another run had stored that
                // number first. The run has to go on to 0002 and then confirm the bill it really
                // stored; the message must also give 0002 and not the number first drawn.
                failWrites(u"ACPTA"_s, u"INSERT"_s, u"NEW.TA002='0001'"_s, u"taken"_s);
            },
            { u"0002|Y"_s }, u"帳單號碼: 7300-0002\r"_s },
        // A confirmed receipt has its bill: without it the receipt stays in process.
        { "no number can be stored: the receipt not confirmed",
            [&] {
                confirming();
                // The condition 1=1 refuses every insert into ACPTA, so trying further numbers
                // cannot help. The run must give up, pass on the database's text and stop at U, so
                // that a later run can finish the receipt and its bill.
                failWrites(u"ACPTA"_s, u"INSERT"_s, u"1=1"_s, u"taken"_s);
            },
            {}, u"taken\r"_s, u"U"_s },
    };
    const QStringList tables = kSubTables + QStringList { u"CMSMQ"_s };
    const Snapshot fixture = snapshot(tables);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restore(tables, fixture);
        receipt(u"0001"_s, u"N"_s, kSubLines);
        // Arranged after the receipt is stored, because some cases change its lines and an update
        // made earlier would find no rows. The confirm has to follow directly, as the settings are
        // read by that run.
        c.arrange();
        const EngineRun run = confirmBy<TxnMOCI06>(kSubReceipt, { u"SR01"_s, u"0001"_s });
        EXPECT_EQ(run.result, c.status == u"Y"_s) << run.errors.toStdString();
        // A bill not made (by its settings) or not confirmed never undoes the receipt.
        EXPECT_EQ(value(u"SELECT TH023 FROM MOCTH"_s), c.status);
        EXPECT_EQ(run.returned, c.returned);
        // An empty list here proves that no bill header was stored at all. The check after it uses
        // value(0), which gives an empty string for an empty list, so cases without a bill expect
        // no billed line instead of reading past the end.
        EXPECT_EQ(rowList(u"SELECT TA002,TA024 FROM ACPTA ORDER BY TA002"_s), c.bills);
        // A confirmed bill takes the receipt's lines.
        EXPECT_EQ(value(u"SELECT COUNT(*) FROM MOCTI WHERE TI038='Y'"_s),
            c.bills.value(0).endsWith(u"|Y"_s) ? u"4"_s : u"0"_s);
    }
}

// Whichever run brings a receipt, its last inspected line or a return to "Y"
// writes its payable bill, once, though it posts no line: after a failed
// final status, a run killed inside it, or two processes at once.
TEST_F(SubcontractPostingTest, TheRunThatConfirmsADocumentBillsItOnce)
{
    // One query for all three documents, so "once" means the same for each: exactly one bill
    // header, with its type, number, date and both status columns.
    const QString bill = u"SELECT TA001,TA002,TA003,TA024,TA037 FROM ACPTA"_s;
    const Snapshot fixture = snapshot(kSubTables);
    {
        SCOPED_TRACE("a receipt");
        receipt(u"0001"_s, u"N"_s, kSubLines);
        expectBilledOnce({ kSubReceipt, { u"SR01"_s, u"0001"_s }, kSubTables, u"MOCTH"_s, u"TH023"_s, bill,
            u"SubcontractChild.DISABLED_ConfirmsTheReceipt"_s });
    }
    restore(kSubTables, fixture);
    {
        SCOPED_TRACE("the last inspected line");
        receipt(u"0001"_s, u"N"_s, { kSubLines[0], kSubLines[2] });
        sql(u"UPDATE MOCTI SET TI037='Y' WHERE TI003='0003'"_s);
        expectBilledOnce({ kSubLine, { u"SR01"_s, u"0001"_s, u"0001"_s }, kSubTables, u"MOCTH"_s, u"TH023"_s,
            bill, u"SubcontractChild.DISABLED_ConfirmsTheLastLine"_s });
    }
    restore(kSubTables, fixture);
    {
        SCOPED_TRACE("a return");
        // The return takes quantity back from work order A1, so A1 is first given a finished
        // quantity of 12 to take it from.
        sql(u"UPDATE MOCTA SET TA011='Y',TA017=12 WHERE TA002='A1'"_s);
        returnSlip(u"N"_s);
        expectBilledOnce({ kSubReturn, { u"SK01"_s, u"0001"_s }, kSubTables, u"MOCTK"_s, u"TK021"_s, bill,
            u"SubcontractChild.DISABLED_ConfirmsTheReturn"_s });
    }
}

// Bodies for a separate process, named as strings in the test above; renaming one here means
// changing its string too. The DISABLED_ prefix keeps googletest from running them in an ordinary
// pass, where no document would have been prepared. They use TEST and not TEST_F, so the fixture's
// set-up does not run in the child.
TEST(SubcontractChild, DISABLED_ConfirmsTheReceipt)
{
    childConfirms<TxnMOCI06>(kSubReceipt, { u"SR01"_s, u"0001"_s });
}

TEST(SubcontractChild, DISABLED_ConfirmsTheLastLine)
{
    childConfirms<TxnMOCI11>(kSubLine, { u"SR01"_s, u"0001"_s, u"0001"_s });
}

TEST(SubcontractChild, DISABLED_ConfirmsTheReturn)
{
    childConfirms<TxnMOCI07>(kSubReturn, { u"SK01"_s, u"0001"_s });
}

// A held line keeps its own receipt from a bill, not the later receipts of the run.
TEST_F(SubcontractPostingTest, AHeldLineKeepsOnlyItsOwnReceiptFromABill)
{
    // Both receipts carry a single line and are confirmed in one run over the range 0001 to 0002.
    // Having the held one first and then second catches a stop that ends the whole run as well as
    // one that is forgotten for the next receipt. The bill is number 0001 both times, so the held
    // receipt uses up no number.
    const struct Case {
        const char *name;
        QString held; // the receipt with a held line
        QStringList bills; // TA002|the receipt billed
    } cases[] = {
        { "the first held: the second billed", u"0001"_s, { u"0001|0002"_s } },
        { "the second held: the first billed", u"0002"_s, { u"0001|0001"_s } },
    };
    const Snapshot fixture = snapshot(kSubTables);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restore(kSubTables, fixture);
        receipt(u"0001"_s, u"N"_s, { kSubLines[2] });
        receipt(u"0002"_s, u"N"_s, { kSubLines[2] });
        sql(u"UPDATE MOCTI SET TI033='Y' WHERE TI002='"_s + c.held + u'\'');
        const ConfirmOutcome out = confirmBatch(kSubReceipt, true, u"SR01"_s, range(u"0001"_s, u"0002"_s));
        EXPECT_TRUE(out.verdict) << out.errMsg.toStdString();
        EXPECT_EQ(rowList(u"SELECT TH023 FROM MOCTH ORDER BY TH002"_s), (QStringList { u"Y"_s, u"Y"_s }));
        EXPECT_EQ(rowList(u"SELECT TB002,TB006 FROM ACPTB ORDER BY TB002"_s), c.bills);
    }
}

// A receipt and a return failing at a middle line end as clean runs (their
// types make no bill: a billed document is not un-confirmed).
TEST_F(SubcontractPostingTest, APartlyPostedDocumentEndsRight)
{
    // Done before the snapshot so that it holds for both halves of the test. With a bill type left
    // in place the first confirm would make a bill, and the un-confirm would then be refused for
    // that reason instead of failing at the line.
    sql(u"UPDATE CMSMQ SET MQ021='' WHERE MQ001 IN ('SR01','SK01')"_s);
    const Snapshot fixture = snapshot(kSubTables);
    {
        SCOPED_TRACE("a receipt");
        receipt(u"0001"_s, u"N"_s, { kSubLines[0], kSubLines[1], kSubLines[2] });
        expectPartlyPostedEndsRight({ kSubReceipt, { u"SR01"_s, u"0001"_s }, kSubTables, {},
            [this](bool) {
                failWrites(u"MOCTI"_s, u"UPDATE"_s, u"NEW.TI003='0002' AND NEW.TI037<>OLD.TI037"_s);
            },
            u"SELECT TH023 FROM MOCTH"_s });
    }
    restore(kSubTables, fixture);
    {
        SCOPED_TRACE("a return");
        returnSlip(u"N"_s);
        expectPartlyPostedEndsRight({ kSubReturn, { u"SK01"_s, u"0001"_s }, kSubTables, {},
            [this](bool) {
                failWrites(u"MOCTL"_s, u"UPDATE"_s, u"NEW.TL003='0002' AND NEW.TL024<>OLD.TL024"_s);
            },
            u"SELECT TK021 FROM MOCTK"_s });
    }
}

// Each row breaks one rule on an otherwise good receipt and names the exact refusal, while its
// neighbour often sits just inside the limit: a line dated 20240229 is refused and one dated
// 20240301 passes; completion on 20240229 is refused, but 20240320 passes because only the months
// are compared.
TEST_F(SubcontractPostingTest, ChecksRefuseAReceipt)
{
    struct Case {
        const char *name;
        bool confirm;
        std::function<void()> arrange;
        QString message; // empty: passes
        QString date = u"20240305"_s;
        QMap<QString, QString> cmsma = {};
    };
    const QString bill = u"此來源單據已在結帳單 7300-B1-0001 中結帳!"_s;
    // The helpers build closures that run later, inside the check loop. The inner lambda copies
    // its arguments by value because the references would be dead by then; keep that when adding a
    // helper.
    const auto line = [&](const QString &xSet, const QString &xSeq) {
        return
            [this, xSet, xSeq] { sql(u"UPDATE MOCTI SET "_s + xSet + u" WHERE TI003='"_s + xSeq + u'\''); };
    };
    const auto completedIn = [&](const QString &xDay) {
        return
            [this, xDay] { sql(u"UPDATE MOCTA SET TA011='y',TA014='"_s + xDay + u"' WHERE TA002='A1'"_s); };
    };
    const auto billed = [&](const QString &xVoid) {
        return [this, xVoid] {
            rows(u"ACPTA"_s, u"TA001,TA002,TA024"_s, { { u"7300"_s, u"B1"_s, xVoid } });
            rows(u"ACPTB"_s, u"TB001,TB002,TB003,TB004,TB005,TB006,TB012"_s,
                { { u"7300"_s, u"B1"_s, u"0001"_s, u"3"_s, u"SR01"_s, u"0001"_s, u"N"_s } });
        };
    };
    const QList<Case> cases {
        { "the earliest line on Sys013", true, line(u"TI018='20240229'"_s, u"0004"_s),
            u"驗收日期需大於等於庫存現行年月及大於帳務凍結日期!"_s },
        { "the earliest line on the stock month's first day", true, line(u"TI018='20240301'"_s, u"0004"_s),
            QString() },
        { "a lot to be entered", true, line(u"TI010='********************'"_s, u"0002"_s),
            u"單身仍有批號未輸入!"_s },
        { "a work order completed in an earlier month", true, completedIn(u"20240229"_s),
            u"入庫月份不可大於此製令之完工月份"_s },
        { "completed in the receipt's month", true, completedIn(u"20240320"_s), QString() },
        { "un-confirm of a journalised line", false, line(u"TI042='Y'"_s, u"0003"_s),
            u"已有分錄,不可取消確認!"_s },
        { "un-confirm of a billed receipt", false, billed(u"N"_s), bill },
        { "un-confirm of a returned receipt", false,
            [&] {
                // The return is still unconfirmed (TL024 is N), and yet it blocks the un-confirm:
                // it is enough that a return line names the receipt in TL026 and TL027.
                rows(u"MOCTL"_s, u"TL001,TL002,TL003,TL024,TL026,TL027"_s,
                    { { u"SK01"_s, u"0009"_s, u"0001"_s, u"N"_s, u"SR01"_s, u"0001"_s } });
            },
            u"已執行託外退貨作業，不可取消確認 !"_s },
        { "un-confirm with rejected goods sent back", false,
            [&] {
                rows(u"MOCTJ"_s, u"TJ001,TJ002,TJ003,TJ004"_s,
                    { { u"RJ01"_s, u"SR01"_s, u"0001"_s, u"0002"_s } });
            },
            u"此單據有驗退件退回資料,不可取消確認!"_s },
    };
    runChecks<Case>(kSubTables + QStringList { u"MOCTJ"_s }, cases, kSubReceipt, u"SELECT TH023 FROM MOCTH"_s,
        [&](const Case &c) {
            // For an un-confirm case the receipt is stored as already confirmed, without being
            // posted, so the stock and work orders do not reflect it. That is enough here, since
            // these cases are about the refusal and not about reversing anything.
            receipt(u"0001"_s, c.confirm ? u"N"_s : u"Y"_s, kSubLines);
            return u"SR01"_s;
        });
}

// ===== inspected lines

TEST_F(SubcontractPostingTest, InspectedLinesPostedOneAfterTheOther)
{
    // Copies of the kit's lines, changed only here. Inspection 1 means still waiting; setting
    // TI035 to 2 further down releases a line. The test relies on releasing them one at a time,
    // 0003 before 0001.
    Line first = kSubLines[0], second = kSubLines[2];
    first.inspection = second.inspection = u"1"_s;
    receipt(u"0001"_s, u"N"_s, { first, second });
    sql(u"UPDATE CMSMQ SET MQ015='Y' WHERE MQ001='7300'"_s);
    // Both wait for inspection: named, the receipt left open.
    const EngineRun whole = confirmBy<TxnMOCI06>(kSubReceipt, { u"SR01"_s, u"0001"_s });
    EXPECT_TRUE(whole.result) << whole.errors.toStdString();
    EXPECT_EQ(whole.returned, u"單身有待驗品號[序號:0001;0003]!\r"_s);
    EXPECT_EQ(row(u"SELECT TH003,TH023 FROM MOCTH"_s), u"20240305|N"_s);
    // A date of its own, earlier than any line, so that the next checks can tell whether the
    // header was dated: it must still be 20240302 after the first line and become 20240306 only
    // when the last one is posted.
    sql(u"UPDATE MOCTH SET TH003='20240302'"_s);

    // A line still waiting is not posted by its own run either.
    EXPECT_TRUE(confirm(kSubLine, { u"SR01"_s, u"0001"_s, u"0003"_s }, true, 0, QString()).verdict);
    EXPECT_EQ(rowList(u"SELECT TI037 FROM MOCTI ORDER BY TI003"_s), (QStringList { u"N"_s, u"N"_s }));

    // Inspection accepts one unit more at 7.5, with tax 0.38. The header still has the old totals
    // and must follow: quantity 1.25 + 4 = 5.25, amount 125.63 + 30 = 155.63, tax 6.28 + 1.51 =
    // 7.79. All four amount columns are moved together because the header sums the document and
    // the local amounts separately.
    sql(u"UPDATE MOCTI SET TI035='2',TI019=TI019+1,TI044=TI044+7.5,TI045=TI045+0.38,TI046=TI046+7.5,"
        "TI047=TI047+0.38 WHERE TI003='0003'"_s);
    const ConfirmOutcome one = confirm(kSubLine, { u"SR01"_s, u"0001"_s, u"0003"_s }, true, 0, QString());
    EXPECT_TRUE(one.verdict) << one.errMsg.toStdString();
    // Open with its own date; the header's totals follow the line.
    EXPECT_EQ(row(u"SELECT TH003,TH023,TH022,TH027,TH020 FROM MOCTH"_s), u"20240302|N|5.25|155.63|7.79"_s);
    EXPECT_EQ(rowList(u"SELECT TI037 FROM MOCTI ORDER BY TI003"_s), (QStringList { u"N"_s, u"Y"_s }));
    EXPECT_EQ(row(u"SELECT TA017 FROM MOCTA WHERE TA002='A1'"_s), u"6"_s);
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM ACPTA"_s), u"0"_s);

    sql(u"UPDATE MOCTI SET TI035='2' WHERE TI003='0001'"_s);
    const ConfirmOutcome last = confirm(kSubLine, { u"SR01"_s, u"0001"_s, u"0001"_s }, true, 0, QString());
    EXPECT_TRUE(last.verdict) << last.errMsg.toStdString();
    // Confirmed, dated by the latest line, and billed that day by a confirmed bill.
    EXPECT_EQ(row(u"SELECT TH003,TH023 FROM MOCTH"_s), u"20240306|Y"_s);
    EXPECT_EQ(bills(),
        QStringList {
            u"7300|0001|20240306|V001|Y|155.63|7.79|155.63|7.79|0001|3|SR01|0001|155.63|155.63|7.79"_s });
    EXPECT_EQ(
        rowList(u"SELECT TI037,TI038 FROM MOCTI ORDER BY TI003"_s), (QStringList { u"Y|Y"_s, u"Y|Y"_s }));
    // The run was given no date, so the stock ledger can only have taken 20240306 from the line's
    // own acceptance date.
    EXPECT_EQ(value(u"SELECT LA004 FROM INVLA WHERE LA008='0001'"_s), u"20240306"_s);
}

TEST_F(SubcontractPostingTest, AnInspectedLineRoundTrip)
{
    receipt(u"0001"_s, u"N"_s, { kSubLines[0], kSubLines[2] });
    sql(u"UPDATE MOCTI SET TI037='Y' WHERE TI003='0003'"_s);
    const QStringList left
        = roundTrip(kSubLine, { u"SR01"_s, u"0001"_s, u"0001"_s }, kSubTables, { u"MOCTI.TI043"_s }, [&] {
              EXPECT_EQ(row(u"SELECT TH003,TH023 FROM MOCTH"_s), u"20240306|Y"_s);
              // A1 completed by the boxes, their second quantity and both package quantities.
              EXPECT_EQ(workOrders(), (QStringList { u"A1|Y|17|3.5|1.5|0.25"_s, u"B1|3|1|0|0|0"_s }));
              sql(u"DELETE FROM ACPTB"_s);
              sql(u"DELETE FROM ACPTA"_s);
          });
    // The work order is back whole; the dates moved forward and the price row stays.
    EXPECT_EQ(left,
        (QStringList { u"INVMC[PLAIN|W1].MC012: 20240101 -> 20240306"_s,
            u"PURMA[V001].MA023: 20240301 -> 20240306"_s,
            u"MOCMA[PLAIN|P1|V001|BOX|NTD|20240306]: added"_s }));
}

// An inspected line posts in one step: a run failing at its work order
// leaves the receipt as it was.
TEST_F(SubcontractPostingTest, AFailedInspectedLineEndsRight)
{
    receipt(u"0001"_s, u"N"_s, { kSubLines[0], kSubLines[2] });
    expectPartlyPostedEndsRight({ .code = kSubLine,
        .keys = { u"SR01"_s, u"0001"_s, u"0001"_s },
        .tables = kSubTables,
        .failMiddleLine = [this](bool) { failWrites(u"MOCTA"_s, u"UPDATE"_s, u"1"_s); },
        .statusSql = u"SELECT TI037 FROM MOCTI WHERE TI003='0001'"_s,
        .oneStep = true });
}

// The same kinds of rule as for the receipt, but applied to the one line that is named: a bad date
// or a hold on 0003 does not stop 0001. The wording of some refusals differs between the two
// programs, so the texts are written out here and not shared.
TEST_F(SubcontractPostingTest, ChecksRefuseAnInspectedLine)
{
    struct Case {
        const char *name;
        bool confirm;
        std::function<void()> arrange;
        QString message; // empty: passes
        QString date = QString();
        QMap<QString, QString> cmsma = {};
    };
    const QList<Case> cases {
        { "the line on Sys013", true, [&] { sql(u"UPDATE MOCTI SET TI018='20240229' WHERE TI003='0001'"_s); },
            u"驗收日期需大於等於庫存現行年月及大於帳務凍結日期!"_s },
        { "another line's date is not looked at", true,
            [&] { sql(u"UPDATE MOCTI SET TI018='20240229' WHERE TI003='0003'"_s); }, QString() },
        { "a work order completed before the line's month", true,
            [&] { sql(u"UPDATE MOCTA SET TA011='Y',TA014='20240229' WHERE TA002='A1'"_s); },
            u"進貨月份不可大於此製令之完工月份!"_s },
        { "un-confirm of a held line", false,
            [&] { sql(u"UPDATE MOCTI SET TI033='Y' WHERE TI003='0001'"_s); },
            u"序號: 0001 已指定暫不付款!"_s },
        { "another line held", false, [&] { sql(u"UPDATE MOCTI SET TI033='Y' WHERE TI003='0003'"_s); },
            QString() },
        { "un-confirm of a returned line", false,
            [&] {
                rows(u"MOCTL"_s, u"TL001,TL002,TL003,TL024,TL026,TL027,TL028"_s,
                    { { u"SK01"_s, u"0009"_s, u"0001"_s, u"N"_s, u"SR01"_s, u"0001"_s, u"0001"_s } });
            },
            u"已執行託外進貨作業，不可取消確認 !"_s },
    };
    const QStringList tables = kSubTables + QStringList { u"MOCTJ"_s };
    const Snapshot fixture = snapshot(tables);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restore(tables, fixture);
        receipt(u"0001"_s, u"N"_s, { kSubLines[0], kSubLines[2] });
        if (!c.confirm)
            sql(u"UPDATE MOCTI SET TI037='Y' WHERE TI003='0001'"_s);
        c.arrange();
        expectChecked(confirm(kSubLine, { u"SR01"_s, u"0001"_s, u"0001"_s }, c.confirm, 0, c.date), c.confirm,
            c.message, u"SELECT TI037 FROM MOCTI WHERE TI003='0001'"_s);
    }
}

TEST_F(SubcontractPostingTest, TheTaxRoundingDifferenceIsSpreadOverTheReceiptsLines)
{
    const struct Case {
        const char *name;
        QString currency;
        double rate;
        QVariantList first, second; // TI044-TI047 of the lines 0001 and 0003
        QString fault; // a MOCTH update that fails (empty: none)
        bool verdict;
        QStringList lines; // TI044-TI047 after
        QString header; // TH027,TH020,TH031,TH032,TH023 after
    } cases[] = {
        { "a foreign receipt one cent low", u"USD"_s, 30, { 100, 5.01, 3000, 150.3 }, { 20, 1, 600, 30 },
            QString(), true, { u"100|5|3000|150"_s, u"20|1|600|30"_s }, u"120|6|3600|180|Y"_s },
        { "the local currency copies the line's amounts", u"NTD"_s, 1, { 100, 5.01, 99, 4 }, { 20, 1, 20, 1 },
            QString(), true, { u"100|5|100|5"_s, u"20|1|20|1"_s }, u"120|6|120|6|Y"_s },
        { "a negative difference larger than the line", u"NTD"_s, 1, { 2, 0.6, 2, 0.6 }, { 2, 0.5, 2, 0.5 },
            QString(), true, { u"2|0|2|0"_s, u"2|0.2|2|0.2"_s }, u"4|0.2|4|0.2|Y"_s },
        { "an error rolls it back whole", u"USD"_s, 30, { 100, 5.01, 3000, 150.3 }, { 20, 1, 600, 30 },
            u"NEW.TH020<6.005"_s, false, { u"100|5.01|3000|150.3"_s, u"20|1|600|30"_s },
            u"120|6.01|3600|180.3|U"_s },
        { "a currency without decimals keeps its amounts", u"JPY"_s, 1, { 100, 5.01, 3000, 150.3 },
            { 20, 1, 600, 30 }, QString(), true, { u"100|5.01|3000|150.3"_s, u"20|1|600|30"_s },
            u"120|6.01|3600|180.3|Y"_s },
    };
    const Snapshot fixture = snapshot(kSubTables);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restore(kSubTables, fixture);
        // Sets MA006 for every case. It is made after the restore and before the confirm, and the
        // currency then decides the result: the same amounts that are corrected for USD stay as
        // they are for JPY.
        setCMSMA(common({ { u"MA006"_s, u"1"_s } }));
        receipt(u"0001"_s, u"N"_s, { kSubLines[0], kSubLines[2] });
        // The line 0003 posted already.
        sql(u"UPDATE MOCTI SET TI037='Y' WHERE TI003='0003'"_s);
        // Currency and rate are set on the stored receipt, with 0003 already posted. Posting 0001
        // therefore completes the receipt, and that is the moment when the difference is spread.
        sql(u"UPDATE MOCTH SET TH007='"_s + c.currency + u"',TH008="_s + QString::number(c.rate));
        for (const auto &[seq, values] :
            { std::pair { u"0001"_s, c.first }, std::pair { u"0003"_s, c.second } })
            sql(u"UPDATE MOCTI SET TI044=%1,TI045=%2,TI046=%3,TI047=%4 WHERE TI003='%5'"_s.arg(
                values[0].toString(), values[1].toString(), values[2].toString(), values[3].toString(), seq));
        // The fault fires only on the header update that lowers the tax from 6.01 to 6, because
        // the earlier total of 6.01 is above 6.005. The lines' corrections must be undone with it:
        // both keep their old amounts and the receipt stays at U.
        if (!c.fault.isEmpty())
            failWrites(u"MOCTH"_s, u"UPDATE"_s, c.fault);
        const ConfirmOutcome out = confirm(kSubLine, { u"SR01"_s, u"0001"_s, u"0001"_s }, true, 0, QString());
        EXPECT_EQ(out.verdict, c.verdict) << out.errMsg.toStdString();
        EXPECT_EQ(rowList(u"SELECT TI044,TI045,TI046,TI047 FROM MOCTI ORDER BY TI003"_s), c.lines);
        EXPECT_EQ(row(u"SELECT TH027,TH020,TH031,TH032,TH023 FROM MOCTH"_s), c.header);
    }
}

// ===== the return

TEST_F(SubcontractPostingTest, AReturnRoundTrip)
{
    // A1 completed with 12, 0.5; B1 with 3.
    sql(u"UPDATE MOCTA SET TA011='Y',TA017=12 WHERE TA002='A1'"_s);
    // Finished quantities for the return to reduce: A1 goes from 12 down to 1, and B1 from 3 to
    // 1.5 by the lot's line.
    sql(u"UPDATE MOCTA SET TA017=3 WHERE TA002='B1'"_s);
    returnSlip(u"N"_s);
    const QStringList left = roundTrip(kSubReturn, { u"SK01"_s, u"0001"_s }, kSubTables, { u"MOCTK.TK028"_s }, [&] {
        EXPECT_EQ(rowList(u"SELECT MB001,MB064,MB065,MB089 FROM INVMB ORDER BY MB001"_s),
            (QStringList { u"LOT|98.5|985|0"_s, u"NS|0|0|0"_s, u"PLAIN|41|487.5|4.75"_s }));
        EXPECT_EQ(rowList(u"SELECT MC001,MC002,MC007,MC008,MC014 FROM INVMC ORDER BY MC001,MC002"_s),
            (QStringList { u"LOT|W1|98.5|985|0"_s, u"PLAIN|W1|21|247.5|3.75"_s, u"PLAIN|W2|20|0|0"_s }));
        // Out at the monthly cost, the lot at its standard cost.
        EXPECT_EQ(materialLedger(),
            (QStringList { u"PLAIN|-1|0001|W1|甲加工廠|9|12.5|112.5|1|Y||90|18|4.5|0|0.25"_s,
                u"LOT|-1|0002|W1|甲加工廠|1.5|10|15|1|R|L1|15|0|0|0|0"_s }));
        EXPECT_EQ(rowList(u"SELECT MF002,MF004,MF006,MF008,MF010,MF013 FROM INVMF WHERE MF004='SK01'"_s),
            QStringList { u"L1|SK01|0002|-1|1.5|WO52B1"_s });
        // A1 falls back below its planned quantity.
        EXPECT_EQ(workOrders(), (QStringList { u"A1|3|1|0.5|0.75|0"_s, u"B1|3|1.5|0|0|0"_s }));
        // The bill of kind 4 with the return's amounts negated.
        EXPECT_EQ(bills(),
            QStringList {
                u"7400|0001|20240305|V001|N|-148.63|-7.43|-148.63|-7.43|0001|4|SK01|0001|-148.63|-148.63|-7.43"_s });
        sql(u"DELETE FROM ACPTB"_s);
        sql(u"DELETE FROM ACPTA"_s);
    });
    EXPECT_EQ(left, QStringList {});
}

TEST_F(SubcontractPostingTest, WhichReturnsGetABill)
{
    const struct Case {
        const char *name;
        std::function<void()> arrange;
        bool verdict;
        QString status; // TK021 after
        QStringList bills; // TA002|TA024
        QString billed; // TL025 of the lines
    } cases[] = {
        { "confirmed by the bill type", [&] { sql(u"UPDATE CMSMQ SET MQ015='Y' WHERE MQ001='7400'"_s); },
            true, u"Y"_s, { u"0001|Y"_s }, u"Y"_s },
        { "a live bill line",
            [&] {
                rows(u"ACPTB"_s, u"TB001,TB002,TB003,TB004,TB005,TB006,TB012"_s,
                    { { u"7400"_s, u"B0"_s, u"0001"_s, u"4"_s, u"SK01"_s, u"0001"_s, u"N"_s } });
            },
            true, u"Y"_s, {}, u"N"_s },
        { "no line to post", [&] { sql(u"UPDATE MOCTL SET TL025='Y'"_s); }, true, u"Y"_s, {}, u"Y"_s },
        { "a line that fails leaves it in process",
            [&] { failWrites(u"INVLA"_s, u"INSERT"_s, u"NEW.LA008='0002'"_s); }, false, u"U"_s, {}, u"N"_s },
    };
    const QStringList tables = kSubTables + QStringList { u"CMSMQ"_s };
    const Snapshot fixture = snapshot(tables);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restore(tables, fixture);
        sql(u"UPDATE MOCTA SET TA011='Y',TA017=12 WHERE TA002='A1'"_s);
        returnSlip(u"N"_s);
        c.arrange();
        const ConfirmOutcome out = confirm(kSubReturn, { u"SK01"_s, u"0001"_s }, true, 0);
        EXPECT_EQ(out.verdict, c.verdict) << out.errMsg.toStdString();
        EXPECT_EQ(value(u"SELECT TK021 FROM MOCTK"_s), c.status);
        EXPECT_EQ(rowList(u"SELECT TA002,TA024 FROM ACPTA ORDER BY TA002"_s), c.bills);
        // DISTINCT over all lines must give a single value, so a bill that marked only some of the
        // lines would fail here as well.
        EXPECT_EQ(rowList(u"SELECT DISTINCT TL025 FROM MOCTL"_s), QStringList { c.billed });
    }
}

TEST_F(SubcontractPostingTest, ChecksRefuseAReturn)
{
    // Here the date checked is the one the run is given, not a date on the lines, so the limit
    // cases vary the date field: 20240301 passes and 20240229 is refused.
    struct Case {
        const char *name;
        bool confirm;
        std::function<void()> arrange;
        QString message; // empty: passes
        QString date = u"20240305"_s;
        QMap<QString, QString> cmsma = {};
    };
    const auto slipLine = [&](const QString &xSet, const QString &xSeq) {
        return
            [this, xSet, xSeq] { sql(u"UPDATE MOCTL SET "_s + xSet + u" WHERE TL003='"_s + xSeq + u'\''); };
    };
    // The day is put into the statement as it stands, so the caller supplies the SQL quotes. That
    // lets the cases tell an empty date, which is refused like an early month, from NULL, which
    // passes.
    const auto completed = [&](const QString &xDay) {
        return [this, xDay] { sql(u"UPDATE MOCTA SET TA011='Y',TA014="_s + xDay + u" WHERE TA002='A1'"_s); };
    };
    // The shortages are set just above what is held. 2.75 boxes of 12 are 33 pieces against 30 in
    // W1, so the quantity has to be converted before it is compared. 150 exceeds the 100 of the
    // lot item, and the message names both the warehouse and the lot. 4.5 packages exceed the 4 in
    // W1, but are refused only with MA024 set to 3.
    const QList<Case> cases {
        { "on the stock month's first day", true, [] {}, QString(), u"20240301"_s },
        { "on Sys013", true, [] {}, u"退貨日期需大於等於庫存現行年月及大於帳務凍結日期!"_s, u"20240229"_s },
        { "more than in stock", true, slipLine(u"TL007=2.75"_s, u"0001"_s),
            kStockText.arg(u"[PLAIN/W1]"_s, QString()) },
        { "more of a lot than it holds", true, slipLine(u"TL007=150"_s, u"0002"_s),
            kStockText.arg(u"[LOT/W1]"_s, u"[LOT/W1/L1]"_s) },
        { "packages short are looked at in mode 3 only", true, slipLine(u"TL033=4.5"_s, u"0001"_s),
            QString() },
        { "packages short in mode 3", true, slipLine(u"TL033=4.5"_s, u"0001"_s),
            kPackText.arg(QString(), QString(), u"[PLAIN/W1]"_s, QString()), u"20240305"_s,
            { { u"MA024"_s, u"3"_s } } },
        { "a lot to be entered", true, slipLine(u"TL014='********************'"_s, u"0001"_s),
            u"單身仍有批號未輸入!"_s },
        { "a work order completed in an earlier month", true, completed(u"'20240229'"_s),
            u"退貨月份不可大於此製令之完工月份"_s },
        { "a work order completed without date", true, completed(u"''"_s),
            u"退貨月份不可大於此製令之完工月份"_s },
        { "a work order completed on no known date", true, completed(u"NULL"_s), QString() },
        { "un-confirm of a journalised return", false, [&] { sql(u"UPDATE MOCTK SET TK025='Y'"_s); },
            u"已有分錄,不可取消確認!"_s },
        { "un-confirm of a billed return", false,
            [&] {
                rows(u"ACPTA"_s, u"TA001,TA002,TA024"_s, { { u"7400"_s, u"B1"_s, u"N"_s } });
                rows(u"ACPTB"_s, u"TB001,TB002,TB003,TB004,TB005,TB006,TB012"_s,
                    { { u"7400"_s, u"B1"_s, u"0001"_s, u"4"_s, u"SK01"_s, u"0001"_s, u"N"_s } });
            },
            u"此來源單據已在結帳單 7400-B1-0001 中結帳!"_s },
    };
    runChecks<Case>(kSubTables, cases, kSubReturn, u"SELECT TK021 FROM MOCTK"_s, [&](const Case &c) {
        // A1 is given its finished quantity before the case's own change is made, so a case that
        // sets a completion date works on a completed order and is judged by that date alone.
        sql(u"UPDATE MOCTA SET TA011='Y',TA017=12 WHERE TA002='A1'"_s);
        returnSlip(c.confirm ? u"N"_s : u"Y"_s);
        return u"SK01"_s;
    });
}

} // namespace
} // namespace qntest
