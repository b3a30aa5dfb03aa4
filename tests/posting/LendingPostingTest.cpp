// Lending slips and lending returns confirmed and un-confirmed through the
// factory: goods moved between two warehouses at the issuing cost with their
// ledger and lot rows, the checks and later documents that refuse a slip, and
// the lending lines a return settles.
#include "InventoryHooks.h"
#include "posting/engines/TxnINVI11.h"
#include "posting/engines/TxnINVI12.h"

using namespace Qt::StringLiterals;

namespace qntest {
namespace {

// The two codes pick the engine that posts a document: they go with the document's key to
// confirm(), roundTrip() and the other helpers.
const QString kLendingCode = u"TXNINVI11"_s;
const QString kLendingReturnCode = u"TXNINVI12"_s;

// Each test starts from the stock written in SetUp, adds its own slips with lending() and
// lendingReturn(), and then drives the engines. The expected figures are worked out from these
// opening balances and costs, so changing one number in SetUp shifts results in several tests.
class LendingPostingTest : public StockEngineKit {
protected:
    QStringList erpTables() const override
    {
        // Besides the lending, return and stock tables, this takes in COPTH, PURTH and COPTO,
        // which hold the later documents that can stop an un-confirm.
        return { u"INVTF"_s, u"INVTG"_s, u"INVTH"_s, u"INVTI"_s, u"INVMB"_s, u"INVMC"_s, u"INVMD"_s,
            u"INVLA"_s, u"INVLB"_s, u"INVME"_s, u"INVMF"_s, u"CMSMC"_s, u"CMSMF"_s, u"COPTH"_s, u"PURTH"_s,
            u"COPTO"_s };
    }

    void SetUp() override
    {
        // The base set-up comes first, because everything below writes rows into its tables.
        PostingKit::SetUp();
        setCMSMA(parameters());
        // Amounts in the expected results end at two decimals: 6.25 pieces at 12.5 make 78.125 and
        // are posted as 78.13.
        rows(u"CMSMF"_s, u"MF001,MF005,MF006"_s, { { u"NTD"_s, u"4"_s, u"2"_s } });
        rows(u"CMSMQ"_s, u"MQ001,MQ003,MQ008,MQ011,MQ012,MQ013"_s,
            { { u"LD01"_s, u"14"_s, u"6"_s, u"N"_s, u"Y"_s, u"Y"_s },
                { u"RT01"_s, u"15"_s, u"7"_s, u"N"_s, u"Y"_s, u"Y"_s } });
        // W2 carries no cost; W3 has no balance rows; WX is left out of the checks.
        rows(u"CMSMC"_s, u"MC001,MC004,MC006"_s,
            { { u"W1"_s, u"1"_s, u"N"_s }, { u"W2"_s, u"2"_s, u"N"_s }, { u"W3"_s, u"1"_s, u"N"_s },
                { u"WX"_s, u"1"_s, u"Y"_s } });
        // Each item covers one path. LOT has a cost of 10 in MB057 and is lot-checked through
        // MB022 'T'. PLAIN carries 1 in its cost fields, so a posting that missed its monthly cost
        // would stand out. NS has MB019 'N' and moves no stock.
        rows(u"INVMB"_s, u"MB001,MB004,MB019,MB022,MB057,MB058,MB059,MB060,FLAG"_s,
            { { u"LOT"_s, u"PCS"_s, u"Y"_s, u"T"_s, 10, 0, 0, 0, 1 },
                { u"PLAIN"_s, u"PCS"_s, u"Y"_s, u"N"_s, 1, 1, 1, 1, 1 },
                { u"NS"_s, u"PCS"_s, u"N"_s, u"N"_s, 0, 0, 0, 0, 1 } });
        // One BOX of PLAIN is 12 pieces, so 1.5 boxes move 18.
        rows(u"INVMD"_s, u"MD001,MD002,MD003,MD004"_s, { { u"PLAIN"_s, u"BOX"_s, 1, 12 } });
        // The February cost is the latest one before the March slips. Its 12.5 is the sum of 10,
        // 2, 0.5 and 0, and the ledger splits an amount the same way: 225 becomes 180, 36, 9 and
        // 0.
        rows(u"INVLB"_s, u"LB001,LB002,LB010,LB011,LB012,LB013,LB014"_s,
            { { u"PLAIN"_s, u"202402"_s, 12.5, 10, 2, 0.5, 0 } });
        // PLAIN starts in W1 with 30 pieces worth 360 and 4 packages, and in W2 with 20 pieces
        // worth nothing. W3 has no row, so a posting into it has to make one.
        rows(u"INVMC"_s, u"MC001,MC002,MC007,MC008,MC012,MC013,MC014,FLAG"_s,
            { { u"LOT"_s, u"W1"_s, 100, 1000, u"20240101"_s, u"20240101"_s, 0, 1 },
                { u"PLAIN"_s, u"W1"_s, 30, 360, u"20240101"_s, u"20240101"_s, 4, 1 },
                { u"PLAIN"_s, u"W2"_s, 20, 0, u"20240101"_s, u"20240101"_s, 0, 1 } });
        rows(u"INVME"_s, u"ME001,ME002,ME003,ME004,FLAG"_s,
            { { u"LOT"_s, u"L1"_s, u"20240101"_s, u"20240101"_s, 1 } });
        // The lot's opening row puts 100 pieces of L1 in W1, which is the limit the lot check
        // works against.
        rows(u"INVMF"_s, u"MF001,MF002,MF003,MF004,MF005,MF006,MF007,MF008,MF010,MF014,FLAG"_s,
            { { u"LOT"_s, u"L1"_s, u"20240101"_s, u"IN00"_s, u"0001"_s, u"0001"_s, u"W1"_s, 1, 100, 0, 1 } });
    }

    // The quantity is in the line's own unit, not in pieces. Lines that leave out the last value
    // have no packages.
    struct Line {
        QString seq, item, from, to;
        double quantity;
        QString unit, lot;
        double packages = 0;
    };

    // The lending slip LD01-0001 with its lines, all in status xStatus.
    void lending(const QString &xStatus, const QList<Line> &xLines)
    {
        // The key is fixed, so a second slip can only be written after the tables have been
        // restored.
        rows(u"INVTF"_s, u"TF001,TF002,TF003,TF020,TF024,FLAG"_s,
            { { u"LD01"_s, u"0001"_s, u"20240305"_s, xStatus, u"20240305"_s, 1 } });
        // Values go in by position, and the column list is not in number order near its end:
        // TG020, TG021 and TG024 follow TG028. They start as nothing sold, nothing returned and
        // not closed.
        QList<QVariantList> values;
        for (const Line &l : xLines)
            values << QVariantList { u"LD01"_s, u"0001"_s, l.seq, l.item, l.from, l.to, l.quantity, l.unit,
                l.lot, u"備註"_s, xStatus, u"A1"_s, u"B1"_s, l.packages, 0, 0, u"N"_s, 0, 0, 1 };
        rows(u"INVTG"_s,
            u"TG001,TG002,TG003,TG004,TG007,TG008,TG009,TG010,TG017,TG019,TG022,TG025,TG026,TG028,TG020,"
            u"TG021,TG024,TG029,TG030,FLAG"_s,
            values);
    }

    // The lending return RT01-0001 with its lines, each settling LD01-0001-<xLending>.
    struct ReturnLine {
        Line line;
        // A line settles LD01-0001 unless told otherwise. Passing an empty string for one of the
        // three parts gives a return line that names no complete lending line.
        QString lendingSeq, lendingType = u"LD01"_s, lendingCode = u"0001"_s;
    };
    void lendingReturn(const QString &xStatus, const QList<ReturnLine> &xLines)
    {
        rows(u"INVTH"_s, u"TH001,TH002,TH003,TH020,TH023,FLAG"_s,
            { { u"RT01"_s, u"0001"_s, u"20240305"_s, xStatus, u"20240305"_s, 1 } });
        // Here too the values follow the column list by position. TI014 to TI016 take the key of
        // the lending line, and the lot comes after them in TI017.
        QList<QVariantList> values;
        for (const ReturnLine &r : xLines) {
            const Line &l = r.line;
            values << QVariantList { u"RT01"_s, u"0001"_s, l.seq, l.item, l.from, l.to, l.quantity, l.unit,
                r.lendingType, r.lendingCode, r.lendingSeq, l.lot, u"A1"_s, u"B1"_s, u"備註"_s, xStatus,
                l.packages, 1 };
        }
        rows(u"INVTI"_s,
            u"TI001,TI002,TI003,TI004,TI007,TI008,TI009,TI010,TI014,TI015,TI016,TI017,TI018,TI019,TI021,"
            u"TI022,"
            u"TI023,FLAG"_s,
            values);
    }

    // The refusal expected when the slip's date is not later than MA013; an equal date is refused
    // as well.
    const QString kDateText = u"異動日期需大於等於庫存現行年月及大於帳務凍結日期!"_s;
    // The sort order is part of the check, as the expected lists are compared row by row.
    const QString kBalances
        = u"SELECT MC001,MC002,MC007,MC008,MC012,MC013,MC014 FROM INVMC ORDER BY MC001,MC002"_s;
};

TEST_F(LendingPostingTest, ALendingSlipOfEveryKindOfLineRoundTrip)
{
    // The lines are a lot item, a line in boxes, an issue from the warehouse without cost, a
    // non-stock item, and a receipt into the warehouse without cost. PLAIN in W1 ends at 30 - 18 +
    // 2 - 0.5 = 13.5 pieces worth 360 - 225 - 6.25 = 128.75.
    lending(u"N"_s,
        { { u"0001"_s, u"LOT"_s, u"W1"_s, u"W3"_s, 2.25, u"PCS"_s, u"L1"_s, 0.5 },
            { u"0002"_s, u"PLAIN"_s, u"W1"_s, u"W3"_s, 1.5, u"BOX"_s, QString(), 1.25 },
            { u"0003"_s, u"PLAIN"_s, u"W2"_s, u"W1"_s, 2, u"PCS"_s, QString() },
            { u"0004"_s, u"NS"_s, u"W1"_s, u"W3"_s, 3, u"PCS"_s, QString() },
            { u"0005"_s, u"PLAIN"_s, u"W1"_s, u"W2"_s, 0.5, u"PCS"_s, QString() } });
    const QStringList tables { u"INVTF"_s, u"INVTG"_s, u"INVMB"_s, u"INVMC"_s, u"INVLA"_s, u"INVME"_s,
        u"INVMF"_s };
    // The callback looks at the tables after the confirm and before the un-confirm. What comes
    // back lists the differences that remain once both have run.
    const QStringList left
        = roundTrip(kLendingCode, { u"LD01"_s, u"0001"_s }, tables, { u"INVTF.TF025"_s }, [&] {
              // All five lines take the new status, including the NS line that leaves no balance
              // or ledger row.
              EXPECT_EQ(value(u"SELECT COUNT(*) FROM INVTG WHERE TG022='Y'"_s), u"5"_s);
              // LOT at its standard cost of 10, boxes of PLAIN as 18 pieces at the
              // latest monthly cost of 12.5; out of W2 (kind 2) free of cost; NS
              // moves nothing.
              EXPECT_EQ(rowList(kBalances),
                  (QStringList { u"LOT|W1|97.75|977.5|20240101|20240305|-0.5"_s,
                      u"LOT|W3|2.25|22.5|20240305||0.5"_s, u"PLAIN|W1|13.5|128.75|20240305|20240305|2.75"_s,
                      u"PLAIN|W2|18.5|6.25|20240305|20240305|0"_s, u"PLAIN|W3|18|225|20240305||1.25"_s }));
              // Into W2 the ledger carries no cost.
              EXPECT_EQ(
                  rowList(u"SELECT LA005,LA008,LA009,LA010,LA011,LA012,LA013,LA014,LA016,LA017,LA018,LA019,"
                          "LA020,LA021 FROM INVLA ORDER BY LA008,LA005"_s),
                  (QStringList { u"-1|0001|W1|備註|2.25|10|22.5|6|L1|22.5|0|0|0|0.5"_s,
                      u"1|0001|W3|備註|2.25|10|22.5|6|L1|22.5|0|0|0|0.5"_s,
                      u"-1|0002|W1|備註|18|12.5|225|6||180|36|9|0|1.25"_s,
                      u"1|0002|W3|備註|18|12.5|225|6||180|36|9|0|1.25"_s,
                      u"-1|0003|W2|備註|2|0|0|6||0|0|0|0|0"_s, u"1|0003|W1|備註|2|0|0|6||0|0|0|0|0"_s,
                      u"-1|0005|W1|備註|0.5|12.5|6.25|6||5|1|0.25|0|0"_s,
                      u"1|0005|W2|備註|0.5|0|0|6||0|0|0|0|0"_s }));
              // Only the LOT line makes lot rows. The quantity is positive in both, and MF008
              // gives the direction.
              EXPECT_EQ(
                  rowList(u"SELECT MF007,MF008,MF010,MF014 FROM INVMF WHERE MF004='LD01' ORDER BY MF008"_s),
                  (QStringList { u"W1|-1|2.25|0.5"_s, u"W3|1|2.25|0.5"_s }));
          });
    // Back but for the dates moved on and the receiving rows made, emptied.
    EXPECT_EQ(left,
        (QStringList { u"INVMC[LOT|W1].MC013: 20240101 -> 20240305"_s,
            u"INVMC[PLAIN|W1].MC012: 20240101 -> 20240305"_s,
            u"INVMC[PLAIN|W1].MC013: 20240101 -> 20240305"_s,
            u"INVMC[PLAIN|W2].MC012: 20240101 -> 20240305"_s,
            u"INVMC[PLAIN|W2].MC013: 20240101 -> 20240305"_s, u"INVMC[LOT|W3]: added"_s,
            u"INVMC[PLAIN|W3]: added"_s }));
    // The two rows made in W3 stay after the un-confirm, but with no quantity, value or packages.
    EXPECT_EQ(rowList(u"SELECT MC007,MC008,MC014 FROM INVMC WHERE MC002='W3'"_s),
        (QStringList { u"0|0|0"_s, u"0|0|0"_s }));
}

TEST_F(LendingPostingTest, APartlyPostedLendingSlipEndsRight)
{
    lending(u"N"_s,
        { { u"0001"_s, u"LOT"_s, u"W1"_s, u"W3"_s, 2.25, u"PCS"_s, u"L1"_s, 0.5 },
            { u"0002"_s, u"PLAIN"_s, u"W1"_s, u"W3"_s, 1.5, u"BOX"_s, QString(), 1.25 },
            { u"0003"_s, u"PLAIN"_s, u"W2"_s, u"W1"_s, 2, u"PCS"_s, QString() } });
    expectPartlyPostedEndsRight({ kLendingCode, { u"LD01"_s, u"0001"_s },
        { u"INVTF"_s, u"INVTG"_s, u"INVMB"_s, u"INVMC"_s, u"INVLA"_s, u"INVME"_s, u"INVMF"_s },
        { u"INVTF.TF025"_s },
        [this](bool) { failWrites(u"INVTG"_s, u"UPDATE"_s, u"NEW.TG003='0002' AND NEW.TG022<>OLD.TG022"_s); },
        u"SELECT TF020 FROM INVTF"_s });
}

TEST_F(LendingPostingTest, ALendingWithinOneWarehouseKeepsItsBalance)
{
    // Issue and receipt fall on the same balance row here, so a posting that worked both out from
    // one earlier reading would leave it wrong by 2.5 pieces.
    lending(u"N"_s, { { u"0001"_s, u"PLAIN"_s, u"W1"_s, u"W1"_s, 2.5, u"PCS"_s, QString() } });
    const QStringList left
        = roundTrip(kLendingCode, { u"LD01"_s, u"0001"_s }, { u"INVTG"_s, u"INVMC"_s, u"INVLA"_s }, {}, [&] {
              // Taking out and adding back 2.5 pieces worth 31.25 leaves 30, 360 and 4 as they
              // were.
              EXPECT_EQ(row(u"SELECT MC007,MC008,MC014 FROM INVMC WHERE MC001='PLAIN' AND MC002='W1'"_s),
                  u"30|360|4"_s);
              // The ledger still records both sides, each for 2.5 × 12.5 = 31.25.
              EXPECT_EQ(rowList(u"SELECT LA005,LA009,LA011,LA013 FROM INVLA ORDER BY LA005"_s),
                  (QStringList { u"-1|W1|2.5|31.25"_s, u"1|W1|2.5|31.25"_s }));
          });
    // Only quantities, values and ledger rows must be back; the dates on the balance row may have
    // moved on.
    EXPECT_EQ(left.filter(u"MC007"_s) + left.filter(u"MC008"_s) + left.filter(u"INVLA"_s), QStringList {});
}

TEST_F(LendingPostingTest, ChecksRefuseALendingSlip)
{
    // A case with confirm set starts from an unconfirmed slip, the others from a confirmed one.
    // The arrange step has to run once the slip exists, since some cases change its lines.
    struct Case {
        const char *name;
        bool confirm;
        QList<Line> lines;
        std::function<void()> arrange;
        QString message; // empty: passes
        QMap<QString, QString> cmsma = {};
        QString date = u"20240305"_s;
    };
    // This lends exactly the 30 pieces in W1, the largest quantity that still passes.
    const QList<Line> all { { u"0001"_s, u"PLAIN"_s, u"W1"_s, u"W2"_s, 30, u"PCS"_s, QString() } };
    // One piece is well within stock, but 5 packages exceed the 4 in W1, so only the package check
    // can refuse this line.
    const QList<Line> packed { { u"0001"_s, u"PLAIN"_s, u"W1"_s, u"W2"_s, 1, u"PCS"_s, QString(), 5 } };
    // The returned function keeps copies of its arguments, because the temporaries passed in are
    // gone by the time a case calls it.
    const auto later = [&](const QString &xTable, const QString &xColumns, const QVariantList &xRow) {
        return [=, this] { rows(xTable, xColumns, { xRow }); };
    };
    // The quantity cases sit just past a limit: 30.5 against 30 pieces, 2.75 boxes as 33 pieces
    // against 30, and 100.5 against a lot of 100. The lot cases first raise W1 to 200, so the
    // warehouse check passes and only the lot check can refuse. The first slot of the stock
    // message names a short warehouse, the second a short lot. A void sales slip does not block
    // the un-confirm, whereas an unconfirmed one does.
    const QList<Case> cases {
        { "confirm on Sys013", true, all, [] {}, kDateText, { { u"MA013"_s, u"20240305"_s } } },
        { "un-confirm on Sys013", false, all, [] {}, kDateText, { { u"MA013"_s, u"20240305"_s } } },
        { "confirm on Sys011's first day", true, all, [] {}, QString(), {}, u"20240301"_s },
        { "the whole balance", true, all, [] {}, QString() },
        { "more than the issuing balance", true,
            { { u"0001"_s, u"PLAIN"_s, u"W1"_s, u"W2"_s, 30.5, u"PCS"_s, QString() } }, [] {},
            kStockText.arg(u"[PLAIN/W1]"_s, QString()) },
        { "2.75 boxes of 12 short", true,
            { { u"0001"_s, u"PLAIN"_s, u"W1"_s, u"W2"_s, 2.75, u"BOX"_s, QString() } }, [] {},
            kStockText.arg(u"[PLAIN/W1]"_s, QString()) },
        { "no balance row counts as 0", true,
            { { u"0001"_s, u"PLAIN"_s, u"W3"_s, u"W1"_s, 0.5, u"PCS"_s, QString() } }, [] {},
            kStockText.arg(u"[PLAIN/W3]"_s, QString()) },
        { "a warehouse left out of the check", true,
            { { u"0001"_s, u"PLAIN"_s, u"WX"_s, u"W1"_s, 99, u"PCS"_s, QString() } }, [] {}, QString() },
        { "the lot short", true, { { u"0001"_s, u"LOT"_s, u"W1"_s, u"W2"_s, 100.5, u"PCS"_s, u"L1"_s } },
            [&] { sql(u"UPDATE INVMC SET MC007=200"_s); }, kStockText.arg(QString(), u"[LOT/W1/L1]"_s) },
        { "a lot item other than T is not lot-checked", true,
            { { u"0001"_s, u"LOT"_s, u"W1"_s, u"W2"_s, 100.5, u"PCS"_s, u"L1"_s } },
            [&] { sql(u"UPDATE INVMC SET MC007=200; UPDATE INVMB SET MB022='Y' WHERE MB001='LOT'"_s); },
            QString() },
        { "mode 3 packages short", true, packed, [] {},
            kPackText.arg(QString(), QString(), u"[PLAIN/W1]"_s, QString()), { { u"MA024"_s, u"3"_s } } },
        { "mode 1 ignores packages", true, packed, [] {}, QString() },
        { "an empty mode ignores packages", true, packed, [] {}, QString(), { { u"MA024"_s, QString() } } },
        { "a sales slip settles it", false, all,
            later(u"COPTH"_s, u"TH001,TH002,TH003,TH020,TH032,TH033"_s,
                { u"SL01"_s, u"0007"_s, u"0002"_s, u"N"_s, u"LD01"_s, u"0001"_s }),
            u"此單據已有銷貨單號: SL01-0007-0002 不可取消確認!"_s },
        { "a void sales slip", false, all,
            later(u"COPTH"_s, u"TH001,TH002,TH003,TH020,TH032,TH033"_s,
                { u"SL01"_s, u"0007"_s, u"0002"_s, u"V"_s, u"LD01"_s, u"0001"_s }),
            QString() },
        { "a purchase receipt settles it", false, all,
            later(u"PURTH"_s, u"TH001,TH002,TH003,TH030,TH021,TH022"_s,
                { u"PR01"_s, u"0008"_s, u"0001"_s, u"Y"_s, u"LD01"_s, u"0001"_s }),
            u"此單據已有進貨單號: PR01-0008-0001 不可取消確認!"_s },
        { "a return refers to it", false, all,
            later(u"INVTI"_s, u"TI001,TI002,TI003,TI014,TI015,TI016,TI022"_s,
                { u"RT01"_s, u"0009"_s, u"0001"_s, u"LD01"_s, u"0001"_s, u"0001"_s, u"N"_s }),
            u"此單據已有借出入歸還單號: RT01-0009-0001 不可取消確認!"_s },
        { "a returned quantity without a live return", false, all,
            [&] { sql(u"UPDATE INVTG SET TG021=0.5"_s); }, u"此單據已自動結案或已有歸還量,不可取消確認!"_s },
        { "a closed line", false, all, [&] { sql(u"UPDATE INVTG SET TG024='Y'"_s); },
            u"此單據已自動結案或已有歸還量,不可取消確認!"_s },
        { "a dispatch order", false, all,
            later(u"COPTO"_s, u"TO001,TO002,TO005,TO006,TO017"_s,
                { u"DS01"_s, u"T1"_s, u"LD01"_s, u"0001"_s, u"N"_s }),
            u"此單據已有派車單:DS01-T1 不可取消確認!"_s },
    };
    const QStringList tables { u"INVTF"_s, u"INVTG"_s, u"INVMB"_s, u"INVMC"_s, u"INVLA"_s, u"INVMF"_s,
        u"COPTH"_s, u"PURTH"_s, u"INVTI"_s, u"COPTO"_s };
    runChecks<Case>(tables, cases, kLendingCode, u"SELECT TF020 FROM INVTF"_s, [&](const Case &c) {
        // Slips for the un-confirm cases are written as already confirmed, without being posted,
        // so they have no ledger rows behind them.
        lending(c.confirm ? u"N"_s : u"Y"_s, c.lines);
        return u"LD01"_s;
    });
}

TEST_F(LendingPostingTest, AnUnConfirmTakesTheLedgerRowsQuantityAndCost)
{
    // Two pieces at 12.5 move 25 from W1 to W3.
    lending(u"N"_s, { { u"0001"_s, u"PLAIN"_s, u"W1"_s, u"W3"_s, 2, u"PCS"_s, QString() } });
    ASSERT_TRUE(confirm(kLendingCode, { u"LD01"_s, u"0001"_s }, true, 1).verdict);
    // The line changed after its confirm: the ledger's 2 pieces at 25 go back.
    sql(u"UPDATE INVTG SET TG009=5"_s);
    // With the monthly cost gone as well, an un-confirm that worked the cost out again could not
    // arrive at 25. W1 returning to 30 and 360 shows that both figures come from the ledger.
    sql(u"DELETE FROM INVLB"_s);
    ASSERT_TRUE(confirm(kLendingCode, { u"LD01"_s, u"0001"_s }, false, 2).verdict);
    EXPECT_EQ(rowList(u"SELECT MC002,MC007,MC008 FROM INVMC WHERE MC001='PLAIN' ORDER BY MC002"_s),
        (QStringList { u"W1|30|360"_s, u"W2|20|0"_s, u"W3|0|0"_s }));
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM INVLA"_s), u"0"_s);
}

// ===== returns

TEST_F(LendingPostingTest, AReturnSettlesTheLendingLineItNamesAndRoundTrip)
{
    // The lent and sold quantities are in the lending line's unit, while the return line may use
    // another.
    struct Case {
        const char *name;
        QString item;
        double lent;
        QString unit;
        double sold;
        ReturnLine line;
        QString settled; // TG021, TG024 after the confirm
        QString balances; // the item's INVMC rows after the confirm
    };
    // A line closes once sold and returned quantities reach what was lent: 4.25 + 6.25 = 10.5. A
    // return in another unit is converted first, so 13.5 pieces count as 1.125 of 2 boxes and the
    // line stays open. If any part of the lending key is empty, the stock still moves but no line
    // is settled.
    const QList<Case> cases {
        { "10.5 lent, 4.25 sold, 6.25 returned closes the line", u"PLAIN"_s, 10.5, u"PCS"_s, 4.25,
            { { u"0001"_s, u"PLAIN"_s, u"W1"_s, u"W3"_s, 6.25, u"PCS"_s, QString() }, u"0001"_s },
            u"6.25|Y"_s, u"W1|23.75|281.87|W2|20|0|W3|6.25|78.13"_s },
        { "a return in pieces of a line in boxes", u"PLAIN"_s, 2, u"BOX"_s, 0,
            { { u"0001"_s, u"PLAIN"_s, u"W1"_s, u"W3"_s, 13.5, u"PCS"_s, QString() }, u"0001"_s },
            u"1.125|N"_s, u"W1|16.5|191.25|W2|20|0|W3|13.5|168.75"_s },
        { "a non-stock item", u"NS"_s, 3, u"PCS"_s, 0,
            { { u"0001"_s, u"NS"_s, u"W1"_s, u"W3"_s, 3, u"PCS"_s, QString() }, u"0001"_s }, u"3|Y"_s,
            QString() },
        { "no lending line number named", u"PLAIN"_s, 10, u"PCS"_s, 0,
            { { u"0001"_s, u"PLAIN"_s, u"W1"_s, u"W3"_s, 1, u"PCS"_s, QString() }, QString() }, u"0|N"_s,
            u"W1|29|347.5|W2|20|0|W3|1|12.5"_s },
        { "no lending type named", u"PLAIN"_s, 10, u"PCS"_s, 0,
            { { u"0001"_s, u"PLAIN"_s, u"W1"_s, u"W3"_s, 1, u"PCS"_s, QString() }, u"0001"_s, QString() },
            u"0|N"_s, u"W1|29|347.5|W2|20|0|W3|1|12.5"_s },
        { "no lending number named", u"PLAIN"_s, 10, u"PCS"_s, 0,
            { { u"0001"_s, u"PLAIN"_s, u"W1"_s, u"W3"_s, 1, u"PCS"_s, QString() }, u"0001"_s, u"LD01"_s,
                QString() },
            u"0|N"_s, u"W1|29|347.5|W2|20|0|W3|1|12.5"_s },
    };
    const QStringList tables { u"INVTF"_s, u"INVTG"_s, u"INVTH"_s, u"INVTI"_s, u"INVMB"_s, u"INVMC"_s,
        u"INVLA"_s, u"INVME"_s, u"INVMF"_s };
    // Taken before any slip is written, so each case can insert the same two keys again.
    const Snapshot fixture = snapshot(tables);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restore(tables, fixture);
        // The lending is written as confirmed but not posted, so the expected balances show the
        // return alone, starting from 30 pieces worth 360.
        lending(u"Y"_s, { { u"0001"_s, c.item, u"W3"_s, u"W1"_s, c.lent, c.unit, QString() } });
        // The quantity already sold goes straight into TG020, with no sales slip behind it.
        sql(u"UPDATE INVTG SET TG020="_s + QString::number(c.sold));
        lendingReturn(u"N"_s, { c.line });
        const QStringList left
            = roundTrip(kLendingReturnCode, { u"RT01"_s, u"0001"_s }, tables, { u"INVTH.TH024"_s }, [&] {
                  EXPECT_EQ(value(u"SELECT TI022 FROM INVTI"_s), u"Y"_s);
                  EXPECT_EQ(row(u"SELECT TG021,TG024 FROM INVTG"_s), c.settled);
                  // All rows of the item are joined into one string; NS has none, which gives the
                  // empty string its case expects.
                  EXPECT_EQ(rowList(u"SELECT MC002,MC007,MC008 FROM INVMC WHERE MC001='"_s + c.item
                                + u"' ORDER BY MC002"_s)
                                .join(u'|'),
                      c.balances);
              });
        // The un-confirm reopens the lending line; W3 made stays, emptied.
        EXPECT_EQ(left.filter(u"INVTG"_s), QStringList {});
        // The row made in W3 is reported as added, without a column name, so this filter lets it
        // through and catches only changed quantities.
        EXPECT_EQ(left.filter(u"INVMC"_s).filter(u"MC007"_s), QStringList {});
    }
}

// A return settling lending lines, failing at a middle line, ends as a clean run.
TEST_F(LendingPostingTest, APartlyPostedReturnEndsRight)
{
    lending(u"Y"_s,
        { { u"0001"_s, u"PLAIN"_s, u"W3"_s, u"W1"_s, 10, u"PCS"_s, QString() },
            { u"0002"_s, u"PLAIN"_s, u"W3"_s, u"W1"_s, 5, u"PCS"_s, QString() } });
    lendingReturn(u"N"_s,
        { { { u"0001"_s, u"PLAIN"_s, u"W1"_s, u"W3"_s, 1, u"PCS"_s, QString() }, u"0001"_s },
            { { u"0002"_s, u"PLAIN"_s, u"W1"_s, u"W3"_s, 0.1, u"PCS"_s, QString() }, u"0002"_s },
            { { u"0003"_s, u"PLAIN"_s, u"W1"_s, u"W3"_s, 2, u"PCS"_s, QString() }, u"0001"_s } });
    // The middle return line fails when its status changes, in either direction.
    expectPartlyPostedEndsRight({ kLendingReturnCode, { u"RT01"_s, u"0001"_s },
        { u"INVTF"_s, u"INVTG"_s, u"INVTH"_s, u"INVTI"_s, u"INVMB"_s, u"INVMC"_s, u"INVLA"_s, u"INVME"_s,
            u"INVMF"_s },
        { u"INVTH.TH024"_s },
        [this](bool) { failWrites(u"INVTI"_s, u"UPDATE"_s, u"NEW.TI003='0002' AND NEW.TI022<>OLD.TI022"_s); },
        u"SELECT TH020 FROM INVTH"_s });
}

TEST_F(LendingPostingTest, OnlyADispatchOrderRefusesToUnConfirmAReturn)
{
    struct Case {
        const char *name;
        std::function<void()> arrange;
        QString message; // empty: passes
    };
    // Void dispatch orders and sales slips on the same lending line do not stop the un-confirm.
    // The date check still applies to returns, as the last case shows.
    const QList<Case> cases {
        { "a dispatch order",
            [&] {
                rows(u"COPTO"_s, u"TO001,TO002,TO005,TO006,TO017"_s,
                    { { u"DS01"_s, u"T1"_s, u"RT01"_s, u"0001"_s, u"N"_s } });
            },
            u"此單據已有派車單:DS01-T1 不可取消確認!"_s },
        { "a void dispatch order",
            [&] {
                rows(u"COPTO"_s, u"TO001,TO002,TO005,TO006,TO017"_s,
                    { { u"DS01"_s, u"T1"_s, u"RT01"_s, u"0001"_s, u"V"_s } });
            },
            QString() },
        { "a sales slip settling the same lending line",
            [&] {
                rows(u"COPTH"_s, u"TH001,TH002,TH003,TH020,TH032,TH033,TH034"_s,
                    { { u"SL01"_s, u"0007"_s, u"0001"_s, u"Y"_s, u"LD01"_s, u"0001"_s, u"0001"_s } });
            },
            QString() },
        { "the date on Sys013",
            [&] {
                setCMSMA(parameters({ { u"MA013"_s, u"20240305"_s } }));
            },
            kDateText },
    };
    const QStringList tables { u"INVTG"_s, u"INVTH"_s, u"INVTI"_s, u"INVMC"_s, u"COPTH"_s, u"COPTO"_s };
    lending(u"Y"_s, { { u"0001"_s, u"PLAIN"_s, u"W3"_s, u"W1"_s, 2, u"PCS"_s, QString() } });
    // Sets the lending line as a confirmed return of 2 pieces would have left it: fully returned
    // and closed.
    sql(u"UPDATE INVTG SET TG021=2, TG024='Y'"_s);
    const Snapshot fixture = snapshot(tables);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restore(tables, fixture);
        // The parameters are not among the restored tables, so a date set by one case has to be
        // cleared for the next.
        setCMSMA(parameters());
        lendingReturn(
            u"Y"_s, { { { u"0001"_s, u"PLAIN"_s, u"W1"_s, u"W3"_s, 2, u"PCS"_s, QString() }, u"0001"_s } });
        c.arrange();
        expectChecked(confirm(kLendingReturnCode, { u"RT01"_s, u"0001"_s }, false, 0), false, c.message,
            u"SELECT TH020 FROM INVTH"_s);
        if (c.message.isEmpty()) {
            // Un-confirming takes the 2 returned pieces off again and reopens the line.
            EXPECT_EQ(row(u"SELECT TG021,TG024 FROM INVTG"_s), u"0|N"_s);
        }
    }
}

// A lending and a return of lending, confirmed and un-confirmed while another
// process moves the same two rows: each warehouse ends with the documents' and
// the other process's quantities and values, exactly.
TEST_F(LendingPostingTest, LendingAndReturnsKeepTheOtherProcesssStockMoves)
{
    // W3 gets a row of its own with 2 pieces worth 24, so both balance rows exist before either
    // process starts.
    rows(u"INVMC"_s, u"MC001,MC002,MC007,MC008,MC012,MC013,MC014,FLAG"_s,
        { { u"PLAIN"_s, u"W3"_s, 2, 24, u"20240101"_s, u"20240101"_s, 0, 1 } });
    QList<Line> lent;
    // Six lines of 0.7 pieces at 12.5 move 4.2 pieces worth 52.5 in all, and each line names the
    // same two balance rows.
    for (int i = 1; i <= 6; ++i)
        lent << Line { QString::asprintf("%04d", i), u"PLAIN"_s, u"W1"_s, u"W3"_s, 0.7, u"PCS"_s, QString() };
    lending(u"N"_s, lent);
    const QStringList tables { u"INVTF"_s, u"INVTG"_s, u"INVTH"_s, u"INVTI"_s, u"INVMC"_s, u"INVLA"_s,
        u"INVME"_s, u"INVMF"_s };
    const Snapshot start = snapshot(tables);
    const QStringList lendingKeys { u"LD01"_s, u"0001"_s }, returnKeys { u"RT01"_s, u"0001"_s };
    struct Step {
        QString code;
        QStringList keys;
        bool confirm;
    };
    // The before steps only prepare the starting state; steps are run twice, first alone and then
    // against the other process. There must be at least one step, as the loop looks at the first.
    const struct Case {
        const char *name;
        QList<Step> before, steps;
    } cases[] = {
        { "a lending", {}, { { kLendingCode, lendingKeys, true } } },
        { "a lending and back", {},
            { { kLendingCode, lendingKeys, true }, { kLendingCode, lendingKeys, false } } },
        { "a return", { { kLendingCode, lendingKeys, true } }, { { kLendingReturnCode, returnKeys, true } } },
        { "a return and back", { { kLendingCode, lendingKeys, true } },
            { { kLendingReturnCode, returnKeys, true }, { kLendingReturnCode, returnKeys, false } } },
    };
    const auto run = [this](const QList<Step> &xSteps) {
        for (const Step &step : xSteps) {
            const ConfirmOutcome out = confirm(step.code, step.keys, step.confirm, 0);
            EXPECT_TRUE(out.verdict) << out.errMsg.toStdString();
        }
    };
    // The order is quantity then value for W1, then the same for W3, so even positions are
    // quantities. The comparison at the end depends on this.
    const auto balances = [this] {
        QList<double> values;
        for (const QString &warehouse : { u"W1"_s, u"W3"_s })
            for (const QString &column : { u"MC007"_s, u"MC008"_s })
                values << value(u"SELECT "_s + column + u" FROM INVMC WHERE MC001='PLAIN' AND MC002='"_s
                    + warehouse + u"'"_s)
                              .toDouble();
        return values;
    };
    const std::unique_ptr<QProcess> child = startWorker();
    constexpr int kMoves = 40;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restore(tables, start);
        run(c.before);
        // The return slip, once the lending is confirmed (it refuses the lending's un-confirm).
        if (c.steps.first().code == kLendingReturnCode)
            lendingReturn(u"N"_s,
                { { { u"0001"_s, u"PLAIN"_s, u"W3"_s, u"W1"_s, 0.5, u"PCS"_s, QString() }, u"0001"_s },
                    { { u"0002"_s, u"PLAIN"_s, u"W3"_s, u"W1"_s, 0.25, u"PCS"_s, QString() }, u"0002"_s },
                    { { u"0003"_s, u"PLAIN"_s, u"W3"_s, u"W1"_s, 0.7, u"PCS"_s, QString() }, u"0003"_s } });
        // Taken after the preparation and the return slip, so both runs begin with exactly the
        // same rows.
        const Snapshot before = snapshot(tables);
        run(c.steps);
        const QList<double> clean = balances();
        restore(tables, before);
        // The other process gets its task before our steps start, so that the two can overlap.
        const int task = give(u"move PLAIN W1 W3 %1"_s.arg(kMoves));
        run(c.steps);
        // Waits for the other process to report; reading the balances earlier could miss some of
        // its moves.
        verdictOf(task);
        const QList<double> moved = balances();
        // Stops the test before the loop below reads past the end of the list.
        ASSERT_EQ(moved.size(), 4);
        // Each move adds 5 pieces worth 60 to both warehouses, so 40 moves add 200 and 2400 to the
        // result of the undisturbed run. An update lost by either side would miss by far more than
        // the tolerance, which only covers floating-point error from quantities such as 0.7.
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(moved[i], clean[i] + (i % 2 == 0 ? 5 : 60) * kMoves, 1e-9) << i;
    }
    // One worker serves all the cases, so it is told to stop only after the last.
    give(u"stop"_s);
    EXPECT_TRUE(child->waitForFinished(60000));
}

} // namespace
} // namespace qntest
