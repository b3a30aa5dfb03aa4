// Closing bills confirmed and un-confirmed through the factory as "TXNACRI02":
// the checks that refuse a bill, each line kind acting on the document it names,
// the advance bills and offsets of the receivable bill updater, and a confirm
// and un-confirm that leaves the tables as they were.
#include "posting/engines/TxnACRI02.h"
#include "posting/kit/PostingKit.h"

using namespace Qt::StringLiterals;

namespace qntest {
namespace {

const QString kClosingBillCode = u"TXNACRI02"_s;

// Gives each test the same starting point: open months, three bill types and the advance bill
// 6300-0100. The tests then add their own bill with bill() and line(), run it through the factory
// or the updater, and read the tables back with SQL. bill() and line() do not check each other, so
// the header amounts stay fixed whatever lines are added.
class ClosingBillPostingTest : public PostingKit {
protected:
    QStringList erpTables() const override
    {
        return { u"ACRTA"_s, u"ACRTB"_s, u"ACRTD"_s, u"TISTA"_s, u"COPTC"_s, u"COPTH"_s, u"COPTJ"_s,
            u"ASTTC"_s };
    }

    void SetUp() override
    {
        PostingKit::SetUp();
        // With MA027 at 202403 and MA028 at 202402, a closing date from 20240301 on passes the
        // date checks. The default call date of the refusal cases, 20240305, lies inside that
        // range.
        setCMSMA({ { u"MA001"_s, u"1"_s }, { u"MA026"_s, u"1"_s }, { u"MA027"_s, u"202403"_s },
            { u"MA028"_s, u"202402"_s } });
        // MQ003 is the nature of the bill type and MQ021 the type given to its advance bills.
        // Types 6100 and 6400 share 6300 as that type, so only the nature, 61 or 64, decides
        // whether a line of kind "9" makes an advance bill.
        rows(u"CMSMQ"_s, u"MQ001,MQ003,MQ021"_s,
            { { u"6100"_s, u"61"_s, u"6300"_s }, { u"6400"_s, u"64"_s, u"6300"_s },
                { u"6200"_s, u"62"_s, QString() } });
        // Advance bills are numbered as serials after the highest one.
        setNumberingRule(u"6300"_s, 3);
        // The advance bill 6300-0100 that offset lines draw on.
        rows(u"ACRTA"_s, u"TA001,TA002,TA003,TA025,TA027,TA029,TA030,TA031,TA047,TA058,FLAG"_s,
            { { u"6300"_s, u"0100"_s, u"20240201"_s, u"Y"_s, u"N"_s, 300.5, 15.025, 0, 0, 0, 3 } });
    }

    // A bill header: type, number, status, with fractional amounts.
    void bill(const QString &xType, const QString &xCode, const QString &xStatus, double xReceived = 0)
    {
        // The status and the amount received are the only amounts or states a caller chooses.
        // TA013 starts at "N", meaning no journal entries, because an un-confirm is refused once
        // it is "Y". TA003 starts at 20240301, which differs from the date passed when confirming.
        rows(u"ACRTA"_s,
            u"TA001,TA002,TA003,TA004,TA005,TA006,TA007,TA008,TA009,TA010,TA011,TA012,TA013,TA025,TA029,"
            u"TA030,"
            "TA031,TA032,TA038,TA040,TA047,FLAG"_s,
            { { xType, xCode, u"20240301"_s, u"C001"_s, u"S01"_s, u"F1"_s, u"12345678"_s, u"甲客戶"_s,
                u"NTD"_s, 1.0, u"2"_s, u"1"_s, u"N"_s, xStatus, 1000.125, 50.005, xReceived, u"202403"_s,
                u"20240301"_s, 0.05, 0, 7 } });
    }

    // A bill line: kind, source type, number and line, amounts.
    void line(const QString &xType, const QString &xCode, const QString &xSeq, const QString &xKind,
        const QString &xSourceType, const QString &xSource, const QString &xSourceLine, double xAmount,
        double xTax, const QString &xStatus)
    {
        // TB009 holds amount plus tax, while TB017/TB018 and TB019/TB020 both hold the separate
        // pair: -0.15 and -0.05 give -0.20 in TB009. Offsets are passed as negative amounts. The
        // remark in TB011 is "r" plus the line number, such as "r0007", so that text added by a
        // confirm stands out.
        rows(u"ACRTB"_s,
            u"TB001,TB002,TB003,TB004,TB005,TB006,TB007,TB009,TB011,TB012,TB013,TB017,TB018,TB019,TB020,FLAG"_s,
            { { xType, xCode, xSeq, xKind, xSourceType, xSource, xSourceLine, xAmount + xTax,
                QString(u"r"_s + xSeq), xStatus, u"1123"_s, xAmount, xTax, xAmount, xTax, 40 } });
    }
};

// ===== refusals

TEST_F(ClosingBillPostingTest, ChecksRefuseABillSingleAndInBatch)
{
    // One row of the table below. Each case runs twice, as a single call and as a batch over B0
    // and B1, and only B1 is the bill under test.
    struct Case {
        const char *name;
        bool confirm;
        // Runs after both bills have been inserted, so it may update B1 directly.
        std::function<void()> arrange; // the bill 6100-B1 (confirmed for an un-confirm)
        QString message; // empty: passes
        QString date = u"20240305"_s;
        // The check applies to the batch call only; the single call with the same data is expected
        // to pass.
        bool batchOnly = false;
        // Set when the cause lies in the month parameters or the bill type, which B0 shares with
        // B1. Then nothing in the batch is posted and its verdict is false.
        bool everyBill = false; // the batch's other bill is refused too
    };
    const QList<Case> cases {
        { "date at Sys027 + 01", true, [] {}, QString(), u"20240301"_s },
        { "date at Sys028 + 01", true,
            [&] {
                // March is now closed although the current month is February, so 20240301 meets
                // the first half of the rule and fails the second. The next case fails the first
                // half instead.
                setCMSMA({ { u"MA027"_s, u"202402"_s }, { u"MA028"_s, u"202403"_s } });
            },
            u"結帳日期需大於等於應收現行年月及大於應收關帳日期!"_s, u"20240301"_s, false, true },
        { "date before Sys027", true, [] {}, u"結帳日期需大於等於應收現行年月及大於應收關帳日期!"_s,
            u"20240229"_s, false, true },
        { "a type of another nature", true,
            [&] { dm->ADOConnection1.execute(u"UPDATE CMSMQ SET MQ003='62' WHERE MQ001='6100'"_s); },
            u"單別不存在或不可使用此單別!"_s, u"20240305"_s, false, true },
        { "a type missing, un-confirm", false,
            [&] { dm->ADOConnection1.execute(u"DELETE FROM CMSMQ WHERE MQ001='6100'"_s); },
            u"單別不存在或不可使用此單別!"_s, u"20240305"_s, false, true },
        { "an advance bill with exactly the offset left", true,
            [&] {
                // Open is 0.3 + 0 - 0.1 - 0 = 0.2 and the line draws 0.15 + 0.05 = 0.2. In doubles
                // 0.3 - 0.1 comes out just below 0.2, so a bare comparison would refuse a bill
                // that has to pass.
                dm->ADOConnection1.execute(
                    u"UPDATE ACRTA SET TA029=0.3,TA030=0,TA031=0.1,TA047=0 WHERE TA002='0100'"_s);
                line(u"6100"_s, u"B1"_s, u"0001"_s, u"5"_s, u"6300"_s, u"0100"_s, QString(), -0.15, -0.05,
                    u"N"_s);
            },
            QString() },
        { "one cent less", true,
            [&] {
                // Now 0.3 - 0.11 leaves 0.19 against the 0.20 drawn, so the tolerance that lets
                // the case above pass must stay below one cent.
                dm->ADOConnection1.execute(
                    u"UPDATE ACRTA SET TA029=0.3,TA030=0,TA031=0.11,TA047=0 WHERE TA002='0100'"_s);
                line(u"6100"_s, u"B1"_s, u"0001"_s, u"5"_s, u"6300"_s, u"0100"_s, QString(), -0.15, -0.05,
                    u"N"_s);
            },
            u"[6300-0100]可沖金額不足,無法確認 !"_s },
        { "journal entries made", false,
            [&] { dm->ADOConnection1.execute(u"UPDATE ACRTA SET TA013='Y' WHERE TA002='B1'"_s); },
            u"已有分錄,不可取消確認!"_s },
        { "TA031 of 1e-9", false,
            [&] { dm->ADOConnection1.execute(u"UPDATE ACRTA SET TA031=0.000000001 WHERE TA002='B1'"_s); },
            QString() },
        { "an amount received", false,
            [&] { dm->ADOConnection1.execute(u"UPDATE ACRTA SET TA031=0.01 WHERE TA002='B1'"_s); },
            u"已收金額不為零,不可取消確認!"_s },
        { "its advance bill offset by another bill", false,
            [&] {
                // Nature 64 is needed because a line "9" makes an advance bill only for that
                // nature.
                dm->ADOConnection1.execute(u"UPDATE CMSMQ SET MQ003='64' WHERE MQ001='6100'"_s);
                line(u"6300"_s, u"0101"_s, u"0001"_s, u"9"_s, u"6100"_s, u"B1"_s, u"0001"_s, 10, 0, u"Y"_s);
                // The offset on 6100-B9 is still unconfirmed, yet it already blocks the
                // un-confirm; the next case shows that only a void one is ignored.
                line(u"6100"_s, u"B9"_s, u"0001"_s, u"5"_s, u"6300"_s, u"0101"_s, QString(), -10, 0, u"N"_s);
            },
            u"預收(付)金額己被沖抵,不可取消確認!"_s },
        { "an offset that is void", false,
            [&] {
                dm->ADOConnection1.execute(u"UPDATE CMSMQ SET MQ003='64' WHERE MQ001='6100'"_s);
                line(u"6300"_s, u"0101"_s, u"0001"_s, u"9"_s, u"6100"_s, u"B1"_s, u"0001"_s, 10, 0, u"Y"_s);
                line(u"6100"_s, u"B9"_s, u"0001"_s, u"5"_s, u"6300"_s, u"0101"_s, QString(), -10, 0, u"V"_s);
            },
            QString() },
        { "a receipt line", false,
            [&] {
                // TD006 and TD007 name the bill. A receipt line blocks the un-confirm even while
                // its status TD020 is "N"; with "V", as in the next case, it does not count.
                rows(u"ACRTD"_s, u"TD001,TD002,TD003,TD006,TD007,TD020"_s,
                    { { u"RC01"_s, u"0001"_s, u"0003"_s, u"6100"_s, u"B1"_s, u"N"_s } });
            },
            u"結帳單 \"收款單號\"-RC01- 已有更正單0001-,不可取消確認!"_s },
        { "a void receipt line", false,
            [&] {
                rows(u"ACRTD"_s, u"TD001,TD002,TD003,TD006,TD007,TD020"_s,
                    { { u"RC01"_s, u"0001"_s, u"0003"_s, u"6100"_s, u"B1"_s, u"V"_s } });
            },
            QString() },
        { "a returned note line", false,
            [&] {
                // The kind alone, "8", is what refuses the un-confirm here; the line has no source
                // document.
                line(u"6100"_s, u"B1"_s, u"0001"_s, u"8"_s, QString(), QString(), QString(), 1, 0, u"Y"_s);
            },
            u"此單據為應收票據還票所產生,不可取消確認!"_s },
        { "an invoice worksheet passed on, in batch", false,
            [&] {
                // This case needs MA026 at "2". The months are passed again with their usual
                // values so that only MA026 differs from the other cases.
                setCMSMA(
                    { { u"MA026"_s, u"2"_s }, { u"MA027"_s, u"202403"_s }, { u"MA028"_s, u"202402"_s } });
                // TA001 of the worksheet holds the bill's type and number joined by a hyphen,
                // unlike the two separate key columns of the bill tables.
                rows(u"TISTA"_s, u"TA001,TA014"_s, { { u"6100-B1"_s, u"X1"_s } });
            },
            u"此結帳單已轉出,不可取消確認!"_s, u"20240305"_s, true },
    };
    // CMSMA is not among these tables, so the loop sets its parameters again by itself; otherwise
    // a case that changes the months would spoil the ones after it.
    const QStringList tables { u"ACRTA"_s, u"ACRTB"_s, u"ACRTD"_s, u"TISTA"_s, u"CMSMQ"_s };
    const Snapshot fixture = snapshot(tables);
    for (const Case &c : cases) {
        for (const bool batch : { false, true }) {
            SCOPED_TRACE(std::string(c.name) + (batch ? " (batch)" : " (single)"));
            // The snapshot was taken before any bill was inserted, so each run starts without B0
            // and B1 and inserts both anew.
            restore(tables, fixture);
            setCMSMA({ { u"MA026"_s, u"1"_s }, { u"MA027"_s, u"202403"_s }, { u"MA028"_s, u"202402"_s } });
            const QString status = c.confirm ? u"N"_s : u"Y"_s;
            bill(u"6100"_s, u"B1"_s, status);
            // The other bill of a batch: posted, so the factory answers true.
            bill(u"6100"_s, u"B0"_s, status);
            c.arrange();
            // Taken after arrange(), so that the comparison below shows only what the call
            // changed.
            const Snapshot before = snapshot({ u"ACRTA"_s });
            ConfirmOutcome out;
            if (batch) {
                out = call(batchOption(kClosingBillCode, c.confirm, u"6100"_s, range(u"B0"_s, u"B1"_s),
                    QVariant(), QVariant(), c.date));
            } else {
                out = call(option(kClosingBillCode, { u"6100"_s, u"B1"_s }, c.confirm, 0, c.date));
            }
            // A case without a message passes in both forms; a batch-only case is refused only in
            // the batch.
            const bool refused = !c.message.isEmpty() && (batch || !c.batchOnly);
            const QString billStatus = value(u"SELECT TA025 FROM ACRTA WHERE TA002='B1'"_s);
            if (refused) {
                EXPECT_EQ(billStatus, status);
                // A refused single call answers false. A batch answers true as long as B0 was
                // posted, even though B1 was refused.
                EXPECT_EQ(out.verdict, batch && !c.everyBill) << out.errMsg.toStdString();
                // The batch lists the refused numbers, and B1 comes last in the range B0 to B1, so
                // its number ends the text. The single call instead puts the reason first.
                if (batch)
                    EXPECT_TRUE(out.errMsg.endsWith(u"錯誤單號:6100-B1\r"_s)) << out.errMsg.toStdString();
                else
                    EXPECT_TRUE(out.errMsg.startsWith(c.message + u'\r')) << out.errMsg.toStdString();
                // Only rows of B1 are compared, since B0 may rightly have been posted in the same
                // batch.
                EXPECT_EQ(diff(before, snapshot({ u"ACRTA"_s }), {}).filter(u"[6100|B1]"_s), QStringList {});
            } else {
                EXPECT_TRUE(out.verdict) << out.errMsg.toStdString();
                EXPECT_EQ(billStatus, c.confirm ? u"Y"_s : u"N"_s);
            }
        }
    }
}

// ===== lines

TEST_F(ClosingBillPostingTest, APartlyPostedBillEndsRight)
{
    const QString e;
    // Two documents are needed: D1 is linked as a whole by a bill line without a source line,
    // while D2 is linked by its line number.
    rows(u"COPTH"_s, u"TH001,TH002,TH003,TH020,TH026,TH027,TH028,TH029,FLAG"_s,
        { { u"SD01"_s, u"D1"_s, u"0001"_s, u"Y"_s, u"N"_s, e, e, e, 2 },
            { u"SD01"_s, u"D1"_s, u"0002"_s, u"Y"_s, u"N"_s, e, e, e, 999 },
            { u"SD01"_s, u"D2"_s, u"0001"_s, u"Y"_s, u"N"_s, e, e, e, 5 } });
    rows(u"COPTJ"_s, u"TJ001,TJ002,TJ003,TJ021,TJ024,TJ025,TJ026,TJ027,FLAG"_s,
        { { u"SR01"_s, u"R1"_s, u"0001"_s, u"Y"_s, u"N"_s, e, e, e, 4 } });
    bill(u"6400"_s, u"B1"_s, u"N"_s);
    line(u"6400"_s, u"B1"_s, u"0001"_s, u"1"_s, u"SD01"_s, u"D1"_s, QString(), 100.125, 5.005, u"N"_s);
    line(u"6400"_s, u"B1"_s, u"0002"_s, u"1"_s, u"SD01"_s, u"D2"_s, u"0001"_s, 20.333, 1.017, u"N"_s);
    line(u"6400"_s, u"B1"_s, u"0003"_s, u"2"_s, u"SR01"_s, u"R1"_s, u"0001"_s, -10.5, -0.525, u"N"_s);
    expectPartlyPostedEndsRight({ kClosingBillCode, { u"6400"_s, u"B1"_s },
        { u"ACRTA"_s, u"ACRTB"_s, u"COPTH"_s, u"COPTJ"_s },
        { u"ACRTA.TA003"_s, u"ACRTA.TA039"_s, u"ACRTB.TB011"_s },
        [this](bool) { failWrites(u"ACRTB"_s, u"UPDATE"_s, u"NEW.TB003='0002' AND NEW.TB012<>OLD.TB012"_s); },
        u"SELECT TA025 FROM ACRTA WHERE TA002='B1'"_s });
}

// Confirms one bill holding every line kind used in these tests except "8", checks the linked
// tables while it is confirmed, then un-confirms it and checks what remains. Kind "8" is missing
// because it would refuse the un-confirm.
TEST_F(ClosingBillPostingTest, EveryLineKindRoundTrip)
{
    // The bill links start empty, as the link updaters leave them.
    const QString e;
    rows(u"COPTH"_s, u"TH001,TH002,TH003,TH020,TH026,TH027,TH028,TH029,FLAG"_s,
        { { u"SD01"_s, u"D1"_s, u"0001"_s, u"Y"_s, u"N"_s, e, e, e, 2 },
            { u"SD01"_s, u"D1"_s, u"0002"_s, u"Y"_s, u"N"_s, e, e, e, 999 },
            { u"SD01"_s, u"D2"_s, u"0001"_s, u"Y"_s, u"N"_s, e, e, e, 5 },
            { u"SD01"_s, u"D2"_s, u"0002"_s, u"Y"_s, u"N"_s, e, e, e, 5 } });
    rows(u"COPTJ"_s, u"TJ001,TJ002,TJ003,TJ021,TJ024,TJ025,TJ026,TJ027,FLAG"_s,
        { { u"SR01"_s, u"R1"_s, u"0001"_s, u"Y"_s, u"N"_s, e, e, e, 4 } });
    rows(u"ASTTC"_s, u"TC001,TC002,TC004,TC015,TC011,TC012,TC026,FLAG"_s,
        { { u"AS01"_s, u"0001"_s, u"A1"_s, u"Y"_s, e, e, e, 1 } });
    // The order's TC004, "PO-778", is expected in TA022 of the advance bill made from the order
    // line.
    rows(u"COPTC"_s, u"TC001,TC002,TC004"_s, { { u"SO01"_s, u"O1"_s, u"PO-778"_s } });
    bill(u"6400"_s, u"B1"_s, u"N"_s);
    line(u"6400"_s, u"B1"_s, u"0001"_s, u"1"_s, u"SD01"_s, u"D1"_s, QString(), 100.125, 5.005, u"N"_s);
    line(u"6400"_s, u"B1"_s, u"0002"_s, u"1"_s, u"SD01"_s, u"D2"_s, u"0001"_s, 20.333, 1.017, u"N"_s);
    line(u"6400"_s, u"B1"_s, u"0003"_s, u"2"_s, u"SR01"_s, u"R1"_s, u"0001"_s, -10.5, -0.525, u"N"_s);
    line(u"6400"_s, u"B1"_s, u"0004"_s, u"3"_s, QString(), QString(), QString(), 1.1, 0, u"N"_s);
    line(u"6400"_s, u"B1"_s, u"0005"_s, u"4"_s, u"AS01"_s, u"0001"_s, QString(), 300.01, 15.0005, u"N"_s);
    // Raises TA031 by 100.123456 and TA047 by 5.005, together 105.128456 in TA058. That is below
    // the 315.525 the advance bill is worth, so TA027 stays "N".
    line(u"6400"_s, u"B1"_s, u"0006"_s, u"5"_s, u"6300"_s, u"0100"_s, QString(), -100.123456, -5.005, u"N"_s);
    line(u"6400"_s, u"B1"_s, u"0007"_s, u"6"_s, u"SO01"_s, u"O1"_s, u"0001"_s, 200.5, 10.025, u"N"_s);
    line(u"6400"_s, u"B1"_s, u"0008"_s, u"7"_s, u"RM01"_s, u"M1"_s, QString(), 3.3, 0.165, u"N"_s);
    line(u"6400"_s, u"B1"_s, u"0009"_s, u"9"_s, QString(), QString(), QString(), 70.07, 3.5035, u"N"_s);
    line(u"6400"_s, u"B1"_s, u"0010"_s, u"A"_s, u"WS01"_s, u"W1"_s, QString(), 8.8, 0.44, u"N"_s);
    const QStringList tables { u"ACRTA"_s, u"ACRTB"_s, u"COPTH"_s, u"COPTJ"_s, u"ASTTC"_s };
    // TA003, TA039 and TB011 are excluded because un-confirming does not bring them back; the
    // remarks, for one, still carry the advance bill numbers at the end of the test.
    const QStringList left = roundTrip(kClosingBillCode, { u"6400"_s, u"B1"_s }, tables,
        { u"ACRTA.TA003"_s, u"ACRTA.TA039"_s, u"ACRTB.TB011"_s }, [&] {
            EXPECT_EQ(value(u"SELECT TA025 FROM ACRTA WHERE TA002='B1'"_s), u"Y"_s);
            EXPECT_EQ(value(u"SELECT COUNT(*) FROM ACRTB WHERE TB002='B1' AND TB012='Y'"_s), u"10"_s);
            EXPECT_EQ(
                rowList(u"SELECT TH002,TH003,TH026,TH027,TH028,TH029,FLAG FROM COPTH ORDER BY TH002,TH003"_s),
                (QStringList { u"D1|0001|Y|6400|B1|0001|3"_s, u"D1|0002|Y|6400|B1|0001|1"_s,
                    u"D2|0001|Y|6400|B1|0002|6"_s, u"D2|0002|N||||5"_s }));
            EXPECT_EQ(row(u"SELECT TJ024,TJ025,TJ026,TJ027 FROM COPTJ"_s), u"Y|6400|B1|0003"_s);
            EXPECT_EQ(row(u"SELECT TC011,TC012,TC026 FROM ASTTC"_s), u"6400|B1|0005"_s);
            // The offset: received and offset tax raised by the line, still open.
            EXPECT_EQ(row(u"SELECT TA027,TA031,TA047,TA058,FLAG FROM ACRTA WHERE TA002='0100'"_s),
                u"N|100.123456|5.005|105.128456|4"_s);
            // The advance bills of the order line and of the line "9", confirmed.
            EXPECT_EQ(
                rowList(u"SELECT TA002,TA003,TA004,TA022,TA023,TA024,TA025,TA029,TA030,TA038,TA039,TA041,"
                        "FLAG FROM ACRTA WHERE TA001='6300' AND TA002<>'0100' ORDER BY TA002"_s),
                (QStringList { u"0101|20240305|C001|PO-778|SO01|O1|Y|200.5|10.025|20240305|U1|200.5|1"_s,
                    u"0102|20240305|C001||||Y|70.07|3.5035|20240305|U1|70.07|1"_s }));
            EXPECT_EQ(
                rowList(u"SELECT TB002,TB003,TB004,TB005,TB006,TB007,TB011,TB012,TB015,TB017 FROM ACRTB "
                        "WHERE TB001='6300' ORDER BY TB002"_s),
                (QStringList { u"0101|0001|9|6400|B1|0007|r0007|Y|1|200.5"_s,
                    u"0102|0001|9|6400|B1|0009|r0009|Y|1|70.07"_s }));
            EXPECT_EQ(rowList(u"SELECT TB011 FROM ACRTB WHERE TB002='B1' AND TB003 IN ('0007','0009')"_s),
                (QStringList { u"r0007 6300-0101"_s, u"r0009 6300-0102"_s }));
        });
    // Only the advance bills stay, void.
    EXPECT_EQ(left,
        (QStringList { u"ACRTA[6300|0101]: added"_s, u"ACRTA[6300|0102]: added"_s,
            u"ACRTB[6300|0101|0001]: added"_s, u"ACRTB[6300|0102|0001]: added"_s }));
    // The advance bills are voided, not deleted, so 0101 and 0102 stay taken. The drawn-on bill
    // 0100 is still confirmed, and its TA039 was never written.
    EXPECT_EQ(rowList(u"SELECT TA002,TA025,TA039 FROM ACRTA WHERE TA001='6300' ORDER BY TA002"_s),
        (QStringList { u"0100|Y|~"_s, u"0101|V|U1"_s, u"0102|V|U1"_s }));
    EXPECT_EQ(rowList(u"SELECT TB012 FROM ACRTB WHERE TB001='6300'"_s), (QStringList { u"V"_s, u"V"_s }));
    EXPECT_EQ(rowList(u"SELECT TB011 FROM ACRTB WHERE TB002='B1' AND TB003 IN ('0007','0009')"_s),
        (QStringList { u"r0007 6300-0101"_s, u"r0009 6300-0102"_s }));
}

// The offset draws exactly 300.5 and 15.025, all that 6300-0100 holds, so TA027 must turn to "Y",
// where the partial offset of the round trip leaves it at "N".
TEST_F(ClosingBillPostingTest, AnOffsetThatSettlesTheAdvanceBillClosesIt)
{
    bill(u"6100"_s, u"B1"_s, u"N"_s);
    line(u"6100"_s, u"B1"_s, u"0001"_s, u"5"_s, u"6300"_s, u"0100"_s, QString(), -300.5, -15.025, u"N"_s);
    // Kind "8" is refused only when un-confirming; a confirm posts it like the other lines.
    line(u"6100"_s, u"B1"_s, u"0002"_s, u"8"_s, QString(), QString(), QString(), 1, 0, u"N"_s);
    // A line "9" of a bill of nature 61 makes no advance bill.
    line(u"6100"_s, u"B1"_s, u"0003"_s, u"9"_s, QString(), QString(), QString(), 5, 0, u"N"_s);
    const ConfirmOutcome out = confirm(kClosingBillCode, { u"6100"_s, u"B1"_s }, true, 0);
    EXPECT_TRUE(out.verdict) << out.errMsg.toStdString();
    EXPECT_EQ(row(u"SELECT TA027,TA031,TA047 FROM ACRTA WHERE TA002='0100'"_s), u"Y|300.5|15.025"_s);
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM ACRTA WHERE TA001='6300'"_s), u"1"_s);
    EXPECT_EQ(
        rowList(u"SELECT TB012 FROM ACRTB WHERE TB002='B1'"_s), (QStringList { u"Y"_s, u"Y"_s, u"Y"_s }));
}

// ===== failures

TEST_F(ClosingBillPostingTest, AFailingLineTakesItsAdvanceBillBack)
{
    bill(u"6400"_s, u"B1"_s, u"N"_s);
    // The line that fails comes first and makes an advance bill; the plain line after it must
    // still be posted, which shows that the failure undoes one line and not the whole bill.
    line(u"6400"_s, u"B1"_s, u"0001"_s, u"6"_s, u"SO01"_s, u"O1"_s, u"0001"_s, 200.5, 10.025, u"N"_s);
    line(u"6400"_s, u"B1"_s, u"0002"_s, u"3"_s, QString(), QString(), QString(), 1, 0, u"N"_s);
    const struct Case {
        const char *name;
        std::function<void()> arrange;
        // Compared as part of the collected lines. The first two cases fail while writing and the
        // last two while numbering, which is why the alerts name different places.
        QString alert; // the updater's alert on Glb.ErrMsg
    } cases[] = {
        { "the remark cannot be written",
            [&] { failWrites(u"ACRTB"_s, u"UPDATE"_s, u"NEW.TB011 LIKE '%6300-%'"_s, u"remark locked"_s); },
            u"TRANSMANAGERS-TXNACRI02:ACRTA LINE[1682] "_s },
        { "99 numbers taken",
            [&] {
                // Every insert under 6300 reports a duplicate key, which the updater answers by
                // trying the next number, so this case proves that the retries come to an end.
                failWrites(u"ACRTA"_s, u"INSERT"_s, u"NEW.TA001='6300'"_s, u"Cannot insert duplicate key"_s);
            },
            u"TRANSMANAGERS-TXNACRI02:ACRTA LINE[1682] "_s },
        { "a type without a numbering rule", [&] { numberingAnswersEmpty(u"6300"_s); },
            u"TRANSMANAGERS-TXNACRI02:ACPTA LINE[1419] "_s },
        { "numbering that fails",
            [&] { numberingAnswersError(u"6300"_s, u"ACRTA"_s, u"TA001"_s, u"TA002"_s); },
            u"TRANSMANAGERS-TXNACRI02:ACPTA LINE[1419] "_s },
    };
    const QStringList tables { u"ACRTA"_s, u"ACRTB"_s, u"CMSMQ"_s };
    const Snapshot fixture = snapshot(tables);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        // Here the bill is part of the restored data, so only the effect of arrange() has to be
        // kept out of the comparison by a fresh snapshot.
        const Snapshot before = snapshot(tables);
        const ConfirmOutcome out = confirm(kClosingBillCode, { u"6400"_s, u"B1"_s }, true, 0);
        EXPECT_FALSE(out.verdict);
        EXPECT_TRUE(out.errLines.contains(c.alert)) << out.errLines.toStdString();
        // The line and its advance bill are gone, the other line posted, the bill "U".
        EXPECT_EQ(rowList(u"SELECT TB003,TB012 FROM ACRTB WHERE TB002='B1' ORDER BY TB003"_s),
            (QStringList { u"0001|N"_s, u"0002|Y"_s }));
        EXPECT_EQ(value(u"SELECT TA025 FROM ACRTA WHERE TA002='B1'"_s), u"U"_s);
        QStringList changed = diff(before, snapshot(tables),
            { u"TA003"_s, u"TA039"_s, u"TA025"_s, u"TB012"_s, u"FLAG"_s, u"COMPANY"_s, u"MODIFIER"_s,
                u"MODI_DATE"_s });
        EXPECT_EQ(changed, QStringList {});
        restore(tables, fixture);
        EXPECT_EQ(diff(fixture, snapshot(tables)), QStringList {});
    }
}

TEST_F(ClosingBillPostingTest, AdvanceBillNumbers)
{
    // Trailing digits are raised with their zeros kept, so A0999 gives A1000, and the number grows
    // when they run over, so AB99 gives AB100. Without digits a "2" is appended; blank and empty
    // numbers come back unchanged.
    const struct {
        QString in, out;
    } numbers[] = { { u"0000123"_s, u"0000124"_s }, { u"A0999"_s, u"A1000"_s }, { u"AB99"_s, u"AB100"_s },
        { u"ABC"_s, u"ABC2"_s }, { u"X"_s, u"X2"_s }, { u"   "_s, u"   "_s }, { QString(), QString() } };
    for (const auto &n : numbers)
        EXPECT_EQ(IncDocNo(n.in), n.out) << n.in.toStdString();

    // A number taken meanwhile: the next one is written, and reported.
    bill(u"6400"_s, u"B1"_s, u"N"_s);
    line(u"6400"_s, u"B1"_s, u"0001"_s, u"6"_s, u"SO01"_s, u"O1"_s, u"0001"_s, 200.5, 10.025, u"N"_s);
    // Numbers 0101 and 0102 are refused as if another user had just taken them, so the updater has
    // to go up twice and end at 0103.
    failWrites(u"ACRTA"_s, u"INSERT"_s, u"NEW.TA002 IN ('0101','0102')"_s, u"Cannot insert duplicate key"_s);
    rolledBack({ u"ACRTA"_s, u"ACRTB"_s }, [&] {
        // The updater is driven directly here because the number it wrote and its message are read
        // from it after each call.
        TUpdateACRTA updater(kClosingBillCode, dm->ADOConnection1, dm.get());
        // The query joins the line with its header and the type's MQ021 and MQ003. The this-> is
        // required, since the new variable source already hides the method of that name in its own
        // initializer.
        auto source = this->source(u"SELECT ACRTB.*,ACRTA.*,MQ021,MQ003 FROM ACRTB "
                                   "LEFT JOIN ACRTA ON TA001=TB001 AND TA002=TB002 "
                                   "LEFT JOIN CMSMQ ON CMSMQ.MQ001=ACRTB.TB001"_s);
        QVariant msg;
        EXPECT_TRUE(
            updater.update(*source, u"A"_s, msg, QVariantList { kToday, u"DEMO"_s, kToday }, userData()));
        EXPECT_EQ(updater.WrittenBillNo(), u"0103"_s);
        // The update succeeds and still returns a message: an empty error text, the table, and the
        // key of the bill line.
        EXPECT_EQ(msg.toStringList(), (QStringList { QString(), u"ACRTA"_s, u"6400 B1 0001"_s }));
        EXPECT_EQ(value(u"SELECT TB011 FROM ACRTB WHERE TB002='B1'"_s), u"r0001 6300-0103"_s);
        // A line without an advance bill writes none.
        EXPECT_TRUE(updater.update(*this->source(u"SELECT '6400' AS TB001, 'B1' AS TB002, '0002' AS TB003, "
                                                 "'3' AS TB004, '64' AS MQ003"_s),
            u"A"_s, msg, QVariantList { kToday, u"DEMO"_s, kToday }, userData()));
        // The number belongs to the latest update only, so the 0103 of the call before must not
        // linger.
        EXPECT_EQ(updater.WrittenBillNo(), QString());
    });
    // A delivery correction whose bill cannot be voided fails with its alert.
    failWrites(u"ACRTA"_s, u"UPDATE"_s, u"1=1"_s);
    // Under the code TXNACRI06 the same class acts on the bill named by TG001 and TG002. Since
    // each update of ACRTA is made to fail, the error text appears both in the message and at the
    // end of the alert.
    TUpdateACRTA correction(u"TXNACRI06"_s, dm->ADOConnection1, dm.get());
    const auto [voided, voidMsg]
        = updateOn(correction, u"SELECT '6300' AS TG001, '0100' AS TG002"_s, u"A"_s, QVariantList { kToday });
    EXPECT_FALSE(voided);
    EXPECT_EQ(voidMsg, (QStringList { u"locked"_s, u"ACRTA:ACRTB"_s, u"6300 0100"_s }));
    EXPECT_EQ(correction.AlertFile, u"TRANSMANAGERS-TXNACRI06:ACRTA LINE[2087] locked\r"_s);
    // An unknown code writes nothing.
    QVariant msg;
    // The row has none of the columns the other calls supply, so with an unknown code the updater
    // has to answer true without needing them.
    auto empty = source(u"SELECT 1 AS X"_s);
    TUpdateACRTA other(u"TXNOTHER"_s, dm->ADOConnection1, dm.get());
    EXPECT_TRUE(other.update(*empty, u"A"_s, msg, QVariantList { kToday }, userData()));
}

} // namespace
} // namespace qntest
