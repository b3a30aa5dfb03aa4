// Receipts ("TXNACRI03") and payments ("TXNACPI03") confirmed and un-confirmed
// through the factory: the checks that refuse them, each line kind acting on
// the bills, notes and letters of credit it names, the overpayment bills, and
// the failures that must fail a line. The letter-of-credit updaters' change-slip
// branches by direct calls.
#include "posting/engines/TxnACPI03.h"
#include "posting/engines/TxnACRI03.h"
#include "posting/kit/PostingKit.h"

using namespace Qt::StringLiterals;

namespace qntest {
namespace {

// Besides naming the engine to run, this code is what document(), line() and the type choices
// compare against. A Side whose code differs from it gets the payment columns and types.
const QString kSettlementReceipt = u"TXNACRI03"_s;
const QString kPayment = u"TXNACPI03"_s;

// What differs between a receipt and a payment, as the tests see it.
struct Side {
    // These four name tables: the document header, its lines, the bills that lines settle, and the
    // lines of those bills.
    QString code, header, lines, bills, billLines;
    // A bill is fully settled when settled reaches total1 + total2. The column settled gathers the
    // TD014 amounts and running the TD015 amounts, so the two can differ, as 1050 and 1049.5 do in
    // the round trips.
    QString status, total1, total2, settled, running, settledFlag; // bill columns
    QString journal; // the document's journal-entry flag
    QString periodStart, periodClosed; // CMSMA columns
    QString dateRefused, overpaymentWord;
};

// Both constants are filled by position, so a new field in Side must go to the same place in each.
// The column numbers shift between the sides: TA029 is the first half of the total on a receivable
// bill but the second half on a payable one, and TA030 is a total there and the settled amount
// here.
const Side kReceiptSide { kSettlementReceipt, u"ACRTC"_s, u"ACRTD"_s, u"ACRTA"_s, u"ACRTB"_s, u"TA025"_s,
    u"TA029"_s, u"TA030"_s, u"TA031"_s, u"TA058"_s, u"TA027"_s, u"TC016"_s, u"MA027"_s, u"MA028"_s,
    u"收款日期需大於等於應收現行年月及大於應收關帳日期!"_s, u"溢收待抵單"_s };
const Side kPaymentSide { kPayment, u"ACPTC"_s, u"ACPTD"_s, u"ACPTA"_s, u"ACPTB"_s, u"TA024"_s, u"TA028"_s,
    u"TA029"_s, u"TA030"_s, u"TA048"_s, u"TA026"_s, u"TC015"_s, u"MA029"_s, u"MA030"_s,
    u"付款日期需大於等於應付現行年月及大於應付關帳日期!"_s, u"溢付待抵單"_s };

// Fixture for both sides. The helpers take a Side and write the document, its lines and its bills
// through that side's column names, so one test body can serve receipts and payments. Each test
// builds its own rows on top of the periods, types and partners from SetUp().
class SettlementPostingTest : public PostingKit {
protected:
    QStringList erpTables() const override
    {
        return { u"ACRTA"_s, u"ACRTB"_s, u"ACRTC"_s, u"ACRTD"_s, u"ACPTA"_s, u"ACPTB"_s, u"ACPTC"_s,
            u"ACPTD"_s, u"COPMA"_s, u"PURMA"_s, u"EPSTF"_s, u"EPSTG"_s, u"NOTTA"_s, u"NOTTC"_s, u"NOTTD"_s };
    }

    void SetUp() override
    {
        PostingKit::SetUp();
        setCMSMA(periods());
        // 6200 and 7100 are the types of the bills being settled, 6900 and 7900 those of the
        // overpayment bills that a line "5" creates, receivable first in each pair.
        rows(u"CMSMQ"_s, u"MQ001,MQ003"_s,
            { { u"6200"_s, u"61"_s }, { u"6900"_s, u"64"_s }, { u"7100"_s, u"71"_s },
                { u"7900"_s, u"74"_s } });
        // Overpayment bills are numbered as serials after the highest one.
        setNumberingRule(u"6900"_s, 3);
        setNumberingRule(u"7900"_s, 3);
        // These values come back in the overpayment bills: MA010 lands in TA007 and MA003 in TA008
        // of a receivable bill, while the supplier's MA005 lands in TA006 of a payable one.
        rows(u"COPMA"_s, u"MA001,MA003,MA010"_s, { { u"C001"_s, u"甲客戶股份有限公司"_s, u"12345678"_s } });
        rows(u"PURMA"_s, u"MA001,MA005"_s, { { u"V001"_s, u"87654321"_s } });
    }

    // Receivables and payables open from 2024-03, closed up to 2024-02; tax 5%.
    static QMap<QString, QString> periods()
    {
        // Periods are year and month without a day, while document dates have eight digits, so the
        // checks work on period + "01". The tax rate in MA004 shows up in the overpayment bills as
        // TA040 (receivable) and TA036 (payable).
        return { { u"MA001"_s, u"1"_s }, { u"MA004"_s, u"0.05"_s }, { u"MA027"_s, u"202403"_s },
            { u"MA028"_s, u"202402"_s }, { u"MA029"_s, u"202403"_s }, { u"MA030"_s, u"202402"_s } };
    }

    // The document's header in status xStatus.
    void document(const Side &xSide, const QString &xType, const QString &xCode, const QString &xStatus)
    {
        // The two headers need separate column lists because the same number means different
        // things: TC016 is the journal flag of a receipt but a date on a payment, whose journal
        // flag is TC015. The header is dated 20240301, while the bills posted in the round trips
        // carry 20240305.
        if (xSide.code == kSettlementReceipt)
            rows(u"ACRTC"_s, u"TC001,TC002,TC003,TC004,TC008,TC010,TC015,TC016,TC017,FLAG"_s,
                { { xType, xCode, u"20240301"_s, u"C001"_s, xStatus, u"F1"_s, u"S01"_s, u"N"_s, u"20240301"_s,
                    1 } });
        else
            rows(u"ACPTC"_s, u"TC001,TC002,TC003,TC004,TC008,TC010,TC015,TC016,FLAG"_s,
                { { xType, xCode, u"20240301"_s, u"V001"_s, xStatus, u"P01"_s, u"N"_s, u"20240301"_s, 1 } });
    }

    // A line: kind, factor, the bill it names, amounts, note or letter of credit.
    void line(const Side &xSide, const QString &xType, const QString &xCode, const QString &xSeq,
        const QString &xKind, double xFactor, const QString &xBillType, const QString &xBill, double xAmount,
        double xLocal, const QString &xStatus, const QString &xRef = QString())
    {
        const bool receipt = xSide.code == kSettlementReceipt;
        // The kind comes before the factor among the parameters, but the factor is TD004 and the
        // kind TD005. The last text column, D01, is TD021 on a receipt and TD022 on a payment. It
        // reappears in the overpayment bill's line, as do 2191 and, in the bill's header, the memo
        // "m" + sequence.
        rows(xSide.lines,
            u"TD001,TD002,TD003,TD004,TD005,TD006,TD007,TD008,TD010,TD011,TD014,TD015,TD016,TD017,TD020,"_s
                + (receipt ? u"TD021"_s : u"TD022"_s) + u",FLAG"_s,
            { { xType, xCode, xSeq, xFactor, xKind, xBillType, xBill, u"2191"_s, u"USD"_s, 30.5, xAmount,
                xLocal, xRef, QString(u"m"_s + xSeq), xStatus, u"D01"_s, 1 } });
    }

    // A bill: its total in two parts, what it has settled, its status.
    void bill(const Side &xSide, const QString &xType, const QString &xCode, double xTotal1, double xTotal2,
        double xSettled, const QString &xStatus = u"Y"_s, int xFlag = 3)
    {
        // xSettled is written to both settled columns, so a bill starts with them equal, and its
        // settled flag starts at N whatever the amounts are. xFlag lets a test start FLAG near
        // 999, where the next update takes it back to 1.
        rows(xSide.bills,
            u"TA001,TA002,"_s + xSide.status + u',' + xSide.total1 + u',' + xSide.total2 + u','
                + xSide.settled + u',' + xSide.running + u',' + xSide.settledFlag + u",FLAG"_s,
            { { xType, xCode, xStatus, xTotal1, xTotal2, xSettled, xSettled, u"N"_s, xFlag } });
    }

    // The refusal table of one side: each check at its boundary.
    void refusals(const Side &xSide);
};

void SettlementPostingTest::refusals(const Side &s)
{
    // One row of the table. arrange runs after the header and the bill B1 exist, so it can add
    // lines or alter those rows. The date defaults to one that passes both period checks.
    struct Case {
        const char *name;
        bool confirm;
        std::function<void()> arrange; // the document D1-0001 with its lines
        QString message; // empty: passes
        QString date = u"20240305"_s;
    };
    // The type of the bill under test. In the overpayment cases it also serves as the type of bill
    // 0007.
    const QString t = s.code == kSettlementReceipt ? u"6200"_s : u"7100"_s;
    const QString over = u"該["_s + t + u"-B1]已收(付)金額已超過應收(付)金額!"_s;
    // Adds an unconfirmed line of D1-0001 against B1, with the same figure for both amounts. A
    // case with two lines must pass a second sequence, because the default is 0001.
    auto onBill = [&](const QString &xKind, double xFactor, double xAmount, const QString &xSeq = u"0001"_s) {
        line(s, u"D1"_s, u"0001"_s, xSeq, xKind, xFactor, t, u"B1"_s, xAmount, xAmount, u"N"_s);
    };
    // A line "4" moves a receivable bill by -TD004 x TD014, a payable bill by +TD004 x TD014.
    const double kind4 = s.code == kSettlementReceipt ? -1 : 1;
    // A confirmed document with one line of another kind, so that a run has a line.
    auto confirmed
        = [&] { line(s, u"D1"_s, u"0001"_s, u"0009"_s, u"1"_s, 1, QString(), QString(), 1, 1, u"Y"_s); };
    // D1-0001 has created overpayment bill 0007 by its line "5", and D2-0002 settles that bill
    // with a line "3". Un-confirming D1 would void a bill another document uses. No row for 0007
    // is put among the bills, so the refusal comes from the lines alone. A D2 line still at N is
    // enough to refuse, one at V is not.
    auto overpaid = [&](const QString &xStatus) {
        confirmed();
        line(s, u"D1"_s, u"0001"_s, u"0001"_s, u"5"_s, 1, t, u"0007"_s, 5, 5, u"Y"_s);
        line(s, u"D2"_s, u"0002"_s, u"0001"_s, u"3"_s, 1, t, u"0007"_s, 5, 5, xStatus);
    };
    // B1 totals 1000.125 + 50.005 = 1050.13 with 100 settled, which leaves 950.13. The halves must
    // be added before rounding: rounded first they give 1000.13 + 50.01 = 1050.14, and the case "a
    // cent over" would pass. The line "4" case settles 0.5 x 1900.27 = 950.135, which is above
    // what is left, and kind4 turns the factor so that the bill moves upward on either side.
    const QList<Case> cases {
        { "date at the start + 01", true, [&] { onBill(u"3"_s, 1, 1); }, QString(), u"20240301"_s },
        { "date at the closed period + 01", true,
            [&] {
                // The start is moved back to 202402 so that it accepts 20240301 and the closing
                // check alone can refuse. The date equals 202403 + "01", which shows that this
                // limit is exclusive, while the start in the case above is inclusive.
                setCMSMA({ { s.periodStart, u"202402"_s }, { s.periodClosed, u"202403"_s } });
                onBill(u"3"_s, 1, 1);
            },
            s.dateRefused, u"20240301"_s },
        { "date before the start", true, [&] { onBill(u"3"_s, 1, 1); }, s.dateRefused, u"20240229"_s },
        { "a positive bill settled exactly", true, [&] { onBill(u"3"_s, 1, 950.13); }, QString() },
        { "a cent over", true, [&] { onBill(u"3"_s, 1, 950.14); }, over },
        { "a line 4 a cent over", true, [&] { onBill(u"4"_s, kind4 * 0.5, 1900.27); }, over },
        // The lines of one document settle the bill together.
        { "two lines, each within what is left, together over", true,
            [&] {
                // Each 900 fits in 950.13, but together they make 1800. A check that looked at one
                // line at a time would let both through.
                onBill(u"3"_s, 1, 900);
                onBill(u"3"_s, 1, 900, u"0002"_s);
            },
            over },
        { "two lines settling it exactly together", true,
            [&] {
                // 450.06 + 500.07 = 950.13, exactly what is left.
                onBill(u"3"_s, 1, 450.06);
                onBill(u"3"_s, 1, 500.07, u"0002"_s);
            },
            QString() },
        { "two lines together a cent over", true,
            [&] {
                // 450.07 + 500.07 = 950.14. The one cent more than in the case before is enough to
                // refuse.
                onBill(u"3"_s, 1, 450.07);
                onBill(u"3"_s, 1, 500.07, u"0002"_s);
            },
            over },
        { "a negative bill settled exactly", true,
            [&] {
                // The total becomes -1050.13 while the 100 already settled stays positive, so what
                // is left is -1050.13 - 100 = -1150.13. For a negative bill the comparison turns
                // round: going below the total is what counts as too much.
                rawSql(u"UPDATE "_s + s.bills + u" SET "_s + s.total1 + u"=-1000.125," + s.total2
                    + u"=-50.005 WHERE TA002='B1'"_s);
                onBill(u"3"_s, 1, -1150.13);
            },
            QString() },
        { "a negative bill a cent over", true,
            [&] {
                rawSql(u"UPDATE "_s + s.bills + u" SET "_s + s.total1 + u"=-1000.125," + s.total2
                    + u"=-50.005 WHERE TA002='B1'"_s);
                onBill(u"3"_s, 1, -1150.14);
            },
            over },
        { "a void bill is not looked at", true,
            [&] {
                // With the status at V the same bill takes 5000 against 950.13 left and the
                // document still passes.
                rawSql(u"UPDATE "_s + s.bills + u" SET "_s + s.status + u"='V' WHERE TA002='B1'"_s);
                onBill(u"3"_s, 1, 5000);
            },
            QString() },
        { "journal entries made", false,
            [&] {
                // No WHERE is needed, since the header table holds just D1-0001 at this point. The
                // confirmed line is added so that the refusal comes from the journal flag and not
                // from a document without lines.
                rawSql(u"UPDATE "_s + s.header + u" SET "_s + s.journal + u"='Y'"_s);
                confirmed();
            },
            u"已有分錄,不可取消確認!"_s },
        { "its overpayment bill settled elsewhere", false, [&] { overpaid(u"N"_s); },
            u"該"_s + s.overpaymentWord + u"已有單據:[D2-0002]"_s },
        { "settled by a void line only", false, [&] { overpaid(u"V"_s); }, QString() },
    };
    const QStringList tables { s.header, s.lines, s.bills };
    // Taken before a document, line or bill is written, so that restoring it clears what the
    // previous case left behind.
    const Snapshot fixture = snapshot(tables);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restore(tables, fixture);
        // CMSMA is not among the restored tables, so the periods that the closed-period case
        // changes have to be set again for each case.
        setCMSMA(periods());
        // A confirm has to start from an unconfirmed document and an un-confirm from a confirmed
        // one.
        const QString status = c.confirm ? u"N"_s : u"Y"_s;
        document(s, u"D1"_s, u"0001"_s, status);
        bill(s, t, u"B1"_s, 1000.125, 50.005, 100);
        c.arrange();
        // The status query has no WHERE and relies on a single header row. The overpayment cases
        // keep to this: they add a line for D2-0002 but no header.
        expectChecked(call(option(s.code, { u"D1"_s, u"0001"_s }, c.confirm, 0, c.date)), c.confirm,
            c.message, u"SELECT TC008 FROM "_s + s.header);
    }
}

// ===== refusals

TEST_F(SettlementPostingTest, ReceiptChecks)
{
    refusals(kReceiptSide);
}

TEST_F(SettlementPostingTest, PaymentChecks)
{
    refusals(kPaymentSide);
}

// ===== round trips

// A receipt and a payment that fail at a middle line end, whichever way they run
// next, where clean runs end: the lines posted already count once against the bill.
TEST_F(SettlementPostingTest, APartlyPostedDocumentEndsRight)
{
    for (const Side &side : { kReceiptSide, kPaymentSide }) {
        SCOPED_TRACE(side.code.toStdString());
        const QString t = side.code == kSettlementReceipt ? u"6200"_s : u"7100"_s;
        for (const QString &table : { side.header, side.lines, side.bills })
            rawSql(u"DELETE FROM "_s + table);
        document(side, u"D1"_s, u"0001"_s, u"N"_s);
        bill(side, t, u"B1"_s, 1000.125, 50.005, 100);
        line(side, u"D1"_s, u"0001"_s, u"0001"_s, u"3"_s, 1, t, u"B1"_s, 300.1, 300.1, u"N"_s);
        line(side, u"D1"_s, u"0001"_s, u"0002"_s, u"3"_s, 1, t, u"B1"_s, 300.2, 300.2, u"N"_s);
        line(side, u"D1"_s, u"0001"_s, u"0003"_s, u"3"_s, 1, t, u"B1"_s, 349.83, 349.83, u"N"_s);
        expectPartlyPostedEndsRight(
            { side.code, { u"D1"_s, u"0001"_s }, { side.header, side.lines, side.bills }, {},
                [this, &side](bool) {
                    failWrites(side.lines, u"UPDATE"_s, u"NEW.TD003='0002' AND NEW.TD020<>OLD.TD020"_s);
                },
                u"SELECT TC008 FROM "_s + side.header });
    }
}

TEST_F(SettlementPostingTest, ReceiptRoundTrip)
{
    const Side &s = kReceiptSide;
    document(s, u"RC01"_s, u"R1"_s, u"N"_s);
    // B1 goes from 0 to its total of 1050 by a line "3". B2 totals 500 with 200 settled, and its
    // line "4" adds -(-1) x 300 to reach 500. Its FLAG of 998 becomes 999 on confirm.
    bill(s, u"6200"_s, u"B1"_s, 1000, 50, 0);
    bill(s, u"6200"_s, u"B2"_s, 400, 100, 200, u"Y"_s, 998);
    // 300 on TF019 700 of TF018 1000 settles the letter of credit.
    rows(u"EPSTF"_s, u"TF001,TF018,TF019,TF021,FLAG"_s, { { u"L1"_s, 1000, 700, u"N"_s, 999 } });
    // The note starts without a document key. Confirming the line "2" that names it in TD016 fills
    // TC017 to TC019 with type, number and sequence.
    rows(u"NOTTC"_s, u"TC001,TC017,TC018,TC019,FLAG"_s, { { u"N1"_s, QString(), QString(), QString(), 5 } });
    line(s, u"RC01"_s, u"R1"_s, u"0001"_s, u"2"_s, 1, QString(), QString(), 80, 80, u"N"_s, u"N1"_s);
    line(s, u"RC01"_s, u"R1"_s, u"0002"_s, u"3"_s, 1, u"6200"_s, u"B1"_s, 1050, 1049.5, u"N"_s);
    line(s, u"RC01"_s, u"R1"_s, u"0003"_s, u"4"_s, -1, u"6200"_s, u"B2"_s, 300, 299.5, u"N"_s, u"L1"_s);
    // This line "5" leaves TD007 empty, so a number is drawn for its bill. The next one names X9,
    // for which no bill exists, and X9 is kept. The second amounts are the first at the rate 30.5:
    // 25.5 x 30.5 = 777.75 and 10 x 30.5 = 305.
    line(s, u"RC01"_s, u"R1"_s, u"0004"_s, u"5"_s, 1, u"6900"_s, QString(), 25.5, 777.75, u"N"_s);
    line(s, u"RC01"_s, u"R1"_s, u"0005"_s, u"5"_s, 1, u"6900"_s, u"X9"_s, 10, 305, u"N"_s);
    const QStringList tables { u"ACRTA"_s, u"ACRTB"_s, u"ACRTC"_s, u"ACRTD"_s, u"EPSTF"_s, u"NOTTC"_s };
    // The lambda looks at the rows while the document is confirmed, and the returned list says
    // what still differs after the un-confirm. FLAG does not appear in that list even though it
    // moves on, so the tests read it separately.
    const QStringList left = roundTrip(kSettlementReceipt, { u"RC01"_s, u"R1"_s }, tables,
        { u"ACRTC.TC003"_s, u"ACRTC.TC018"_s, u"ACRTA.TA039"_s }, [&] {
            // The settled flag follows TA031 and not TA058: both bills read Y although the second
            // amounts stop half a unit short, at 1049.5 of 1050 and 499.5 of 500.
            EXPECT_EQ(
                rowList(
                    u"SELECT TA002,TA027,TA031,TA058,FLAG FROM ACRTA WHERE TA001='6200' ORDER BY TA002"_s),
                (QStringList { u"B1|Y|1050|1049.5|4"_s, u"B2|Y|500|499.5|999"_s }));
            // 700 + 300 = 1000 reaches TF018, so TF021 turns to Y. FLAG wraps from 999 to 1
            // instead of going to 1000.
            EXPECT_EQ(row(u"SELECT TF019,TF021,FLAG FROM EPSTF"_s), u"1000|Y|1"_s);
            EXPECT_EQ(row(u"SELECT TC017,TC018,TC019,FLAG FROM NOTTC"_s), u"RC01|R1|0001|6"_s);
            // The overpayment bills, confirmed; a number drawn is written into TD007.
            EXPECT_EQ(rowList(u"SELECT TD003,TD007 FROM ACRTD WHERE TD005='5' ORDER BY TD003"_s),
                (QStringList { u"0004|0001"_s, u"0005|X9"_s }));
            // The new bill takes its partner, S01 and F1 from the receipt's header, and its
            // currency, rate and memo from the line. TA029 holds the TD014 amount and TA041 the
            // TD015 amount. The zero in TA030 makes the whole of TA029 the bill's total, with
            // nothing settled yet.
            EXPECT_EQ(
                rowList(u"SELECT TA002,TA003,TA004,TA005,TA006,TA007,TA008,TA009,TA010,TA011,TA012,TA013,"
                        "TA014,TA019,TA020,TA022,TA025,TA026,TA027,TA028,TA029,TA030,TA032,TA037,TA038,"
                        "TA039,TA040,TA041,TA042,TA048,TA049,TA053,FLAG FROM ACRTA WHERE TA001='6900' "
                        "ORDER BY TA002"_s),
                (QStringList { u"0001|20240305|C001|S01|F1|12345678|甲客戶股份有限公司|USD|30.5|6|9|N|N|N|"
                               u"20240305|m0004|Y|N|"
                               u"N|0|25.5|0|202403|0|20240305|U1|0.05|777.75|0|N|N|N|1"_s,
                    u"X9|20240305|C001|S01|F1|12345678|甲客戶股份有限公司|USD|30.5|6|9|N|N|N|20240305|m0005|"
                    u"Y|N|"
                    u"N|0|10|0|202403|0|20240305|U1|0.05|305|0|N|N|N|1"_s }));
            // Each overpayment bill gets one line, 0001, whose TB005 to TB007 point back to the
            // receipt line that created it. Its amounts repeat those of the bill's header.
            EXPECT_EQ(
                rowList(u"SELECT TB002,TB003,TB004,TB005,TB006,TB007,TB008,TB009,TB010,TB011,TB012,TB013,"
                        "TB017,TB018,TB019,TB020,TB021,FLAG FROM ACRTB ORDER BY TB002"_s),
                (QStringList { u"0001|0001|9|RC01|R1|0004|20240305|25.5|0||Y|2191|25.5|0|777.75|0|D01|1"_s,
                    u"X9|0001|9|RC01|R1|0005|20240305|10|0||Y|2191|10|0|305|0|D01|1"_s }));
        });
    // Un-confirming voids the overpayment bills and leaves TD007 as it is.
    EXPECT_EQ(left,
        (QStringList { u"ACRTA[6900|0001]: added"_s, u"ACRTA[6900|X9]: added"_s,
            u"ACRTD[RC01|R1|0004].TD007:  -> 0001"_s, u"ACRTB[6900|0001|0001]: added"_s,
            u"ACRTB[6900|X9|0001]: added"_s }));
    // The bills stay in the table with status V. FLAG goes from 1, set when they were inserted, to
    // 2.
    EXPECT_EQ(rowList(u"SELECT TA002,TA025,FLAG FROM ACRTA WHERE TA001='6900' ORDER BY TA002"_s),
        (QStringList { u"0001|V|2"_s, u"X9|V|2"_s }));
    EXPECT_EQ(rowList(u"SELECT TB002,TB012,FLAG FROM ACRTB ORDER BY TB002"_s),
        (QStringList { u"0001|V|2"_s, u"X9|V|2"_s }));
    // 1000 - 300 = 700 falls below TF018 again, so the flag returns to N. The amounts match the
    // start exactly, which is why the letter of credit is missing from the list of differences.
    EXPECT_EQ(row(u"SELECT TF019,TF021,FLAG FROM EPSTF"_s), u"700|N|2"_s);
}

TEST_F(SettlementPostingTest, PaymentRoundTrip)
{
    const Side &s = kPaymentSide;
    document(s, u"PY01"_s, u"P1"_s, u"N"_s);
    // A payment line "4" moves the bill by +TD004 x TD014, the opposite sign to a receipt. With
    // the factor -1, B2 goes from -200 to -500, which is its total of -400 - 100. Its other column
    // goes from -200 to -499.5.
    bill(s, u"7100"_s, u"B1"_s, 1000, 50, 0);
    // A negative bill: a line "4" brings it to its total, its un-confirm reopens it.
    bill(s, u"7100"_s, u"B2"_s, -400, -100, -200);
    // On the payment side a line "2" works on NOTTA, where the receipt used NOTTC. The payment's
    // key goes into TA011 to TA013.
    rows(u"NOTTA"_s, u"TA001,TA011,TA012,TA013,FLAG"_s, { { u"N2"_s, QString(), QString(), QString(), 4 } });
    // The note's state in TC012 and its latest NOTTD entry both start at 1. The line "8" takes
    // TC012 to 4 and appends entry 0002. Un-confirming must undo both, since neither table may
    // show up among the differences.
    rows(u"NOTTC"_s, u"TC001,TC012,TC026,FLAG"_s, { { u"N3"_s, u"1"_s, QString(), 6 } });
    rows(u"NOTTD"_s, u"TD001,TD002,TD004,FLAG"_s, { { u"N3"_s, u"0001"_s, u"1"_s, 1 } });
    line(s, u"PY01"_s, u"P1"_s, u"0001"_s, u"2"_s, 1, QString(), QString(), 80, 80, u"N"_s, u"N2"_s);
    line(s, u"PY01"_s, u"P1"_s, u"0002"_s, u"3"_s, 1, u"7100"_s, u"B1"_s, 1050, 1049.5, u"N"_s);
    line(s, u"PY01"_s, u"P1"_s, u"0003"_s, u"4"_s, -1, u"7100"_s, u"B2"_s, 300, 299.5, u"N"_s);
    line(s, u"PY01"_s, u"P1"_s, u"0004"_s, u"5"_s, 1, u"7900"_s, QString(), 25.5, 777.75, u"N"_s);
    line(s, u"PY01"_s, u"P1"_s, u"0005"_s, u"8"_s, 1, QString(), QString(), 60, 60, u"N"_s, u"N3"_s);
    // A line "5" naming a bill that exists gets a new number too.
    bill(s, u"7900"_s, u"0050"_s, 5, 0, 0);
    line(s, u"PY01"_s, u"P1"_s, u"0006"_s, u"5"_s, 1, u"7900"_s, u"0050"_s, 2, 61, u"N"_s);
    const QStringList tables { u"ACPTA"_s, u"ACPTB"_s, u"ACPTC"_s, u"ACPTD"_s, u"NOTTA"_s, u"NOTTC"_s,
        u"NOTTD"_s };
    const QStringList left = roundTrip(kPayment, { u"PY01"_s, u"P1"_s }, tables,
        { u"ACPTC.TC003"_s, u"ACPTC.TC017"_s, u"ACPTA.TA035"_s }, [&] {
            EXPECT_EQ(
                rowList(
                    u"SELECT TA002,TA026,TA030,TA048,FLAG FROM ACPTA WHERE TA001='7100' ORDER BY TA002"_s),
                (QStringList { u"B1|Y|1050|1049.5|4"_s, u"B2|Y|-500|-499.5|4"_s }));
            EXPECT_EQ(row(u"SELECT TA011,TA012,TA013,FLAG FROM NOTTA"_s), u"PY01|P1|0001|5"_s);
            // A tilde stands for NULL here: TD003 and TD005 were not given for entry 0001. The new
            // entry 0002 carries the date, the state 4 and the line's rate.
            EXPECT_EQ(rowList(u"SELECT TD002,TD003,TD004,TD005 FROM NOTTD ORDER BY TD002"_s),
                (QStringList { u"0001|~|1|~"_s, u"0002|20240305|4|30.5"_s }));
            // TC026 receives the supplier of the payment's header.
            EXPECT_EQ(row(u"SELECT TC012,TC026,FLAG FROM NOTTC"_s), u"4|V001|7"_s);
            EXPECT_EQ(rowList(u"SELECT TD003,TD007 FROM ACPTD WHERE TD005='5' ORDER BY TD003"_s),
                (QStringList { u"0004|0051"_s, u"0006|0052"_s }));
            EXPECT_EQ(
                row(u"SELECT TA002,TA003,TA004,TA005,TA006,TA008,TA009,TA010,TA011,TA012,TA013,TA018,"
                    "TA019,TA021,TA024,TA025,TA026,TA027,TA028,TA029,TA031,TA032,TA033,TA034,TA035,TA036,"
                    "TA037,TA038,TA044,TA046,FLAG FROM ACPTA WHERE TA001='7900' AND TA002='0051'"_s),
                u"0051|20240305|V001|P01|87654321|USD|30.5|6|9|1|N|N|20240305|m0004|Y|N|N|0|25.5|0|N|202403|"
                u"N|"
                u"20240305|U1|0.05|777.75|0|N|N|1"_s);
            // Two bill lines exist by now. The order by TB002 puts that of 0051 first, and that is
            // the one compared.
            EXPECT_EQ(
                row(u"SELECT TB002,TB003,TB004,TB005,TB006,TB007,TB008,TB009,TB012,TB013,TB014,TB015,TB016,"
                    "TB017,TB018,FLAG FROM ACPTB ORDER BY TB002"_s),
                u"0051|0001|9|PY01|P1|0004|20240305|25.5|Y|2191|D01|25.5|0|777.75|0|1"_s);
        });
    // Un-confirming voids the bills the lines name then, not the bill 0050.
    EXPECT_EQ(left,
        (QStringList { u"ACPTA[7900|0051]: added"_s, u"ACPTA[7900|0052]: added"_s,
            u"ACPTD[PY01|P1|0004].TD007:  -> 0051"_s, u"ACPTD[PY01|P1|0006].TD007: 0050 -> 0052"_s,
            u"ACPTB[7900|0051|0001]: added"_s, u"ACPTB[7900|0052|0001]: added"_s }));
    EXPECT_EQ(rowList(u"SELECT TA002,TA024,FLAG FROM ACPTA WHERE TA001='7900' ORDER BY TA002"_s),
        (QStringList { u"0050|Y|3"_s, u"0051|V|2"_s, u"0052|V|2"_s }));
    EXPECT_EQ(rowList(u"SELECT TB002,TB012,FLAG FROM ACPTB ORDER BY TB002"_s),
        (QStringList { u"0051|V|2"_s, u"0052|V|2"_s }));
}

// A line "4" of a third at the factor 1.5 settles 0.4999995, posted as 0.5 in
// each direction: five round trips in a row leave the bill as it was.
TEST_F(SettlementPostingTest, AThirdAtAFactorComesBackExactly)
{
    const Side &s = kPaymentSide;
    document(s, u"PY01"_s, u"P1"_s, u"N"_s);
    bill(s, u"7100"_s, u"B1"_s, 1000, 50, 0);
    // The third counts as 0.333333, and 0.333333 x 1.5 = 0.4999995. If one direction posted the
    // rounded 0.5 and the other the raw product, 0.0000005 would stay on the bill after each round
    // trip.
    line(s, u"PY01"_s, u"P1"_s, u"0001"_s, u"4"_s, 1.5, u"7100"_s, u"B1"_s, 1.0 / 3, 1.0 / 3, u"N"_s);
    const QStringList tables { u"ACPTA"_s, u"ACPTB"_s, u"ACPTC"_s, u"ACPTD"_s };
    // Repeating the round trip lets a small remainder add up, and each pass must also start from
    // the clean state the one before left.
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        const QStringList left
            = roundTrip(kPayment, { u"PY01"_s, u"P1"_s }, tables, { u"ACPTC.TC003"_s, u"ACPTC.TC017"_s },
                [&] { EXPECT_EQ(row(u"SELECT TA030,TA048 FROM ACPTA WHERE TA002='B1'"_s), u"0.5|0.5"_s); });
        EXPECT_EQ(left, QStringList {});
    }
    EXPECT_EQ(row(u"SELECT TA026,TA030,TA048 FROM ACPTA WHERE TA002='B1'"_s), u"N|0|0"_s);
}

// ===== failures that fail the line

TEST_F(SettlementPostingTest, AnOverpaymentBillThatCannotBeWrittenFailsItsLine)
{
    // One way for a line "5" to fail: drawing the number, inserting the bill's header or writing
    // the number back to TD007. side points at one of the two constants, which outlive the list.
    struct Case {
        const char *name;
        const Side *side;
        std::function<void()> arrange;
        QString alert; // on Glb.ErrMsg; empty: none
    };
    // The write-back conditions use IS NOT because it also detects a change from or to NULL, where
    // <> would give NULL and the write would go through. The condition "1" refuses every insert.
    // The alerts are compared as the engines write them, so the receipt's numbering alert also has
    // ACPTA before the line number.
    const QList<Case> cases {
        { "receipt: TD007 cannot be written back", &kReceiptSide,
            [&] { failWrites(u"ACRTD"_s, u"UPDATE"_s, u"NEW.TD007 IS NOT OLD.TD007"_s, u"line locked"_s); },
            QString() },
        { "payment: TD007 cannot be written back", &kPaymentSide,
            [&] { failWrites(u"ACPTD"_s, u"UPDATE"_s, u"NEW.TD007 IS NOT OLD.TD007"_s, u"line locked"_s); },
            u"TRANSMANAGERS-TXNACPI03:ACPTA LINE[468] line locked"_s },
        { "receipt: the header cannot be inserted", &kReceiptSide,
            [&] { failWrites(u"ACRTA"_s, u"INSERT"_s, u"1"_s, u"header locked"_s); }, QString() },
        { "payment: the header cannot be inserted", &kPaymentSide,
            [&] { failWrites(u"ACPTA"_s, u"INSERT"_s, u"1"_s, u"header locked"_s); },
            u"TRANSMANAGERS-TXNACPI03:ACPTA LINE[468] header locked"_s },
        { "receipt: a type without a numbering rule", &kReceiptSide,
            [&] { numberingAnswersEmpty(u"6900"_s); },
            u"TRANSMANAGERS-TXNACRI03:ACPTA LINE[218] ACRTA 6900: no document number"_s },
        { "payment: numbering that fails", &kPaymentSide,
            [&] { numberingAnswersError(u"7900"_s, u"ACPTA"_s, u"TA001"_s, u"TA002"_s); },
            u"TRANSMANAGERS-TXNACPI03:ACPTA LINE[218] ACPTA 7900: no document number"_s },
    };
    const QStringList tables { u"ACRTA"_s, u"ACRTB"_s, u"ACRTC"_s, u"ACRTD"_s, u"ACPTA"_s, u"ACPTB"_s,
        u"ACPTC"_s, u"ACPTD"_s, u"CMSMQ"_s };
    const Snapshot fixture = snapshot(tables);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Side &s = *c.side;
        const QString type = s.code == kSettlementReceipt ? u"6900"_s : u"7900"_s;
        document(s, u"D1"_s, u"0001"_s, u"N"_s);
        // A line that commits, then the overpayment line with an empty TD007.
        line(s, u"D1"_s, u"0001"_s, u"0001"_s, u"1"_s, 1, QString(), QString(), 1, 1, u"N"_s);
        line(s, u"D1"_s, u"0001"_s, u"0002"_s, u"5"_s, 1, type, QString(), 25.5, 777.75, u"N"_s);
        // The failure is set up after the rows are in place, so it meets the confirm run and not
        // the building of the document.
        c.arrange();
        // The run must report failure through its verdict. The empty list of boxes shows that the
        // document was not turned away by a message, as in the refusal tests, but failed while
        // posting.
        const ConfirmOutcome out = confirm(s.code, { u"D1"_s, u"0001"_s }, true, 0);
        EXPECT_FALSE(out.verdict);
        EXPECT_TRUE(out.boxes.isEmpty()) << out.boxes.join(u'\n').toStdString();
        if (!c.alert.isEmpty()) {
            EXPECT_TRUE(out.errLines.contains(c.alert)) << out.errLines.toStdString();
        }
        EXPECT_EQ(rowList(u"SELECT TD003,TD020,TD007 FROM "_s + s.lines + u" ORDER BY TD003"_s),
            (QStringList { u"0001|Y|"_s, u"0002|N|"_s }));
        // No bill, no bill line without its header, no empty number.
        EXPECT_EQ(value(u"SELECT COUNT(*) FROM "_s + s.bills + u" WHERE TA001='"_s + type
                      + u"' AND TA002<>'ZZZZ'"_s),
            u"0"_s);
        EXPECT_EQ(value(u"SELECT COUNT(*) FROM "_s + s.billLines), u"0"_s);
        restore(tables, fixture);
    }
}

// ===== letters of credit

TEST_F(SettlementPostingTest, LetterOfCreditHeaderOfAReceiptLine)
{
    // L1 is 300 short of its TF018 and not settled. L2 is already flagged as settled at 900 of
    // 1000, so that going past the limit can be seen to keep the Y.
    rows(u"EPSTF"_s, u"TF001,TF018,TF019,TF021,FLAG"_s,
        { { u"L1"_s, 1000, 700, u"N"_s, 999 }, { u"L2"_s, 1000, 900, u"Y"_s, 4 } });
    // A receipt line made of constants, with no ACRTD row behind it. The placeholders are the
    // kind, the amount and the letter of credit.
    const QString receiptLine = u"SELECT 'RC01' AS TD001, 'R1' AS TD002, '0001' AS TD003, '%1' AS TD005, "
                                "%2 AS TD014, '%3' AS TD016"_s;
    // Action "A" adds the amount to TF019 and "B" takes it off: 700 + 300 = 1000 gives Y, 700 -
    // 300 = 400 gives N. The last three cases must leave both rows alone, FLAG included, which
    // shows that nothing was written.
    const struct Case {
        const char *name;
        QString sql, action, expected; // EPSTF rows TF001|TF019|TF021|FLAG
    } cases[] = {
        { "reaches TF018", receiptLine.arg(u"4"_s, u"300"_s, u"L1"_s), u"A"_s, u"L1|1000|Y|1,L2|900|Y|4"_s },
        { "un-confirm", receiptLine.arg(u"4"_s, u"300"_s, u"L1"_s), u"B"_s, u"L1|400|N|1,L2|900|Y|4"_s },
        { "above TF018 is settled", receiptLine.arg(u"4"_s, u"300"_s, u"L2"_s), u"A"_s,
            u"L1|700|N|999,L2|1200|Y|5"_s },
        { "another kind", receiptLine.arg(u"1"_s, u"300"_s, u"L1"_s), u"A"_s, u"L1|700|N|999,L2|900|Y|4"_s },
        { "no letter of credit", receiptLine.arg(u"4"_s, u"300"_s, QString()), u"A"_s,
            u"L1|700|N|999,L2|900|Y|4"_s },
        { "a missing letter of credit", receiptLine.arg(u"4"_s, u"300"_s, u"L9"_s), u"A"_s,
            u"L1|700|N|999,L2|900|Y|4"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same two rows because its changes are rolled back. Otherwise
        // the second case would begin at 1000 and end at 700 instead of 400.
        rolledBack({ u"EPSTF"_s }, [&] {
            TUpdateEPSTF updater(kSettlementReceipt, dm->ADOConnection1, dm.get());
            QVariant msg;
            // The update succeeds even when it has nothing to do: another kind, an empty reference
            // or an unknown letter of credit is no failure. The message still carries the key of
            // the receipt line in each case.
            EXPECT_TRUE(updater.update(*source(c.sql), c.action, msg, QVariantList { kToday }, userData()));
            EXPECT_EQ(msg.toStringList().value(2), u"RC01 R1 0001"_s);
            EXPECT_EQ(
                rowList(u"SELECT TF001,TF019,TF021,FLAG FROM EPSTF ORDER BY TF001"_s).join(u','), c.expected);
        });
    }
}

TEST_F(SettlementPostingTest, LetterOfCreditChangeSlip)
{
    rows(u"EPSTF"_s,
        u"TF001,TF004,TF007,TF008,TF009,TF010,TF011,TF012,TF013,TF014,TF016,TF017,TF018,TF019,TF020,TF021,"
        u"TF024,"
        "FLAG"_s,
        { { u"L1"_s, u"h4"_s, u"h7"_s, u"h8"_s, u"h9"_s, u"h10"_s, u"h11"_s, u"h12"_s, u"h13"_s, u"h14"_s,
            u"h16"_s, 1.5, 1000, 400, 2.5, u"N"_s, 3.5, 998 } });
    // After the change TJ006-TJ020 (a), before it TJ106-TJ120 (b); TJ019 goes
    // to the one-character TF021 (A, B).
    QStringList columns, values;
    // Builds both halves of the slip so that a value tells where it came from. For n = 7 the
    // columns are 'a7' AS TJ007 and 'b7' AS TJ107, for n = 15 they are '150' AS TJ015 and '1500'
    // AS TJ115. The width of 2 with a zero fill turns 7 into 07.
    for (int n = 6; n <= 20; ++n) {
        const bool numeric = (n >= 15 && n <= 18) || n == 20;
        const auto text
            = [n](const QString &xSide) { return n == 19 ? xSide.toUpper() : xSide + QString::number(n); };
        columns << u"'%1' AS TJ0%2"_s.arg(numeric ? QString::number(n * 10) : text(u"a"_s))
                       .arg(n, 2, 10, QChar(u'0'));
        columns << u"'%1' AS TJ1%2"_s.arg(numeric ? QString::number(n * 100) : text(u"b"_s))
                       .arg(n, 2, 10, QChar(u'0'));
    }
    const QString slip = u"SELECT 'L1' AS TJ001, "_s + columns.join(u", "_s);
    const QString header = u"SELECT TF004,TF007,TF008,TF009,TF010,TF011,TF012,TF013,TF014,TF016,TF017,TF018,"
                           "TF019,TF020,TF021,TF024,FLAG FROM EPSTF"_s;
    // From TF009 on each column takes the slip's column one number lower, TF019
    // whatever the receipts brought it to; TF008 is not the slip's.
    TUpdateEPSTF updater(u"txnEPSI11"_s, dm->ADOConnection1, dm.get());
    QVariant msg;
    EXPECT_TRUE(updater.update(*source(slip), u"A"_s, msg, QVariantList { kToday }, userData()));
    EXPECT_EQ(msg.toStringList(), (QStringList { QString(), u"EPSTF"_s, u"L1"_s }));
    // TF009 to TF014 take TJ008 to TJ013, but the step widens where EPSTF numbers are skipped:
    // TF016 takes TJ014, TF017 to TF021 take TJ015 to TJ019, and TF024 takes TJ020. TF008 keeps
    // h8.
    EXPECT_EQ(row(header), u"a6|a7|h8|a8|a9|a10|a11|a12|a13|a14|150|160|170|180|A|200|999"_s);
    EXPECT_TRUE(updater.update(*source(slip), u"B"_s, msg, QVariantList { kToday }, userData()));
    // Un-confirming does not bring back the values the row had before. It writes the slip's own
    // "before" columns, so h4 becomes b6, and FLAG wraps from 999 to 1.
    EXPECT_EQ(row(header), u"b6|b7|h8|b8|b9|b10|b11|b12|b13|b14|1500|1600|1700|1800|B|2000|1"_s);
    // A missing letter of credit is no error.
    rawSql(u"DELETE FROM EPSTF"_s);
    // The update reports success, and the count after it shows that no row is created for the
    // missing letter.
    EXPECT_TRUE(updater.update(*source(slip), u"A"_s, msg, QVariantList { kToday }, userData()));
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM EPSTF"_s), u"0"_s);
}

TEST_F(SettlementPostingTest, LetterOfCreditLinesOfAChangeSlip)
{
    rows(u"EPSTG"_s, u"TG001,TG002,TG003,TG004,TG005,TG006,TG007,FLAG"_s,
        { { u"L1"_s, u"0001"_s, u"2210"_s, u"S1"_s, 100, u"Y"_s, u"x"_s, 999 } });
    // TK004 to TK006 hold the line after the change and TK104 to TK106 before it. The second
    // placeholder has no quotes of its own, so that it can take either a quoted value or a bare
    // NULL. A NULL in TK104 marks a line the slip adds.
    const QString slipLine
        = u"SELECT 'L1' AS TK001, '%1' AS TK103, '2220' AS TK004, 'S2' AS TK005, 250 AS TK006, "
          "'note' AS TK009, %2 AS TK104, 'S1' AS TK105, 100 AS TK106"_s;
    const QString changed = slipLine.arg(u"0001"_s, u"'2210'"_s);
    const QString added = slipLine.arg(u"0003"_s, u"NULL"_s);
    // CREATOR tells an insert from an update: it is U1 on the line the updater adds and stays NULL
    // on the one it changes.
    const QString lines
        = u"SELECT TG002,TG003,TG004,TG005,TG006,TG007,FLAG,CREATOR FROM EPSTG ORDER BY TG002"_s;
    TUpdateEPSTG updater(u"TXNEPSI11"_s, dm->ADOConnection1, dm.get());
    QVariant msg;
    auto run = [&](const QString &xSql, const QString &xAction) {
        EXPECT_TRUE(updater.update(*source(xSql), xAction, msg, QVariantList { kToday }, userData()));
        EXPECT_EQ(msg.toStringList(), (QStringList { QString(), u"EPSTG"_s, u"L1"_s }));
    };
    // The changed line takes 2220, S2 and 250 but keeps its own TG007, "x". The added line has no
    // row yet, so it is inserted with the slip's note in TG007.
    run(changed, u"A"_s);
    run(added, u"A"_s);
    EXPECT_EQ(
        rowList(lines), (QStringList { u"0001|2220|S2|250|Y|x|1|~"_s, u"0003|2220|S2|250|Y|note|1|U1"_s }));
    // The changed line goes back to 2210, S1 and 100 from the "before" columns, while the added
    // line is deleted outright and not voided.
    run(changed, u"B"_s);
    run(added, u"B"_s);
    EXPECT_EQ(rowList(lines), (QStringList { u"0001|2210|S1|100|Y|x|2|~"_s }));
    // Un-confirming a line already gone changes nothing.
    run(added, u"B"_s);
    EXPECT_EQ(rowList(lines), (QStringList { u"0001|2210|S1|100|Y|x|2|~"_s }));
}

} // namespace
} // namespace qntest
