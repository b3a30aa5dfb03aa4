// The receivable bills written for deliveries, sales returns, repairs and
// counter statements, called directly on source rows shaped as their engines'
// detail rows. Each case runs inside a transaction on the company connection
// that is rolled back, so the branch's statements must have joined it.
#include "platform/db/Session.h"
#include "platform/db/tsql/Translator.h"
#include "posting/BillBranchKit.h"
#include "posting/finance/BillCreation.h"
#include "posting/finance/FinanceUpdaters.h"
#include "posting/kit/PostingKit.h"

#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace qntest {
namespace {

// Handed to rolledBack around the direct calls, which ends by undoing the rows written to both the
// header and the line table.
const QStringList kBills { u"ACRTA"_s, u"ACRTB"_s };
// The order of this list is the order of the values in the expected line strings: number, kind,
// source type and number, date, TB009, TB013, then the amount and tax pairs TB017/TB018 and
// TB019/TB020. Adding or moving a column means editing the line strings of the cases too.
const QString kLines = u"TB003,TB004,TB005,TB006,TB008,TB009,TB013,TB017,TB018,TB019,TB020"_s;

// Holds the master data that the four kinds of bill share: currencies, customers, payment terms, a
// day off, the two difference accounts and one advance bill. Each test inserts its own source
// document on top and describes its variations as SQL changes to that document or to the master
// rows.
class ReceivableBillsTest : public BillBranchKit<TUpdateACRTA> {
protected:
    // The five header columns named here form the middle of each expected header string. runCases
    // puts a test's extra columns before and after them, so a delivery header reads TA004, these
    // five, then six amounts.
    ReceivableBillsTest()
        : BillBranchKit({ u"ACRTA"_s, u"ACRTB"_s, u"6300"_s, u"TA020,TA021,TA044,TA045,TA046"_s, kLines })
    {
    }

    QStringList erpTables() const override
    {
        return { u"ACRTA"_s, u"ACRTB"_s, u"ACRMA"_s, u"CMSNA"_s, u"CMSMF"_s, u"CMSMP"_s, u"CMSMG"_s,
            u"COPTG"_s, u"COPTI"_s, u"COPMA"_s, u"RMATC"_s, u"WSCTF"_s };
    }

    void SetUp() override
    {
        // Runs ahead of the inserts below, which need the connection and the tables to be there.
        PostingKit::SetUp();
        // EUR has no row here on purpose: the counter statement test uses it as the currency
        // without decimals. Adding one would change that case's expected split.
        rows(u"CMSMF"_s, u"MF001,MF004,MF005"_s,
            { { u"NTD"_s, u"2"_s, u"2"_s }, { u"USD"_s, u"2"_s, u"3"_s } });
        // C001 is billed itself and has a collector, K01. C002 is flagged Y with head office H001,
        // and their closing days differ (25 and 10), so a due date shows whose day was used: from
        // 20240305 it is 20240325 or 20240310. C003 carries the flag but names no head office, so
        // it must be billed itself.
        rows(u"COPMA"_s, u"MA001,MA016,MA043,MA065,MA066,MA083,MA085"_s,
            { { u"C001"_s, u"S01"_s, QString(), QString(), u"N"_s, QString(), u"K01"_s },
                { u"C002"_s, u"S02"_s, u"25"_s, u"H001"_s, u"Y"_s, u"P30"_s, QString() },
                { u"H001"_s, u"S09"_s, u"10"_s, QString(), u"N"_s, u"P30"_s, QString() },
                { u"C003"_s, u"S03"_s, QString(), QVariant(), u"Y"_s, QString(), QString() } });
        // 30 days from the start, the second 10 days after the first; the
        // discount 5 days before the first at 2 %.
        rows(u"CMSNA"_s, u"NA001,NA002,NA004,NA005,NA008,NA009,NA012,NA013,NA014,NA015,NA016,NA018,NA019"_s,
            { { u"2"_s, u"P30"_s, u"1"_s, 30, u"1"_s, 10, u"Y"_s, u"1"_s, 5, 0, 2, u"1"_s, u"1"_s } });
        // 4 April 2024 is a day off.
        rows(u"CMSMP"_s, u"MP001,MP002,MP004,MP006"_s, { { u"2"_s, u"2024"_s, u"20240404"_s, 1 } });
        // The two difference accounts are given different names so that a line's TB013 shows which
        // one was chosen: MA005 for a loss, MA007 for a gain.
        rows(u"ACRMA"_s, u"MA005,MA007"_s, { { u"LOSS"_s, u"GAIN"_s } });
        // The advance bill 6300-A1 at rate 30.
        rows(u"ACRTA"_s, u"TA001,TA002,TA003,TA010,TA025"_s,
            { { u"6300"_s, u"A1"_s, u"20240201"_s, 30, u"Y"_s } });
        // An offset line takes its TB013 from this line of the advance bill, hence 2131 in the
        // expected strings; where the advance bill is not found, that column is expected blank.
        rows(u"ACRTB"_s, u"TB001,TB002,TB003,TB013"_s, { { u"6300"_s, u"A1"_s, u"0001"_s, u"2131"_s } });
    }

    // The delivery SD01-0001 of C001 (tax kind 2, 1000 + 50 at rate 1).
    void delivery()
    {
        // The values pair with the columns by position. TG047 to TG051 start empty and TG052 and
        // TG053 at 0, so the plain delivery has no payment terms and offsets no advance; cases
        // switch these on by updating the row.
        rows(u"COPTG"_s,
            u"TG001,TG002,TG004,TG005,TG007,TG010,TG011,TG012,TG013,TG014,TG015,TG016,TG017,TG020,TG021,"
            u"TG025,"
            u"TG026,TG030,TG031,TG038,TG039,TG040,TG044,TG045,TG046,TG047,TG048,TG049,TG050,TG051,TG052,TG053"_s,
            { { u"SD01"_s, u"0001"_s, u"C001"_s, u"D1"_s, u"甲客戶"_s, u"F1"_s, u"NTD"_s, 1, 1000,
                u"AB00000001"_s, u"12345678"_s, u"2"_s, u"2"_s, u"備註"_s, u"20240305"_s, 50, u"S01"_s,
                u"N"_s, u"1"_s, u"202403"_s, u"LC1"_s, u"EX1"_s, 0.05, 1000, 50, QString(), QString(),
                QString(), QString(), QString(), 0, 0 } });
    }

    // The engine's detail row of the delivery: its header, the customer's head
    // office and both closing days.
    static QString deliveryRow()
    {
        // Both joins are LEFT JOINs, so a customer without a head office still gives a row, with
        // MA043B null. The aliases keep the two closing days apart: MA043A is the customer's own,
        // MA043B that of the head office.
        return u"SELECT COPTG.*,C.MA065,C.MA066,C.MA043 MA043A,D.MA043 MA043B FROM COPTG "
               "LEFT JOIN COPMA C ON C.MA001=TG004 LEFT JOIN COPMA D ON D.MA001=C.MA065"_s;
    }

    // The values are read by position. The second is the bill number to start from, and passing @@
    // there asks for no bill; the fifth is the bill type 6100.
    static QVariantList deliveryOther(const QString &xNumber = u"B0001"_s)
    {
        return { kToday, xNumber, kToday, kToday, u"6100"_s, u"2"_s, u"NTD"_s, u"DEMO"_s, u"N"_s };
    }
};

// Every column a return's or a repair's bill writes.
const QString kHeaderColumns
    = u"TA001,TA002,TA003,TA004,TA005,TA006,TA007,TA008,TA009,TA010,TA011,TA012,TA013,TA014,TA015,TA016,"
      "TA017,TA018,TA019,TA020,TA021,TA022,TA025,TA026,TA027,TA029,TA030,TA032,TA033,TA034,TA035,TA036,"
      "TA037,TA038,TA039,TA040,TA041,TA042,TA043,TA044,TA045,TA046,TA048,TA049,TA053,CREATOR,FLAG"_s;
// The line counterpart of the header list above. Deliveries spell out their own lists because they
// also check COMPANY, which these two leave out.
const QString kLineColumns = u"TB001,TB002,TB003,TB004,TB005,TB006,TB007,TB008,TB009,TB010,TB011,TB012,TB013,"
                             "TB014,TB015,TB016,TB017,TB018,TB019,TB020,TB021,FLAG"_s;
// ===== common steps

TEST_F(ReceivableBillsTest, StartDates)
{
    // A date past the closing day moves to the next month, and one on the day stays: the 15th with
    // day 10 gives 20240210, the 10th stays. A day the month lacks becomes its last day. Months
    // are added before that cut: 20240131 with day 30 and 1 month passes February and gives
    // 20240330, where cutting in February first would have left the 29th. Day 0 or blank keeps the
    // date.
    const struct Case {
        const char *date, *day, *months;
        bool payable;
        const char *start;
    } cases[] = {
        { "20240131", "30", "", false, "20240229" },
        { "20240115", "10", "", false, "20240210" },
        { "20240110", "10", "", false, "20240110" },
        { "20240415", "31", "", false, "20240430" },
        { "20241215", "5", "", false, "20250105" },
        { "20240415", "0", "", false, "20240415" },
        { "20240415", " ", "", false, "20240415" },
        { "20240131", "30", "1", true, "20240330" },
        { "20240115", "10", "", true, "20240210" },
        { "20240110", "31", "2", true, "20240331" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.date) + " day " + c.day + (c.payable ? " payable" : ""));
        EXPECT_EQ(billCreation::startDate(QString::fromLatin1(c.date), QString::fromLatin1(c.day),
                      c.payable ? billCreation::payable() : billCreation::receivable(),
                      QString::fromLatin1(c.months)),
            QString::fromLatin1(c.start));
    }
    // A closing day that is no number raises instead of counting as 0. DeliveryBillFailures
    // follows the same error up to the message and the alert.
    EXPECT_THROW(billCreation::startDate(u"20240110"_s, u"x"_s, billCreation::receivable()), std::exception);
}

// ===== deliveries

TEST_F(ReceivableBillsTest, DeliveryBills)
{
    // Tests start without a source document, so the delivery must be inserted before deliveryRow
    // can select it.
    delivery();
    // Every column of the plain case.
    expectBill(u"TXNCOPI08"_s, deliveryRow(), deliveryOther(),
        u"TA001,TA002,TA003,TA004,TA005,TA006,TA007,TA008,TA009,TA010,TA011,TA012,TA013,TA014,TA015,"
        u"TA016,"
        "TA017,TA018,TA019,TA020,TA021,TA022,TA025,TA026,TA027,TA029,TA030,TA032,TA033,TA034,TA035,TA036,"
        "TA037,TA038,TA039,TA040,TA041,TA042,TA043,TA044,TA045,TA046,TA048,TA049,TA053,COMPANY,CREATOR,FLAG"_s,
        u"TB001,TB002,TB003,TB004,TB005,TB006,TB007,TB008,TB009,TB010,TB011,TB012,TB013,TB014,TB015,"
        u"TB016,"
        "TB017,TB018,TB019,TB020,TB021,COMPANY,FLAG"_s,
        u"SD01 0001"_s,
        u"6100|B0001|20240305|C001|S01|F1|12345678|甲客戶|NTD|1|2|2|N|1|AB00000001|20240305|1000|50|N|"
        "20240305|20240305|備註|N|N|N|1000|50|202403|LC1|0||EX1|0|20240305|U1|0.05|1000|50||20240305|"
        "20240305|0|N|N|N|COMP|U1|1"_s,
        QStringList {
            u"6100|B0001|0001|1|SD01|0001||20240305|1000|0|~|N||0|1||1000|50|1000|50|D1|COMP|1"_s });

    // Offsets are valued at the advance's rate. In the worked example 100 and 5 at 30 are 3000 and
    // 150, so TA017 is 31000 - 3000 = 28000 and TA018 is 1550 - 150 = 1400, while TA029 and TA030
    // are 900 and 45. The difference 100 * (30 - 31) = -100 gives a third line and TA041 = 27900.
    // At rate 29 it is +100: TA017 is 1000 - 3000 = -2000 and TA041 -1900. For tax kind 1, TB009
    // includes the tax: 1050, and -105 on the offset.
    const struct Case {
        const char *name;
        QString change; // SQL on the fixture
        QString header; // TA004, the due dates, TA046, TA017, TA018, TA029, TA030, TA041, TA042
        QStringList lines; // kLines
        QStringList asked; // counters
    } cases[] = {
        { "tax kind 1", u"UPDATE COPTG SET TG017='1'"_s,
            u"C001|20240305|20240305|20240305|20240305|0|1000|50|1000|50|1000|50"_s,
            { u"0001|1|SD01|0001|20240305|1050||1000|50|1000|50"_s }, {} },
        { "tax kind 3 with an offset: no Tax call",
            u"UPDATE COPTG SET TG017='3',TG048='SO01',TG049='O1',TG050='6300',TG051='A1',TG052=10,TG053=0"_s,
            u"C001|20240305|20240305|20240305|20240305|0|700|50|990|50|990|50"_s,
            { u"0001|1|SD01|0001|20240305|1000||1000|50|1000|50"_s,
                u"0002|5|6300|A1|20240201|-10|2131|-10|0|-300|0"_s,
                u"0003|9|~|~|20240201|~|GAIN|~|~|290|0"_s },
            {} },
        { "payment terms over a day off", u"UPDATE COPTG SET TG047='P30'"_s,
            u"C001|20240405|20240414|20240331|20240414|2|1000|50|1000|50|1000|50"_s,
            { u"0001|1|SD01|0001|20240305|1000||1000|50|1000|50"_s }, { u"PAYMENTDAY"_s } },
        { "a terms code without terms", u"UPDATE COPTG SET TG047='NONE'"_s,
            u"C001|20240305|20240305|20240305|20240305|0|1000|50|1000|50|1000|50"_s,
            { u"0001|1|SD01|0001|20240305|1000||1000|50|1000|50"_s }, {} },
        { "billed to the head office on its closing day", u"UPDATE COPTG SET TG004='C002'"_s,
            u"H001|20240310|20240310|20240310|20240310|0|1000|50|1000|50|1000|50"_s,
            { u"0001|1|SD01|0001|20240305|1000||1000|50|1000|50"_s }, {} },
        { "the customer's own closing day", u"UPDATE COPMA SET MA043='3' WHERE MA001='C001'"_s,
            u"C001|20240403|20240403|20240403|20240403|0|1000|50|1000|50|1000|50"_s,
            { u"0001|1|SD01|0001|20240305|1000||1000|50|1000|50"_s }, {} },
        // Offset 100/5 at the advance rate 30 against the delivery's 31: the
        // differences -100 and -5 go to MA005 and lower the local totals.
        { "the worked example",
            u"UPDATE COPTG SET TG012=31,TG045=31000,TG046=1550,TG048='SO01',TG049='O1',TG050='6300',"
            "TG051='A1',TG052=100,TG053=5"_s,
            u"C001|20240305|20240305|20240305|20240305|0|28000|1400|900|45|27900|1395"_s,
            { u"0001|1|SD01|0001|20240305|1000||1000|50|31000|1550"_s,
                u"0002|5|6300|A1|20240201|-100|2131|-100|-5|-3000|-150"_s,
                u"0003|9|~|~|20240201|~|LOSS|~|~|-100|-5"_s },
            { u"TAX"_s } },
        { "a gain goes to MA007",
            u"UPDATE COPTG SET TG012=29,TG048='SO01',TG049='O1',TG050='6300',TG051='A1',TG052=100,TG053=5"_s,
            u"C001|20240305|20240305|20240305|20240305|0|-2000|-100|900|45|-1900|-95"_s,
            { u"0001|1|SD01|0001|20240305|1000||1000|50|1000|50"_s,
                u"0002|5|6300|A1|20240201|-100|2131|-100|-5|-3000|-150"_s,
                u"0003|9|~|~|20240201|~|GAIN|~|~|100|5"_s },
            { u"TAX"_s } },
        { "an equal rate: no difference",
            u"UPDATE COPTG SET TG012=30,TG048='SO01',TG049='O1',TG050='6300',TG051='A1',TG052=100,TG053=5"_s,
            u"C001|20240305|20240305|20240305|20240305|0|-2000|-100|900|45|-2000|-100"_s,
            { u"0001|1|SD01|0001|20240305|1000||1000|50|1000|50"_s,
                u"0002|5|6300|A1|20240201|-100|2131|-100|-5|-3000|-150"_s },
            { u"TAX"_s } },
        { "tax kind 1 offsets amount and tax together",
            u"UPDATE COPTG SET TG017='1',TG012=30,TG048='SO01',TG049='O1',TG050='6300',TG051='A1',TG052=100,"
            "TG053=5"_s,
            u"C001|20240305|20240305|20240305|20240305|0|-2000|-100|900|45|-2000|-100"_s,
            { u"0001|1|SD01|0001|20240305|1050||1000|50|1000|50"_s,
                u"0002|5|6300|A1|20240201|-105|2131|-100|-5|-3000|-150"_s },
            { u"TAX"_s } },
        // The missing rate counts 0: nothing offset in local currency.
        { "the advance bill missing",
            u"UPDATE COPTG SET TG048='SO01',TG049='O1',TG050='6300',TG051='NONE',TG052=100,TG053=5"_s,
            u"C001|20240305|20240305|20240305|20240305|0|1000|50|900|45|1000|50"_s,
            { u"0001|1|SD01|0001|20240305|1000||1000|50|1000|50"_s,
                u"0002|5|6300|NONE||-100||-100|-5|0|0"_s },
            { u"TAX"_s } },
        // The header goes by TG048 alone, the offset lines by both order columns.
        { "an order type without its number",
            u"UPDATE COPTG SET TG048='SO01',TG049='',TG050='6300',TG051='A1',TG052=100,TG053=5"_s,
            u"C001|20240305|20240305|20240305|20240305|0|1000|50|900|45|1000|50"_s,
            { u"0001|1|SD01|0001|20240305|1000||1000|50|1000|50"_s }, {} },
    };
    // With terms P30 the first date is 20240305 + 30 days = 20240404, a day off, so it moves to
    // 20240405. The second is 10 days from the unmoved date, 20240414, but the discount date is 5
    // days before the moved one, 20240331. Changing which date either one counts from shifts these
    // strings by a day.
    QList<BranchCase> branchCases;
    // Each case is a confirm (A) that must succeed without message or alert. The last field lists
    // the counters the bill may ask, which is how the tax kind 3 case proves that Tax is not
    // called.
    for (const Case &c : cases)
        branchCases.append({ c.name, c.change, {}, u"A"_s, deliveryOther(), true, QString(), QString(),
            c.header, c.lines, c.asked });
    // COPTG and COPMA are named because the cases update both. The last two arguments wrap the
    // fixture's five header columns and must match the order of the header strings above.
    runCases(u"TXNCOPI08"_s, deliveryRow(), { u"COPTG"_s, u"COPMA"_s }, branchCases, u"TA004,"_s,
        u",TA017,TA018,TA029,TA030,TA041,TA042"_s);
}

// The invoice number, its date and the tax month must come from COPTG as stored at the time of the
// call. The row passed in still holds AB00000001, 20240305 and 202403, so a bill built from it
// alone would fail here.
TEST_F(ReceivableBillsTest, DeliveryBillTakesTheStoredInvoiceColumns)
{
    delivery();
    rolledBack(kBills, [&] {
        // Written by the same run after the engine read its row.
        EXPECT_TRUE(confirmAfter(u"TXNCOPI08"_s, deliveryRow(), deliveryOther(),
            u"UPDATE COPTG SET TG014='AB00000099',TG021='20240306',TG038='202404'"_s));
        EXPECT_EQ(row(u"SELECT TA015,TA016,TA032 FROM ACRTA WHERE TA001='6100'"_s),
            u"AB00000099|20240306|202404"_s);
    });
}

TEST_F(ReceivableBillsTest, DeliveryBillFailures)
{
    delivery();
    // Left open after TG017= so that a case can append the tax kind. The offset of 100 and 5 is
    // what makes the bill ask the Tax counter.
    const QString offset
        = u"UPDATE COPTG SET TG048='SO01',TG049='O1',TG050='6300',TG051='A1',TG052=100,TG053=5,TG017="_s;
    // Two kinds of failure are told apart. A counter that raises gives the message skip and an
    // alert naming the step, with separate numbers for Tax on kind 1 (664) and on kind 2 (693). An
    // answer that is no array, or a closing day that is no number, puts its own error text in
    // Msg[0] and reports under 991. In both the result is false and no header remains.
    const struct Case {
        const char *name;
        QString change;
        std::function<void(ScopedCounters &)> counters;
        QString msg; // Msg[0]
        QString alerts;
    } cases[] = {
        { "PaymentDay raises", u"UPDATE COPTG SET TG047='P30'"_s,
            [](ScopedCounters &c) { c.raise(u"PaymentDay"_s); }, u"skip"_s,
            u"TRANSMANAGERS-TXNCOPI08:ACPTA LINE[629] Catastrophic failure\r"_s },
        { "Tax raises on kind 1", offset + u"'1'"_s, [](ScopedCounters &c) { c.raise(u"Tax"_s); }, u"skip"_s,
            u"TRANSMANAGERS-TXNCOPI08:ACPTA LINE[664] Catastrophic failure\r"_s },
        { "Tax raises on kind 2", offset + u"'2'"_s, [](ScopedCounters &c) { c.raise(u"Tax"_s); }, u"skip"_s,
            u"TRANSMANAGERS-TXNCOPI08:ACPTA LINE[693] Catastrophic failure\r"_s },
        { "Tax answers no array", offset + u"'2'"_s,
            [](ScopedCounters &c) { c.answer(u"Tax"_s, u"Counter parameter error !!"_s); },
            u"Tax: the counter answered no array (Counter parameter error !!)"_s,
            u"TRANSMANAGERS-TXNCOPI08:ACRTA LINE[991] Tax: the counter answered no array (Counter parameter "
            "error !!)\r"_s },
        { "PaymentDay answers false", u"UPDATE COPTG SET TG047='P30'"_s,
            [](ScopedCounters &c) { c.answer(u"PaymentDay"_s, false); },
            u"PaymentDay: the counter answered no array (false)"_s,
            u"TRANSMANAGERS-TXNCOPI08:ACRTA LINE[991] PaymentDay: the counter answered no array (false)\r"_s },
        { "a closing day that is no number", u"UPDATE COPMA SET MA043='x'"_s, [](ScopedCounters &) {},
            u"'x' is not a valid integer value"_s,
            u"TRANSMANAGERS-TXNCOPI08:ACRTA LINE[991] 'x' is not a valid integer value\r"_s },
    };
    QList<BranchCase> branchCases;
    for (const Case &c : cases)
        branchCases.append(
            { c.name, c.change, c.counters, u"A"_s, deliveryOther(), false, c.msg, c.alerts, u"-"_s, {} });
    // Taken after delivery() and before the cases, so it holds the unchanged delivery and
    // customers.
    const Snapshot fixture = snapshot({ u"COPTG"_s, u"COPMA"_s });
    runCases(u"TXNCOPI08"_s, deliveryRow(), { u"COPTG"_s, u"COPMA"_s }, branchCases);

    // Skipped: "@@" and an un-confirm.
    restore({ u"COPTG"_s, u"COPMA"_s }, fixture);
    // A skip is no failure: the result stays true, and Msg names the reason, the table and the
    // source document. Callers therefore cannot tell from the result alone whether a bill was
    // written.
    rolledBack(kBills, [&] {
        for (const BillOutcome &o :
            { call(u"TXNCOPI08"_s, deliveryRow(), u"A"_s, deliveryOther(u"@@"_s), u"TA002"_s, kLines),
                call(u"TXNCOPI08"_s, deliveryRow(), u"B"_s, deliveryOther(), u"TA002"_s, kLines) }) {
            EXPECT_TRUE(o.result);
            EXPECT_EQ(o.msg, (QStringList { u"skip"_s, u"ACRTA"_s, u"SD01 0001"_s }));
            EXPECT_EQ(o.header, u"-"_s);
        }
    });

    // Refuses a line after the header has gone in. The plain delivery must be back by now: with
    // the closing day still 'x' the bill would fail on that before writing a line.
    expectRefusedLine(u"TXNCOPI08"_s, deliveryRow(), deliveryOther(), 991);
}

TEST_F(ReceivableBillsTest, TakenNumbers)
{
    delivery();
    // A number taken moves on to the next free one; the caller's transaction goes on.
    rows(u"ACRTA"_s, u"TA001,TA002"_s, { { u"6100"_s, u"B0001"_s }, { u"6100"_s, u"B0002"_s } });
    // The call starts at B0001, finds B0001 and B0002 taken and settles on B0003.
    rolledBack(kBills, [&] {
        const BillOutcome o = call(
            u"TXNCOPI08"_s, deliveryRow(), u"A"_s, deliveryOther(), u"TA002,TA025"_s, u"TB002,TB003"_s);
        EXPECT_TRUE(o.result);
        EXPECT_EQ(o.written, u"B0003"_s);
        EXPECT_EQ(o.header, u"B0003|N"_s);
        // The line has to carry the number finally used, not the one passed in; otherwise it would
        // belong to the bill that already held B0001.
        EXPECT_EQ(o.lines, QStringList { u"B0003|0001"_s });
    });
    // 99 refusals: false with the last refusal, no bill.
    failWrites(u"ACRTA"_s, u"INSERT"_s, u"NEW.TA001='6100'"_s, u"Cannot insert duplicate key"_s);
    // The refusal set up above hits any 6100 header whatever its number, so moving on to the next
    // number never helps and the attempts run out.
    rolledBack(kBills, [&] {
        const BillOutcome o
            = call(u"TXNCOPI08"_s, deliveryRow(), u"A"_s, deliveryOther(), u"TA002"_s, u"TB002"_s);
        EXPECT_FALSE(o.result);
        EXPECT_EQ(o.msg.value(0), u"Cannot insert duplicate key"_s);
        EXPECT_EQ(o.alerts, u"TRANSMANAGERS-TXNCOPI08:ACRTA LINE[991] Cannot insert duplicate key\r"_s);
        // No number is reported when no header went in, so a caller cannot record a bill that does
        // not exist.
        EXPECT_EQ(o.written, QString());
        EXPECT_EQ(o.lines, QStringList {});
    });
}

// ===== sales returns, repairs and counter statements

TEST_F(ReceivableBillsTest, SalesReturnBills)
{
    // The return is stored with positive amounts, 100 and 5; the minus signs in the expected
    // strings come from the bill. TI039, the payment terms, is null until a case sets it.
    rows(u"COPTI"_s,
        u"TI001,TI002,TI004,TI005,TI007,TI008,TI009,TI010,TI011,TI012,TI013,TI014,TI015,TI017,TI020,TI021,"
        u"TI022,"
        u"TI027,TI033,TI036,TI037,TI038,TI039"_s,
        { { u"SR01"_s, u"0001"_s, u"C001"_s, u"D1"_s, u"F1"_s, u"NTD"_s, 1, 100, 5, u"2"_s, u"2"_s,
            u"AB00000002"_s, u"12345678"_s, u"20240305"_s, u"退貨"_s, u"甲客戶"_s, u"S01"_s, u"1"_s,
            u"202403"_s, 0.05, 100, 5, QString() } });
    // Gives the same customer and head office columns under the same aliases as the delivery's
    // row, so the due date cases expect the same dates in both tests.
    const QString source = u"SELECT COPTI.*,C.MA065,C.MA066,C.MA043 MA043A,D.MA043 MA043B FROM COPTI "
                           "LEFT JOIN COPMA C ON C.MA001=TI004 LEFT JOIN COPMA D ON D.MA001=C.MA065"_s;
    // Eight values where a delivery has nine, but the number is again second and the bill type
    // fifth.
    const QVariantList other { kToday, u"B0001"_s, QString(), QString(), u"6100"_s, u"2"_s, u"N"_s,
        u"DEMO"_s };
    // Every column of a return of 100 with tax 5, all negated.
    expectBill(u"TXNCOPI09"_s, source, other, kHeaderColumns, kLineColumns, u"SR01 0001"_s,
        u"6100|B0001|20240305|C001|S01|F1|12345678|甲客戶|NTD|1|2|2|N|1|AB00000002|20240305|-100|-5|N|"
        "20240305|20240305|退貨|N|N|N|-100|-5|202403|~|0||~|0|20240305|U1|0.05|-100|-5||20240305|"
        "20240305|0|"
        "N|N|N|U1|1"_s,
        QStringList { u"6100|B0001|0001|2|SR01|0001||20240305|-100|0|~|N|~|0|1||-100|-5|-100|-5|D1|1"_s });
    // The line for tax kind 2, where TB009 is the amount without tax. With tax included it becomes
    // -(100 + 5) = -105, while the split amounts stay the same.
    const QString plain = u"0001|2|SR01|0001|20240305|-100|~|-100|-5|-100|-5"_s;
    const QList<BranchCase> cases {
        { "tax included", u"UPDATE COPTI SET TI013='1'"_s, {}, u"A"_s, other, true, QString(), QString(),
            u"C001|20240305|20240305|20240305|20240305|0"_s,
            { u"0001|2|SR01|0001|20240305|-105|~|-100|-5|-100|-5"_s } },
        { "billed to the head office", u"UPDATE COPTI SET TI004='C002'"_s, {}, u"A"_s, other, true, QString(),
            QString(), u"H001|20240310|20240310|20240310|20240310|0"_s, { plain } },
        { "payment terms", u"UPDATE COPTI SET TI039='P30'"_s, {}, u"A"_s, other, true, QString(), QString(),
            u"C001|20240405|20240414|20240331|20240414|2"_s, { plain } },
        { "PaymentDay raises", u"UPDATE COPTI SET TI039='P30'"_s,
            [](ScopedCounters &c) { c.raise(u"PaymentDay"_s); }, u"A"_s, other, false, u"skip"_s,
            u"TRANSMANAGERS-TXNCOPI09:ACPTA LINE[629] Catastrophic failure\r"_s, u"-"_s, {} },
        { "no bill", QString(), {}, u"A"_s,
            { kToday, u"@@"_s, QString(), QString(), u"6100"_s, u"2"_s, u"N"_s, u"DEMO"_s }, true, u"skip"_s,
            QString(), u"-"_s, {} },
        { "an un-confirm", QString(), {}, u"B"_s, other, true, u"skip"_s, QString(), u"-"_s, {} },
    };
    // No extra header columns are passed, so the header strings hold TA004 and the fixture's five
    // columns. COPTI is the one table these cases change.
    runCases(u"TXNCOPI09"_s, source, { u"COPTI"_s }, cases);
}

TEST_F(ReceivableBillsTest, RepairBills)
{
    // TC031 (210) feeds TB009 and is the sum of 200 and 10 in TC049 and TC050. The line shows 210
    // although the tax kind is 2, unlike a delivery or a return, where kind 2 shows the amount
    // without tax.
    rows(u"RMATC"_s,
        u"TC001,TC002,TC007,TC017,TC031,TC036,TC038,TC039,TC043,TC044,TC045,TC046,TC049,TC050,TC051"_s,
        { { u"RM01"_s, u"0001"_s, u"C001"_s, u"D2"_s, 210, u"甲客戶"_s, u"12345678"_s, u"2"_s,
            u"AB00000004"_s, u"20240305"_s, u"202403"_s, 0.05, 200, 10, u"2"_s } });
    // MA085 and MA016 are selected for the customer and again, suffixed _1, for the head office,
    // because TA005 takes the collector of whoever is billed and falls back to that customer's
    // salesperson: K01 for C001, S09 for H001, S03 for C003.
    const QString source
        = u"SELECT RMATC.*,C.MA083,C.MA085,C.MA016,C.MA065,C.MA066,H.MA085 AS MA085_1,H.MA016 AS MA016_1,"
          "C.MA043 AS MA043A,H.MA043 AS MA043B FROM RMATC LEFT JOIN COPMA C ON C.MA001=TC007 "
          "LEFT JOIN COPMA H ON H.MA001=C.MA065"_s;
    // Ten values, with the currency seventh. USD has no rate in the fixture, which is what makes
    // the plain bill use 1.
    const QVariantList other { kToday, u"B0001"_s, QString(), QString(), u"6100"_s, QString(), u"USD"_s,
        u"DEMO"_s, QString(), u"N"_s };
    // Every column: the document's amounts in both currencies, a currency without a rate at 1.
    expectBill(u"TXNRMAI13"_s, source, other, kHeaderColumns, kLineColumns, u"RM01 0001"_s,
        u"6100|B0001|20240305|C001|K01||12345678|甲客戶|USD|1|2|2|N|N|AB00000004|20240305|200|10|N|"
        "20240305|20240305|~|N|N|N|200|10|202403||0|||0|20240305||0.05|200|10||20240305|20240305|0|"
        "N|N|N|U1|1"_s,
        QStringList { u"6100|B0001|0001|7|RM01|0001||20240305|210|0|~|N||0|1||200|10|200|10|D2|1"_s });
    const QString plain = u"0001|7|RM01|0001|20240305|210||200|10|200|10"_s;
    // Terms count from the closing day here: H001's day 10 turns 20240305 into 20240310, 30 days
    // later is 20240409, 10 more 20240419, and the discount date 20240404, which stays although it
    // is the day off. The rate case takes 31.5 from MG003, not 32 from MG004, and it reaches TA010
    // alone: the line keeps 200 and 10 in both currencies.
    const QList<BranchCase> cases {
        // The head office's collector is blank: its salesperson; its closing day and the customer's terms.
        { "billed to the head office", u"UPDATE RMATC SET TC007='C002'"_s, {}, u"A"_s, other, true, QString(),
            QString(), u"H001|S09|1|20240409|20240419|20240404|20240419|2"_s, { plain } },
        { "a head office flag without a head office", u"UPDATE RMATC SET TC007='C003'"_s, {}, u"A"_s, other,
            true, QString(), QString(), u"C003|S03|1|20240305|20240305|20240305|20240305|0"_s, { plain } },
        { "a rate", u"INSERT INTO CMSMG (MG001,MG002,MG003,MG004) VALUES ('USD','20240301',31.5,32)"_s, {},
            u"A"_s, other, true, QString(), QString(),
            u"C001|K01|31.5|20240305|20240305|20240305|20240305|0"_s, { plain } },
        { "PaymentDay raises", u"UPDATE RMATC SET TC007='C002'"_s,
            [](ScopedCounters &c) { c.raise(u"PaymentDay"_s); }, u"A"_s, other, false, u"skip"_s,
            u"TRANSMANAGERS-TXNRMAI13:ACRTA LINE[1898] Catastrophic failure\r"_s, u"-"_s, {} },
        { "ExchangeRate raises", QString(), [](ScopedCounters &c) { c.raise(u"ExchangeRate"_s); }, u"A"_s,
            other, false, u"skip"_s, u"TRANSMANAGERS-TXNRMAI13:ACPTA LINE[1905] Catastrophic failure\r"_s,
            u"-"_s, {} },
        { "an un-confirm", QString(), {}, u"B"_s, other, true, u"skip"_s, QString(), u"-"_s, {} },
    };
    // CMSMG is listed with RMATC because the rate case inserts into it; a rate left behind would
    // carry over into the cases after it.
    runCases(u"TXNRMAI13"_s, source, { u"RMATC"_s, u"CMSMG"_s }, cases, u"TA004,TA005,TA010,"_s);

    // Fewer than ten other values: the call raises.
    TUpdateACRTA updater(u"TXNRMAI13"_s, dm->ADOConnection1, dm.get());
    // The qualifier is needed because the local string named source hides the kit's function of
    // that name.
    auto src = this->source(source);
    QVariant msg;
    // Cuts the list to nine values. The missing tenth is reported by an exception, not by a false
    // result with a message as other failures are.
    EXPECT_THROW(updater.update(*src, u"A"_s, msg, QVariant(other.mid(0, 9)), userData()), std::exception);
}

TEST_F(ReceivableBillsTest, CounterStatementBills)
{
    // TF006 is the total of 105, and TF023 and TF024 its stored split of 100 and 5. The tax kind
    // starts at 1, tax included.
    rows(u"WSCTF"_s,
        u"TF001,TF002,TF003,TF006,TF023,TF024,TF026,TF027,TF028,TF029,TF040,TF041,TF042,TF044,TF046"_s,
        { { u"WS01"_s, u"0001"_s, u"CT1"_s, 105, 100, 5, u"AB00000003"_s, u"20240305"_s, u"12345678"_s,
            u"甲客戶"_s, u"2"_s, u"1"_s, 0.05, u"202403"_s, u"C001"_s } });
    // Without a customer join, so the salesperson, head office and terms cannot come from the
    // source row. A customer missing from COPMA still gets a bill, with those columns blank.
    const QString source = u"SELECT * FROM WSCTF"_s;
    // The order differs from the other documents: the bill type is second and the number third.
    // Swapping them would start the numbering from 6100.
    const QVariantList other { kToday, u"6100"_s, u"B0001"_s, u"NTD"_s, u"N"_s, u"DEMO"_s };
    expectBill(u"TXNWSCI22"_s, source, other,
        u"TA001,TA002,TA003,TA004,TA005,TA006,TA007,TA008,TA009,TA010,TA011,TA012,TA013,TA014,TA015,"
        u"TA016,"
        "TA017,TA018,TA019,TA020,TA021,TA022,TA023,TA024,TA025,TA026,TA027,TA028,TA029,TA030,TA031,TA032,"
        "TA033,TA034,TA035,TA036,TA037,TA038,TA039,TA040,TA041,TA042,TA043,TA044,TA045,TA046,TA047,TA048,"
        "TA049,TA053,CREATOR,FLAG"_s,
        u"TB001,TB002,TB003,TB004,TB005,TB006,TB007,TB008,TB009,TB010,TB011,TB012,TB013,TB014,TB015,"
        u"TB016,"
        "TB017,TB018,TB019,TB020,TB021,FLAG"_s,
        u"WS01 0001"_s,
        u"6100|B0001|20240305|C001|K01||12345678|甲客戶|NTD|1|2|1|N|N|AB00000003|20240305|100|5|N|"
        u"20240305|"
        "20240305||||N|N|N|0|100|5|0|202403||0|CT1||0|20240305||0.05|100|5||20240305|20240305|0|~|N|N|N|"
        "U1|1"_s,
        QStringList { u"6100|B0001|0001|A|WS01|0001||20240305|105|0|~|N|~|0|1||100|5|100|5||1"_s });
    // With no decimals for EUR, the tax in 105.5 at 5 % is 105.5 * 0.05 / 1.05 = 5.02, rounded to
    // 5, and the amount is the rest, 100.5. Two decimals would have given 5.02 and 100.48.
    const QVariantList euro { kToday, u"6100"_s, u"B0001"_s, u"EUR"_s, u"N"_s, u"DEMO"_s };
    // The split is worked out again from TF006: kind 3 gives 105 and 0 although the row stores 100
    // and 5. Head office billing differs from repairs in that the terms run from the bill date:
    // 20240305 + 30 days is the day off 20240404, so 20240405, where H001's closing day would have
    // led to 20240409.
    const QList<BranchCase> cases {
        { "tax kind 2 split as tax included", u"UPDATE WSCTF SET TF041='2'"_s, {}, u"A"_s, other, true,
            QString(), QString(), u"C001|K01||20240305|20240305|20240305|20240305|0|2|100|5"_s,
            { u"0001|A|WS01|0001|20240305|100|~|100|5|100|5"_s } },
        { "tax kind 3 passed on", u"UPDATE WSCTF SET TF041='3'"_s, {}, u"A"_s, other, true, QString(),
            QString(), u"C001|K01||20240305|20240305|20240305|20240305|0|3|105|0"_s,
            { u"0001|A|WS01|0001|20240305|105|~|105|0|105|0"_s } },
        { "a customer without a master row", u"UPDATE WSCTF SET TF046='C999'"_s, {}, u"A"_s, other, true,
            QString(), QString(), u"C999|||20240305|20240305|20240305|20240305|0|1|100|5"_s,
            { u"0001|A|WS01|0001|20240305|105|~|100|5|100|5"_s } },
        // The head office's salesperson; the customer's own terms from the bill date.
        { "billed to the head office", u"UPDATE WSCTF SET TF046='C002'"_s, {}, u"A"_s, other, true, QString(),
            QString(), u"H001|S09|P30|20240405|20240414|20240331|20240414|2|1|100|5"_s,
            { u"0001|A|WS01|0001|20240305|105|~|100|5|100|5"_s } },
        { "a currency without decimals", u"UPDATE WSCTF SET TF006=105.5"_s, {}, u"A"_s, euro, true, QString(),
            QString(), u"C001|K01||20240305|20240305|20240305|20240305|0|1|100.5|5"_s,
            { u"0001|A|WS01|0001|20240305|105.5|~|100.5|5|100.5|5"_s } },
        { "PaymentDay raises", u"UPDATE WSCTF SET TF046='C002'"_s,
            [](ScopedCounters &c) { c.raise(u"PaymentDay"_s); }, u"A"_s, other, false, u"skip"_s,
            u"TRANSMANAGERS-TXNWSCI22:ACRTA LINE[2344] Catastrophic failure\r"_s, u"-"_s, {} },
        { "ExchangeRate raises: no alert", QString(), [](ScopedCounters &c) { c.raise(u"ExchangeRate"_s); },
            u"A"_s, other, false, u"skip"_s, QString(), u"-"_s, {} },
    };
    // TA043 is added to show which terms were applied and TA012 to show the tax kind, which the
    // other tests' header strings do not include.
    runCases(u"TXNWSCI22"_s, source, { u"WSCTF"_s }, cases, u"TA004,TA005,TA043,"_s, u",TA012,TA029,TA030"_s);

    // An un-confirm writes a bill like a confirm: the second under the next number.
    rolledBack(kBills, [&] {
        // Writes the first bill so that B0001 is taken when the un-confirm below asks for it.
        call(u"TXNWSCI22"_s, source, u"A"_s, other, u"TA002"_s, kLines);
        const BillOutcome o = call(u"TXNWSCI22"_s, source, u"B"_s, other, u"TA002"_s, u"TB002,TB003"_s);
        EXPECT_TRUE(o.result);
        EXPECT_EQ(o.written, u"B0002"_s);
        // Both bills remain side by side: the un-confirm neither removes nor replaces the first.
        // Deliveries, returns and repairs skip the same call.
        EXPECT_EQ(o.lines, (QStringList { u"B0001|0001"_s, u"B0002|0001"_s }));
    });
    // A refused line: false with its error and no alert.
    failWrites(u"ACRTB"_s, u"INSERT"_s, u"1=1"_s);
    rolledBack(kBills, [&] {
        // Here the refusal comes back in Msg[0] alone, whereas a delivery refused in the same way
        // also raises an alert under 991.
        const BillOutcome o = call(u"TXNWSCI22"_s, source, u"A"_s, other, u"TA002"_s, kLines);
        EXPECT_FALSE(o.result);
        EXPECT_EQ(o.msg.value(0), u"locked"_s);
        EXPECT_EQ(o.alerts, QString());
    });
}

// The same renumbering over the ODBC driver: a refused insert fails that
// statement alone, and the transaction it ran in goes on and commits.
TEST(ReceivableBillsOdbc, ARefusedHeaderLeavesTheTransactionUsable)
{
    // Declared outside the inner block so that the connection closes before the directory holding
    // its database file is removed.
    QTemporaryDir dir;
    // Statements sent over ODBC are written in T-SQL while the database behind the driver is
    // SQLite, so each goes through the translator; one that becomes several is joined into a
    // single text.
    plat::db::setOdbcStatementTranslator([](const QString &sql) {
        return plat::db::tsql::translate(sql, plat::db::tsql::Context {}).statements.join(u";\n"_s);
    });
    {
        // Needs the SQLite ODBC driver installed at exactly this path.
        plat::db::Connection c(
            u"DRIVER=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so;Database="_s + dir.path() + u"/o.db"_s);
        // The primary key over type and number is what refuses the second B0001; without it both
        // inserts would succeed and nothing would be renumbered.
        c.execute(u"CREATE TABLE ACRTA (TA001 char(4) NOT NULL, TA002 char(11) NOT NULL, TA003 char(8) NULL, "
                  "CONSTRAINT PK_ACRTA PRIMARY KEY (TA001, TA002))"_s);
        TBaseUpdateUnit unit(u"TXNCOPI08"_s, c);
        const QStringList insert {
            u"INSERT INTO $$ACRTA (TA001,TA002,TA003) VALUES (:TA001,:TA002,:TA003)"_s
        };
        {
            plat::db::Transaction transaction(c);
            // Takes B0001 inside the same transaction, so the refusal happens while this row is
            // still uncommitted and a lost transaction would lose it as well.
            c.execute(u"INSERT INTO ACRTA (TA001,TA002) VALUES ('6100','B0001')"_s);
            EXPECT_EQ(billCreation::insertHeader(unit, unit.Query1, insert,
                          { { u"TA001"_s, u"6100"_s }, { u"TA002"_s, u"B0001"_s }, { u"TA003"_s, kToday } }),
                u"B0002"_s);
            // Reached with the transaction still open after the refused insert; the commit must
            // keep the first row and the renumbered one.
            transaction.commit();
        }
        const plat::db::Rows rows = c.select(u"SELECT TA002 FROM ACRTA ORDER BY TA002"_s);
        // Two rows prove that the row written before the refusal survived along with B0002.
        // Stopping here on a mismatch keeps the next line from reading a missing row.
        ASSERT_EQ(rows.rows.size(), 2);
        EXPECT_EQ(rows.rows[1][0].toString().trimmed(), u"B0002"_s);
    }
    // The translator is not tied to the connection, so it is cleared once that has closed, to keep
    // it from acting on later tests.
    plat::db::setOdbcStatementTranslator({});
}

} // namespace
} // namespace qntest
