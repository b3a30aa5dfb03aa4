// The keyed-in amount counter "KEYINMONEY" through the dispatcher, over a
// company database made from the ERP's own table scripts: one confirmed line
// of each document family, its stock rows and its price history.
#include "counters/CounterModule.h"

#include "counters/CounterFixture.h"
#include "platform/db/ScriptBatches.h"
#include "platform/db/SqliteSession.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>

using qntest::CounterFixture;
using qntest::shown;

namespace {

// The constructor runs these scripts in this order, before the seed, so a table the seed or a case
// writes to has to be listed here. ACPTB, PURMB and MOCMA get no seed row: cases insert payable
// bills and price rows themselves, which lets them also test a missing row.
const char *const keyInTables[] = { "install/CREATE_CMSMF.SQL", "install/CREATE_CMSMQ.SQL", "erp/CMSMC.SQL",
    "erp/PURMA.SQL", "erp/INVMB.SQL", "erp/INVMC.SQL", "erp/INVMD.SQL", "erp/INVLA.SQL", "erp/PURTG.SQL",
    "erp/PURTH.SQL", "erp/MOCTH.SQL", "erp/MOCTI.SQL", "erp/PURTI.SQL", "erp/PURTJ.SQL", "erp/MOCTK.SQL",
    "erp/MOCTL.SQL", "erp/ASTTO.SQL", "erp/ASTTP.SQL", "erp/ACPTB.SQL", "erp/PURMB.SQL", "erp/MOCMA.SQL" };

// Stock month 2025-03, books frozen up to 2025-02-28, stock values carried;
// every document dated 2025-03-05 and confirmed.
const QStringList seed = {
    u"INSERT INTO CMSMF (MF001,MF003,MF004,MF005,MF006) VALUES ('NTD','0','0','2','0'),('USD','2','2','3','2')"_s,
    u"INSERT INTO CMSMC (MC001,MC004) VALUES ('W1','1'),('W2','2')"_s,
    u"INSERT INTO CMSMQ (MQ001,MQ018) VALUES ('RA','Y'),('SA','Y')"_s,
    u"INSERT INTO PURMA (MA001,MA002) VALUES ('V1','Vendor one')"_s,
    u"INSERT INTO INVMB (MB001,MB004,MB019,MB064,MB065,FLAG) VALUES ('I1','PCS','Y',10,1000,1)"_s,
    u"INSERT INTO INVMD (MD001,MD002,MD003,MD004) VALUES ('I1','BOX',1,4),('I1','ZERO',1,0)"_s,
    u"INSERT INTO INVMC (MC001,MC002,MC007,MC008,FLAG) VALUES ('I1','W1',10,1000,1),('I1','W2',10,1000,1)"_s,
    u"INSERT INTO INVLA (LA001,LA005,LA006,LA007,LA008,LA009,LA011,LA012,LA013,LA017,FLAG) VALUES "
    u"('I1',1,'RA','001','0001','W1',10,100,1000,1000,1),('I1',-1,'PR','001','0001','W1',10,50,500,500,1)"_s,
    u"INSERT INTO PURTG (TG001,TG002,TG005,TG007,TG008,TG010,TG030,TG017,TG018,TG019,TG020,TG028,TG031,"
    u"TG032,FLAG) VALUES ('RA','001','V1','NTD',1,'2',0.05,1000,0,50,0,1000,1000,50,1)"_s,
    u"INSERT INTO PURTH (TH001,TH002,TH003,TH004,TH008,TH009,TH014,TH015,TH016,TH018,TH019,TH020,TH024,"
    u"TH030,TH044,TH045,TH046,TH047,TH048,TH052,TH055,TH056,FLAG) VALUES ('RA','001','0001','I1','PCS',"
    u"'W1','20250305',10,10,100,1000,0,0,'Y','N',1000,50,1000,50,0,0,'PCS',1)"_s,
    u"INSERT INTO MOCTH (TH001,TH002,TH005,TH007,TH015,TH030,TH018,TH019,TH020,TH021,TH027,TH031,TH032,FLAG) "
    u"VALUES ('SA','001','F1','NTD','2',0.05,500,0,25,0,500,500,25,1)"_s,
    u"INSERT INTO MOCTI (TI001,TI002,TI003,TI004,TI015,TI018,TI023,TI024,TI025,TI026,TI027,TI037,TI044,TI045,"
    u"TI046,TI047,FLAG) VALUES ('SA','001','0001','I1','P1','20250305','PCS',50,500,0,0,'Y',500,25,500,25,1)"_s,
    u"INSERT INTO PURTI (TI001,TI002,TI003,TI004,TI011,TI015,TI028,TI029,FLAG) VALUES "
    u"('PR','001','20250305','V1',500,25,500,25,1)"_s,
    u"INSERT INTO PURTJ (TJ001,TJ002,TJ003,TJ004,TJ007,TJ008,TJ009,TJ011,TJ012,TJ020,TJ030,TJ031,TJ032,TJ033,"
    u"FLAG) VALUES ('PR','001','0001','I1','PCS',50,10,'W1','REF3','Y',500,25,500,25,1)"_s,
    u"INSERT INTO MOCTK (TK001,TK002,TK003,TK004,TK017,TK019,TK030,TK031,FLAG) VALUES "
    u"('SR','001','20250305','V1',80,4,80,4,1)"_s,
    u"INSERT INTO MOCTL (TL001,TL002,TL003,TL004,TL007,TL008,TL011,TL012,TL013,TL014,TL024,TL029,TL030,TL031,"
    u"TL032,FLAG) VALUES ('SR','001','0001','I1',1,'BOX',80,1,'W1','REF4','Y',80,4,80,4,1)"_s,
    u"INSERT INTO ASTTO (TO001,TO002,TO027,TO028,TO029,TO030,TO031,TO032,TO033,FLAG) VALUES "
    u"('AA','001',100,5,100,5,100,5,105,1)"_s,
    u"INSERT INTO ASTTP (TP001,TP002,TP003,TP012,TP022,TP017,TP018,TP019,TP035,TP036,TP037,TP038,FLAG) "
    u"VALUES ('AA','001','0001','20250305','Y',100,5,105,100,5,100,5,1)"_s,
};

// One complete company per object: tables, seed, common parameters and an open connection. Build a
// new one for each case, because a call changes document, stock and ledger rows that the next case
// expects at their seeded values.
struct KeyInWorld : qntest::CounterWorld {
    KeyInWorld()
    {
        // A script is split into batches and executed batch by batch. A file that does not open is
        // reported under its name, but the loop goes on, so look at that message first when later
        // inserts fail too.
        for (const char *table : keyInTables) {
            QFile file(qntest::sourcePath(u"sql/"_s + QString::fromLatin1(table)));
            EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << table;
            for (const QString &batch : plat::db::splitScriptBatches(QString::fromUtf8(file.readAll())))
                f.admin.execute(batch);
        }
        // Comes after the loop over the scripts because the inserts need their tables. The amounts
        // agree with each other on purpose: the receipt line holds 1000 with 50 tax and its header
        // holds the same totals, so moving a header by new minus old lands exactly on the new line
        // amount.
        for (const QString &statement : seed)
            f.admin.execute(statement);
        // Defaults for the cases. A case can override them through its sys text, which is applied
        // after this constructor and therefore after the connection is made: 3 is the local
        // currency, 13 the freeze date, and 14 set to 1 switches the carrying of stock values off.
        setSys(3, u"NTD"_s);
        setSys(11, u"202503"_s);
        setSys(13, u"20250228"_s);
        setSys(14, u"2"_s);
        setSys(24, u"1"_s);
        EXPECT_TRUE(m.ConnectDataBase(u"DEMO"_s));
        m.WriteCompanyID(u"C01"_s);
    }

    // Runs the counter with the element list of one document line and gives the answer as text, so
    // a string answer compares as "s:Y" or "s:N" and a call without a result as "empty".
    QString call(const QVariantList &values)
    {
        return shown(m.GetCounter(u"KEYINMONEY"_s, values, QVariantList { u"C01"_s, u"DEMO"_s }));
    }

    // SQL the translator does not take (a trigger), straight on the company database file.
    void rawSql(const QString &sql)
    {
        // A second connection to the same database file. A trigger is stored in the schema of the
        // file, so the connection the module already holds meets it as well. The handle is closed
        // again before the counter runs.
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(
                      plat::db::sqliteDatabaseFile(f.server.dir.path(), u"DEMO"_s).toUtf8().constData(), &db),
            SQLITE_OK);
        // Stays null when the statement succeeds, hence the test for null before it is streamed
        // into the failure message.
        char *error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error), SQLITE_OK)
            << (error ? error : "");
        // The message text is allocated by SQLite and has to go back through its own free
        // function, which accepts null.
        sqlite3_free(error);
        sqlite3_close(db);
    }

    // Puts a whole result into one string: fields separated by "|", rows by ";". A query without
    // rows gives an empty string, which is why cases expect QString() where a table must stay
    // empty. Queries that can return several rows need an ORDER BY to compare reliably.
    QString rows(const QString &sql) { return f.rows(sql).join(u';'); }
};

// The rows a case looks at, and what they hold afterwards.
struct Check {
    QString sql;
    // In the format of KeyInWorld::rows, for example "W1|10|1200||;W2|10|1000||" for two warehouse
    // rows whose last two columns are empty.
    QString rows;
};

// The members are filled by position in the tables of cases below, so a new member belongs at the
// end with a default, as sys has; otherwise the existing entries shift.
struct KeyInCase {
    const char *what;
    QStringList setup;
    QVariantList call;
    QString answer;
    std::vector<Check> checks;
    QString sys = {}; // common parameters of the call: "14=1,13=20250305"
};

// Each case gets its own KeyInWorld, then its setup statements, then its parameters, and only then
// the call. The answer alone proves little, since a line that is left untouched also answers
// "s:Y", so the checks read the tables afterwards.
void runKeyInCases(const std::vector<KeyInCase> &cases)
{
    for (const KeyInCase &c : cases) {
        SCOPED_TRACE(c.what);
        KeyInWorld w;
        for (const QString &statement : c.setup)
            w.f.admin.execute(statement);
        // Splits "14=1,13=20250305" at the commas and each part at its first equals sign. Skipping
        // empty parts makes the default empty text mean no override. A value cannot contain a
        // comma, but a quote is fine, as in "3=N'T".
        for (const QString &setting : c.sys.split(u',', Qt::SkipEmptyParts))
            w.setSys(setting.section(u'=', 0, 0).toInt(), setting.section(u'=', 1));
        EXPECT_EQ(w.call(c.call), c.answer);
        for (const Check &check : c.checks)
            EXPECT_EQ(w.rows(check.sql), check.rows) << check.sql.toStdString();
        // Holds for refused calls as well: a wrong element count or an empty key is answered
        // without a log line. Logged failures are tested separately, in
        // AFailureRollsBackTheWholeCall.
        EXPECT_EQ(w.logged(), QStringList());
    }
}

// A purchase-receipt line re-keyed: unit price, amount TH019 and TH047, price unit.
QVariantList receipt(const QVariant &price = 120, double amount = 1200, const QString &unit = u"PCS"_s,
    const QVariant &taxed = 0)
{
    // Nineteen elements, addressed by position: family, the three key parts, then the values for
    // TH016, TH018, TH019, TH020, TH024, TH025, TH026, TH033 and TH056, then group and user, and
    // last TH045 to TH048. The fixed 60.0 is the new tax and does not follow the amount argument.
    return { u"1"_s, u"RA"_s, u"001"_s, u"0001"_s, 10, price, amount, taxed, 0, u"Y"_s, u"N"_s, u"R33"_s,
        unit, u"G1"_s, u"U1"_s, amount, 60.0, amount, 60.0 };
}

// A subcontract-receipt line: unit price, amount TI025 and TI044/TI046, MA006 and MA004 values.
QVariantList subcontract(const QVariant &price = 60, double amount = 600)
{
    // Same length and key layout as a receipt. The 3 ends up in TI026 and, when a price row is
    // added, in MA006 too; "PCS" likewise reaches TI023 and MA004.
    return { u"2"_s, u"SA"_s, u"001"_s, u"0001"_s, 10, price, amount, 3, 0, u"M28"_s, u"Y"_s, QString(),
        u"PCS"_s, u"G1"_s, u"U1"_s, amount, 30.0, amount, 30.0 };
}

// A purchase-return line with the new amount TJ030/TJ032.
QVariantList purchaseReturn(double amount = 450)
{
    // The middle positions mean something else here than for a receipt: 7 goes to TJ037, 45 to
    // TJ008, 10 to TJ010, and "R38", at the place of the price unit, to TJ038. The blank elements
    // keep the later positions in place.
    return { u"3"_s, u"PR"_s, u"001"_s, u"0001"_s, 7, 45, 10, 0, 0, QString(), QString(), QString(), u"R38"_s,
        u"G1"_s, u"U1"_s, amount, 22.5, amount, 22.5 };
}

// A subcontract-return line with the new amount TL029/TL031.
QVariantList subcontractReturn(double amount = 100)
{
    // 100 goes to TL011 and 2 to TL012, while the stock quantity comes from the stored line (TL007
    // with unit TL008), not from this list.
    return { u"4"_s, u"SR"_s, u"001"_s, u"0001"_s, 7, 100, 2, 0, 0, QString(), QString(), QString(),
        QString(), u"G1"_s, u"U1"_s, amount, 5.0, amount, 5.0 };
}

// An asset-document line with the new amounts TP017 and TP035 to TP038.
QVariantList asset(double amount = 120)
{
    // 2, 60, the amount, 6 and 126 go to TP014 and TP016 to TP019. 126 is the default amount plus
    // its tax, 120 + 6, and stays 126 when another amount is passed.
    return { u"5"_s, u"AA"_s, u"001"_s, u"0001"_s, 2, 60, amount, 6, 126, u"T20"_s, u"T21"_s, u"T28"_s,
        QString(), u"G1"_s, u"U1"_s, amount, 6.0, amount, 6.0 };
}

// MB065 is the stock value; the other four describe the last purchase price: currency, document
// price, local price and whether it includes tax. They are empty in the seed, so any content shows
// that the price part was written.
const QString item = u"SELECT MB065,MB048,MB049,MB050,MB102 FROM INVMB"_s;
const QString stock = u"SELECT MC002,MC007,MC008,MC013,CREATOR FROM INVMC ORDER BY MC002"_s;
// Unit cost, amount and LA017 of the seeded receipt movement. The filter keeps out the return
// movement, which is seeded in the same table.
const QString receiptLedger = u"SELECT LA012,LA013,LA017 FROM INVLA WHERE LA006='RA'"_s;
const QString receiptHeader = u"SELECT TG017,TG018,TG019,TG020,TG028,TG031,TG032,FLAG,MODIFIER FROM PURTG"_s;
const QString receiptLine = u"SELECT TH016,TH018,TH019,TH020,TH024,TH025,TH026,TH033,TH045,TH046,TH047,TH048,"
                            u"TH056,FLAG,MODIFIER,MODI_DATE FROM PURTH"_s;
// Selects every movement but the receipt. The cases that use it first delete the seeded return
// row, so the one row it shows is the row the call added.
const QString returnLedger
    = u"SELECT LA001,LA004,LA005,LA009,LA010,LA011,LA012,LA013,LA014,LA015,LA016,"
      u"LA017,LA018,LA019,LA020,COMPANY,CREATOR,USR_GROUP,FLAG FROM INVLA WHERE LA006<>'RA'"_s;

const QString item1000 = u"1000||||"_s;
const QString stock1000 = u"W1|10|1000||;W2|10|1000||"_s;
// TH026 reads "N" although the seed does not set it, so this value comes from the table script and
// changes if the default there does.
const QString untouchedReceiptLine = u"10|100|1000|0|0||N||1000|50|1000|50|PCS|1||"_s;
const QString untouchedReceiptHeader = u"1000|0|50|0|1000|1000|50|1|"_s;

} // namespace

// The seeded line goes from 1000 to 1200. The stock value of item and warehouse W1 moves by the
// difference, 1000 + 200 = 1200, while the ledger row is set to the new amount with unit cost 1200
// / 10 = 120. The later cases each change one condition and show which of these writes then stop.
TEST(KeyInMoney, PurchaseReceiptLineRecostsItsStock)
{
    // Header totals move by new minus old of the line: 1000 - 1000 + 1200 = 1200, and for tax 50 -
    // 50 + 60 = 60. If the old tax TH046 is NULL it counts as 0, which gives 50 + 60 = 110. FLAG
    // rises from 1 to 2 with the update.
    const QString rekeyedHeader = u"1200|0|60|0|1200|1200|60|2|U1"_s;
    // The values come back in the column order of receiptLine, not in the order of the element
    // list. The date 20250307 is neither in the seed nor in the call; it is the modification date,
    // distinct from the document date 20250305.
    const QString rekeyedLine = u"10|120|1200|0|0|Y|N|R33|1200|60|1200|60|PCS|2|U1|20250307"_s;
    // Prices are brought to the stock unit: a BOX holds 4, so 120 becomes 30; factor 0 gives 0,
    // and a blank or unknown unit leaves 120. In USD at rate 30 a price of 2 is stored as 2 and 60
    // local. The quoted currency has one place in MF005, so 1200 / 7 becomes 171.4. With tax
    // included, 1000 counts as 952 and 1260 as 1200; the item gains 248.
    runKeyInCases({
        { "carried stock: item, warehouse and ledger gain New - Old; the last price is the new one", {},
            receipt(), u"s:Y"_s,
            { { item, u"1200|NTD|120|120|N"_s }, { stock, u"W1|10|1200||;W2|10|1000||"_s },
                { receiptLedger, u"120|1200|1200"_s }, { receiptHeader, rekeyedHeader },
                { receiptLine, rekeyedLine } } },
        { "no quantity: the short item statement, a unit cost of 0", { u"UPDATE PURTH SET TH015=0"_s },
            receipt(), u"s:Y"_s, { { item, u"1200||||"_s }, { receiptLedger, u"0|1200|1200"_s } } },
        { "a warehouse without cost: the item master stays", { u"UPDATE PURTH SET TH009='W2'"_s }, receipt(),
            u"s:Y"_s,
            { { item, item1000 }, { stock, u"W1|10|1000||;W2|10|1200||"_s },
                { receiptLedger, u"120|1200|1200"_s } } },
        { "stock values not carried", {}, receipt(), u"s:Y"_s,
            { { item, item1000 }, { stock, stock1000 }, { receiptLedger, u"100|1000|1000"_s },
                { receiptHeader, rekeyedHeader } },
            u"14=1"_s },
        { "an item not costed", { u"UPDATE INVMB SET MB019='N'"_s }, receipt(), u"s:Y"_s,
            { { item, item1000 }, { stock, stock1000 }, { receiptLine, rekeyedLine } } },
        { "foreign currency: the document price and the local one",
            { u"UPDATE PURTG SET TG007='USD',TG008=30"_s }, receipt(2, 1200), u"s:Y"_s,
            { { item, u"1200|USD|2|60|N"_s } } },
        { "a price per box: scaled to the stock unit", {}, receipt(120, 1200, u"BOX"_s), u"s:Y"_s,
            { { item, u"1200|NTD|30|30|N"_s } } },
        { "a unit whose factor is 0: no price", {}, receipt(120, 1200, u"ZERO"_s), u"s:Y"_s,
            { { item, u"1200|NTD|0|0|N"_s } } },
        { "no price unit: not scaled", {}, receipt(120, 1200, QString()), u"s:Y"_s,
            { { item, u"1200|NTD|120|120|N"_s } } },
        { "a price unit the item does not know: not scaled", {}, receipt(120, 1200, u"DOZ"_s), u"s:Y"_s,
            { { item, u"1200|NTD|120|120|N"_s } } },
        { "a local currency code with a quote finds its places",
            { u"INSERT INTO CMSMF (MF001,MF003,MF004,MF005,MF006) VALUES ('N''T','0','0','1','0')"_s,
                u"UPDATE PURTH SET TH015=7"_s },
            receipt(), u"s:Y"_s, { { receiptLedger, u"171.4|1200|1200"_s } }, u"3=N'T"_s },
        { "an old amount of NULL counts as 0 in the header", { u"UPDATE PURTH SET TH046=NULL"_s }, receipt(),
            u"s:Y"_s, { { receiptHeader, u"1200|0|110|0|1200|1200|60|2|U1"_s } } },
        { "local amounts: Old and New without their tax",
            { u"UPDATE PURTH SET TH044='Y'"_s, u"UPDATE PURTG SET TG010='1'"_s }, receipt(120, 1260),
            u"s:Y"_s,
            // Old = 1000 - 48 tax, New = 1260 - 60 tax
            { { item, u"1248|NTD|120|120|Y"_s }, { stock, u"W1|10|1248||;W2|10|1000||"_s },
                { receiptLedger, u"120|1200|1200"_s } } },
        { "a line on a payable bill is still re-keyed",
            { u"INSERT INTO ACPTB (TB001,TB002,TB003,TB005,TB006,TB007,TB012) VALUES "
              u"('B1','001','0001','RA','001','0001','N')"_s },
            receipt(), u"s:Y"_s, { { item, u"1200|NTD|120|120|N"_s }, { receiptHeader, rekeyedHeader } } },
    });
}

// A receipt also maintains the vendor's price row in PURMB, but only if the document type has
// MQ018 "Y" and the price is not 0. Unlike the subcontract table, a missing row is not added.
TEST(KeyInMoney, PurchasePriceHistoryFollowsTheNewPrice)
{
    const QString price = u"SELECT MB005,MB008,MB009,MB011,FLAG,MODIFIER FROM PURMB"_s;
    // Builds a price row with an old price of 100. Mind the order: last fills MB009, first MB005
    // and latest MB008, while the price query prints MB005, MB008, MB009. MB008 is the date that
    // decides about the price.
    const auto row = [](const QString &start, const QString &last, const QString &first,
                         const QString &latest, const QString &fixed, const QString &tax = u"N"_s) {
        return u"INSERT INTO PURMB (MB001,MB002,MB003,MB004,MB014,MB015,MB009,MB005,MB008,MB010,MB011,MB013,"
               u"FLAG) VALUES ('I1','V1','NTD','PCS','%1','','%2','%3','%4','%5',100,'%6',1)"_s.arg(
                   start, last, first, latest, fixed, tax);
    };
    // The line is dated 20250305. An empty MB005 is filled, and MB008 and MB009 move only forward.
    // The price follows MB008 unless the row is fixed; for a row kept with tax it is restated, 120
    // * 1.05 = 126. FLAG still 1 means that no update ran. Of starts 20250101, 20250201 and
    // 20250306 only the second row changes, being the latest start not after the line.
    runKeyInCases({
        { "every date behind the line: dates and the price, restated with tax",
            { row(u"20250101"_s, u"20250101"_s, QString(), u"20250101"_s, u"N"_s, u"Y"_s) }, receipt(),
            u"s:Y"_s, { { price, u"20250305|20250305|20250305|126|2|U1"_s } } },
        { "a later price date: the price stays",
            { row(u"20250101"_s, u"20250101"_s, QString(), u"20250310"_s, u"N"_s) }, receipt(), u"s:Y"_s,
            { { price, u"20250305|20250310|20250305|100|2|U1"_s } } },
        { "nothing to move: no statement",
            { row(u"20250101"_s, u"20250310"_s, u"20250102"_s, u"20250310"_s, u"N"_s) }, receipt(), u"s:Y"_s,
            { { price, u"20250102|20250310|20250310|100|1|"_s } } },
        { "a fixed price keeps its price",
            { row(u"20250101"_s, u"20250310"_s, u"20250102"_s, u"20250101"_s, u"Y"_s) }, receipt(), u"s:Y"_s,
            { { price, u"20250102|20250305|20250310|100|2|U1"_s } } },
        { "the row of the latest start not after the line",
            { row(u"20250101"_s, u"20250101"_s, u"20250101"_s, u"20250101"_s, u"N"_s),
                row(u"20250201"_s, u"20250201"_s, u"20250201"_s, u"20250201"_s, u"N"_s),
                row(u"20250306"_s, u"20250306"_s, u"20250306"_s, u"20250306"_s, u"N"_s) },
            receipt(), u"s:Y"_s,
            { { price + u" ORDER BY MB014"_s,
                u"20250101|20250101|20250101|100|1|;20250201|20250305|20250305|120|2|U1;"
                u"20250306|20250306|20250306|100|1|"_s } } },
        { "a document type without price history",
            { row(u"20250101"_s, u"20250101"_s, QString(), u"20250101"_s, u"N"_s),
                u"UPDATE CMSMQ SET MQ018='N'"_s },
            receipt(), u"s:Y"_s, { { price, u"|20250101|20250101|100|1|"_s } } },
        { "a price of 0", { row(u"20250101"_s, u"20250101"_s, QString(), u"20250101"_s, u"N"_s) }, receipt(0),
            u"s:Y"_s, { { price, u"|20250101|20250101|100|1|"_s } } },
        { "no price row: none is added", {}, receipt(), u"s:Y"_s, { { price, QString() } } },
    });
}

// Family 2 keeps its prices in MOCMA and, unlike family 1, adds the row when there is none. It
// also leaves a line alone that is already on a payable bill.
TEST(KeyInMoney, SubcontractReceiptKeepsItsPriceTable)
{
    const QString price = u"SELECT MA001,MA002,MA003,MA004,MA005,MA006,MA007,MA008,MA009,MA010,MA011,MA012,"
                          u"MA013,MA014,MA015,MA016,CREATOR,FLAG FROM MOCMA"_s;
    const QString dates = u"SELECT MA005,MA007,MA008,MA009,FLAG FROM MOCMA"_s;
    // The old price is 50, kept with tax. Here last fills MA007, and that is the date which
    // decides about the price; in the PURMB helper above it is latest. MA008 is the first date and
    // MA009 the remaining one.
    const auto row = [](const QString &last, const QString &first, const QString &latest) {
        return u"INSERT INTO MOCMA "
               u"(MA001,MA002,MA003,MA004,MA010,MA012,MA013,MA005,MA007,MA008,MA009,MA011,FLAG) "
               u"VALUES ('I1','P1','F1','PCS','NTD','20250101','',50,'%1','%2','%3','Y',1)"_s.arg(
                   last, first, latest);
    };
    // Header totals follow the line by difference again: 500 - 500 + 600 = 600, 0 + 3 = 3 and 25 -
    // 25 + 30 = 30.
    const QString header = u"SELECT TH018,TH019,TH020,TH021,TH027,TH031,TH032,FLAG FROM MOCTH"_s;
    const QString line = u"SELECT TI020,TI023,TI024,TI025,TI026,TI027,TI028,TI033,TI044,TI045,TI046,TI047,"
                         u"MODIFIER FROM MOCTI"_s;
    runKeyInCases({
        { "no price row: one is added", {}, subcontract(), u"s:Y"_s,
            { { price, u"I1|P1|F1|PCS|60|3|20250305|20250305|20250305|NTD|N|20250305|||N||U1|1"_s },
                { header, u"600|3|30|0|600|600|30|2"_s },
                { line, u"10|PCS|60|600|3|0|M28|Y|600|30|600|30|U1"_s } } },
        { "a later price date: price and date stay", { row(u"20250310"_s, QString(), u"20250101"_s) },
            subcontract(), u"s:Y"_s, { { dates, u"50|20250310|20250305|20250305|2"_s } } },
        { "an earlier price date: the new price, restated with tax",
            { row(u"20250101"_s, u"20250102"_s, u"20250310"_s) }, subcontract(), u"s:Y"_s,
            { { dates, u"63|20250305|20250102|20250310|2"_s } } },
        { "empty dates count as earliest", { row(QString(), QString(), QString()) }, subcontract(), u"s:Y"_s,
            { { dates, u"63|20250305|20250305|20250305|2"_s } } },
        { "a document type without price history: only the dates",
            { row(u"20250101"_s, QString(), u"20250101"_s), u"DELETE FROM CMSMQ"_s }, subcontract(), u"s:Y"_s,
            { { dates, u"50|20250101|20250305|20250305|2"_s } } },
        { "without price history nothing is added", { u"DELETE FROM CMSMQ"_s }, subcontract(), u"s:Y"_s,
            { { dates, QString() }, { header, u"600|3|30|0|600|600|30|2"_s } } },
        { "a price of 0", { row(u"20250101"_s, QString(), u"20250101"_s) }, subcontract(0), u"s:Y"_s,
            { { dates, u"50|20250101||20250101|1"_s }, { header, u"600|3|30|0|600|600|30|2"_s } } },
        { "a voided bill line of the line",
            { u"INSERT INTO ACPTB (TB001,TB002,TB003,TB005,TB006,TB007,TB012) "
              u"VALUES ('B1','001','0001','SA','001','0001','V')"_s },
            subcontract(), u"s:Y"_s, { { header, u"600|3|30|0|600|600|30|2"_s } } },
        { "a bill line of another line",
            { u"INSERT INTO ACPTB (TB001,TB002,TB003,TB005,TB006,TB007,TB012) "
              u"VALUES ('B1','001','0001','SA','001','0002','N')"_s },
            subcontract(), u"s:Y"_s, { { header, u"600|3|30|0|600|600|30|2"_s } } },
        { "a billed line is left",
            { u"INSERT INTO ACPTB (TB001,TB002,TB003,TB005,TB006,TB007,TB012) "
              u"VALUES ('B1','001','0001','SA','001','0001','N')"_s },
            subcontract(), u"s:Y"_s, { { header, u"500|0|25|0|500|500|25|1"_s }, { dates, QString() } } },
    });
}

// Returns took stock out, so the sign is reversed: the value moves by old minus new. From 500 to
// 450 the item gains 50 and reaches 1050; from 80 to 100 it loses 20 and reaches 980.
TEST(KeyInMoney, ReturnLinesRecostTheStockTheyTookOut)
{
    const QString header = u"SELECT TI011,TI015,TI028,TI029,FLAG FROM PURTI"_s;
    const QString line = u"SELECT TJ008,TJ010,TJ030,TJ031,TJ032,TJ033,TJ037,TJ038,MODIFIER FROM PURTJ"_s;
    const QString ledger = u"SELECT LA012,LA013,LA017 FROM INVLA WHERE LA006='PR'"_s;
    // No line number TB007 is set here, unlike in the subcontract receipt cases: a bill holds a
    // return by document type and number alone.
    const QString bill = u"INSERT INTO ACPTB (TB001,TB002,TB003,TB005,TB006,TB012) VALUES "_s;
    // A missing warehouse row is added with the full movement, -10 pieces and -450, not with the
    // difference. One BOX is 4 pieces, so the added ledger row costs 100 / 4 = 25 each, and
    // quantity 0 gives cost 0. A blank warehouse skips stock and ledger but not the header. Two
    // voided bill lines match the same return twice; the gain must still be 50, not 100.
    runKeyInCases({
        { "purchase return 500 to 450: item and warehouse gain 50", {}, purchaseReturn(), u"s:Y"_s,
            { { item, u"1050||||"_s }, { stock, u"W1|10|1050||;W2|10|1000||"_s }, { ledger, u"45|450|450"_s },
                { header, u"450|22.5|450|22.5|2"_s }, { line, u"45|10|450|22.5|450|22.5|7|R38|U1"_s } } },
        { "a warehouse without cost: the item master stays", { u"UPDATE PURTJ SET TJ011='W2'"_s },
            purchaseReturn(), u"s:Y"_s,
            { { item, u"1000||||"_s }, { stock, u"W1|10|1000||;W2|10|1050||"_s } } },
        { "stock values not carried", {}, purchaseReturn(), u"s:Y"_s,
            { { item, u"1000||||"_s }, { stock, stock1000 }, { ledger, u"50|500|500"_s },
                { header, u"450|22.5|450|22.5|2"_s } },
            u"14=1"_s },
        { "no warehouse row, no ledger row: both are added",
            { u"DELETE FROM INVMC WHERE MC002='W1'"_s, u"DELETE FROM INVLA WHERE LA006='PR'"_s },
            purchaseReturn(), u"s:Y"_s,
            { { stock, u"W1|-10|-450|20250305|U1;W2|10|1000||"_s },
                { returnLedger,
                    u"I1|20250305|-1|W1|Vendor one|10|45|450|1|Y|REF3|450|0|0|0|C01|U1|G1|1"_s } } },
        { "an item not costed", { u"UPDATE INVMB SET MB019='N'"_s }, purchaseReturn(), u"s:Y"_s,
            { { item, u"1000||||"_s }, { stock, stock1000 }, { header, u"450|22.5|450|22.5|2"_s } } },
        { "a voided payable bill", { bill + u"('B1','001','0001','PR','001','V')"_s }, purchaseReturn(),
            u"s:Y"_s, { { item, u"1050||||"_s }, { header, u"450|22.5|450|22.5|2"_s } } },
        { "two voided bill lines: the line is re-costed once",
            { bill + u"('B1','001','0001','PR','001','V'),('B1','001','0002','PR','001','V')"_s },
            purchaseReturn(), u"s:Y"_s,
            { { item, u"1050||||"_s }, { stock, u"W1|10|1050||;W2|10|1000||"_s },
                { header, u"450|22.5|450|22.5|2"_s } } },
        { "a payable bill holds the return", { bill + u"('B1','001','0001','PR','001','N')"_s },
            purchaseReturn(), u"s:Y"_s, { { item, u"1000||||"_s }, { header, u"500|25|500|25|1"_s } } },
        { "subcontract return: one box is four pieces", { u"DELETE FROM INVLA WHERE LA006='PR'"_s },
            subcontractReturn(), u"s:Y"_s,
            { { item, u"980||||"_s }, { stock, u"W1|10|980||;W2|10|1000||"_s },
                { returnLedger, u"I1|20250305|-1|W1|Vendor one|4|25|100|1|Y|REF4|100|0|0|0|C01|U1|G1|1"_s },
                { u"SELECT TK017,TK019,TK030,TK031,FLAG FROM MOCTK"_s, u"100|5|100|5|2"_s },
                { u"SELECT TL011,TL012,TL029,TL030,TL031,TL032 FROM MOCTL"_s, u"100|2|100|5|100|5"_s } } },
        { "subcontract return without a quantity: a unit cost of 0",
            { u"DELETE FROM INVLA WHERE LA006='PR'"_s, u"UPDATE MOCTL SET TL007=0"_s }, subcontractReturn(),
            u"s:Y"_s, { { u"SELECT LA011,LA012,LA013 FROM INVLA WHERE LA006='SR'"_s, u"0|0|100"_s } } },
        { "subcontract return from a blank warehouse", { u"UPDATE MOCTL SET TL013=''"_s },
            subcontractReturn(), u"s:Y"_s,
            { { item, u"1000||||"_s }, { stock, stock1000 },
                { u"SELECT COUNT(*) FROM INVLA WHERE LA006='SR'"_s, u"0"_s },
                { u"SELECT TK030 FROM MOCTK"_s, u"100"_s } } },
        { "a payable bill holds the subcontract return", { bill + u"('B1','001','0001','SR','001','N')"_s },
            subcontractReturn(), u"s:Y"_s,
            { { item, u"1000||||"_s }, { u"SELECT TK030 FROM MOCTK"_s, u"80"_s } } },
    });
}

// Asset lines touch only their own document here, so they share a test with the rules that apply
// before any family is handled: element count, key, family and dates.
TEST(KeyInMoney, AssetLinesAndTheAnswerRules)
{
    const QString header = u"SELECT TO027,TO028,TO029,TO030,TO031,TO032,TO033,FLAG FROM ASTTO"_s;
    const QString line
        = u"SELECT TP014,TP016,TP017,TP018,TP019,TP020,TP021,TP028,TP035,TP036,TP037,TP038 FROM ASTTP"_s;
    const QString untouchedHeader = u"100|5|100|5|100|5|105|1"_s;
    const QString bill = u"INSERT INTO ACPTB (TB001,TB002,TB003,TB005,TB006,TB012) VALUES "_s;
    // One element more than the nineteen of a full list. The call then gives no result at all,
    // which is different from the "s:N" for an empty key.
    QVariantList twenty = asset();
    twenty.append(0);
    QVariantList noKey = receipt();
    noKey[2] = QString();
    // A complete receipt list under a family without a handler: the answer is "s:Y", but the
    // receipt line must not change.
    QVariantList family6 = receipt();
    family6[0] = u"6"_s;
    // Setting the freeze date back to 20250101 isolates the stock month rule; with the default
    // 20250228 a line of 20250227 would already be frozen. The freeze date itself is still closed:
    // a line of 20250305 is left at 13=20250305 and re-keyed at 13=20250304. Lines skipped for
    // their date answer "s:Y", so only the rows tell the difference.
    runKeyInCases({
        { "asset document", {}, asset(), u"s:Y"_s,
            { { header, u"120|6|120|6|120|6|126|2"_s },
                { line, u"2|60|120|6|126|T20|T21|T28|120|6|120|6"_s } } },
        { "asset document on a payable bill", { bill + u"('B1','001','0001','AA','001','N')"_s }, asset(),
            u"s:Y"_s, { { header, untouchedHeader } } },
        { "asset document on a voided bill", { bill + u"('B1','001','0001','AA','001','V')"_s }, asset(),
            u"s:Y"_s, { { header, u"120|6|120|6|120|6|126|2"_s } } },
        { "two elements", {}, receipt().mid(0, 2), u"s:Counter parameter error !!"_s,
            { { receiptLine, untouchedReceiptLine } } },
        { "three elements: no line number", {}, receipt().mid(0, 3), u"s:N"_s,
            { { receiptLine, untouchedReceiptLine } } },
        { "twenty elements", {}, twenty, u"empty"_s, { { header, untouchedHeader } } },
        { "an empty document number", {}, noKey, u"s:N"_s, { { receiptLine, untouchedReceiptLine } } },
        { "family 6", {}, family6, u"s:Y"_s, { { receiptLine, untouchedReceiptLine } } },
        { "a line dated in the month before the stock month", { u"UPDATE PURTH SET TH014='20250227'"_s },
            receipt(), u"s:Y"_s, { { receiptLine, untouchedReceiptLine }, { item, item1000 } },
            u"13=20250101"_s },
        { "a line dated on the freeze date", { u"UPDATE PURTH SET TH014='20250305'"_s }, receipt(), u"s:Y"_s,
            { { receiptLine, untouchedReceiptLine }, { receiptHeader, untouchedReceiptHeader } },
            u"13=20250305"_s },
        { "a line the day after the freeze date", {}, receipt(), u"s:Y"_s,
            { { receiptHeader, u"1200|0|60|0|1200|1200|60|2|U1"_s } }, u"13=20250304"_s },
        { "an unconfirmed line", { u"UPDATE PURTH SET TH030='N'"_s }, receipt(), u"s:Y"_s,
            { { receiptLine, untouchedReceiptLine }, { stock, stock1000 } } },
        { "a return dated before the stock month", { u"UPDATE PURTI SET TI003='20250227'"_s },
            purchaseReturn(), u"s:Y"_s, { { item, item1000 } }, u"13=20250101"_s },
    });
}

// Each family is made to fail once while it selects its line and at least once while it writes.
// Either way the answer is "s:N", the compared tables hold what they held before, and exactly one
// line is logged.
TEST(KeyInMoney, AFailureRollsBackTheWholeCall)
{
    // A case fills either trigger or drop. A trigger lets the selection succeed and refuses a
    // later write; a dropped table breaks the selection itself. The tag tells the two apart in the
    // log, while both receipt write failures share one tag.
    const struct {
        const char *what;
        QString trigger; // on the company database
        QString drop;
        QVariantList call;
        QString tag;
    } cases[] = {
        { "receipt header", u"BEFORE UPDATE ON PURTG"_s, {}, receipt(), u"LINE[13759] "_s },
        { "receipt ledger", u"BEFORE UPDATE ON INVLA"_s, {}, receipt(), u"LINE[13759] "_s },
        { "subcontract receipt header", u"BEFORE UPDATE ON MOCTH"_s, {}, subcontract(), u"LINE[14100] "_s },
        { "subcontract price row", u"BEFORE INSERT ON MOCMA"_s, {}, subcontract(), u"LINE[14100] "_s },
        { "purchase return header", u"BEFORE UPDATE ON PURTI"_s, {}, purchaseReturn(), u"LINE[14408] "_s },
        { "subcontract return header", u"BEFORE UPDATE ON MOCTK"_s, {}, subcontractReturn(),
            u"LINE[14710] "_s },
        { "asset header", u"BEFORE UPDATE ON ASTTO"_s, {}, asset(), u"LINE[14955] "_s },
        { "receipt selection", {}, u"PURTH"_s, receipt(), u"LINE[13319] "_s },
        { "subcontract selection", {}, u"MOCTI"_s, subcontract(), u"LINE[13809] "_s },
        { "purchase return selection", {}, u"ACPTB"_s, purchaseReturn(), u"LINE[14155] "_s },
        { "subcontract return selection", {}, u"PURMA"_s, subcontractReturn(), u"LINE[14462] "_s },
        { "asset selection", {}, u"ASTTP"_s, asset(), u"LINE[14903] "_s },
    };
    // Every table the calls write, as it stands.
    const QStringList written
        = { u"SELECT * FROM PURTG"_s, u"SELECT * FROM PURTH"_s, u"SELECT * FROM MOCTH"_s,
              u"SELECT * FROM MOCTI"_s, u"SELECT * FROM PURTI"_s, u"SELECT * FROM MOCTK"_s,
              u"SELECT * FROM ASTTO"_s, u"SELECT * FROM INVMB"_s, u"SELECT * FROM INVMC ORDER BY MC002"_s,
              u"SELECT * FROM INVLA ORDER BY LA006"_s, u"SELECT * FROM PURMB"_s, u"SELECT * FROM MOCMA"_s };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        KeyInWorld w;
        // Gives the receipt a price row that it would update. Without it PURMB would be empty
        // before and after, and the comparison could not show that a price change was taken back.
        w.f.admin.execute(
            u"INSERT INTO PURMB (MB001,MB002,MB003,MB004,MB014,MB015,MB009,MB005,MB008,MB010,"
            u"MB011,MB013) VALUES ('I1','V1','NTD','PCS','20250101','','20250101','','20250101',"
            u"'N',100,'N')"_s);
        if (!c.drop.isEmpty())
            w.f.admin.execute(u"DROP TABLE "_s + c.drop);
        QStringList before;
        // A dropped table cannot be queried, so an empty entry takes its place and before[i] keeps
        // matching written[i].
        for (const QString &sql : written)
            before.append(c.drop.isEmpty() || !sql.contains(c.drop) ? w.rows(sql) : QString());
        // In SQLite, ABORT undoes only the statement that fired the trigger and leaves the
        // transaction open with its earlier changes. Unchanged tables therefore show that the call
        // itself rolled back. The fixed trigger name is no problem, as each case has its own
        // database.
        if (!c.trigger.isEmpty())
            w.rawSql(
                u"CREATE TRIGGER REFUSE "_s + c.trigger + u" BEGIN SELECT RAISE(ABORT,'refused'); END"_s);
        EXPECT_EQ(w.call(c.call), u"s:N"_s);
        for (qsizetype i = 0; i < written.size(); ++i) {
            // Must be the same condition as for the snapshot, otherwise a dropped table would be
            // read here.
            if (c.drop.isEmpty() || !written[i].contains(c.drop)) {
                EXPECT_EQ(w.rows(written[i]), before[i]) << written[i].toStdString();
            }
        }
        const QStringList log = w.logged();
        // ASSERT instead of EXPECT, because the lines below read log[0] and must not run on an
        // empty list.
        ASSERT_EQ(log.size(), 1);
        // 9 is the length of "CounterS|", so the size test demands some message text after the
        // tag.
        EXPECT_TRUE(log[0].startsWith(u"CounterS|"_s + c.tag) && log[0].size() > c.tag.size() + 9)
            << log[0].toStdString();
        // The trigger's own text has to reach the log, which proves that the failure was the
        // planted one. For a dropped table the wording belongs to the database engine and is not
        // compared.
        if (!c.trigger.isEmpty()) {
            EXPECT_TRUE(log[0].contains(u"refused"_s)) << log[0].toStdString();
        }
    }
}
