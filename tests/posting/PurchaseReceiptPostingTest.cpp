// Purchase receipts confirmed and un-confirmed through the factory, whole as
// "TXNPURI09" and line by line after inspection as "TXNPURI13": the checks that
// refuse them, a receipt of every kind of line posted and taken back, lines
// waiting for inspection or changed meanwhile, the payable bill and the tax
// rounding spread of a receipt re-totalled line by line.
#include "PurchaseReceiptKit.h"
#include "posting/engines/ReceiptTotals.h"
#include "posting/engines/TxnPURI09.h"
#include "posting/engines/TxnPURI13.h"

#include <QFile>
#include <QProcess>
#include <QThread>

using namespace Qt::StringLiterals;

namespace qntest {
namespace {

// The code picks the engine the factory makes, and the keys passed with it must fit: kWhole goes
// with the receipt's type and number, kLine adds the line's sequence as a third key. The killed
// child below also registers its own engine under kWhole.
const QString kWhole = u"TXNPURI09"_s;
const QString kLine = u"TXNPURI13"_s;

// Base of both fixtures here: the whole-receipt tests use it directly, and InspectedReceiptLines
// derives from it to get fromOn as well.
class PurchaseReceiptPostingTest : public PurchaseReceiptKit {
protected:
    // The arrangements of xBlockers from xFirst on, in their order.
    template<std::size_t N>
    static std::function<void()> fromOn(const std::function<void()> (&xBlockers)[N], std::size_t xFirst)
    {
        // The array is captured by reference and run later, so it must outlive the returned
        // function; the tests keep both as locals of the same body. xFirst is copied. With three
        // arrangements and xFirst 1, numbers 1 and 2 run; an xFirst of N or more arranges nothing.
        return [&xBlockers, xFirst] {
            for (std::size_t i = xFirst; i < N; ++i)
                xBlockers[i]();
        };
    }

    // The receipt 0001 confirmed by an engine of its own: its verdict, its
    // return text and its error text.
    EngineRun confirmWhole() { return confirmBy<TxnPURI09>(kWhole, { u"PR01"_s, u"0001"_s }); }
};

// ===== the whole receipt

// A receipt failing at a middle line ends as a clean run (its type makes no
// bill: a billed receipt is not un-confirmed).
TEST_F(PurchaseReceiptPostingTest, APartlyPostedReceiptEndsRight)
{
    sql(u"UPDATE CMSMQ SET MQ021='' WHERE MQ001='PR01'"_s);
    fullReceipt(u"N"_s);
    expectPartlyPostedEndsRight({ kWhole, { u"PR01"_s, u"0001"_s }, kTables, {},
        [this](bool) { failWrites(u"PURTH"_s, u"UPDATE"_s, u"NEW.TH003='0002' AND NEW.TH030<>OLD.TH030"_s); },
        u"SELECT TG013 FROM PURTG"_s });
}

// The lambda given to roundTrip looks at the receipt while it is confirmed, before it is taken
// back; the returned list names what still differs from the start. A change in what a posting
// writes therefore usually needs both parts of this test adjusted.
TEST_F(PurchaseReceiptPostingTest, AReceiptPostsEveryKindOfLineAndTakesItBack)
{
    fullReceipt(u"N"_s);
    // The stock, order, lending and ledger tables come back; the price list,
    // the supplier's date, the lot register and the item's last prices stay.
    const QStringList left = roundTrip(kWhole, { u"PR01"_s, u"0001"_s }, kTables, {}, [&] {
        EXPECT_EQ(row(u"SELECT TG003,TG013 FROM PURTG"_s), u"20240305|Y"_s);
        EXPECT_EQ(value(u"SELECT COUNT(*) FROM PURTH WHERE TH030='Y' AND TH038='U1'"_s), u"3"_s);
        // 18 pieces at the line's amount and its extra cost; the last prices per piece.
        EXPECT_EQ(
            rowList(u"SELECT MB001,MB048,MB049,MB050,MB064,MB065,MB089,MB102 FROM INVMB ORDER BY MB001"_s),
            (QStringList {
                u"A|NTD|8.375|8.375|28|251|0.5|N"_s, u"LOT|~|~|~|0|0|0|~"_s, u"NS|~|~|~|0|0|0|~"_s }));
        // 1.5 boxes of 12 are 18 pieces, so W1 goes from 10 to 28, and its amount from 100 to 251
        // by 150.75 plus the added 0.25. W2 has MC004 "2" and keeps a quantity but no amount. NS,
        // which is not kept in stock, gets no row.
        EXPECT_EQ(rowList(u"SELECT MC001,MC002,MC007,MC008,MC012,MC014 FROM INVMC ORDER BY MC001"_s),
            (QStringList { u"A|W1|28|251|20240305|0.5"_s, u"LOT|W2|2.25|0|20240304|0"_s }));
        // The unit cost is 151 / 18 = 8.38888..., kept to four decimals as 8.3889, while the
        // amount stays the exact 151. The line into W2 is entered with its quantity and lot but
        // with zero cost and amount. NS has no ledger row.
        EXPECT_EQ(rowList(u"SELECT LA001,LA004,LA005,LA008,LA009,LA010,LA011,LA012,LA013,LA014,LA015,LA016,"
                          "LA017,LA021 FROM INVLA ORDER BY LA008"_s),
            (QStringList { u"A|20240305|1|0001|W1|甲廠商|18|8.3889|151|1|Y||151|0.5"_s,
                u"LOT|20240304|1|0002|W2|甲廠商|2.25|0|0|1|Y|L1|0|0"_s }));
        // The last two dates are the TH036 and TH037 that lines() writes on each line. This lot
        // row survives the un-confirm, whereas the lot movement checked next does not.
        EXPECT_EQ(row(u"SELECT ME001,ME002,ME003,ME005,ME006,ME009,ME010 FROM INVME"_s),
            u"LOT|L1|20240304|PR01|0001|20240101|20240601"_s);
        EXPECT_EQ(row(u"SELECT MF001,MF002,MF004,MF006,MF007,MF008,MF010 FROM INVMF"_s),
            u"LOT|L1|PR01|0002|W2|1|2.25"_s);
        // The order line counts in its own unit, boxes: 1 received before plus 1.5 gives 2.5, not
        // 18 more pieces. That is short of the 5 ordered, so TD016 stays "N". The packages go from
        // 0 to 0.5.
        EXPECT_EQ(row(u"SELECT TD015,TD016,TD031 FROM PURTD"_s), u"2.5|N|0.5"_s);
        // The lending line had 2 units settled out of 20; the 2.25 of the lot item bring it to
        // 4.25.
        EXPECT_EQ(row(u"SELECT TG020,TG029 FROM INVTG"_s), u"4.25|0"_s);
        EXPECT_EQ(value(u"SELECT MA023 FROM PURMA"_s), u"20240305"_s);
        // A already has a price row for this supplier, currency and unit, so its price moves from
        // 99 to 100.5, per box as on the line. LOT and NS had none and get a new row each, dated
        // by their own line.
        EXPECT_EQ(rowList(u"SELECT MB001,MB004,MB008,MB011 FROM PURMB ORDER BY MB001"_s),
            (QStringList {
                u"A|BOX|20240305|100.5"_s, u"LOT|PCS|20240304|10.25"_s, u"NS|PCS|20240303|7.5"_s }));
        // The bill, dated by the last line, left unconfirmed by its type: voided
        // here so that the receipt can be taken back.
        EXPECT_EQ(row(u"SELECT TA001,TA002,TA003,TA004,TA024,TA037,TA038 FROM ACPTA"_s),
            u"7200|0001|20240303|V001|N|196.31|9.82"_s);
        EXPECT_EQ(row(u"SELECT TB003,TB004,TB005,TB006 FROM ACPTB"_s), u"0001|1|PR01|0001"_s);
        sql(u"UPDATE ACPTA SET TA024='V'"_s);
    });
    // The comparison is exact, so a value missing from this list has to be back where it was: the
    // quantities and amounts of A, the order line, the lending line, the ledger and the lot
    // movement are not in it. The row of LOT in W2 stays because the confirm created it.
    EXPECT_EQ(left,
        (QStringList { u"INVMB[A].MB048: <null> -> NTD"_s, u"INVMB[A].MB049: <null> -> 8.375"_s,
            u"INVMB[A].MB050: <null> -> 8.375"_s, u"INVMB[A].MB102: <null> -> N"_s,
            u"INVMC[A|W1].MC012: 20240101 -> 20240305"_s, u"INVMC[LOT|W2]: added"_s,
            u"PURMA[V001].MA023: 20240101 -> 20240305"_s,
            u"PURMB[A|V001|NTD|BOX|20240101].MB008: 20240101 -> 20240305"_s,
            u"PURMB[A|V001|NTD|BOX|20240101].MB009: 20240101 -> 20240305"_s,
            u"PURMB[A|V001|NTD|BOX|20240101].MB011: 99 -> 100.5"_s,
            u"PURMB[LOT|V001|NTD|PCS|20240304]: added"_s, u"PURMB[NS|V001|NTD|PCS|20240303]: added"_s,
            u"PURTH[PR01|0001|0001].TH038: <null> -> U1"_s, u"PURTH[PR01|0001|0002].TH038: <null> -> U1"_s,
            u"PURTH[PR01|0001|0003].TH038: <null> -> U1"_s, u"ACPTA[7200|0001]: added"_s,
            u"ACPTB[7200|0001|0001]: added"_s, u"INVME[LOT|L1]: added"_s }));
}

// A confirm killed right after the receipt's final status: the receipt never
// ends confirmed without its payable bill.
TEST_F(PurchaseReceiptPostingTest, AConfirmKilledAfterItsStatusLeavesTheReceiptWithItsBill)
{
    fullReceipt(u"N"_s);
    const QString folder = childFolder();
    // A marker left by an earlier run would satisfy the wait below at once, and the child would be
    // killed before it had posted anything. It has to go before the child starts.
    QFile::remove(folder + u"stopped"_s);
    const std::unique_ptr<QProcess> child
        = startChild(u"PurchaseReceiptChild.DISABLED_ConfirmsUntilKilled"_s);
    ASSERT_TRUE(child->waitForStarted());
    // The marker appears once the child has entered AfterMasterDone, so the kill cannot come
    // earlier than the committed final status. The wait gives up after 30 seconds.
    ASSERT_TRUE(waitForFile(folder + u"stopped"_s, 30000));
    child->kill();
    ASSERT_TRUE(child->waitForFinished(30000));
    EXPECT_EQ(value(u"SELECT TG013 FROM PURTG"_s), u"Y"_s);
    // The child never gets past AfterMasterDone, so a bill found here was written before that hook
    // was called. Moving the billing behind the hook would leave a confirmed receipt with no bill,
    // and this line would fail.
    EXPECT_EQ(rowList(u"SELECT TA001,TA002,TA024 FROM ACPTA"_s), QStringList { u"7200|0001|N"_s });
}

// The receipt engine of the child below: it stops for good once the
// receipt's final status is committed.
class ReceiptEngineThatStops : public TxnPURI09 {
public:
    explicit ReceiptEngineThatStops(const QString &xFolder) : m_folder(xFolder) { }
    // Nothing is passed on to the base class and the method never returns, so no step of the run
    // after this hook takes place in the child.
    void AfterMasterDone() override
    {
        // The marker must be written before the endless loop, as the parent waits for it. The file
        // name is appended as it stands, so m_folder has to match the parent's childFolder() to
        // the character.
        touchFile(m_folder + u"stopped"_s);
        for (;;)
            QThread::sleep(1);
    }

private:
    QString m_folder;
};

// The child of the test above: a confirm that is killed.
TEST(PurchaseReceiptChild, DISABLED_ConfirmsUntilKilled)
{
    // The DISABLED_ prefix keeps GoogleTest from running this in an ordinary run, where it would
    // hang for good. The parent test starts it by its full name given as a string, so a renamed
    // test must be renamed there too.
    PostingChild child;
    // The creator must be replaced before the call, so that the factory hands out the stopping
    // engine. The replacement lives in the child's process and does not reach the parent. The
    // lambda refers to the local child, which outlasts the call.
    SetTxnEngineCreator(
        kWhole, [&] { return std::unique_ptr<TbaseTxnDM>(new ReceiptEngineThatStops(child.folder)); });
    child.call(PostingKit::option(kWhole, { u"PR01"_s, u"0001"_s }, true, 0, u"20240305"_s));
    ADD_FAILURE() << "the run was not stopped";
}

// Whichever run brings the receipt to "Y" writes its payable bill, once,
// though it posts no line: after a failed final status, a run killed inside
// it, or two processes at once.
TEST_F(PurchaseReceiptPostingTest, TheRunThatConfirmsTheReceiptBillsItOnce)
{
    fullReceipt(u"N"_s);
    // The status watched is the header's TG013, since the bill belongs to the change of the
    // receipt to "Y" and not to the posting of a line. The query leaves out columns that are not
    // compared; the child is found by its test name in the last string.
    expectBilledOnce({ kWhole, { u"PR01"_s, u"0001"_s }, kTables, u"PURTG"_s, u"TG013"_s,
        u"SELECT TA001,TA002,TA003,TA024,TA037 FROM ACPTA"_s,
        u"PurchaseReceiptChild.DISABLED_ConfirmsForTheBill"_s });
}

TEST(PurchaseReceiptChild, DISABLED_ConfirmsForTheBill)
{
    childConfirms<TxnPURI09>(kWhole, { u"PR01"_s, u"0001"_s });
}

TEST_F(PurchaseReceiptPostingTest, ChecksRefuseAReceipt)
{
    struct Case {
        const char *name;
        bool confirm;
        std::function<void()> arrange; // on the receipt 0001 (confirmed for an un-confirm)
        QString message; // empty: passes
    };
    const QString dateText = u"驗收日期需大於等於庫存現行年月及大於帳務凍結日期!"_s;
    // The un-confirm's refusals in their order: each case adds the ones after it.
    const std::function<void()> blockers[] = {
        [&] { sql(u"UPDATE PURTH SET TH043='Y' WHERE TH003='0003'"_s); },
        [&] { sql(u"UPDATE PURTH SET TH026='Y' WHERE TH003='0002'"_s); },
        [&] {
            // A bill takes two rows: the header, whose TA024 tells whether it is void, and the
            // line, whose TB005 and TB006 point at the receipt. The expected message is built from
            // the line's key, 7200-B1-0001.
            rows(u"ACPTA"_s, u"TA001,TA002,TA024"_s, { { u"7200"_s, u"B1"_s, u"N"_s } });
            rows(u"ACPTB"_s, u"TB001,TB002,TB003,TB004,TB005,TB006,TB012"_s,
                { { u"7200"_s, u"B1"_s, u"0001"_s, u"1"_s, u"PR01"_s, u"0001"_s, u"N"_s } });
        },
        [&] {
            rows(u"PURTJ"_s, u"TJ001,TJ002,TJ003,TJ013,TJ014,TJ020"_s,
                { { u"PT01"_s, u"R1"_s, u"0001"_s, u"PR01"_s, u"0001"_s, u"N"_s } });
        },
        [&] {
            rows(u"PURTK"_s, u"TK001,TK002,TK003,TK004"_s, { { u"Q1"_s, u"PR01"_s, u"0001"_s, u"0002"_s } });
        },
    };
    // from(2) arranges the bill, the return and the inspection return together and expects the
    // message about the bill. With several reasons present, the message shows which check comes
    // first, so swapping two checks in the engine fails a case even though the receipt is still
    // refused.
    const auto from = [&](int xFirst) { return fromOn(blockers, xFirst); };
    const QList<Case> cases {
        { "the earliest line on the frozen date", true,
            [&] { sql(u"UPDATE PURTH SET TH014='20240229' WHERE TH003='0003'"_s); }, dateText },
        { "the earliest line before the stock month", false,
            [&] {
                // With the usual frozen date of 20240229 the line would be refused for that as
                // well. Moving it back to 20240101 leaves the stock month 202403 as the sole
                // reason: 29 February is after the frozen date but before the month. The next case
                // shows that 1 March passes.
                setCMSMA(parameters({ { u"MA013"_s, u"20240101"_s } }));
                sql(u"UPDATE PURTH SET TH014='20240229' WHERE TH003='0002'"_s);
            },
            dateText },
        { "the first day of the stock month", true,
            [&] {
                setCMSMA(parameters({ { u"MA013"_s, u"20240101"_s } }));
                sql(u"UPDATE PURTH SET TH014='20240301' WHERE TH003='0002'"_s);
            },
            QString() },
        { "lines without dates", true, [&] { sql(u"UPDATE PURTH SET TH014=NULL"_s); }, QString() },
        { "an offset amount equal within 1e-8", true, [&] { sql(u"UPDATE PURTG SET TG038=196.310000001"_s); },
            QString() },
        { "an offset amount larger", true, [&] { sql(u"UPDATE PURTG SET TG038=196.32"_s); },
            u"沖抵金額 不可大於 原幣貨款金額!"_s },
        { "an offset tax larger", true, [&] { sql(u"UPDATE PURTG SET TG039=9.83"_s); },
            u"沖抵稅額 不可大於 原幣稅額!"_s },
        { "journalised, and all the rest", false, from(0), u"已有分錄,不可取消確認!"_s },
        { "held, billed, returned, inspection returns", false, from(1), u"序號: 0002 已指定暫不付款!"_s },
        { "billed, returned, inspection returns", false, from(2),
            u"此來源單據已在結帳單 7200-B1-0001 中結帳!"_s },
        { "a void bill and its void line do not count", false,
            [&] {
                // The bill has to exist before it can be voided, so the arrangement is reused
                // first and the header's TA024 changed after it. The un-confirm then goes through,
                // which shows that the refusal depends on the bill's status and not on its mere
                // presence.
                blockers[2]();
                sql(u"UPDATE ACPTA SET TA024='V'"_s);
            },
            QString() },
        { "returned, inspection returns", false, from(3),
            u"此單據已有退貨單 :[ PT01-R1-0001 ]不可取消確認!"_s },
        { "a void return does not count", false,
            [&] {
                blockers[3]();
                sql(u"UPDATE PURTJ SET TJ020='V'"_s);
            },
            QString() },
        { "inspection returns", false, from(4), u"此單據有驗退件退回資料,不可取消確認!"_s },
    };
    // Taken before a receipt exists, so restoring it gives each case the bare installation, and
    // the receipt is written anew with the status the case needs.
    const Snapshot fixture = snapshot(kTables);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restore(kTables, fixture);
        // The parameters are not among kTables, so restoring the tables does not undo a case that
        // changed them. Without this line the frozen date of 20240101 would carry over into the
        // cases that follow.
        setCMSMA(parameters());
        fullReceipt(c.confirm ? u"N"_s : u"Y"_s);
        if (!c.confirm)
            sql(u"UPDATE CMSMQ SET MQ020='N' WHERE MQ001='PR01'"_s);
        c.arrange();
        const ConfirmOutcome out = confirm(kWhole, { u"PR01"_s, u"0001"_s }, c.confirm, 0);
        // An empty message stands for a case that must pass; otherwise this exact text is
        // expected. The header's TG013 is what shows whether the receipt changed.
        expectChecked(out, c.confirm, c.message, u"SELECT TG013 FROM PURTG"_s);
    }
}

// The lines give 150.75 + 23.06 + 22.5 = 196.31, tax 7.54 + 1.15 + 1.13 = 9.82, quantity 1.5 +
// 2.25 + 3 = 6.75 and packages 0.5. Quantities are rewritten only along with a wrong amount, so
// the zeros of the first case stay. In mode 2 each quantity loses its decimals before adding, 1 +
// 2 + 3 = 6, and the packages keep their 9.
TEST_F(PurchaseReceiptPostingTest, TheHeaderTotalsFollowTheLinesBeforeTheConfirm)
{
    const struct Case {
        const char *name;
        QString mode; // Sys024
        QString header; // the header's totals set before
        QString totals; // TG017,TG019,TG028,TG031,TG032,TG026,TG040 after
    } cases[] = {
        { "amounts agree: the quantities are left", u"1"_s, u"TG026=0,TG040=0"_s,
            u"196.31|9.82|196.31|196.31|9.82|0|0"_s },
        { "an amount differs: all of them and the quantities", u"1"_s, u"TG017=0,TG032=1,TG026=0,TG040=0"_s,
            u"196.31|9.82|196.31|196.31|9.82|6.75|0.5"_s },
        { "quantity mode 2: whole quantities, no packages", u"2"_s, u"TG028=0,TG026=0,TG040=9"_s,
            u"196.31|9.82|196.31|196.31|9.82|6|9"_s },
    };
    const Snapshot fixture = snapshot(kTables);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restore(kTables, fixture);
        setCMSMA(parameters({ { u"MA024"_s, c.mode } }));
        fullReceipt(u"N"_s);
        // The totals are spoilt after fullReceipt, which writes a header that already agrees with
        // its lines.
        sql(u"UPDATE PURTG SET "_s + c.header);
        ScopedCounters counters; // a failing counter skips its line, not the header
        counters.raise(u"QtyDToS"_s).raise(u"QtyAdd"_s);
        // The verdict is not looked at, because the failing counters disturb the posting of lines.
        // What counts is that the header was re-totalled all the same.
        confirm(kWhole, { u"PR01"_s, u"0001"_s }, true, 0);
        EXPECT_EQ(row(u"SELECT TG017,TG019,TG028,TG031,TG032,TG026,TG040 FROM PURTG"_s), c.totals);
    }
}

// Two open states are told apart: "N" when lines still wait for inspection, "U" when a line failed
// while others were posted. A failing line does not stop the later ones, hence N|Y|Y. Neither
// state gets a bill.
TEST_F(PurchaseReceiptPostingTest, LinesWaitingForInspectionOrChangedMeanwhileLeaveTheReceiptOpen)
{
    const struct Case {
        const char *name;
        std::function<void()> arrange;
        QString returned; // ReturnSeq
        QString status; // TG013
        QString lines; // TH030 of the three lines
        QString failing = {}; // a counter that fails
    } cases[] = {
        { "two lines waiting with a quantity",
            [&] { sql(u"UPDATE PURTH SET TH028='1' WHERE TH003 IN ('0002','0003')"_s); },
            u"單身有待驗品號[序號:0002;0003]!\r"_s, u"N"_s, u"Y|N|N"_s },
        { "a line waiting without any quantity is posted",
            [&] { sql(u"UPDATE PURTH SET TH028='1',TH015=0 WHERE TH003='0003'"_s); },
            u"帳單號碼: 7200-0001\r"_s, u"Y"_s, u"Y|Y|Y"_s },
        { "the item's stock changed after the line was prepared",
            [&] {
                rawSql(u"CREATE TRIGGER RECEIPT_BUMP AFTER UPDATE OF TH030 ON PURTH WHEN NEW.TH003='0001' "
                       "BEGIN UPDATE INVMB SET MB064=MB064+1 WHERE MB001='A'; END"_s);
            },
            QString(), u"U"_s, u"N|Y|Y"_s },
        // The price of the line in boxes is restated for its price row.
        { "a counter fails while a line is prepared", [] {}, QString(), u"U"_s, u"N|Y|Y"_s, u"ChangeTax"_s },
    };
    const Snapshot fixture = snapshot(kTables);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restore(kTables, fixture);
        fullReceipt(u"N"_s);
        c.arrange();
        ScopedCounters counters;
        if (!c.failing.isEmpty())
            counters.raise(c.failing);
        const EngineRun run = confirmWhole();
        // A trigger is not a row, so restoring the tables would leave it in place to spoil the
        // next case. IF EXISTS is there for the cases that create none.
        rawSql(u"DROP TRIGGER IF EXISTS RECEIPT_BUMP"_s);
        EXPECT_EQ(run.returned, c.returned);
        EXPECT_EQ(value(u"SELECT TG013 FROM PURTG"_s), c.status);
        EXPECT_EQ(rowList(u"SELECT TH030 FROM PURTH ORDER BY TH003"_s).join(u'|'), c.lines);
        EXPECT_EQ(value(u"SELECT COUNT(*) FROM ACPTA"_s), c.status == u"Y"_s ? u"1"_s : u"0"_s);
        // A line rolled back leaves the item as it was.
        if (c.status == u"U"_s) {
            EXPECT_EQ(row(u"SELECT MB064,MB065 FROM INVMB WHERE MB001='A'"_s), u"10|100"_s);
        }
    }
}

// Billing is separate from posting: a failed numbering, a held line, a live bill line or a type
// without bills leave the receipt at "Y" with no bill. A line already billed is different: it is
// not posted, so the receipt itself stays "N".
TEST_F(PurchaseReceiptPostingTest, WhichReceiptsGetABillAndWhichBillsAreConfirmed)
{
    const struct Case {
        const char *name;
        std::function<void()> arrange;
        QString bill; // TA024 of the bill, "-" for none
        QString status = u"Y"_s; // of the receipt
        QString returned = {}; // ReturnSeq without a bill
    } cases[] = {
        { "the bill type leaves it unconfirmed", [] {}, u"N"_s },
        { "the numbering fails",
            [&] { numberingAnswersError(u"7200"_s, u"ACPTA"_s, u"TA001"_s, u"TA002"_s); }, u"-"_s, u"Y"_s,
            u"取到的結帳單號為UnKnow 無法產生結帳單!!\r"_s },
        { "the bill type confirms it", [&] { sql(u"UPDATE CMSMQ SET MQ015='Y' WHERE MQ001='7200'"_s); },
            u"Y"_s },
        { "approval asked for the bill type",
            [&] {
                sql(u"UPDATE CMSMQ SET MQ015='Y' WHERE MQ001='7200'"_s);
                // Although the bill type has MQ015 "Y", an approval row for 7200 keeps the bill at
                // "N". The next case uses the type "****", which stands for every type, with "N",
                // and the bill is confirmed again.
                rows(u"ADMMQ"_s, u"MQ001,MQ002,MQ003"_s, { { u"ACPI02"_s, u"7200"_s, u"Y"_s } });
            },
            u"N"_s },
        { "no approval for any type",
            [&] {
                sql(u"UPDATE CMSMQ SET MQ015='Y' WHERE MQ001='7200'"_s);
                rows(u"ADMMQ"_s, u"MQ001,MQ002,MQ003"_s, { { u"ACPI02"_s, u"****"_s, u"N"_s } });
            },
            u"Y"_s },
        { "a receipt type without bills", [&] { sql(u"UPDATE CMSMQ SET MQ020='N' WHERE MQ001='PR01'"_s); },
            u"-"_s },
        { "a live bill line",
            [&] {
                // This bill line has no header in ACPTA, and it still keeps a second bill from
                // being made. Its number B0 keeps it apart from the 0001 a new bill would get.
                rows(u"ACPTB"_s, u"TB001,TB002,TB003,TB004,TB005,TB006,TB012"_s,
                    { { u"7200"_s, u"B0"_s, u"0001"_s, u"1"_s, u"PR01"_s, u"0001"_s, u"N"_s } });
            },
            u"-"_s },
        { "a held line", [&] { sql(u"UPDATE PURTH SET TH026='Y' WHERE TH003='0002'"_s); }, u"-"_s },
        { "a billed line is not posted", [&] { sql(u"UPDATE PURTH SET TH031='Y' WHERE TH003='0002'"_s); },
            u"-"_s, u"N"_s },
    };
    const Snapshot fixture = snapshot(kTables);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restore(kTables, fixture);
        fullReceipt(u"N"_s);
        c.arrange();
        const EngineRun run = confirmWhole();
        EXPECT_TRUE(run.result) << run.errors.toStdString();
        EXPECT_EQ(value(u"SELECT TG013 FROM PURTG"_s), c.status);
        const bool billed = c.bill != u"-"_s;
        // A new bill announces its number in the return text. Without one the text is empty,
        // except where the numbering failed and the text says so.
        EXPECT_EQ(run.returned, billed ? u"帳單號碼: 7200-0001\r"_s : c.returned);
        EXPECT_EQ(row(u"SELECT TA024 FROM ACPTA WHERE TA002='0001'"_s), c.bill);
        // A confirmed bill marks the receipt's lines billed.
        EXPECT_EQ(value(u"SELECT COUNT(*) FROM PURTH WHERE TH031='Y' AND TH039='7200'"_s),
            c.bill == u"Y"_s ? u"3"_s : u"0"_s);
    }
}

// The order line had 1 box received of 5. Adding 1.5 gives 2.5, which stays "N", or becomes a
// small "y" when the supplier's MA045 is "N". Starting from 3.5 the sum reaches 5 and the line
// closes with a capital "Y", so the two closings can be told apart.
TEST_F(PurchaseReceiptPostingTest, TheOrderLineClosesAndTheReceiptTakesItsDate)
{
    const struct Case {
        const char *name;
        std::function<void()> arrange;
        QString order; // TD015,TD016,TD031
        QString date; // TG003
    } cases[] = {
        { "short of the order", [] {}, u"2.5|N|0.5"_s, u"20240305"_s },
        { "short, from a supplier who closes short orders", [&] { sql(u"UPDATE PURMA SET MA045='N'"_s); },
            u"2.5|y|0.5"_s, u"20240305"_s },
        { "the whole order", [&] { sql(u"UPDATE PURTD SET TD015=3.5"_s); }, u"5|Y|0.5"_s, u"20240305"_s },
        { "the posting date kept without sys026",
            [&] {
                setCMSMA(parameters({ { u"MA026"_s, QString() } }));
            },
            u"2.5|N|0.5"_s, u"20240306"_s },
    };
    const Snapshot fixture = snapshot(kTables);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restore(kTables, fixture);
        setCMSMA(parameters());
        fullReceipt(u"N"_s);
        c.arrange();
        // The posting date of 6 March differs on purpose from the latest line date of 5 March. The
        // header's TG003 then shows which of the two was taken: the line's with MA026 at "1", the
        // posting date with it empty.
        const ConfirmOutcome out = confirm(kWhole, { u"PR01"_s, u"0001"_s }, true, 0, u"20240306"_s);
        EXPECT_TRUE(out.verdict) << out.errMsg.toStdString();
        EXPECT_EQ(row(u"SELECT TD015,TD016,TD031 FROM PURTD"_s), c.order);
        EXPECT_EQ(row(u"SELECT TG003,TG013 FROM PURTG"_s), c.date + u"|Y"_s);
    }
}

// ===== inspected lines

// The receipt 0002, a line at a time.
class InspectedReceiptLines : public PurchaseReceiptPostingTest {
protected:
    ConfirmOutcome inspect(const QString &xLine, bool xDo)
    {
        // The third key is the line's sequence, so each call confirms or un-confirms one line.
        // Whether the receipt as a whole changes depends on the lines that are still open.
        return confirm(kLine, { u"PR01"_s, u"0002"_s, xLine }, xDo, 0);
    }
};

TEST_F(InspectedReceiptLines, ALineRoundTrip)
{
    inspectedReceipt(u"N"_s);
    const QStringList left = roundTrip(kLine, { u"PR01"_s, u"0002"_s, u"0001"_s }, kTables, {}, [&] {
        // The other line is open: the receipt stays open, undated, without a bill.
        EXPECT_EQ(row(u"SELECT TG003,TG013 FROM PURTG"_s), u"20240301|N"_s);
        EXPECT_EQ(rowList(u"SELECT TH030 FROM PURTH ORDER BY TH003"_s), (QStringList { u"Y"_s, u"N"_s }));
        EXPECT_EQ(row(u"SELECT MB064,MB065,MB049 FROM INVMB WHERE MB001='A'"_s), u"28|251|8.375"_s);
        EXPECT_EQ(row(u"SELECT LA004,LA011,LA012,LA013,LA021 FROM INVLA"_s), u"20240306|18|8.3889|151|0.5"_s);
        EXPECT_EQ(row(u"SELECT TD015,TD016,TD031 FROM PURTD"_s), u"2.5|N|0.5"_s);
        EXPECT_EQ(value(u"SELECT MA023 FROM PURMA"_s), u"20240306"_s);
        EXPECT_EQ(value(u"SELECT COUNT(*) FROM ACPTA"_s), u"0"_s);
    });
    // Unlike the whole receipt, nothing is left of a bill and nothing had to be voided, since none
    // was made. The price list has no new row for NS, as its line was not touched.
    EXPECT_EQ(left,
        (QStringList { u"INVMB[A].MB048: <null> -> NTD"_s, u"INVMB[A].MB049: <null> -> 8.375"_s,
            u"INVMB[A].MB050: <null> -> 8.375"_s, u"INVMB[A].MB102: <null> -> N"_s,
            u"INVMC[A|W1].MC012: 20240101 -> 20240306"_s, u"PURMA[V001].MA023: 20240101 -> 20240306"_s,
            u"PURMB[A|V001|NTD|BOX|20240101].MB008: 20240101 -> 20240306"_s,
            u"PURMB[A|V001|NTD|BOX|20240101].MB009: 20240101 -> 20240306"_s,
            u"PURMB[A|V001|NTD|BOX|20240101].MB011: 99 -> 100.5"_s,
            u"PURTH[PR01|0002|0001].TH038: <null> -> U1"_s }));
}

// An inspected line posts in one step: a run failing at the item's stock
// leaves the receipt as it was.
TEST_F(InspectedReceiptLines, AFailedLineEndsRight)
{
    inspectedReceipt(u"N"_s);
    expectPartlyPostedEndsRight({ .code = kLine,
        .keys = { u"PR01"_s, u"0002"_s, u"0001"_s },
        .tables = kTables,
        .failMiddleLine = [this](bool) { failWrites(u"INVMB"_s, u"UPDATE"_s, u"NEW.MB001='A'"_s); },
        .statusSql = u"SELECT TH030 FROM PURTH WHERE TH003='0001'"_s,
        .oneStep = true });
}

// The receipt's last open line: whichever run of it brings the receipt to
// "Y" writes the bill, once.
TEST_F(InspectedReceiptLines, TheRunThatConfirmsTheReceiptBillsItOnce)
{
    inspectedReceipt(u"N"_s);
    const ConfirmOutcome first = inspect(u"0002"_s, true);
    ASSERT_TRUE(first.verdict) << first.errMsg.toStdString();
    expectBilledOnce({ kLine, { u"PR01"_s, u"0002"_s, u"0001"_s }, kTables, u"PURTG"_s, u"TG013"_s,
        u"SELECT TA001,TA002,TA003,TA024,TA037 FROM ACPTA"_s,
        u"InspectedReceiptChild.DISABLED_ConfirmsForTheBill"_s });
}

TEST(InspectedReceiptChild, DISABLED_ConfirmsForTheBill)
{
    childConfirms<TxnPURI13>(kLine, { u"PR01"_s, u"0002"_s, u"0001"_s });
}

TEST_F(InspectedReceiptLines, TheLastOpenLineConfirmsTheReceiptAndMakesItsBill)
{
    inspectedReceipt(u"N"_s);
    sql(u"UPDATE CMSMQ SET MQ015='Y' WHERE MQ001='7200'"_s);
    const ConfirmOutcome first = inspect(u"0002"_s, true);
    EXPECT_TRUE(first.verdict) << first.errMsg.toStdString();
    EXPECT_EQ(row(u"SELECT TG003,TG013 FROM PURTG"_s), u"20240301|N"_s);
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM ACPTA"_s), u"0"_s);
    // Posted on its own acceptance date.
    EXPECT_EQ(row(u"SELECT MB008,MB014 FROM PURMB WHERE MB001='NS'"_s), u"20240304|20240304"_s);

    const ConfirmOutcome second = inspect(u"0001"_s, true);
    EXPECT_TRUE(second.verdict) << second.errMsg.toStdString();
    EXPECT_EQ(row(u"SELECT TG003,TG013 FROM PURTG"_s), u"20240306|Y"_s);
    // The bill, dated by the latest line, confirmed by its type.
    EXPECT_EQ(row(u"SELECT TA001,TA002,TA003,TA024,TA037,TA038 FROM ACPTA"_s),
        u"7200|0001|20240306|Y|173.25|8.67"_s);
    // Confirming the bill marks both lines, including 0002, which an earlier run had posted. The
    // bill covers the whole receipt and not just the line that completed it.
    EXPECT_EQ(rowList(u"SELECT TH031,TH039,TH040 FROM PURTH ORDER BY TH003"_s),
        (QStringList { u"Y|7200|0001"_s, u"Y|7200|0001"_s }));
}

TEST_F(InspectedReceiptLines, ChecksRefuseALine)
{
    const std::function<void()> blockers[] = {
        [&] { sql(u"UPDATE PURTH SET TH043='Y' WHERE TH003='0001'"_s); },
        [&] { sql(u"UPDATE PURTH SET TH026='Y' WHERE TH003='0001'"_s); },
        [&] {
            rows(u"ACPTA"_s, u"TA001,TA002,TA024"_s, { { u"7200"_s, u"B1"_s, u"N"_s } });
            rows(u"ACPTB"_s, u"TB001,TB002,TB003,TB004,TB005,TB006,TB007,TB012"_s,
                { { u"7200"_s, u"B1"_s, u"0001"_s, u"1"_s, u"PR01"_s, u"0002"_s, QString(), u"N"_s } });
        },
        [&] {
            rows(u"PURTK"_s, u"TK001,TK002,TK003,TK004"_s, { { u"Q1"_s, u"PR01"_s, u"0002"_s, u"0001"_s } });
        },
    };
    const auto from = [&](int xFirst) { return fromOn(blockers, xFirst); };
    const struct Case {
        const char *name;
        bool confirm;
        std::function<void()> arrange;
        QString message;
    } cases[] = {
        { "the line on the frozen date", true,
            [&] { sql(u"UPDATE PURTH SET TH014='20240229' WHERE TH003='0001'"_s); },
            u"驗收日期需大於等於庫存現行年月及大於帳務凍結日期!"_s },
        { "another line's date is not looked at", true,
            [&] { sql(u"UPDATE PURTH SET TH014='20240229' WHERE TH003='0002'"_s); }, QString() },
        { "journalised, and all the rest", false, from(0), u"已有分錄,不可取消確認!"_s },
        { "held, billed, inspection returns", false, from(1), u"序號: 0001 已指定暫不付款!"_s },
        { "on a bill of the whole receipt", false, from(2), u"此來源單據已在結帳單 7200-B1-0001 中結帳!"_s },
        { "on a bill of another line", false,
            [&] {
                blockers[2]();
                sql(u"UPDATE ACPTB SET TB007='0002'"_s);
            },
            QString() },
        { "inspection returns", false, from(3), u"此單據有驗退件退回資料,不可取消確認!"_s },
        { "another line journalised, held and returned", false,
            [&] {
                sql(u"UPDATE PURTH SET TH043='Y',TH026='Y' WHERE TH003='0002'"_s);
                rows(u"PURTK"_s, u"TK001,TK002,TK003,TK004"_s,
                    { { u"Q1"_s, u"PR01"_s, u"0002"_s, u"0002"_s } });
            },
            QString() },
    };
    const Snapshot fixture = snapshot(kTables);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restore(kTables, fixture);
        // For an un-confirm the line 0001 is confirmed.
        inspectedReceipt(u"N"_s);
        // The line is marked confirmed straight in the table without a posting, so no stock or
        // ledger entry stands behind it. The header stays at "N", as it does with one line of two
        // inspected.
        if (!c.confirm)
            sql(u"UPDATE PURTH SET TH030='Y' WHERE TH003='0001'"_s);
        c.arrange();
        const ConfirmOutcome out = inspect(u"0001"_s, c.confirm);
        expectChecked(out, c.confirm, c.message, u"SELECT TH030 FROM PURTH WHERE TH003='0001'"_s);
    }
}

// The tax due is 5 % of the summed amounts: 173.25 gives 8.6625, rounded to 8.66, while the lines
// add up to 8.67, so the larger line drops to 7.53. A line does not go below zero: with 0.2 due
// and 0.6 + 0.5 on the lines, the first gives up its 0.6 and the second the remaining 0.3.
TEST_F(InspectedReceiptLines, TheTaxRoundingDifferenceIsSpreadOverTheOpenLines)
{
    const struct Case {
        const char *name;
        QString supplier, sys006; // MA053, sys006
        QString currency;
        double rate;
        QVariantList first, second; // TH045-TH048 of the two lines
        QStringList lines; // TH045-TH048 after
        QString header; // TG028,TG019,TG031,TG032 after
    } cases[] = {
        { "a difference on the largest line", u"1"_s, QString(), u"NTD"_s, 1, { 150.75, 7.54, 150.75, 7.54 },
            { 22.5, 1.13, 22.5, 1.13 }, { u"150.75|7.53|150.75|7.53"_s, u"22.5|1.13|22.5|1.13"_s },
            u"173.25|8.66|173.25|8.66"_s },
        { "sys006 for a supplier without a setting", QString(), u"1"_s, u"NTD"_s, 1,
            { 150.75, 7.54, 150.75, 7.54 }, { 22.5, 1.13, 22.5, 1.13 },
            { u"150.75|7.53|150.75|7.53"_s, u"22.5|1.13|22.5|1.13"_s }, u"173.25|8.66|173.25|8.66"_s },
        { "a supplier who works tax out per line", u"2"_s, u"1"_s, u"NTD"_s, 1,
            { 150.75, 7.54, 150.75, 7.54 }, { 22.5, 1.13, 22.5, 1.13 },
            { u"150.75|7.54|150.75|7.54"_s, u"22.5|1.13|22.5|1.13"_s }, u"173.25|8.67|173.25|8.67"_s },
        { "a negative difference larger than the line", u"1"_s, QString(), u"NTD"_s, 1, { 2, 0.6, 2, 0.6 },
            { 2, 0.5, 2, 0.5 }, { u"2|0|2|0"_s, u"2|0.2|2|0.2"_s }, u"4|0.2|4|0.2"_s },
        { "the local amounts follow in the local currency", u"1"_s, QString(), u"NTD"_s, 1,
            { 150.75, 7.54, 150, 7 }, { 22.5, 1.13, 22.5, 1.13 },
            { u"150.75|7.53|150.75|7.53"_s, u"22.5|1.13|22.5|1.13"_s }, u"173.25|8.66|173.25|8.66"_s },
        { "a foreign currency spreads its local tax too", u"1"_s, QString(), u"USD"_s, 30,
            { 10, 0.6, 300, 18 }, { 6, 0.5, 180, 15 }, { u"10|0.3|300|9"_s, u"6|0.5|180|15"_s },
            u"16|0.8|480|24"_s },
        { "a currency without decimals splits with none", u"1"_s, QString(), u"JPY"_s, 1,
            { 150.75, 7.54, 150.75, 7.54 }, { 22.5, 1.13, 22.5, 1.13 },
            { u"150.75|7.87|150.75|7.53"_s, u"22.5|1.13|22.5|1.13"_s }, u"173.25|9|173.25|8.66"_s },
        { "totals that agree", u"1"_s, QString(), u"NTD"_s, 1, { 150.75, 7.54, 150.75, 7.54 },
            { 22.5, 1.12, 22.5, 1.12 }, { u"150.75|7.54|150.75|7.54"_s, u"22.5|1.12|22.5|1.12"_s },
            u"173.25|8.66|173.25|8.66"_s },
    };
    const Snapshot fixture = snapshot(kTables);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restore(kTables, fixture);
        // MA006 counts when the supplier's MA053 is empty; a supplier set to "2" keeps the tax of
        // its lines even with MA006 at "1". Both are therefore set for each case.
        setCMSMA(parameters({ { u"MA006"_s, c.sys006 } }));
        sql(u"UPDATE PURMA SET MA053='"_s + c.supplier + u'\'');
        inspectedReceipt(u"N"_s);
        // installation() lists decimals for NTD and USD but not for JPY, which is thus split with
        // none: 8.6625 becomes 9, and the missing 0.33 raises 7.54 to 7.87. The local tax still
        // follows NTD with two decimals and drops to 7.53. At a rate of 30, USD has its local 33
        // brought down to 24 separately.
        sql(u"UPDATE PURTG SET TG007='"_s + c.currency + u"',TG008="_s + QString::number(c.rate));
        for (const auto &[seq, values] :
            { std::pair { u"0001"_s, c.first }, std::pair { u"0002"_s, c.second } })
            sql(u"UPDATE PURTH SET TH045=%1,TH046=%2,TH047=%3,TH048=%4 WHERE TH003='%5'"_s.arg(
                values[0].toString(), values[1].toString(), values[2].toString(), values[3].toString(), seq));
        const ConfirmOutcome out = inspect(u"0002"_s, true);
        EXPECT_TRUE(out.verdict) << out.errMsg.toStdString();
        EXPECT_EQ(rowList(u"SELECT TH045,TH046,TH047,TH048 FROM PURTH ORDER BY TH003"_s), c.lines);
        EXPECT_EQ(row(u"SELECT TG028,TG019,TG031,TG032 FROM PURTG"_s), c.header);
    }
}

} // namespace
} // namespace qntest
