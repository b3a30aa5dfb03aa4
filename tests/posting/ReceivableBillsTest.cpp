// The receivable bills written for deliveries, sales returns, repairs and
// counter statements, called directly on source rows shaped as their engines'
// detail rows. Each case runs inside a transaction on the company connection
// that is rolled back, so the branch's statements must have joined it.
#include "platform/db/Session.h"
#include "platform/db/tsql/Translator.h"
#include "posting/finance/BillCreation.h"
#include "posting/finance/FinanceUpdaters.h"
#include "posting/kit/PostingKit.h"

#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace qntest {
namespace {

const QStringList kBills { u"ACRTA"_s, u"ACRTB"_s };

// What one call left: its verdict, Msg, alerts, the number written and the rows.
struct Outcome {
    bool result = false;
    QStringList msg;
    QString alerts, written;
    QString header;
    QStringList lines;
};

class ReceivableBillsTest : public PostingKit {
protected:
    QStringList erpTables() const override
    {
        return { u"ACRTA"_s, u"ACRTB"_s, u"ACRMA"_s, u"CMSNA"_s, u"CMSMF"_s, u"CMSMP"_s, u"CMSMG"_s,
            u"COPTG"_s, u"COPTI"_s, u"COPMA"_s, u"RMATC"_s, u"WSCTF"_s };
    }

    void SetUp() override
    {
        PostingKit::SetUp();
        rows(u"CMSMF"_s, u"MF001,MF004,MF005"_s,
            { { u"NTD"_s, u"2"_s, u"2"_s }, { u"USD"_s, u"2"_s, u"3"_s } });
        rows(u"COPMA"_s, u"MA001,MA016,MA043,MA065,MA066,MA083,MA085"_s,
            { { u"C001"_s, u"S01"_s, QString(), QString(), u"N"_s, QString(), u"K01"_s },
                { u"C002"_s, u"S02"_s, u"25"_s, u"H001"_s, u"Y"_s, u"P30"_s, QString() },
                { u"H001"_s, u"S09"_s, u"10"_s, QString(), u"N"_s, u"P30"_s, QString() } });
        // 30 days from the start, the second 10 days after the first; the
        // discount 5 days before the first at 2 %.
        rows(u"CMSNA"_s, u"NA001,NA002,NA004,NA005,NA008,NA009,NA012,NA013,NA014,NA015,NA016,NA018,NA019"_s,
            { { u"2"_s, u"P30"_s, u"1"_s, 30, u"1"_s, 10, u"Y"_s, u"1"_s, 5, 0, 2, u"1"_s, u"1"_s } });
        // 4 April 2024 is a day off.
        rows(u"CMSMP"_s, u"MP001,MP002,MP004,MP006"_s, { { u"2"_s, u"2024"_s, u"20240404"_s, 1 } });
        rows(u"ACRMA"_s, u"MA005,MA007"_s, { { u"LOSS"_s, u"GAIN"_s } });
        // The advance bill 6300-A1 at rate 30.
        rows(u"ACRTA"_s, u"TA001,TA002,TA003,TA010,TA025"_s,
            { { u"6300"_s, u"A1"_s, u"20240201"_s, 30, u"Y"_s } });
        rows(u"ACRTB"_s, u"TB001,TB002,TB003,TB013"_s, { { u"6300"_s, u"A1"_s, u"0001"_s, u"2131"_s } });
    }

    // One call of the branch of xCode; the header and lines of the bill written
    // (xColumns, xLineColumns), read before the case's rollback.
    Outcome call(const QString &xCode, const QString &xSource, const QString &xAction,
        const QVariantList &xOther, const QString &xColumns, const QString &xLineColumns)
    {
        TUpdateACRTA updater(xCode, dm->ADOConnection1);
        auto src = source(xSource);
        QVariant msg;
        Outcome o;
        o.result = updater.update(*src, xAction, msg, QVariant(xOther), userData());
        o.msg = msg.toStringList();
        o.alerts = updater.AlertFile;
        updater.AlertFile.clear();
        o.written = updater.WrittenBillNo();
        o.header = row(u"SELECT "_s + xColumns + u" FROM ACRTA WHERE TA001<>'6300' ORDER BY TA002 DESC"_s);
        o.lines = rowList(
            u"SELECT "_s + xLineColumns + u" FROM ACRTB WHERE TB001<>'6300' ORDER BY TB002,TB003"_s);
        return o;
    }

    // The delivery SD01-0001 of C001 (tax kind 2, 1000 + 50 at rate 1).
    void delivery()
    {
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
        return u"SELECT COPTG.*,C.MA065,C.MA066,C.MA043 MA043A,D.MA043 MA043B FROM COPTG "
               "LEFT JOIN COPMA C ON C.MA001=TG004 LEFT JOIN COPMA D ON D.MA001=C.MA065"_s;
    }

    static QVariantList deliveryOther(const QString &xNumber = u"B0001"_s)
    {
        return { kToday, xNumber, kToday, kToday, u"6100"_s, u"2"_s, u"NTD"_s, u"DEMO"_s, u"N"_s };
    }

    void sql(const QString &xSql) { dm->ADOConnection1.execute(xSql); }
};

const QString kDates = u"TA004,TA020,TA021,TA044,TA045,TA046"_s;
const QString kAmounts = u"TA017,TA018,TA029,TA030,TA041,TA042"_s;
const QString kLines = u"TB003,TB004,TB005,TB006,TB008,TB009,TB013,TB017,TB018,TB019,TB020"_s;

// ===== common steps

TEST_F(ReceivableBillsTest, StartDates)
{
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
    EXPECT_THROW(billCreation::startDate(u"20240110"_s, u"x"_s, billCreation::receivable()), std::exception);
}

// ===== deliveries

TEST_F(ReceivableBillsTest, DeliveryBills)
{
    delivery();
    // Every column of the plain case.
    rolledBack(kBills, [&] {
        const Outcome o = call(u"TXNCOPI08"_s, deliveryRow(), u"A"_s, deliveryOther(),
            u"TA001,TA002,TA003,TA004,TA005,TA006,TA007,TA008,TA009,TA010,TA011,TA012,TA013,TA014,TA015,"
            u"TA016,"
            "TA017,TA018,TA019,TA020,TA021,TA022,TA025,TA026,TA027,TA029,TA030,TA032,TA033,TA034,TA035,TA036,"
            "TA037,TA038,TA039,TA040,TA041,TA042,TA043,TA044,TA045,TA046,TA048,TA049,TA053,COMPANY,CREATOR,FLAG"_s,
            u"TB001,TB002,TB003,TB004,TB005,TB006,TB007,TB008,TB009,TB010,TB011,TB012,TB013,TB014,TB015,"
            u"TB016,"
            "TB017,TB018,TB019,TB020,TB021,COMPANY,FLAG"_s);
        EXPECT_TRUE(o.result);
        EXPECT_EQ(o.msg, (QStringList { QString(), u"ACRTA"_s, u"SD01 0001"_s }));
        EXPECT_EQ(o.written, u"B0001"_s);
        EXPECT_EQ(o.header,
            u"6100|B0001|20240305|C001|S01|F1|12345678|甲客戶|NTD|1|2|2|N|1|AB00000001|20240305|1000|50|N|"
            "20240305|20240305|備註|N|N|N|1000|50|202403|LC1|0||EX1|0|20240305|U1|0.05|1000|50||20240305|"
            "20240305|0|N|N|N|COMP|U1|1"_s);
        EXPECT_EQ(o.lines,
            QStringList {
                u"6100|B0001|0001|1|SD01|0001||20240305|1000|0|~|N||0|1||1000|50|1000|50|D1|COMP|1"_s });
    });

    const struct Case {
        const char *name;
        QString change; // SQL on the fixture
        QString header; // kDates then kAmounts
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
    const Snapshot fixture = snapshot({ u"COPTG"_s, u"COPMA"_s });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restore({ u"COPTG"_s, u"COPMA"_s }, fixture);
        sql(c.change);
        rolledBack(kBills, [&] {
            ScopedCounters counters;
            const Outcome o = call(
                u"TXNCOPI08"_s, deliveryRow(), u"A"_s, deliveryOther(), kDates + u',' + kAmounts, kLines);
            EXPECT_TRUE(o.result) << o.msg.join(u'/').toStdString();
            EXPECT_EQ(o.header, c.header);
            EXPECT_EQ(o.lines, c.lines);
            EXPECT_EQ(counters.asked, c.asked);
        });
    }
}

TEST_F(ReceivableBillsTest, DeliveryBillTakesTheStoredInvoiceColumns)
{
    delivery();
    rolledBack(kBills, [&] {
        TUpdateACRTA updater(u"TXNCOPI08"_s, dm->ADOConnection1);
        auto src = source(deliveryRow());
        // Written by the same run after the engine read its row.
        sql(u"UPDATE COPTG SET TG014='AB00000099',TG021='20240306',TG038='202404'"_s);
        QVariant msg;
        EXPECT_TRUE(updater.update(*src, u"A"_s, msg, QVariant(deliveryOther()), userData()));
        EXPECT_EQ(row(u"SELECT TA015,TA016,TA032 FROM ACRTA WHERE TA001='6100'"_s),
            u"AB00000099|20240306|202404"_s);
    });
}

TEST_F(ReceivableBillsTest, DeliveryBillFailures)
{
    delivery();
    const QString offset
        = u"UPDATE COPTG SET TG048='SO01',TG049='O1',TG050='6300',TG051='A1',TG052=100,TG053=5,TG017="_s;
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
    const Snapshot fixture = snapshot({ u"COPTG"_s, u"COPMA"_s });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restore({ u"COPTG"_s, u"COPMA"_s }, fixture);
        sql(c.change);
        rolledBack(kBills, [&] {
            ScopedCounters counters;
            c.counters(counters);
            const Outcome o
                = call(u"TXNCOPI08"_s, deliveryRow(), u"A"_s, deliveryOther(), u"TA002"_s, kLines);
            EXPECT_FALSE(o.result);
            EXPECT_EQ(o.msg.value(0), c.msg);
            EXPECT_EQ(o.alerts, c.alerts);
            EXPECT_EQ(o.header, u"-"_s);
            EXPECT_EQ(o.written, QString());
        });
    }

    // Skipped: "@@" and an un-confirm.
    restore({ u"COPTG"_s, u"COPMA"_s }, fixture);
    rolledBack(kBills, [&] {
        for (const Outcome &o :
            { call(u"TXNCOPI08"_s, deliveryRow(), u"A"_s, deliveryOther(u"@@"_s), u"TA002"_s, kLines),
                call(u"TXNCOPI08"_s, deliveryRow(), u"B"_s, deliveryOther(), u"TA002"_s, kLines) }) {
            EXPECT_TRUE(o.result);
            EXPECT_EQ(o.msg, (QStringList { u"skip"_s, u"ACRTA"_s, u"SD01 0001"_s }));
            EXPECT_EQ(o.header, u"-"_s);
        }
    });

    // A line refused after its header: false; the caller's rollback takes the header.
    failWrites(u"ACRTB"_s, u"INSERT"_s, u"1=1"_s);
    rolledBack(kBills, [&] {
        const Outcome o = call(u"TXNCOPI08"_s, deliveryRow(), u"A"_s, deliveryOther(), u"TA002"_s, kLines);
        EXPECT_FALSE(o.result);
        EXPECT_EQ(o.msg.value(0), u"locked"_s);
        EXPECT_EQ(o.alerts, u"TRANSMANAGERS-TXNCOPI08:ACRTA LINE[991] locked\r"_s);
        EXPECT_EQ(o.header, u"B0001"_s);
    });
}

TEST_F(ReceivableBillsTest, TakenNumbers)
{
    delivery();
    // A number taken moves on to the next free one; the caller's transaction goes on.
    rows(u"ACRTA"_s, u"TA001,TA002"_s, { { u"6100"_s, u"B0001"_s }, { u"6100"_s, u"B0002"_s } });
    rolledBack(kBills, [&] {
        const Outcome o = call(
            u"TXNCOPI08"_s, deliveryRow(), u"A"_s, deliveryOther(), u"TA002,TA025"_s, u"TB002,TB003"_s);
        EXPECT_TRUE(o.result);
        EXPECT_EQ(o.written, u"B0003"_s);
        EXPECT_EQ(o.header, u"B0003|N"_s);
        EXPECT_EQ(o.lines, QStringList { u"B0003|0001"_s });
    });
    // 99 refusals: false with the last refusal, no bill.
    failWrites(u"ACRTA"_s, u"INSERT"_s, u"NEW.TA001='6100'"_s, u"Cannot insert duplicate key"_s);
    rolledBack(kBills, [&] {
        const Outcome o
            = call(u"TXNCOPI08"_s, deliveryRow(), u"A"_s, deliveryOther(), u"TA002"_s, u"TB002"_s);
        EXPECT_FALSE(o.result);
        EXPECT_EQ(o.msg.value(0), u"Cannot insert duplicate key"_s);
        EXPECT_EQ(o.alerts, u"TRANSMANAGERS-TXNCOPI08:ACRTA LINE[991] Cannot insert duplicate key\r"_s);
        EXPECT_EQ(o.written, QString());
        EXPECT_EQ(o.lines, QStringList {});
    });
}

// The same renumbering over the ODBC driver: a refused insert fails that
// statement alone, and the transaction it ran in goes on and commits.
TEST(ReceivableBillsOdbc, ARefusedHeaderLeavesTheTransactionUsable)
{
    QTemporaryDir dir;
    plat::db::setOdbcStatementTranslator([](const QString &sql) {
        return plat::db::tsql::translate(sql, plat::db::tsql::Context {}).statements.join(u";\n"_s);
    });
    {
        plat::db::Connection c(
            u"DRIVER=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so;Database="_s + dir.path() + u"/o.db"_s);
        c.execute(u"CREATE TABLE ACRTA (TA001 char(4) NOT NULL, TA002 char(11) NOT NULL, TA003 char(8) NULL, "
                  "CONSTRAINT PK_ACRTA PRIMARY KEY (TA001, TA002))"_s);
        TBaseUpdateUnit unit(u"TXNCOPI08"_s, c);
        const QStringList insert {
            u"INSERT INTO $$ACRTA (TA001,TA002,TA003) VALUES (:TA001,:TA002,:TA003)"_s
        };
        {
            plat::db::Transaction transaction(c);
            c.execute(u"INSERT INTO ACRTA (TA001,TA002) VALUES ('6100','B0001')"_s);
            EXPECT_EQ(billCreation::insertHeader(unit, unit.Query1, insert,
                          { { u"TA001"_s, u"6100"_s }, { u"TA002"_s, u"B0001"_s }, { u"TA003"_s, kToday } }),
                u"B0002"_s);
            transaction.commit();
        }
        const plat::db::Rows rows = c.select(u"SELECT TA002 FROM ACRTA ORDER BY TA002"_s);
        ASSERT_EQ(rows.rows.size(), 2);
        EXPECT_EQ(rows.rows[1][0].toString().trimmed(), u"B0002"_s);
    }
    plat::db::setOdbcStatementTranslator({});
}

} // namespace
} // namespace qntest
