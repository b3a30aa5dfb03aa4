// The counters of tax, exchange rates, units, unit cost, credit exposure,
// stock checks and the simple query, called through the dispatcher over a
// company database made from the ERP's own table scripts.
#include "counters/CounterModule.h"

#include "counters/CounterFixture.h"
#include "platform/NumberText.h"
#include "platform/db/ScriptBatches.h"

#include <QFile>
#include <gtest/gtest.h>

using qntest::CounterFixture;
using qntest::shown;

namespace {

const char *const erpTables[] = { "install/CREATE_CMSMF.SQL", "install/CREATE_CMSMQ.SQL", "erp/CMSMG.SQL",
    "erp/INVMB.SQL", "erp/INVMD.SQL", "erp/INVMC.SQL", "erp/INVMF.SQL", "erp/CMSMC.SQL", "erp/COPMA.SQL",
    "erp/COPMH.SQL", "erp/NOTTC.SQL", "erp/ACRTA.SQL", "erp/COPTG.SQL", "erp/COPTH.SQL", "erp/COPTI.SQL",
    "erp/COPTJ.SQL", "erp/COPTC.SQL", "erp/COPTD.SQL" };

// The counter module over the fixture's company database with the ERP erpTables and their rows.
struct ErpWorld : qntest::CounterWorld {
    // Sets up tables first, then rows, then the system parameters, and connects the module last. A
    // constructor cannot use ASSERT_TRUE, so a failed connection is reported by EXPECT_TRUE and
    // the test goes on. Tests that need other rows or parameters add them after this point.
    ErpWorld()
    {
        // MF004 two characters wide here, so that it can hold a negative count
        for (const char *table : erpTables)
            runScript(f.admin, QString::fromLatin1(table),
                { u"[MF004] [varchar](1)"_s, u"[MF004] [varchar](2)"_s });
        // DEMO2 gets a connection of its own and just three of the tables, enough for the unit
        // cost of P1. Its MF004 keeps the script's width, as no text is replaced.
        plat::db::Connection second(f.server.connectionString(u"DEMO2"_s));
        for (const char *table : { "install/CREATE_CMSMF.SQL", "erp/INVMB.SQL", "erp/INVMD.SQL" })
            runScript(second, QString::fromLatin1(table));
        // In INVMD, MD003 of the unit equals MD004 of the stock unit, so P1 has 1 BOX = 12 PCS and
        // 12 PK = 1 PCS. P2's small unit EA is as large as PCS, P3 has no stock checks and P6 is
        // checked by lot. Notes, receivables, deliveries, returns and orders belong to customer
        // C1, apart from one note of C2, so a change to these rows shifts the CREDITCTRL numbers
        // of several cases.
        for (const QString &statement :
            {
                // currencies: NTD amounts 0 decimals, unit costs 2; NEG a negative count; USD no cost
                // decimals
                u"INSERT INTO CMSMF (MF001,MF003,MF004,MF005) VALUES "
                u"('NTD','2','0','2'),('NEG','2','-2','2'),"
                u"('USD','2','2',NULL)"_s,
                u"INSERT INTO CMSMG (MG001,MG002,MG003,MG004,MG005,MG006) VALUES "
                u"('USD','20240101',30,31,29.5,NULL),('USD','20240301',32,33,31.5,34)"_s,
                // items: stock unit PCS, a box of 12, a small unit PK of a twelfth
                u"INSERT INTO INVMB (MB001,MB004,MB019,MB022,MB057,MB058,MB059,MB060,MB064,MB065,MB072) "
                u"VALUES "
                u"('P1','PCS','Y','N',10,2,1.5,NULL,0,100,'PK'),"
                u"('P2','PCS','Y','N',2,0,0,0,0,0,'EA'),"
                u"('P3','PCS','N','N',0,0,0,0,2.006,250,'PK'),"
                u"('P6','PCS','Y','T',0,0,0,0,0,0,'PK')"_s,
                u"INSERT INTO INVMD (MD001,MD002,MD003,MD004) VALUES ('P1','BOX',1,12),('P1','PK',12,1),"
                u"('P2','BOX',1,12),('P2','EA',1,1),('P3','PK',12,1),('P6','PK',12,1),('P6','BOX',1,12)"_s,
                u"INSERT INTO CMSMC (MC001,MC008) VALUES ('W1','N'),('W2','Y'),('W3','Y')"_s,
                u"INSERT INTO INVMC (MC001,MC002,MC007,MC014) VALUES ('P1','W1',10,0),('P1','W2',10,0),"
                u"('P1','W3',11,0),('P6','W1',10,0)"_s,
                u"INSERT INTO INVMF (MF001,MF002,MF004,MF005,MF006,MF007,MF008,MF010,MF014) VALUES "
                u"('P6','L1','A','1','1','W1',1,4,0)"_s,
                // customers: C1 on its own ratios, C2 on the head office HO (company ratios), C3 no control,
                // C4 on its own ratios for notes and receivables only
                u"INSERT INTO COPMA (MA001,MA082,MA065,MA032,MA033,MA034,MA091,MA092,MA093,MA094) VALUES "
                u"('C1','N',NULL,'y',100000,0.1,1,1,1,1),('C2','Y','HO','y',5,0,1,1,1,1),"
                u"('HO','N',NULL,'Y',50000,0,0,0,0,0),('C3','N',NULL,'N',1000,0,1,1,1,1),"
                u"('C4','N',NULL,'y',2000,0,1,1,0,0)"_s,
                u"INSERT INTO COPMH (MH001,MH004,MH005,MH006,MH007) VALUES ('1',1,1,1,0)"_s,
                u"INSERT INTO NOTTC (TC001,TC003,TC027,TC012,TC013) VALUES ('N1',10000,1,'1','C1'),"
                u"('N2',3000,1,'2','C2'),('N3',700,1,'4','C1')"_s,
                u"INSERT INTO CMSMQ (MQ001,MQ010) VALUES ('AR1',1)"_s,
                u"INSERT INTO ACRTA (TA001,TA002,TA004,TA041,TA042,TA058,TA027,TA025,TA019) VALUES "
                u"('AR1','1','C1',20000,1000,1000,'N','Y','N')"_s,
                u"INSERT INTO COPTG (TG001,TG002,TG004,TG012,TG017,TG044,TG023) VALUES "
                u"('S1','1','C1',1,'1',0.05,'Y'),('S2','1','C1',1,'1',0.05,'N'),('S3','1','C1',1,'1',0.05,'N'"
                u"),"
                u"('S4','1','C1',1,'2',0.05,'N')"_s,
                u"INSERT INTO COPTH (TH001,TH002,TH003,TH013,TH014,TH015,TH016,TH026,TH037,TH038) VALUES "
                u"('S1','1','1',25000,NULL,NULL,NULL,'N',25000,0),('S2','1','1',1200,'O2','1','1','N',0,0),"
                u"('S3','1','1',800,'O2','1','1','N',0,0),('S4','1','1',500,NULL,NULL,'','N',0,0)"_s,
                u"INSERT INTO COPTI (TI001,TI002,TI004,TI019) VALUES ('R1','1','C1','Y')"_s,
                u"INSERT INTO COPTJ (TJ001,TJ002,TJ003,TJ024,TJ033,TJ034) VALUES ('R1','1','1','N',5000,0)"_s,
                u"INSERT INTO COPTC (TC001,TC002,TC004,TC009,TC016,TC027,TC041) VALUES "
                u"('O1','1','C1',1,'2','Y',0.05),('O2','1','C1',1,'1','Y',0)"_s,
                u"INSERT INTO COPTD (TD001,TD002,TD003,TD004,TD008,TD009,TD011,TD016,TD026) VALUES "
                u"('O1','1','1','P1',100,0,10,'N',1),('O2','1','1','P1',100,0,10,'N',1)"_s,
                u"INSERT INTO T1 (K,V) VALUES ('a','x'),('b','y')"_s,
                u"INSERT INTO DEMO2..T1 (K,V) VALUES ('z','other')"_s,
                u"CREATE TABLE SQ (K varchar(4), D datetime, F float, N numeric(10,2), I int)"_s,
                u"INSERT INTO SQ VALUES ('k','2024-02-01 10:30:00',1.5,2.25,7)"_s,
                // the second company: the same item at another cost
                u"INSERT INTO DEMO2..CMSMF (MF001,MF005) VALUES ('NTD','2')"_s,
                u"INSERT INTO DEMO2..INVMB (MB001,MB004,MB057) VALUES ('P1','PCS',99)"_s,
            })
            f.admin.execute(statement);
        setSys(3, u"NTD"_s);
        setSys(4, u"0.05"_s);
        // With 1 a unit cost is the sum of the cost components; with 2 it is the stock amount
        // divided by the stock quantity.
        setSys(14, u"1"_s);
        // The unit mode. With 2 quantities are packed, the decimals counting small units, so that
        // 5.003 of P1 means 5 PCS and 3 PK. With 1 and 3 units are converted by INVMD.
        setSys(24, u"1"_s);
        EXPECT_TRUE(m.ConnectDataBase(u"DEMO"_s));
    }

    // xChange: a text of the script replaced before it runs.
    static void runScript(plat::db::Connection &connection, const QString &relative,
        const std::pair<QString, QString> &xChange = {})
    {
        QFile file(qntest::sourcePath(u"sql/"_s + relative));
        // A failure here ends the helper alone; the constructor carries on without the table.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        QString text = QString::fromUtf8(file.readAll());
        if (!xChange.first.isEmpty())
            text.replace(xChange.first, xChange.second);
        for (const QString &batch : plat::db::splitScriptBatches(text))
            connection.execute(batch);
    }
};

using Case = qntest::CounterCase;

} // namespace

// Expected texts show the type as well as the value: d is a double, i an int, s a text, and
// brackets an array. The type matters because equal numbers can come from different paths: an
// unknown item costs i:0, while a stock quantity of 0 gives d:0.
TEST(ErpCounters, AnswerAsTheirCalculationsSay)
{
    // TAX with 105 at 0.05 included gives 105 * 0.05 / 1.05 = 5 and leaves 100. With 10.5 excluded
    // the tax of 0.525 becomes 1 at 0 decimals, while the amount stays 10.5. Kinds 1 and Y mean
    // included, 2 and N excluded, and the other kinds tried give no tax. EXCHANGERATE takes the
    // row of 20240101 for 20240215. Without a matching row or kind it answers an int 1, but a rate
    // stored as null gives 0.
    ErpWorld w;
    // Shared by the two cases that find no customer. For C1 the nine numbers come out as follows:
    // notes 10000; receivables 20000 + 1000 - 1000; unbilled 25000 delivered less 5000 returned;
    // orders 1000 * 1.05 + 1000 = 2050, as O1's tax is on top and O2's is included. The total is
    // 52050. The limit of 100000 grows by 0.1 to 110000, which leaves 57950. Note N3 with TC012 =
    // 4 is not counted.
    const QString nine0 = u"[d:0,d:0,d:0,d:0,d:0,d:0,d:0,d:0,d:0]"_s;
    // For P1, 10 BOX are 10 * 12 / 1 = 120 PCS, and 10 PCS are 10 / 12 = 0.833 BOX. In packed mode
    // 5.003 is 5 + 3/12 = 5.25, and 5.1 is read as 5.100, hence 5 + 100/12. P2's EA equals PCS, so
    // its 5.003 is not unpacked. P3's unit cost from packed stock is 250 / (2 + 6/12) = 100. One
    // BOX in a stock check counts as 12 against the 11 in W3.
    const Case cases[] = {
        // TAX: [tax, amount before tax] in the currency's amount decimals
        { "included", u"TAX"_s, { u"NTD"_s, 105, u"1"_s, 0.05 }, u"[d:5,d:100]"_s },
        { "excluded", u"TAX"_s, { u"NTD"_s, 100, u"2"_s, 0.05 }, u"[d:5,d:100]"_s },
        { "excluded rounds half up", u"TAX"_s, { u"NTD"_s, 10.5, u"N"_s, 0.05 }, u"[d:1,d:10.5]"_s },
        { "negative included", u"TAX"_s, { u"NTD"_s, -105, u"Y"_s, 0.05 }, u"[d:-5,d:-100]"_s },
        { "zero rate kind", u"TAX"_s, { u"NTD"_s, 105, u"3"_s, 0.05 }, u"[d:0,d:105]"_s },
        { "lower-case y is no kind", u"TAX"_s, { u"NTD"_s, 105, u"y"_s, 0.05 }, u"[d:0,d:105]"_s },
        { "empty kind", u"TAX"_s, { u"NTD"_s, 105, QString(), 0.05 }, u"[d:0,d:105]"_s },
        { "rate as text", u"TAX"_s, { u"NTD"_s, 105, u"1"_s, u"0.05"_s }, u"[d:5,d:100]"_s },
        { "three values: the company rate", u"TAX"_s, { u"NTD"_s, 100, u"2"_s }, u"[d:5,d:100]"_s },
        { "three values, no company rate", u"TAX"_s, { u"NTD"_s, 100, u"2"_s }, u"[d:0,d:100]"_s, u"4="_s },
        { "unknown currency", u"TAX"_s, { u"XXX"_s, 105, u"1"_s, 0.05 }, u"[d:0,d:0]"_s },
        { "negative decimals count as 0", u"TAX"_s, { u"NEG"_s, 10.5, u"2"_s, 0.05 }, u"[d:1,d:10.5]"_s },
        { "empty amount", u"TAX"_s, { u"NTD"_s, QString(), u"2"_s, 0.05 }, u"[d:0,d:0]"_s },

        // EXCHANGERATE: the latest rate not after the day
        { "rate of the earlier row", u"EXCHANGERATE"_s, { u"USD"_s, u"I"_s, u"20240215"_s }, u"d:30"_s },
        { "kind in lower case", u"EXCHANGERATE"_s, { u"USD"_s, u"e"_s, u"20240215"_s }, u"d:29.5"_s },
        { "on the effective day", u"EXCHANGERATE"_s, { u"USD"_s, u"O"_s, u"20240301"_s }, u"d:33"_s },
        { "before every row", u"EXCHANGERATE"_s, { u"USD"_s, u"I"_s, u"20231231"_s }, u"i:1"_s },
        { "unknown kind", u"EXCHANGERATE"_s, { u"USD"_s, u"X"_s, u"20240215"_s }, u"i:1"_s },
        { "null rate", u"EXCHANGERATE"_s, { u"USD"_s, u"W"_s, u"20240215"_s }, u"d:0"_s },
        { "empty day is today", u"EXCHANGERATE"_s, { u"USD"_s, u"W"_s }, u"d:34"_s },
        { "unknown currency", u"EXCHANGERATE"_s, { u"EUR"_s, u"I"_s, u"20240215"_s }, u"i:1"_s },

        // UNITCONVERT: [quantity rounded to 3 decimals, its unit]
        { "box to the stock unit", u"UNITCONVERT"_s, { u"P1"_s, 10, u"BOX"_s }, u"[d:120,s:PCS]"_s },
        { "stock unit to box", u"UNITCONVERT"_s, { u"P1"_s, 10, u"PCS"_s, u"BOX"_s }, u"[d:0.833,s:BOX]"_s },
        { "mode 3 alike", u"UNITCONVERT"_s, { u"P1"_s, 10, u"BOX"_s }, u"[d:120,s:PCS]"_s, u"24=3"_s },
        { "unit without a row", u"UNITCONVERT"_s, { u"P1"_s, 1.23456, u"CASE"_s }, u"[d:1.235,s:CASE]"_s },
        { "same unit", u"UNITCONVERT"_s, { u"P1"_s, 10, u"PCS"_s }, u"[d:10,s:PCS]"_s },
        { "packed mode never converts", u"UNITCONVERT"_s, { u"P1"_s, 10, u"BOX"_s }, u"[d:10,s:BOX]"_s,
            u"24=2"_s },
        { "empty mode never converts", u"UNITCONVERT"_s, { u"P1"_s, 10, u"BOX"_s }, u"[d:10,s:BOX]"_s,
            u"24="_s },
        { "unknown item", u"UNITCONVERT"_s, { u"NONE"_s, 10, u"BOX"_s }, u"[d:10,s:BOX]"_s },

        // QTYDTOS: into the target unit plus the second quantity; packed quantities unpacked
        { "boxes plus pieces", u"QTYDTOS"_s, { u"P1"_s, 2, 5, u"BOX"_s }, u"d:29"_s },
        { "empty mode is 1", u"QTYDTOS"_s, { u"P1"_s, 2, 5, u"BOX"_s }, u"d:29"_s, u"24="_s },
        { "packed", u"QTYDTOS"_s, { u"P1"_s, 5.003, 0, u"PCS"_s }, u"d:5.25"_s, u"24=2"_s },
        { "packed, one decimal", u"QTYDTOS"_s, { u"P1"_s, 5.1, 0, u"PCS"_s },
            u"d:"_s + plat::floatToStr(5 + 100.0 / 12), u"24=2"_s },
        { "packed negative", u"QTYDTOS"_s, { u"P1"_s, -5.003, 0, u"PCS"_s }, u"d:-5.25"_s, u"24=2"_s },
        { "packed whole", u"QTYDTOS"_s, { u"P1"_s, 5, 1, u"PCS"_s }, u"d:6"_s, u"24=2"_s },
        { "small unit of the stock unit's size", u"QTYDTOS"_s, { u"P2"_s, 5.003, 1, u"PCS"_s }, u"d:6.003"_s,
            u"24=2"_s },
        { "unknown item", u"QTYDTOS"_s, { u"NONE"_s, 2, 5, u"BOX"_s }, u"d:7"_s },

        // UNITCOST: in the own currency's unit-cost decimals
        { "sum of the cost components", u"UNITCOST"_s, { u"P1"_s }, u"d:13.5"_s },
        { "stock quantity 0", u"UNITCOST"_s, { u"P1"_s }, u"d:0"_s, u"14=2"_s },
        { "packed stock quantity", u"UNITCOST"_s, { u"P3"_s }, u"d:100"_s, u"14=2,24=2"_s },
        { "per box", u"UNITCOST"_s, { u"P2"_s, u"BOX"_s }, u"d:24"_s },
        { "per box, packed mode: no conversion", u"UNITCOST"_s, { u"P2"_s, u"BOX"_s }, u"d:2"_s, u"24=2"_s },
        { "unit equal to the stock unit", u"UNITCOST"_s, { u"P2"_s, u"PCS"_s }, u"d:2"_s },
        { "unknown item", u"UNITCOST"_s, { u"NONE"_s }, u"i:0"_s },

        // CREDITCTRL: notes, receivables, unbilled, orders, total, limit, limit with excess, left, document
        { "empty customer", u"CREDITCTRL"_s, { QString() }, nine0 },
        { "unknown customer", u"CREDITCTRL"_s, { u"NONE"_s, u"S2"_s, u"1"_s }, nine0 },
        { "own ratios", u"CREDITCTRL"_s, { u"C1"_s },
            u"[d:10000,d:20000,d:20000,d:2050,d:52050,d:100000,d:110000,d:57950,d:0]"_s },
        { "head office: its limit and company ratios, orders not counted", u"CREDITCTRL"_s, { u"C2"_s },
            u"[d:3000,d:0,d:0,d:0,d:3000,d:50000,d:50000,d:47000,d:0]"_s },
        { "no control", u"CREDITCTRL"_s, { u"C3"_s }, u"[d:0,d:0,d:0,d:0,d:0,d:1000,d:1000,d:1000,d:0]"_s },
        { "delivering 200 above the order", u"CREDITCTRL"_s, { u"C1"_s, u"S2"_s, u"1"_s },
            u"[d:10000,d:20000,d:20000,d:2050,d:52050,d:100000,d:110000,d:57950,d:200]"_s },
        { "delivering less than the order", u"CREDITCTRL"_s, { u"C1"_s, u"S3"_s, u"1"_s },
            u"[d:10000,d:20000,d:20000,d:2050,d:52050,d:100000,d:110000,d:57950,d:0]"_s },
        { "lines without an order, tax on top", u"CREDITCTRL"_s, { u"C1"_s, u"S4"_s, u"1"_s },
            u"[d:10000,d:20000,d:20000,d:2050,d:52050,d:100000,d:110000,d:57950,d:525]"_s },

        // STOCKCHECK: Y enough, W short where stock may go negative, E short where it may not
        { "enough", u"STOCKCHECK"_s, { u"P1"_s, u"W1"_s, 10, u"PCS"_s }, u"s:Y"_s },
        { "short, no negative stock", u"STOCKCHECK"_s, { u"P1"_s, u"W1"_s, 11, u"PCS"_s }, u"s:E"_s },
        { "short, negative allowed", u"STOCKCHECK"_s, { u"P1"_s, u"W2"_s, 11, u"PCS"_s }, u"s:W"_s },
        { "a box of 12 against 11", u"STOCKCHECK"_s, { u"P1"_s, u"W3"_s, 1, u"BOX"_s }, u"s:W"_s },
        { "item without stock checks", u"STOCKCHECK"_s, { u"P3"_s, u"W1"_s, 1000, u"PCS"_s }, u"s:Y"_s },
        { "unknown warehouse", u"STOCKCHECK"_s, { u"P1"_s, u"NONE"_s, 1000, u"PCS"_s }, u"s:Y"_s },
        { "as an array", u"STOCKCHECK"_s, { u"P1"_s, u"W1"_s, 11, u"PCS"_s, u"Y"_s }, u"[s:E,d:10,d:0]"_s },
        { "as an array, no check", u"STOCKCHECK"_s, { u"P3"_s, u"W1"_s, 11, u"PCS"_s, u"Y"_s },
            u"[s:Y,d:0,d:0]"_s },
        { "lot short", u"STOCKCHECK"_s, { u"P6"_s, u"W1"_s, 5, u"PCS"_s, u"N"_s, u"L1"_s }, u"s:E"_s },
        { "lot enough", u"STOCKCHECK"_s, { u"P6"_s, u"W1"_s, 4, u"PCS"_s, u"N"_s, u"L1"_s }, u"s:Y"_s },
        { "no lot: the warehouse only", u"STOCKCHECK"_s,
            { u"P6"_s, u"W1"_s, 5, u"PCS"_s, u"N"_s, u"********************"_s }, u"s:Y"_s },
        { "empty lot of a lot item", u"STOCKCHECK"_s, { u"P6"_s, u"W1"_s, 5, u"PCS"_s, u"N"_s, QString() },
            u"s:E"_s },
        { "packed lot", u"STOCKCHECK"_s, { u"P6"_s, u"W1"_s, 4, u"PCS"_s, u"N"_s, u"L1"_s }, u"s:Y"_s,
            u"24=2"_s },
        { "packed lot short", u"STOCKCHECK"_s, { u"P6"_s, u"W1"_s, 4.001, u"PCS"_s, u"N"_s, u"L1"_s },
            u"s:E"_s, u"24=2"_s },

        // SimpleSql: the listed columns of every row
        { "two rows", u"SimpleSql"_s, { u"SELECT K,V FROM $$T1 ORDER BY K"_s, u"K, V"_s },
            u"[[s:a,s:x],[s:b,s:y]]"_s },
        { "three columns", u"SimpleSql"_s, { u"SELECT K,V,K AS W FROM $$T1 ORDER BY K"_s, u"V,K,W"_s },
            u"[[s:x,s:a,s:a],[s:y,s:b,s:b]]"_s },
        { "types", u"SimpleSql"_s, { u"SELECT * FROM SQ"_s, u"K,D,F,N,I"_s },
            u"[[s:k,s:20240201,d:1.5,s:2.25,s:7]]"_s },
        { "a list ending in a comma", u"SimpleSql"_s, { u"SELECT K FROM T1 WHERE K='a'"_s, u"K,"_s },
            u"[[s:a,empty]]"_s },
        { "no rows", u"SimpleSql"_s, { u"SELECT K FROM T1 WHERE 1=0"_s, u"K"_s }, u"empty"_s },
        { "empty statement", u"SimpleSql"_s, { u" "_s, u"K"_s }, u"empty"_s },
        { "empty list", u"SimpleSql"_s, { u"SELECT K FROM T1"_s, u" "_s }, u"empty"_s },
        { "another database", u"SimpleSql"_s, { u"SELECT K,V FROM $$T1"_s, u"V"_s, u"DEMO2"_s },
            u"[[s:other]]"_s },
    };
    // The last number of CREDITCTRL is what a delivery adds beyond its order. S2 delivers 1200
    // against an order line of 1000 and adds 200, S3 delivers 800 and adds 0, and S4 has no order,
    // so its 500 plus 0.05 tax counts in full as 525. C2 is judged by its head office HO: limit
    // 50000 instead of its own 5, and ratios from COPMH, where orders weigh 0.
    for (const Case &c : cases) {
        // The cases share one world and its global parameters, so the list is saved and put back;
        // otherwise 24=2 of one case would reach the following ones.
        const QStringList saved = w.f.glb.glb.SysValue;
        for (const QString &setting : c.sys.split(u',', Qt::SkipEmptyParts)) {
            const QStringList parts = setting.split(u'=');
            w.setSys(parts[0].toInt(), parts.value(1));
        }
        // Lot L1 with 4.001 in packed mode asks for 4 + 1/12 and is short against the 4 in INVMF.
        // The answer is E because W1 bars negative stock; W2 and W3 allow it and give W.
        EXPECT_EQ(w.call(c.name, c.values), c.expected) << c.name.toStdString() << ": " << c.what;
        w.f.glb.glb.SysValue = saved;
        // SimpleSql with DEMO2 as its third value switches the database name for that call; it has
        // to be back before the next case, whose $$ would otherwise point there.
        EXPECT_EQ(w.m.DBName(), u"DEMO"_s) << c.name.toStdString() << ": " << c.what;
    }
    // A rate of 1 for an unknown currency or a cost of 0 for an unknown item is a normal result.
    // The same answers after a database error do leave a log row, as the failure test checks.
    EXPECT_EQ(w.logged(), QStringList()); // none of these is a failure
}

// Open orders summed by tax kind: a kind whose one order line is blank (no
// quantity, price, rate or ratio) sums to a whole 0 and comes first; the kind
// after it counts its 10.5 as stored, rounded once to the currency's 0
// decimals (11, not 10).
TEST(ErpCounters, CreditExposureKeepsTheFractionsAfterAWholeFirstRow)
{
    ErpWorld w;
    // The other three ratios of C5 are 0, so notes, receivables and deliveries stay out and the
    // result rests on the two orders. Kind 1 holds the blank line, kind 3 the 10.5 without tax.
    for (const QString &statement : {
             // own ratio for open orders only; a limit of 1000
             u"INSERT INTO COPMA (MA001,MA082,MA065,MA032,MA033,MA034,MA091,MA092,MA093,MA094) VALUES "
             u"('C5','N',NULL,'y',1000,0,0,0,0,1)"_s,
             u"INSERT INTO COPTC (TC001,TC002,TC004,TC009,TC016,TC027,TC041) VALUES "
             u"('O4','1','C5',NULL,'1','Y',0),('O6','1','C5',1,'3','Y',0)"_s,
             u"INSERT INTO COPTD (TD001,TD002,TD003,TD004,TD008,TD009,TD011,TD016,TD026) VALUES "
             u"('O4','1','1','P1',NULL,NULL,NULL,'N',NULL),('O6','1','1','P1',1,0,10.5,'N',1)"_s,
         })
        w.f.admin.execute(statement);
    // The excess is 0 here, so the limit stays 1000, and 1000 - 11 leaves 989. If the whole 0 of
    // the first kind fixed the number type for the later sums, 10.5 would lose its fraction.
    EXPECT_EQ(w.call(u"CREDITCTRL"_s, { u"C5"_s }), u"[d:0,d:0,d:0,d:11,d:11,d:1000,d:1000,d:989,d:0]"_s);
    EXPECT_EQ(w.logged(), QStringList());
}

// A database error does not reach the caller: the counter answers with what it had worked out so
// far. CREDITCTRL shows this best. With ACRTA broken the notes of 10000 stay and the rest is 0;
// with COPTD broken notes, receivables and unbilled stay, while the total and the limit are still
// 0.
TEST(ErpCounters, AFailureIsLoggedWhereItsCounterLogsItAndTheAnswerHeld)
{
    const QString zeros = u"d:0,d:0,d:0,d:0,d:0,d:0,d:0,d:0"_s;
    // COPTH is broken in two cases because it is read at two places. C1 fails while unbilled
    // deliveries are summed. C4 has a ratio of 0 for these, so the failure comes later, at the
    // lines of document S2. With COPTJ broken, unbilled stays 0 although the 25000 delivered can
    // be read: the part counts once the returns are known.
    const struct {
        const char *broken; // the table replaced by one without the columns read
        Case call;
        QString log; // the program and the start of the message; empty: nothing logged
    } cases[] = {
        { "CMSMG", { "", u"EXCHANGERATE"_s, { u"USD"_s, u"I"_s, u"20240215"_s }, u"i:1"_s },
            u"Counters|ExchangeRate "_s },
        { "CMSMF", { "", u"TAX"_s, { u"NTD"_s, 105, u"1"_s, 0.05 }, u"[d:0,d:0]"_s }, QString() },
        { "INVMB", { "", u"UNITCOST"_s, { u"P1"_s }, u"i:0"_s }, u"Counters|UnitCost "_s },
        { "INVMD", { "", u"UNITCONVERT"_s, { u"P1"_s, 10, u"BOX"_s }, u"[d:10,s:BOX]"_s },
            u"CounterS|LINE[3673] "_s },
        { "INVMD", { "", u"UNITCONVERT"_s, { u"P1"_s, 10, u"BOX"_s }, u"[d:10,s:BOX]"_s, u"24=3"_s },
            u"CounterS|LINE[3769] "_s },
        { "INVMD", { "", u"QTYDTOS"_s, { u"P1"_s, 2, 5, u"BOX"_s }, u"d:7"_s }, u"CounterS|LINE[4978] "_s },
        { "COPMA", { "", u"CREDITCTRL"_s, { u"C1"_s }, u"[d:0,"_s + zeros + u']' },
            u"CounterS|LINE[2594] "_s },
        { "NOTTC", { "", u"CREDITCTRL"_s, { u"C1"_s }, u"[d:0,"_s + zeros + u']' },
            u"CounterS|LINE[2674] "_s },
        { "ACRTA", { "", u"CREDITCTRL"_s, { u"C1"_s }, u"[d:10000,d:0,d:0,d:0,d:0,d:0,d:0,d:0,d:0]"_s },
            u"CounterS|LINE[2722] "_s },
        { "COPTH", { "", u"CREDITCTRL"_s, { u"C1"_s }, u"[d:10000,d:20000,d:0,d:0,d:0,d:0,d:0,d:0,d:0]"_s },
            u"CounterS|LINE[2778] "_s },
        { "COPTJ", { "", u"CREDITCTRL"_s, { u"C1"_s }, u"[d:10000,d:20000,d:0,d:0,d:0,d:0,d:0,d:0,d:0]"_s },
            u"CounterS|LINE[2836] "_s },
        { "COPTD",
            { "", u"CREDITCTRL"_s, { u"C1"_s }, u"[d:10000,d:20000,d:20000,d:0,d:0,d:0,d:0,d:0,d:0]"_s },
            u"CounterS|LINE[2921] "_s },
        { "COPTH",
            { "", u"CREDITCTRL"_s, { u"C4"_s, u"S2"_s, u"1"_s },
                u"[d:0,d:0,d:0,d:0,d:0,d:2000,d:2000,d:2000,d:0]"_s },
            u"CounterS|LINE[2986] "_s },
        { "CMSMC", { "", u"STOCKCHECK"_s, { u"P1"_s, u"W1"_s, 1, u"PCS"_s }, u"s:W"_s },
            u"CounterS|LINE[4103] "_s },
        { "INVMF",
            { "", u"STOCKCHECK"_s, { u"P6"_s, u"W1"_s, 4, u"PCS"_s, u"N"_s, u"L1"_s }, u"s:E"_s, u"24=2"_s },
            u"CounterS|LINE[4196] "_s },
        { "INVMF", { "", u"STOCKCHECK"_s, { u"P6"_s, u"W1"_s, 4, u"PCS"_s, u"N"_s, u"L1"_s }, u"s:E"_s },
            QString() },
        { "T1", { "", u"SimpleSql"_s, { u"SELECT K FROM T1"_s, u"K"_s }, u"s:SQL ERROR!!"_s },
            u"Counters|SimpleSql "_s },
        { "", { "", u"SimpleSql"_s, { u"SELECT K FROM T1"_s, u"K,NOPE"_s }, u"s:read Error !! "_s },
            u"Counters|SimpleSql "_s },
        { "", { "", u"SimpleSql"_s, { u"SELECT K FROM T1"_s, u"K, ,K"_s }, u"s:read Error !! "_s },
            u"Counters|SimpleSql "_s },
        { "",
            { "", u"SimpleSql"_s, { u"SELECT K FROM $$T1"_s, u"K,NOPE"_s, u"DEMO2"_s },
                u"s:read Error !! "_s },
            u"Counters|SimpleSql "_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.call.name.toStdString() + " with " + c.broken + " broken");
        ErpWorld w;
        const QString broken = QString::fromLatin1(c.broken);
        if (!broken.isEmpty()) {
            w.f.admin.execute(u"DROP TABLE "_s + broken);
            // The table still exists, so the error comes from its missing columns and not from its
            // name.
            w.f.admin.execute(u"CREATE TABLE "_s + broken + u" (JUNK int)"_s);
        }
        for (const QString &setting : c.call.sys.split(u',', Qt::SkipEmptyParts))
            w.setSys(setting.section(u'=', 0, 0).toInt(), setting.section(u'=', 1));
        // With INVMD broken, UNITCONVERT keeps 10 BOX and QTYDTOS adds the unconverted 2 + 5 = 7.
        // A stock check that cannot read the warehouse answers W, and one that cannot read the lot
        // answers E.
        EXPECT_EQ(w.call(c.call.name, c.call.values), c.call.expected);
        EXPECT_EQ(w.m.DBName(), u"DEMO"_s);
        const QStringList rows = w.logged();
        // TAX and the lot check outside packed mode give their fallback answer without a log row.
        if (c.log.isEmpty()) {
            EXPECT_EQ(rows, QStringList());
        } else {
            ASSERT_EQ(rows.size(), 1) << rows.join(u'\n').toStdString();
            EXPECT_TRUE(rows[0].startsWith(c.log) && rows[0].size() > c.log.size()) << rows[0].toStdString();
        }
    }
}

TEST(ErpCounters, ConversionErrorsOfTheRateAndTheCostDecimals)
{
    ErpWorld w;
    // A rate text that is no number fails the call; the own currency without
    // unit-cost decimals answers 0 with the conversion error in the log.
    EXPECT_THROW(w.m.GetCounter(u"TAX"_s, QVariantList { u"NTD"_s, 105, u"1"_s, u"abc"_s },
                     QVariantList { u"C01"_s, u"DEMO"_s }),
        CounterCallError);
    // USD has no MF005, so the decimals are read as an empty text, which cannot be converted to an
    // integer.
    w.setSys(3, u"USD"_s);
    // The same i:0 as for an unknown item, so the log row is what tells the two apart.
    EXPECT_EQ(w.call(u"UNITCOST"_s, { u"P1"_s }), u"i:0"_s);
    EXPECT_EQ(w.logged(), QStringList { u"Counters|UnitCost '' is not a valid integer value"_s });
}

TEST(ErpCounters, UnitCostReadsTheDatabaseEachCallNames)
{
    ErpWorld w;
    // The dispatcher moves to a second company and does not move back for the
    // global one; the cost still comes from the database the call names.
    EXPECT_EQ(w.call(u"UNITCOST"_s, { u"P1"_s }, u"DEMO2"_s), u"d:99"_s);
    EXPECT_EQ(w.m.dbCounter.currentDatabase(), u"DEMO2"_s);
    // The connection is still on DEMO2, where P1 costs 99. Getting 13.5 requires the query to name
    // DEMO in front of its tables; a table without a database name would be read from DEMO2.
    EXPECT_EQ(w.call(u"UNITCOST"_s, { u"P1"_s }, u"DEMO"_s), u"d:13.5"_s);
}

// Stock kept at the column's scale and compared at it: a receipt of 0.7 onto
// 0.1 covers a sale of 0.8, and an amount asked as a sum in floating point
// (0.1 + 0.2) equals 0.3 in stock; a millionth more is short.
TEST(ErpCounters, StockCheckComparesQuantitiesAtTheirScale)
{
    ErpWorld w;
    using plat::db::BoundValue;
    using plat::db::FieldType;
    // W1 bars negative stock and W2 allows it, so a shortage shows as E in the first and as W in
    // the second.
    w.f.admin.execute(
        u"INSERT INTO INVMC (MC001,MC002,MC007,MC014) VALUES ('P2','W1',0.1,0),('P2','W2',0.3,0)"_s);
    // The amount is bound as a double and added to the stored value by the server. In doubles 0.1
    // + 0.7 gives 0.7999999999999999, which is less than the 0.8 asked for below.
    w.f.admin.execute(u"UPDATE INVMC SET MC007=MC007+? WHERE MC001='P2' AND MC002='W1'"_s,
        { BoundValue { FieldType::Float, 0, 0.7 } });
    // In doubles this is 0.30000000000000004, a little above the 0.3 in stock.
    const double asked = 0.1 + 0.2;
    // The comparison works at six decimals: 0.8000001 is rounded to 0.8 and covered, while
    // 0.800001 keeps its last digit and is short.
    qntest::runCounterCases(w,
        {
            { "0.1 and 0.7 received, 0.8 asked", u"STOCKCHECK"_s, { u"P2"_s, u"W1"_s, 0.8, u"PCS"_s },
                u"s:Y"_s },
            { "0.8000001 asked", u"STOCKCHECK"_s, { u"P2"_s, u"W1"_s, 0.8000001, u"PCS"_s }, u"s:Y"_s },
            { "0.800001 asked", u"STOCKCHECK"_s, { u"P2"_s, u"W1"_s, 0.800001, u"PCS"_s }, u"s:E"_s },
            { "0.1 + 0.2 asked of 0.3", u"STOCKCHECK"_s, { u"P2"_s, u"W2"_s, asked, u"PCS"_s }, u"s:Y"_s },
            { "a millionth more than 0.3", u"STOCKCHECK"_s, { u"P2"_s, u"W2"_s, 0.300001, u"PCS"_s },
                u"s:W"_s },
        });
    EXPECT_EQ(
        w.f.rows(u"SELECT MC007 FROM INVMC WHERE MC001='P2' AND MC002='W1'"_s), QStringList { u"0.8"_s });
}
