// The sales and purchase price counters, the price list, the stock quantities
// and the open order quantities, called through the dispatcher over ERP tables
// made from their own scripts.
#include "counters/CounterModule.h"

#include "counters/CounterFixture.h"

#include <gtest/gtest.h>

using qntest::CounterFixture;
using qntest::shown;

namespace {

// Stands for an optional value left out in the middle of a positional list, as in { Q1, e, e, W2
// }, where the warehouse must stay in fourth place.
const QString e = QString();
// Separators of a warehouse list: the code, character 5, a display name, and character 3 between
// entries. The last entry needs no closing character 3, and a bare code such as W'4 also works as
// a list.
const QChar entryEnd = QChar(3), nameStart = QChar(5);

// The ERP data shared by the tests below. Each test builds its own PriceWorld, so one can drop
// tables or change parameters without disturbing another. The expected numbers are worked out from
// these rows by hand: changing a row usually changes answers in several tests, so look for its
// item code before editing it.
struct PriceWorld : qntest::CounterWorld {
    PriceWorld()
    {
        f.loadErpTables({ u"CMSMF"_s, u"CMSMG"_s, u"CMSMC"_s, u"CMSMP"_s, u"INVMB"_s, u"INVMD"_s, u"INVMC"_s,
            u"COPMA"_s, u"COPMB"_s, u"COPMC"_s, u"PURMB"_s, u"PURMC"_s, u"INVLA"_s, u"INVLB"_s, u"INVLC"_s,
            u"PURTG"_s, u"PURTH"_s, u"PURTC"_s, u"PURTD"_s, u"COPTD"_s });
        // The second company gets just the tables that the two sales price kinds need, as no other
        // kind is called on DEMO2 here.
        f.loadErpTables({ u"CMSMF"_s, u"INVMB"_s, u"INVMD"_s, u"COPMA"_s, u"COPMB"_s }, u"DEMO2"_s);
        // The statements run one after another on the admin connection. A doubled quote is SQL
        // escaping: 'W''4' stores the warehouse W'4, and '''' stores a warehouse type that is a
        // single quote. These rows exist to prove that values containing a quote get through the
        // queries unharmed.
        for (const QString &statement :
            {
                // MF003 holds the decimals of prices and MF005 those of costs. USD has 2 and 3, so
                // a price of 100 at rate 30 becomes 3.33 while a cost of 20 becomes 0.667. EUR has
                // no row on purpose, which the tests for a missing currency rely on.
                u"INSERT INTO CMSMF (MF001,MF003,MF005) VALUES ('NTD',2,4),('USD',2,3),('RMB',2,2)"_s,
                // USD bought and sold at 30; RMB has a rate of 0 on the day
                u"INSERT INTO CMSMG (MG001,MG002,MG003,MG004) VALUES ('USD','20250101',30,30),"
                u"('RMB','20250101',0,0)"_s,
                u"INSERT INTO CMSMC (MC001,MC003,MC004,MC005) VALUES ('W1','F1','1','Y'),('W2','F2','1','Y'),"
                u"('W3','F1','2','N'),('W''4','F1','''','Y')"_s,
                // calendar 1: the weekends around 10 March 2025 are off
                u"INSERT INTO CMSMP (MP001,MP002,MP004,MP006) VALUES ('1','2025','20250301',1),"
                u"('1','2025','20250302',1),('1','2025','20250308',1),('1','2025','20250309',1),"
                u"('1','2025','20250315',1),('1','2025','20250316',1)"_s,
                // I1 carries every sales price (MB051 without a tax flag); I2, I3 customer prices only;
                // I4 sells at 300; I5 at 33.3333; P4..P7 purchase prices; PK1 is packed by 12 PK
                u"INSERT INTO INVMB (MB001,MB004,MB047,MB101,MB051,MB052,MB053,MB103,MB054,MB104,MB055,MB105,"
                u"MB056,MB106,MB069,MB107,MB070,MB108,MB057,MB058,MB059,MB060,MB097,MB098,MB072,MB076) "
                u"VALUES "
                u"('I1','PCS',100,'N',200,'',80,'N',70,'N',60,'N',50,'N',40,'N',30,'N',10,5,3,2,50,'N',NULL,"
                u"0),"
                u"('I2','PCS',0,'N',0,'',0,'N',0,'N',0,'N',0,'N',0,'N',0,'N',0,0,0,0,0,'N',NULL,0),"
                u"('I3','PCS',0,'N',0,'',0,'N',0,'N',0,'N',0,'N',0,'N',0,'N',0,0,0,0,0,'N',NULL,0),"
                u"('I4','PCS',300,'N',0,'',0,'N',0,'N',0,'N',0,'N',0,'N',0,'N',0,0,0,0,0,'N',NULL,0),"
                u"('I5','PCS',33.3333,'N',0,'',0,'N',0,'N',0,'N',0,'N',0,'N',0,'N',0,0,0,0,0,'N',NULL,0),"
                u"('PK1','PCS',0,'N',0,'',0,'N',0,'N',0,'N',0,'N',0,'N',0,'N',0,0,0,0,0,'N','PK',0),"
                u"('U1','PCS',0,'N',0,'',0,'N',0,'N',0,'N',0,'N',0,'N',0,'N',0,0,0,0,0,'N',NULL,2)"_s,
                u"INSERT INTO INVMB (MB001,MB004,MB046,MB100,MB048,MB049,MB050,MB102) VALUES "
                u"('P4','PCS',300,'N','USD',3,0,'N'),('P5','PCS',300,'N',NULL,0,0,'N'),"
                u"('P7','PCS',105,'Y',NULL,0,0,'N'),('H1','PCS',0,'N',NULL,0,0,'N'),"
                u"('H2','PCS',0,'N',NULL,0,0,'N'),('Q1','PCS',0,'N',NULL,0,0,'N'),"
                u"('S1','PCS',0,'N',NULL,0,0,'N'),('A1','PCS',0,'N',NULL,0,0,'N'),"
                u"('B1','PCS',0,'N',NULL,0,0,'N')"_s,
                u"INSERT INTO INVMD (MD001,MD002,MD003,MD004) VALUES ('I1','BOX',1,12),('P4','BOX',1,12),"
                u"('H1','BOX',1,12),('S1','BOX',1,12),('U1','BOX',1,12),('PK1','PK',12,1)"_s,
                // customers: C1 the default order, C2 "A2" at 0.9, C3 "0X", C4 "3", C5 "A2" without a rate
                u"INSERT INTO COPMA (MA001,MA075,MA036) VALUES ('C1','',0.9),('C2','A2',0.9),('C3','0X',1),"
                u"('C4','3',1),('C5','A2',NULL)"_s,
                u"INSERT INTO COPMB (MB001,MB002,MB003,MB004,MB007,MB008,MB013,MB017,MB018) VALUES "
                u"('C1','I1','PCS','NTD','N',90,'N','20250101',NULL),"
                u"('C1','I1','PCS','NTD','N',95,'N','20250201','20250310'),"
                u"('C1','I1','BOX','NTD','N',1000,'N','20250101',NULL),"
                u"('C1','I1','CASE','NTD','N',70,'N','20250101',''),"
                u"('C1','I2','PCS','NTD','Y',50,'N','20250101',NULL),"
                u"('C1','I3','PCS','NTD','N',105,'Y','20250101',NULL),"
                u"('C2','I1','PCS','NTD','N',100,'N','20250101',NULL),"
                u"('C2','I2','PCS','NTD','',50,'N','20250101',NULL),"
                u"('C4','I2','PCS','NTD','N',50,'N','20250101',NULL),"
                u"('C5','I1','PCS','NTD','N',100,'N','20250101',NULL)"_s,
                u"INSERT INTO COPMC (MC001,MC002,MC003,MC004,MC005,MC006,MC009) VALUES "
                u"('C1','I2','PCS','NTD',0,48,'20250101'),('C1','I2','PCS','NTD',10,45,'20250101'),"
                u"('C1','I2','PCS','NTD',100,40,'20250101'),('C1','I2','PCS','NTD',20,1,'20240101'),"
                u"('C2','I2','PCS','NTD',10,44,'20250101'),('C4','I2','PCS','NTD',10,43,'20250101')"_s,
                // supplier prices
                u"INSERT INTO PURMB (MB001,MB002,MB003,MB004,MB010,MB011,MB013,MB014,MB015) VALUES "
                u"('P1','V1','NTD','PCS','N',60,'N','20250101',NULL),"
                u"('P1','V1','NTD','PCS','N',55,'N','20250201','20250305'),"
                u"('P2','V1','NTD','PCS','Y',50,'N','20250101',NULL),"
                u"('P3','V1','NTD','PCS','N',105,'Y','20250101',''),"
                u"('P6','V2','USD','PCS','N',10,'Y','20250101',NULL)"_s,
                u"INSERT INTO PURMC (MC001,MC002,MC003,MC004,MC005,MC006,MC008) VALUES "
                u"('P2','V1','NTD','PCS',0,48,'20250101'),('P2','V1','NTD','PCS',10,45,'20250101'),"
                u"('P2','V1','NTD','PCS',100,40,'20250101'),('P2','V1','NTD','PCS',20,1,'20240101')"_s,
                // stock on hand: Q1 10 + 5 - 2; PK1 in packs of 12; Q2 in a warehouse with a quote
                u"INSERT INTO INVMC (MC001,MC002,MC007) VALUES ('Q1','W1',10),('Q1','W2',5),('Q1','W3',-2),"
                u"('PK1','W1',1.008),('PK1','W2',2.007),('Q2','W''4',7)"_s,
                // receipts: H1 5 BOX on an order line kept in BOX, 10 PCS in W3, 100 confirmed
                u"INSERT INTO PURTG (TG001,TG002,TG003) VALUES ('R1','1','20250305'),('R1','2','20250310'),"
                u"('R2','1','20250301'),('R3','1','20250301')"_s,
                u"INSERT INTO PURTH (TH001,TH002,TH003,TH004,TH007,TH008,TH009,TH011,TH012,TH013,TH030) "
                u"VALUES "
                u"('R1','1','1','H1',5,'BOX','W1','P3','1','1','N'),"
                u"('R1','2','1','H1',10,'PCS','W3','','','','N'),"
                u"('R2','1','1','H1',100,'PCS','W1','','','','Y'),"
                u"('R3','1','1','H2',3,'PCS','W''4','','','','N')"_s,
                // monthly balances and movements of A1; B1 has movements only
                u"INSERT INTO INVLB (LB001,LB002) VALUES ('A1','202501'),('A1','202502'),('A1','202504'),"
                u"('PK1','202502')"_s,
                u"INSERT INTO INVLC (LC001,LC002,LC003,LC004,LC005,LC030) VALUES "
                u"('A1','202501','W1',999,999,99),('A1','202502','W1',100,1000.1234567,10),"
                u"('A1','202502','W3',50,500,5),('A1','202502','W''4',1,1,1),"
                u"('PK1','202502','W1',1.008,0,0),('PK1','202502','W2',2.007,0,0)"_s,
                u"INSERT INTO INVLA (LA001,LA004,LA005,LA006,LA007,LA008,LA009,LA011,LA013,LA021) VALUES "
                u"('A1','20250131',1,'M1','1','1','W1',1000,1000,1000),"
                u"('A1','20250210',1,'M1','2','1','W1',10,100,1),"
                u"('A1','20250220',-1,'M1','3','1','W3',5,50,0),"
                u"('A1','20250305',1,'M1','4','1','W1',7,70,0),"
                u"('A1','20250306',1,'M1','5','1','W1',1000,1000,1000),"
                u"('B1','20240101',1,'M1','6','1','W1',3,30,0)"_s,
                // open sales orders of S1 (10 - 4 + 2 - 1 = 7 in W1), S2 in a warehouse with a quote
                u"INSERT INTO COPTD (TD001,TD002,TD003,TD004,TD007,TD008,TD009,TD010,TD013,TD016,TD021,TD024,"
                u"TD025) VALUES ('O1','1','1','S1','W1',10,4,'PCS','20250305','N','Y',2,1),"
                u"('O1','1','2','S1','W3',5,0,'PCS','20250305','N','Y',0,0),"
                u"('O1','1','3','S1','W2',1,0,'BOX','20250310','N','Y',0,0),"
                u"('O1','1','4','S1','W1',5,5,'PCS','20250305','N','Y',1,1),"
                u"('O1','1','5','S1','W1',9,0,'PCS','20250305','Y','Y',0,0),"
                u"('O1','1','6','S1','W1',9,0,'PCS','20250305','N','N',0,0),"
                u"('O1','1','7','S2','W''4',3,0,'PCS','20250305','N','Y',0,0)"_s,
                // open purchase orders of U1 (lead time 2 days)
                u"INSERT INTO PURTC (TC001,TC002,TC011) VALUES ('P1','1','EMP1'),('P2','1','EMP2')"_s,
                u"INSERT INTO PURTD (TD001,TD002,TD003,TD004,TD007,TD008,TD009,TD012,TD015,TD016,TD018) "
                u"VALUES "
                u"('P1','1','1','U1','W1',10,'PCS','20250312',0,'N','Y'),"
                u"('P1','1','2','U1','W2',2,'BOX','20250310',1,'N','Y'),"
                u"('P1','1','3','U1','W3',4,'PCS','20250301',0,'N','Y'),"
                u"('P1','1','4','U1','W1',5,'PCS','20250301',5,'N','Y'),"
                u"('P2','1','1','U1','W''4',6,'PCS','20250320',0,'N','Y'),"
                u"('P3','1','1','H1','W1',5,'BOX','20250301',5,'N','Y')"_s,
                // the second company prices I1 otherwise
                u"INSERT INTO DEMO2..CMSMF (MF001,MF003) VALUES ('NTD',0)"_s,
                u"INSERT INTO DEMO2..INVMB (MB001,MB004,MB047,MB101) VALUES ('I1','PCS',777,'N')"_s,
                u"INSERT INTO DEMO2..COPMA (MA001,MA075,MA036) VALUES ('C1','',1)"_s,
                u"INSERT INTO DEMO2..COPMB (MB001,MB002,MB003,MB004,MB007,MB008,MB013,MB017,MB018) VALUES "
                u"('C1','I1','PCS','NTD','N',999,'N','20250101',NULL)"_s,
            })
            f.admin.execute(statement);
        // Parameter 3 is the company's own currency, which the price list uses when a call leaves
        // the currency empty.
        setSys(3, u"NTD"_s);
        // Parameter 4 is the company tax rate, used when a call brings none: 105 with tax is 105 /
        // 1.05 = 100 without.
        setSys(4, u"0.05"_s);
        // Parameter 24 decides how packed stock is added. With 1 the numbers are summed plainly;
        // the cases marked "24=2" switch to carrying pieces into packs.
        setSys(24, u"1"_s);
        EXPECT_TRUE(m.ConnectDataBase(u"DEMO"_s));
    }
};

using Case = qntest::CounterCase;

// A price list answer written as its twenty numbers.
QString prices(const QList<double> &values)
{
    // Builds the same text form as the answers, so lists compare as strings: { 100, 0 } gives
    // "[d:100,d:0]". The "d:" marks a double; an integer zero would read "i:0" and not match.
    QStringList items;
    for (double v : values)
        items.append(u"d:"_s + plat::floatToStr(v));
    return u'[' + items.join(u',') + u']';
}

} // namespace

// A customer's MA075 gives the order in which price sources are tried, one character per source,
// and the first that yields a price wins. 1 is the customer price, 2 is MB047, 3 is MB051, 4 is
// MB053, and A is the customer price times MA036. An empty MA075 or an unknown customer means 142.
// So CX with I1 finds no customer price and takes MB053, 80, while CX with I4 has 0 there and goes
// on to MB047, 300.
TEST(PriceCounters, SalesUnitPrice)
{
    PriceWorld w;
    // Tax kind comes before the day here; the price list expects them the other way round. Both
    // are strings, so swapping them would compile.
    const auto ask = [&](const QString &customer, const QString &item, const QString &unit,
                         const QString &currency, const QString &tax, const QString &on = u"20250305"_s) {
        return QVariantList { customer, item, unit, currency, tax, on };
    };
    // Customer prices count from their first day up to, but not including, their last: C1 pays 95
    // for I1 on 20250305 and 90 on 20250310, the day the 95 row ends. The case without a day
    // therefore needs a current date from 20250201 to 20250309. Item prices convert by INVMD, 80 *
    // 12 = 960 for a BOX, but a customer price must exist in the asked unit. A tax kind counts as
    // "with tax" when it is a part of "1:Y", so ":Y" gives 95 * 1.05 = 99.75 and "y" does not.
    qntest::runCounterCases(w,
        {
            // COPUNITPRICE: customer, item, unit, currency, tax kind, day[, quantity, tax rate]
            { "empty order: the customer price first", u"COPUNITPRICE"_s,
                ask(u"C1"_s, u"I1"_s, u"PCS"_s, u"NTD"_s, u"2"_s), u"d:95"_s },
            { "no customer row: 142 gives MB053", u"COPUNITPRICE"_s,
                ask(u"CX"_s, u"I1"_s, u"PCS"_s, u"NTD"_s, u"2"_s), u"d:80"_s },
            { "valid from the day itself", u"COPUNITPRICE"_s,
                ask(u"C1"_s, u"I1"_s, u"PCS"_s, u"NTD"_s, u"2"_s, u"20250201"_s), u"d:95"_s },
            { "not on its end day", u"COPUNITPRICE"_s,
                ask(u"C1"_s, u"I1"_s, u"PCS"_s, u"NTD"_s, u"2"_s, u"20250310"_s), u"d:90"_s },
            { "no day: today", u"COPUNITPRICE"_s, ask(u"C1"_s, u"I1"_s, u"PCS"_s, u"NTD"_s, u"2"_s, e),
                u"d:95"_s },
            { "A2: customer price times MA036", u"COPUNITPRICE"_s,
                ask(u"C2"_s, u"I1"_s, u"PCS"_s, u"NTD"_s, u"2"_s), u"d:90"_s },
            { "A2 without a rate: MB047 undiscounted", u"COPUNITPRICE"_s,
                ask(u"C5"_s, u"I1"_s, u"PCS"_s, u"NTD"_s, u"2"_s), u"d:100"_s },
            { "A2 without a customer price: MB047 undiscounted", u"COPUNITPRICE"_s,
                ask(u"C2"_s, u"I4"_s, u"PCS"_s, u"NTD"_s, u"2"_s), u"d:300"_s },
            { "0X tries nothing", u"COPUNITPRICE"_s, ask(u"C3"_s, u"I1"_s, u"PCS"_s, u"NTD"_s, u"2"_s),
                u"i:0"_s },
            { "breaks 0/10/100 with 50", u"COPUNITPRICE"_s,
                ask(u"C1"_s, u"I2"_s, u"PCS"_s, u"NTD"_s, u"2"_s) + QVariantList { 50 }, u"d:45"_s },
            { "breaks with no quantity", u"COPUNITPRICE"_s, ask(u"C1"_s, u"I2"_s, u"PCS"_s, u"NTD"_s, u"2"_s),
                u"d:48"_s },
            { "breaks only with MB007 Y", u"COPUNITPRICE"_s,
                ask(u"C2"_s, u"I2"_s, u"PCS"_s, u"NTD"_s, u"2"_s) + QVariantList { 50 }, u"d:45"_s },
            { "105 with tax asked without", u"COPUNITPRICE"_s,
                ask(u"C1"_s, u"I3"_s, u"PCS"_s, u"NTD"_s, u"2"_s), u"d:100"_s },
            { "105 with tax asked with", u"COPUNITPRICE"_s, ask(u"C1"_s, u"I3"_s, u"PCS"_s, u"NTD"_s, u"Y"_s),
                u"d:105"_s },
            { "y is no tax here", u"COPUNITPRICE"_s, ask(u"C1"_s, u"I3"_s, u"PCS"_s, u"NTD"_s, u"y"_s),
                u"d:100"_s },
            { "a part of 1:Y asks for tax", u"COPUNITPRICE"_s,
                ask(u"C1"_s, u"I1"_s, u"PCS"_s, u"NTD"_s, u":Y"_s), u"d:99.75"_s },
            { "own rate, rounded to the currency", u"COPUNITPRICE"_s,
                ask(u"C1"_s, u"I3"_s, u"PCS"_s, u"NTD"_s, u"2"_s) + QVariantList { 0, 0.1 }, u"d:95.45"_s },
            { "rate 30 gives 10", u"COPUNITPRICE"_s, ask(u"CX"_s, u"I4"_s, u"PCS"_s, u"USD"_s, u"2"_s),
                u"d:10"_s },
            { "item price in BOX", u"COPUNITPRICE"_s, ask(u"CX"_s, u"I1"_s, u"BOX"_s, u"NTD"_s, u"2"_s),
                u"d:960"_s },
            { "customer price not converted", u"COPUNITPRICE"_s,
                ask(u"C1"_s, u"I1"_s, u"BOX"_s, u"NTD"_s, u"2"_s), u"d:1000"_s },
            { "unit without INVMD row: item prices 0", u"COPUNITPRICE"_s,
                ask(u"CX"_s, u"I1"_s, u"CASE"_s, u"NTD"_s, u"2"_s), u"i:0"_s },
            { "unit without INVMD row: the customer price", u"COPUNITPRICE"_s,
                ask(u"C1"_s, u"I1"_s, u"CASE"_s, u"NTD"_s, u"2"_s), u"d:70"_s },
            { "MB051 without a tax flag keeps its tax", u"COPUNITPRICE"_s,
                ask(u"C4"_s, u"I1"_s, u"PCS"_s, u"NTD"_s, u"Y"_s), u"d:200"_s },
            { "currency without CMSMF row: unrounded", u"COPUNITPRICE"_s,
                ask(u"CX"_s, u"I5"_s, u"PCS"_s, u"EUR"_s, u"2"_s), u"d:33.3333"_s },
            { "unknown item", u"COPUNITPRICE"_s, ask(u"CX"_s, u"NONE"_s, u"PCS"_s, u"NTD"_s, u"2"_s),
                u"i:0"_s },
            { "five values", u"COPUNITPRICE"_s, { u"C1"_s, u"I1"_s, u"PCS"_s, u"NTD"_s, u"2"_s },
                u"s:Counter parameter error !!"_s },
        });
}

// The answer has twenty places. Place 0 is the customer price, 1 to 8 are item prices, 9 is the
// cost, 10 to 18 repeat places 0 to 8 times the customer's MA036, and 19 is MB097. Unlike the unit
// price kind, this one fills all places instead of stopping at the first price found, and a
// lower-case y does ask for tax.
TEST(PriceCounters, PriceList)
{
    PriceWorld w;
    const auto ask = [](const QString &customer, const QString &item, const QString &unit,
                         const QString &currency, const QString &tax) {
        // The day is fifth and the tax kind sixth, the reverse of COPUNITPRICE.
        return QVariantList { customer, item, unit, currency, u"20250305"_s, tax };
    };
    QList<double> zeros(20, 0);
    // C2 and I1: the customer price 100, then MB047, MB051, MB053, MB054, MB055, MB056, MB069 and
    // MB070. The cost is MB057 to MB060 added up, 10 + 5 + 3 + 2 = 20. With MA036 at 0.9 the
    // second half starts 90, 90, 180.
    QList<double> ntdNoTax { 100, 100, 200, 80, 70, 60, 50, 40, 30, 20, 90, 90, 180, 72, 63, 54, 45, 36, 27,
        50 };
    // Each place above times 1.05, the cost included: 20 becomes 21. MB051 has no tax flag and
    // still rises from 200 to 210, whereas COPUNITPRICE leaves it at 200.
    QList<double> withTax { 105, 105, 210, 84, 73.5, 63, 52.5, 42, 31.5, 21, 94.5, 94.5, 189, 75.6, 66.15,
        56.7, 47.25, 37.8, 28.35, 52.5 };
    // C2 has no customer price in USD, so places 0 and 10 are 0. The others are the NTD prices
    // divided by 30 and rounded to two decimals, 200 / 30 = 6.67, except the cost, which keeps
    // three.
    QList<double> usd { 0, 3.33, 6.67, 2.67, 2.33, 2, 1.67, 1.33, 1, 0.667, 0, 3, 6, 2.4, 2.1, 1.8, 1.5, 1.2,
        0.9, 1.67 };
    QList<double> rmb = ntdNoTax;
    // C2 has no RMB row in COPMB. The item prices stay at their NTD amounts, because a rate of 0
    // cannot divide them.
    rmb[0] = rmb[10] = 0;
    // Item prices and cost times the 12 PCS of a BOX, 20 * 12 = 240. The customer price is not
    // derived from its PCS row, so places 0 and 10 stay 0.
    const QList<double> box { 0, 1200, 2400, 960, 840, 720, 600, 480, 360, 240, 0, 1080, 2160, 864, 756, 648,
        540, 432, 324, 600 };
    // CASE has no INVMD row for I1. The list then shows the PCS prices unchanged, while
    // COPUNITPRICE answers 0 for the same gap.
    QList<double> noUnitRow = ntdNoTax;
    noUnitRow[0] = noUnitRow[10] = 0;
    QList<double> euro = zeros;
    // EUR has no CMSMF row, so the list rounds 33.3333 to whole units; COPUNITPRICE would leave it
    // unrounded. CX is no known customer, and the discounted places stay 0.
    euro[1] = 33;
    QList<double> breaks = zeros, noBreaks = zeros;
    // C2 asks for 150 of I2. Its COPMB row has an empty MB007, which turns quantity breaks on
    // here, and the break from 10 gives 44, or 44 * 0.9 = 39.6 discounted. COPUNITPRICE reads the
    // same empty flag as "no breaks" and answers 50 * 0.9 = 45.
    breaks[0] = 44;
    breaks[10] = 39.6;
    // C4 has a break of 43 from 10 pieces, but MB007 N shuts it out and the base price 50 stays.
    // Its MA036 is 1, so both places agree.
    noBreaks[0] = noBreaks[10] = 50;
    qntest::runCounterCases(w,
        {
            // PRICELIST: customer, item, unit, currency, day, tax kind[, quantity, tax rate]
            { "every price without tax", u"PRICELIST"_s, ask(u"C2"_s, u"I1"_s, u"PCS"_s, u"NTD"_s, u"2"_s),
                prices(ntdNoTax) },
            { "y asks for tax here", u"PRICELIST"_s, ask(u"C2"_s, u"I1"_s, u"PCS"_s, u"NTD"_s, u"y"_s),
                prices(withTax) },
            { "empty currency: the own one", u"PRICELIST"_s, ask(u"C2"_s, u"I1"_s, u"PCS"_s, e, u"2"_s),
                prices(ntdNoTax) },
            { "rate 30, cost to MF005", u"PRICELIST"_s, ask(u"C2"_s, u"I1"_s, u"PCS"_s, u"USD"_s, u"2"_s),
                prices(usd) },
            { "rate 0: not divided", u"PRICELIST"_s, ask(u"C2"_s, u"I1"_s, u"PCS"_s, u"RMB"_s, u"2"_s),
                prices(rmb) },
            { "BOX of 12", u"PRICELIST"_s, ask(u"C2"_s, u"I1"_s, u"BOX"_s, u"NTD"_s, u"2"_s), prices(box) },
            { "unit without INVMD row: factor 1", u"PRICELIST"_s,
                ask(u"C2"_s, u"I1"_s, u"CASE"_s, u"NTD"_s, u"2"_s), prices(noUnitRow) },
            { "currency without CMSMF row: whole numbers", u"PRICELIST"_s,
                ask(u"CX"_s, u"I5"_s, u"PCS"_s, u"EUR"_s, u"2"_s), prices(euro) },
            { "MB007 empty turns breaks on", u"PRICELIST"_s,
                ask(u"C2"_s, u"I2"_s, u"PCS"_s, u"NTD"_s, u"2"_s) + QVariantList { 150 }, prices(breaks) },
            { "MB007 N: no breaks", u"PRICELIST"_s,
                ask(u"C4"_s, u"I2"_s, u"PCS"_s, u"NTD"_s, u"2"_s) + QVariantList { 150 }, prices(noBreaks) },
            { "105 with tax asked without", u"PRICELIST"_s, ask(u"C1"_s, u"I3"_s, u"PCS"_s, u"NTD"_s, u"2"_s),
                u"[d:100,d:0,d:0,d:0,d:0,d:0,d:0,d:0,d:0,d:0,d:90,d:0,d:0,d:0,d:0,d:0,d:0,d:0,d:0,d:0]"_s },
            { "unknown item, no customer price", u"PRICELIST"_s,
                ask(u"CX"_s, u"NONE"_s, u"PCS"_s, u"NTD"_s, u"2"_s), prices(zeros) },
            { "five values", u"PRICELIST"_s, { u"C1"_s, u"I1"_s, u"PCS"_s, u"NTD"_s, u"20250305"_s },
                u"s:Counter parameter error !!"_s },
        });
}

// A supplier price in the asked currency and unit comes first; without one the item's own price is
// used. P1 shows the day rule: the 55 row ends on 20250305, so that day already gets 60, while
// 20250304 still gets 55. Passing exactly "N" as tenth value skips the end test and brings back
// 55. Breaks take the highest step reached, so 50 pieces of P2 cost 45; the step from 20 at price
// 1 belongs to an older start day and must not win.
TEST(PriceCounters, PurchasePrices)
{
    PriceWorld w;
    const auto ask = [](const QString &supplier, const QString &item, const QString &unit,
                         const QString &currency, const QString &tax, const QString &on = u"20250305"_s) {
        return QVariantList { supplier, item, unit, currency, tax, on };
    };
    // P4 carries a foreign price, USD 3, which is taken as it stands when USD is asked, rather
    // than 300 / 30 = 10 as for P5. A "Y" in the ninth place changes the answer to a pair of price
    // and first day; the day is empty when the price came from the item or nothing was found.
    // PURNTPRICE answers in the own currency: 10 * 30 = 300 for P6, 3 * 30 = 90 for P4, and 105 /
    // 1.05 = 100 for P7. It has no end test, so P1 gives 55.
    qntest::runCounterCases(w,
        {
            // PURUNITPRICE: supplier, item, unit, currency, tax kind, day[, quantity, rate, many, check]
            { "the price still valid", u"PURUNITPRICE"_s, ask(u"V1"_s, u"P1"_s, u"PCS"_s, u"NTD"_s, u"2"_s),
                u"d:60"_s },
            { "the later start wins", u"PURUNITPRICE"_s,
                ask(u"V1"_s, u"P1"_s, u"PCS"_s, u"NTD"_s, u"2"_s, u"20250304"_s), u"d:55"_s },
            { "N skips the end test", u"PURUNITPRICE"_s,
                ask(u"V1"_s, u"P1"_s, u"PCS"_s, u"NTD"_s, u"2"_s) + QVariantList { 0, e, e, u"N"_s },
                u"d:55"_s },
            { "n is no N", u"PURUNITPRICE"_s,
                ask(u"V1"_s, u"P1"_s, u"PCS"_s, u"NTD"_s, u"2"_s) + QVariantList { 0, e, e, u"n"_s },
                u"d:60"_s },
            { "price and first day", u"PURUNITPRICE"_s,
                ask(u"V1"_s, u"P1"_s, u"PCS"_s, u"NTD"_s, u"2"_s) + QVariantList { 0, e, u"Y"_s },
                u"[d:60,s:20250101]"_s },
            { "breaks 0/10/100 with 50", u"PURUNITPRICE"_s,
                ask(u"V1"_s, u"P2"_s, u"PCS"_s, u"NTD"_s, u"2"_s) + QVariantList { 50 }, u"d:45"_s },
            { "105 with tax asked without", u"PURUNITPRICE"_s,
                ask(u"V1"_s, u"P3"_s, u"PCS"_s, u"NTD"_s, u"2"_s), u"d:100"_s },
            { "empty currency", u"PURUNITPRICE"_s, ask(u"V1"_s, u"P1"_s, u"PCS"_s, u" "_s, u"2"_s),
                u"i:0"_s },
            { "empty currency, two values", u"PURUNITPRICE"_s,
                ask(u"V1"_s, u"P1"_s, u"PCS"_s, e, u"2"_s) + QVariantList { 0, e, u"Y"_s }, u"[i:0,s:]"_s },
            { "item price in its foreign currency", u"PURUNITPRICE"_s,
                ask(u"V9"_s, u"P4"_s, u"PCS"_s, u"USD"_s, u"2"_s), u"d:3"_s },
            { "item price in the own currency", u"PURUNITPRICE"_s,
                ask(u"V9"_s, u"P4"_s, u"PCS"_s, u"NTD"_s, u"2"_s), u"d:300"_s },
            { "item price in BOX", u"PURUNITPRICE"_s, ask(u"V9"_s, u"P4"_s, u"BOX"_s, u"NTD"_s, u"2"_s),
                u"d:3600"_s },
            { "300 at 30", u"PURUNITPRICE"_s, ask(u"V9"_s, u"P5"_s, u"PCS"_s, u"USD"_s, u"2"_s), u"d:10"_s },
            { "item price, no first day", u"PURUNITPRICE"_s,
                ask(u"V9"_s, u"P5"_s, u"PCS"_s, u"USD"_s, u"2"_s) + QVariantList { 0, e, u"Y"_s },
                u"[d:10,s:]"_s },
            { "nothing", u"PURUNITPRICE"_s, ask(u"V9"_s, u"NONE"_s, u"PCS"_s, u"NTD"_s, u"2"_s), u"i:0"_s },
            { "eleven values", u"PURUNITPRICE"_s, QVariantList(11, u"1"_s), u"empty"_s },

            // PURNTPRICE: supplier, item, unit, day
            { "10 at 30", u"PURNTPRICE"_s, { u"V2"_s, u"P6"_s, u"PCS"_s, u"20250305"_s }, u"d:300"_s },
            { "no end test", u"PURNTPRICE"_s, { u"V1"_s, u"P1"_s, u"PCS"_s, u"20250305"_s }, u"d:55"_s },
            { "item's foreign price at 30", u"PURNTPRICE"_s, { u"V9"_s, u"P4"_s, u"PCS"_s, u"20250305"_s },
                u"d:90"_s },
            { "item price without tax", u"PURNTPRICE"_s, { u"V9"_s, u"P7"_s, u"PCS"_s, u"20250305"_s },
                u"d:100"_s },
            { "nothing", u"PURNTPRICE"_s, { u"V9"_s, u"NONE"_s, u"PCS"_s, u"20250305"_s }, u"i:0"_s },
            { "three values", u"PURNTPRICE"_s, { u"V2"_s, u"P6"_s, u"PCS"_s },
                u"s:PURNTPRICE 參數不足 !!"_s },
        });
}

// For INVASONDATE the start is the latest INVLB month not after the asked day's month. For A1 on
// 20250305 that is 202502, as 202504 lies ahead. INVLC holds that month's opening balance, so
// movements count from 1 February: 151 + 10 - 5 + 7 = 163 pieces. The large rows of 31 January and
// 6 March would show at once if either border slipped. Point 0 drops the movements of the day
// itself, 163 - 7 = 156. B1 has no closing, and its movements are added from the beginning.
TEST(PriceCounters, StockQuantities)
{
    PriceWorld w;
    // Two entries in the separator format, the second with a quote in its code. W3 is missing, so
    // its 50 opening pieces and its issue of 5 drop out: 163 - 45 = 118.
    const QString list = u"W1"_s + nameStart + u"Main"_s + entryEnd + u"W'4"_s + nameStart + u"Quoted"_s;
    // Planning warehouses are those with MC005 Y, which leaves out W3. Packed stock holds pieces
    // behind the decimal point in thousandths: 1.008 + 2.007 is 3 packs and 15 pieces, and at 12
    // to a pack that carries to 4.003. ONHOLD counts unconfirmed receipts in the stock unit, 5 BOX
    // * 12 + 10 = 70, without the 100 already confirmed. Given an order line, it answers in that
    // line's unit, 5 BOX, and the warehouse W3 does not filter out the receipt in W1.
    qntest::runCounterCases(w,
        {
            // ONHAND: item, planning flag[, factory, warehouse]
            { "10 + 5 - 2", u"ONHAND"_s, { u"Q1"_s, e }, u"d:13"_s },
            { "planning warehouses", u"ONHAND"_s, { u"Q1"_s, u"Y"_s }, u"d:15"_s },
            { "one warehouse", u"ONHAND"_s, { u"Q1"_s, e, e, u"W2"_s }, u"d:5"_s },
            { "one factory", u"ONHAND"_s, { u"Q1"_s, e, u"F1"_s }, u"d:8"_s },
            { "factory and warehouse", u"ONHAND"_s, { u"Q1"_s, e, u"F1"_s, u"W3"_s }, u"d:-2"_s },
            { "a warehouse with a quote", u"ONHAND"_s, { u"Q2"_s, e, e, u"W'4"_s }, u"d:7"_s },
            { "packed rows", u"ONHAND"_s, { u"PK1"_s, e }, u"d:4.003"_s, u"24=2"_s },
            { "packed numbers added plainly", u"ONHAND"_s, { u"PK1"_s, e }, u"d:3.015"_s },
            { "no rows", u"ONHAND"_s, { u"NONE"_s, e }, u"i:0"_s },
            { "one value", u"ONHAND"_s, { u"Q1"_s }, u"s:Counter parameter error !!"_s },

            // ONHOLD: item[, order type, number, line, day, planning flag, warehouse]
            { "5 BOX + 10 PCS", u"ONHOLD"_s, { u"H1"_s }, u"d:70"_s },
            { "up to a day", u"ONHOLD"_s, { u"H1"_s, e, e, e, u"20250305"_s }, u"d:60"_s },
            { "planning warehouses", u"ONHOLD"_s, { u"H1"_s, e, e, e, e, u"Y"_s }, u"d:60"_s },
            { "one warehouse", u"ONHOLD"_s, { u"H1"_s, e, e, e, e, e, u"W3"_s }, u"d:10"_s },
            { "a warehouse with a quote", u"ONHOLD"_s, { u"H2"_s, e, e, e, e, e, u"W'4"_s }, u"d:3"_s },
            { "a day with a quote", u"ONHOLD"_s, { u"H1"_s, e, e, e, u"20251231'"_s }, u"d:70"_s },
            { "an order line, in its unit", u"ONHOLD"_s, { u"H1"_s, u"P3"_s, u"1"_s, u"1"_s, e, e, u"W3"_s },
                u"d:5"_s },
            { "item not in INVMB", u"ONHOLD"_s, { u"NONE"_s }, u"i:0"_s },

            // INVASONDATE: item, day, point[, factory, warehouse list, planning flag, warehouse type]
            { "through the day", u"INVASONDATE"_s, { u"A1"_s, u"20250305"_s, u"1"_s },
                u"[d:163,d:1621.123457,d:17]"_s },
            { "point 0 leaves the day out", u"INVASONDATE"_s, { u"A1"_s, u"20250305"_s, u"0"_s },
                u"[d:156,d:1551.123457,d:17]"_s },
            { "warehouse list", u"INVASONDATE"_s, { u"A1"_s, u"20250305"_s, u"1"_s, e, list },
                u"[d:118,d:1171.123457,d:12]"_s },
            { "planning warehouses", u"INVASONDATE"_s, { u"A1"_s, u"20250305"_s, u"1"_s, e, e, u"Y"_s },
                u"[d:118,d:1171.123457,d:12]"_s },
            { "factory", u"INVASONDATE"_s, { u"A1"_s, u"20250305"_s, u"1"_s, u"F2"_s }, u"[d:0,d:0,d:0]"_s },
            { "warehouse type 2", u"INVASONDATE"_s, { u"A1"_s, u"20250305"_s, u"1"_s, e, e, e, u"2"_s },
                u"[d:45,d:450,d:5]"_s },
            { "warehouse type with a quote and a factory", u"INVASONDATE"_s,
                { u"A1"_s, u"20250305"_s, u"1"_s, u"F1"_s, e, e, u"'"_s }, u"[d:1,d:1,d:1]"_s },
            { "no monthly closing", u"INVASONDATE"_s, { u"B1"_s, u"20250305"_s, u"1"_s },
                u"[d:3,d:30,d:0]"_s },
            { "packed balance", u"INVASONDATE"_s, { u"PK1"_s, u"20250305"_s, u"1"_s }, u"[d:4.003,d:0,d:0]"_s,
                u"24=2"_s },
            { "two values", u"INVASONDATE"_s, { u"A1"_s, u"20250305"_s }, u"s:Counter parameter error !!"_s },
        });
}

// Open sales quantity is ordered minus delivered plus TD024 minus TD025, so the first line of S1
// leaves 10 - 4 + 2 - 1 = 7. The two lines of 9 must not count: one has TD016 Y, the other TD021
// N. Planning warehouses are the default, giving 7 + 12 = 19; "N" adds the 5 in W3 for 24.
TEST(PriceCounters, OrderQuantities)
{
    PriceWorld w;
    // PURONORDER pairs the open quantity with the earliest due day: 10 + 1 BOX of 12 + 6 = 28,
    // first due 20250310. The fully delivered line due 20250301 must not set that day. A last day
    // is moved back by the lead time in working days. From Tuesday 11 March, two days lead over
    // the weekend to Friday 7 March, so nothing is due; one day leads to Monday the 10th and finds
    // 12. Without the calendar the 11th stands as given.
    qntest::runCounterCases(w,
        {
            // COPONORDER: item[, last day, factory, warehouse list, planning flag, first day]
            { "planning warehouses by default", u"COPONORDER"_s, { u"S1"_s }, u"d:19"_s },
            { "10 - 4 + 2 - 1 up to a day", u"COPONORDER"_s, { u"S1"_s, u"20250305"_s }, u"d:7"_s },
            { "from a day: 1 BOX", u"COPONORDER"_s, { u"S1"_s, e, e, e, e, u"20250306"_s }, u"d:12"_s },
            { "every warehouse", u"COPONORDER"_s, { u"S1"_s, e, e, e, u"N"_s }, u"d:24"_s },
            { "factory", u"COPONORDER"_s, { u"S1"_s, e, u"F1"_s, e, u"N"_s }, u"d:12"_s },
            { "warehouse list", u"COPONORDER"_s,
                { u"S1"_s, e, e, QString(u"W3"_s + nameStart + u"x"_s + entryEnd + u"W2"_s), u"N"_s },
                u"d:17"_s },
            { "a warehouse with a quote", u"COPONORDER"_s, { u"S2"_s, e, e, u"W'4"_s, u"N"_s }, u"d:3"_s },
            { "no lines", u"COPONORDER"_s, { u"NONE"_s }, u"i:0"_s },

            // PURONORDER: item[, purchaser, last day, factory, list, planning, first day, lead days,
            // calendar]
            { "planning warehouses by default", u"PURONORDER"_s, { u"U1"_s }, u"[d:28,s:20250310]"_s },
            { "every warehouse: the earliest day", u"PURONORDER"_s, { u"U1"_s, e, e, e, e, u"N"_s },
                u"[d:32,s:20250301]"_s },
            { "purchaser", u"PURONORDER"_s, { u"U1"_s, u"EMP2"_s }, u"[d:6,s:20250320]"_s },
            { "calendar off", u"PURONORDER"_s, { u"U1"_s, e, u"20250311"_s, e, e, e, e, e, u"N"_s },
                u"[d:12,s:20250310]"_s },
            { "two working days back over the weekend", u"PURONORDER"_s, { u"U1"_s, e, u"20250311"_s },
                u"[i:0,s:]"_s },
            { "lead days given", u"PURONORDER"_s, { u"U1"_s, e, u"20250311"_s, e, e, e, e, 1 },
                u"[d:12,s:20250310]"_s },
            { "lead days as text", u"PURONORDER"_s, { u"U1"_s, e, u"20250313"_s, e, e, e, e, u"1"_s },
                u"[d:22,s:20250310]"_s },
            { "from a day", u"PURONORDER"_s, { u"U1"_s, e, e, e, e, e, u"20250312"_s, 0 },
                u"[d:16,s:20250312]"_s },
            { "a warehouse with a quote", u"PURONORDER"_s, { u"U1"_s, e, e, e, u"W'4"_s },
                u"[d:6,s:20250320]"_s },
            { "no lines", u"PURONORDER"_s, { u"NONE"_s }, u"[i:0,s:]"_s },
        });
}

TEST(PriceCounters, TheSalesPriceReadsTheCompanyTheCallNames)
{
    PriceWorld w;
    const QVariantList ask { u"C1"_s, u"I1"_s, u"PCS"_s, u"NTD"_s, u"2"_s, u"20250305"_s };
    EXPECT_EQ(w.call(u"COPUNITPRICE"_s, ask, u"DEMO2"_s), u"d:999"_s);
    // Goes back to the first company after a call on DEMO2, so prices held over from the other
    // database would show as 999.
    EXPECT_EQ(w.call(u"COPUNITPRICE"_s, ask), u"d:95"_s);
    // The first 16 characters cover the customer price and MB047, the two places that differ
    // between the companies.
    EXPECT_EQ(
        w.call(u"PRICELIST"_s, { u"C1"_s, u"I1"_s, u"PCS"_s, u"NTD"_s, u"20250305"_s, u"2"_s }, u"DEMO2"_s)
            .left(16),
        u"[d:999,d:777,d:0"_s);
    EXPECT_EQ(w.logged(), QStringList());
}

// A failed query does not reach the caller: the answer is whatever had been found by then. With
// COPMB broken the unit price goes on to MB053 and answers 80; with INVLA broken the stock keeps
// its opening balance of 151. Some failures leave no log row at all, and an empty log here pins
// that silence as well.
TEST(PriceCounters, AFailureLogsItsLineAndAnswersWhatItHeld)
{
    const struct {
        const char *broken; // the table replaced by one without the columns read
        // The first member stays empty because the trace message below is made from the kind and
        // the broken table.
        Case call;
        QString log; // the program and the start of the message; empty: nothing logged
    } cases[] = {
        { "COPMB",
            { "", u"COPUNITPRICE"_s, { u"C1"_s, u"I1"_s, u"PCS"_s, u"NTD"_s, u"2"_s, u"20250305"_s },
                u"d:80"_s },
            u"CounterS|LINE[2284] "_s },
        { "INVMB",
            { "", u"COPUNITPRICE"_s, { u"CX"_s, u"I1"_s, u"PCS"_s, u"NTD"_s, u"2"_s, u"20250305"_s },
                u"i:0"_s },
            e },
        { "CMSMF",
            { "", u"COPUNITPRICE"_s, { u"CX"_s, u"I5"_s, u"PCS"_s, u"NTD"_s, u"2"_s, u"20250305"_s },
                u"d:33.3333"_s },
            e },
        { "INVMB",
            { "", u"PRICELIST"_s, { u"C2"_s, u"I1"_s, u"PCS"_s, u"NTD"_s, u"20250305"_s, u"2"_s },
                u"[d:100,d:0,d:0,d:0,d:0,d:0,d:0,d:0,d:0,d:0,d:90,d:0,d:0,d:0,d:0,d:0,d:0,d:0,d:0,d:0]"_s },
            u"CounterS|LINE[3426] "_s },
        { "COPMB",
            { "", u"PRICELIST"_s, { u"C2"_s, u"I1"_s, u"PCS"_s, u"NTD"_s, u"20250305"_s, u"2"_s },
                prices({ 0, 100, 200, 80, 70, 60, 50, 40, 30, 20, 0, 90, 180, 72, 63, 54, 45, 36, 27, 50 }) },
            u"CounterS|LINE[3526] "_s },
        { "PURMB",
            { "", u"PURUNITPRICE"_s,
                { u"V1"_s, u"P1"_s, u"PCS"_s, u"NTD"_s, u"2"_s, u"20250305"_s, 0, e, u"Y"_s },
                u"[i:0,s:]"_s },
            u"CounterS|LINE[4029] "_s },
        { "PURMB", { "", u"PURNTPRICE"_s, { u"V1"_s, u"P1"_s, u"PCS"_s, u"20250305"_s }, u"i:0"_s },
            u"CounterS|LINE[4029] "_s },
        { "INVMC", { "", u"ONHAND"_s, { u"Q1"_s, e }, u"i:0"_s }, u"CounterS|LINE[3075] "_s },
        { "PURTH", { "", u"ONHOLD"_s, { u"H1"_s }, u"d:0"_s }, u"CounterS|LINE[3232] "_s },
        { "INVLB", { "", u"INVASONDATE"_s, { u"A1"_s, u"20250305"_s, u"1"_s }, u"[i:0,i:0,i:0]"_s }, e },
        { "INVLC", { "", u"INVASONDATE"_s, { u"A1"_s, u"20250305"_s, u"1"_s }, u"[i:0,i:0,i:0]"_s },
            u"CounterS|LINE[4380] "_s },
        { "INVLA",
            { "", u"INVASONDATE"_s, { u"A1"_s, u"20250305"_s, u"1"_s }, u"[d:151,d:1501.123457,d:16]"_s },
            u"CounterS|LINE[4486] "_s },
        { "COPTD", { "", u"COPONORDER"_s, { u"S1"_s }, u"i:0"_s }, u"CounterS|LINE[4596] "_s },
        { "PURTD", { "", u"PURONORDER"_s, { u"U1"_s }, u"[i:0,s:]"_s }, u"CounterS|LINE[4196] "_s },
        { "INVMB", { "", u"PURONORDER"_s, { u"U1"_s }, u"[i:0,s:]"_s }, e },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.call.name.toStdString() + " with " + c.broken + " broken");
        // Built anew for each case, as the dropped table would otherwise stay broken for the cases
        // after it.
        PriceWorld w;
        const QString broken = QString::fromLatin1(c.broken);
        w.f.admin.execute(u"DROP TABLE "_s + broken);
        // The table name must still resolve, so that reading the columns is what fails.
        w.f.admin.execute(u"CREATE TABLE "_s + broken + u" (JUNK int)"_s);
        EXPECT_EQ(w.call(c.call.name, c.call.values), c.call.expected);
        const QStringList rows = w.logged();
        if (c.log.isEmpty()) {
            EXPECT_EQ(rows, QStringList());
        } else {
            // The next check indexes rows[0], so a wrong count has to end the test here, with the
            // rows printed.
            ASSERT_EQ(rows.size(), 1) << rows.join(u'\n').toStdString();
            EXPECT_TRUE(rows[0].startsWith(c.log)) << rows[0].toStdString();
        }
    }
}

// Unlike a failing query, a rate that cannot be read as a number is neither logged nor turned into
// an answer; it leaves GetCounter as a CounterCallError.
TEST(PriceCounters, ATaxRateThatIsNoNumberReachesTheCaller)
{
    PriceWorld w;
    // Company and database are enough for this dispatcher; no user is passed.
    const QVariantList context { u"C01"_s, u"DEMO"_s };
    EXPECT_THROW(
        w.m.GetCounter(u"COPUNITPRICE"_s,
            QVariantList { u"C1"_s, u"I3"_s, u"PCS"_s, u"NTD"_s, u"2"_s, u"20250305"_s, 0, u"abc"_s },
            context),
        CounterCallError);
    EXPECT_THROW(
        w.m.GetCounter(u"PRICELIST"_s,
            QVariantList { u"C1"_s, u"I3"_s, u"PCS"_s, u"NTD"_s, u"20250305"_s, u"2"_s, 0, u"abc"_s },
            context),
        CounterCallError);
    // Empties the company rate. PURNTPRICE takes no rate among its four values, so it depends on
    // this parameter, even for P1, whose price carries no tax.
    w.setSys(4, QString());
    EXPECT_THROW(
        w.m.GetCounter(u"PURNTPRICE"_s, QVariantList { u"V1"_s, u"P1"_s, u"PCS"_s, u"20250305"_s }, context),
        CounterCallError);
    // a rate given as a number needs no company rate
    EXPECT_EQ(
        w.call(u"COPUNITPRICE"_s, { u"C1"_s, u"I3"_s, u"PCS"_s, u"NTD"_s, u"2"_s, u"20250305"_s, 0, 0.05 }),
        u"d:100"_s);
    EXPECT_EQ(w.logged(), QStringList());
}
