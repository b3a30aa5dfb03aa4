// The sales price, tax and quantity counters, the calendar and payment-day
// counters, the work-order counters and the packing-unit counters, called
// through the dispatcher over ERP tables made from their own scripts.
#include "counters/CounterModule.h"

#include "counters/CounterFixture.h"
#include "platform/NumberText.h"

#include <gtest/gtest.h>

using qntest::CounterFixture;
using qntest::shown;

namespace {

// Holds two entries: character 3 separates the entries, and character 5 separates a warehouse code
// from the description after it. The second entry has no description, so the cases cover both
// forms. For MOCALLOCATED the list must leave W1 with 15 and W2 with 8, giving 23, and drop the 3
// held for W'3.
const QString warehouseList = u"W1"_s + QChar(5) + u"desc"_s + QChar(3) + u"W2"_s;

// Builds the complete starting state of a test in its constructor: tables first, then rows, then
// system settings, then the connection. The expected numbers in the tests are sums over these
// rows, so changing one quantity, date or flag here can shift the results of several counters at
// once. A new row should either be excluded by every filter already tested or have its amount
// added to the expected totals.
struct SalesWorld : qntest::CounterWorld {
    SalesWorld()
    {
        // Every table that the INSERT statements below fill in the first company has to be created
        // here first. A counter case that reads a further ERP table needs that table added to this
        // list as well.
        f.loadErpTables({ u"CMSMF"_s, u"CMSMQ"_s, u"CMSMG"_s, u"CMSMC"_s, u"CMSMP"_s, u"INVMB"_s, u"INVMD"_s,
            u"INVMC"_s, u"COPTG"_s, u"COPTH"_s, u"COPTD"_s, u"MOCTA"_s, u"MOCTB"_s, u"MOCMA"_s, u"BOMMF"_s,
            u"MOCTI"_s, u"MOCTH"_s, u"MOCTF"_s, u"MOCTG"_s, u"PURTH"_s, u"PURTG"_s, u"PURTC"_s, u"PURTD"_s });
        // The second company gets just the currency and process price tables, which the INSERT
        // INTO DEMO2 statements below fill. Calling a counter under DEMO2 that reads other tables
        // needs them loaded here too.
        f.loadErpTables({ u"CMSMF"_s, u"MOCMA"_s }, u"DEMO2"_s);
        // The last value is the part of the day that is off: 1 for a whole day, 0.5 for the half
        // day of kind 3. Kind 2 lists all ten weekend days of March 2025 and nothing else, so
        // weekend days in other months count as working days. That is why a cashing date of
        // Saturday 20250419 stays where it is, while Saturday 20250322 moves to Monday 20250324.
        const QString weekend
            = u"('2','2025','20250301',1),('2','2025','20250302',1),('2','2025','20250308',1),"
              u"('2','2025','20250309',1),('2','2025','20250315',1),('2','2025','20250316',1),"
              u"('2','2025','20250322',1),('2','2025','20250323',1),('2','2025','20250329',1),"
              u"('2','2025','20250330',1),('3','2025','20250312',0.5)"_s;
        // The statements run in list order, each after the tables it needs exist. Several rows are
        // there to be left out: they differ from a counted row in a flag, order type or warehouse
        // and often carry 100 or 1000, so a filter that stops working shows up as a large jump in
        // the total. Examples are the confirmed delivery D3 and the work orders of type A2, whose
        // MQ014 is N.
        for (const QString &statement :
            {
                // MF003 is the number of decimals an amount in that currency is rounded to:
                // 100.456 NTD becomes 100.46 and 100.5 JPY becomes 101. EUR and XXX must stay
                // without a row here, because cases rely on amounts in them coming back unrounded.
                u"INSERT INTO CMSMF (MF001,MF003) VALUES ('NTD','2'),('USD','2'),('JPY','0')"_s,
                u"INSERT INTO CMSMG (MG001,MG002,MG003,MG004) VALUES ('USD','20250101',3.9,4)"_s,
                u"INSERT INTO CMSMQ (MQ001,MQ014) VALUES ('A1','Y'),('A2','N')"_s,
                u"INSERT INTO CMSMC (MC001,MC003,MC005) VALUES "
                u"('W1','F1','Y'),('W2','F2','Y'),('W3','F1','N'),"
                u"('W''3','F1','Y')"_s,
                QString(u"INSERT INTO CMSMP (MP001,MP002,MP004,MP006) VALUES "_s + weekend),
                // S1 sold at 100 before tax; Q1 delivered; K3 priced by its fallback; X1 made on work
                // orders with a lead time of 2 days; H1 counted in packing units
                u"INSERT INTO INVMB (MB001,MB004,MB063,MB072,MB076,MB097,MB098) VALUES "
                u"('S1','PCS',0,NULL,0,100,'N'),('Q1','PCS',0,'PK',0,0,'N'),('P1','PCS',0,'PK',0,0,'N'),"
                u"('K1','PCS',0,NULL,0,0,'N'),('K3','PCS',100,NULL,0,0,'N'),('X1','PCS',0,NULL,2,0,'N'),"
                u"('H1','PCS',0,NULL,0,0,'N'),('M1','PCS',0,NULL,0,0,'N')"_s,
                u"INSERT INTO INVMD (MD001,MD002,MD003,MD004) VALUES ('S1','BOX',1,12),('Q1','BOX',1,12),"
                u"('P1','PK',12,1),('K3','BOX',1,12)"_s,
                u"INSERT INTO COPTG (TG001,TG002,TG003,TG023) VALUES ('D1','1','20250301','N'),"
                u"('D2','1','20250310','N'),('D3','1','20250301','Y')"_s,
                u"INSERT INTO COPTH (TH001,TH002,TH003,TH004,TH007,TH008,TH009,TH014,TH015,TH016,TH024,TH031,"
                u"TH039,TH040) VALUES "
                u"('D1','1','1','Q1','W1',10,'PCS','O1','1','1',2,'1',1,2),"
                u"('D1','1','2','Q1','W3',2,'BOX','','','',1,'1',3,4),"
                u"('D2','1','1','Q1','W1',5,'PCS','','','',3,'2',5,6),"
                u"('D2','1','2','Q1','W''3',7,'PCS','','','',0,'1',0,0),"
                u"('D3','1','1','Q1','W1',100,'PCS','','','',100,'1',100,100)"_s,
                u"INSERT INTO COPTD (TD001,TD002,TD003,TD004,TD007,TD010,TD013,TD016,TD021,TD032,TD033,TD034,"
                u"TD035) VALUES ('O1','1','1','Q1','W1','BOX','20250301','N','Y',0,0,0,0),"
                u"('O1','1','2','H1','W1','PCS','20250305','N','Y',10,2,1,0),"
                u"('O1','1','3','H1','W3','PCS','20250310','N','Y',5,0,0,0),"
                u"('O1','1','4','H1','W2','PCS','20250310','Y','Y',50,0,0,0)"_s,
                u"INSERT INTO MOCTA (TA001,TA002,TA006,TA010,TA011,TA013,TA015,TA017,TA018,TA019,TA020,TA045,"
                u"TA046,TA047) VALUES "
                u"('A1','1','X1','20250305','N','Y',100,10,5,'F1','W1',10,2,1),"
                u"('A1','2','X1','20250320','1','Y',50,0,0,'F2','W2',5,0,0),"
                u"('A1','3','X1','20250310','y','Y',1000,0,0,'F1','W1',1000,0,0),"
                u"('A2','1','X1','20250306','N','Y',1000,0,0,'F1','W1',1000,0,0),"
                u"('A1','4','X1','20250307','N','N',1000,0,0,'F1','W1',1000,0,0),"
                u"('A1','5','X1','20250308','N','Y',1000,0,0,'F1','W3',1000,0,0)"_s,
                u"INSERT INTO MOCTB "
                u"(TB001,TB002,TB003,TB006,TB004,TB005,TB009,TB011,TB015,TB018,TB019,TB020) VALUES "
                u"('A1','1','M1','0001',20,5,'W1','1','20250305','Y',4,1),"
                u"('A1','1','M1','0002',10,10,'W1','1','20250305','Y',1,1),"
                u"('A1','2','M1','0003',8,0,'W2','2','20250320','Y',2,0),"
                u"('A1','2','M1','0004',7,0,'W2','3','20250320','Y',7,0),"
                u"('A1','3','M1','0005',100,0,'W1','1','20250305','Y',100,0),"
                u"('A2','1','M1','0006',100,0,'W1','1','20250305','Y',100,0),"
                u"('A1','1','M1','0007',100,0,'W3','1','20250305','Y',100,0),"
                u"('A1','1','M1','0008',100,0,'W1','1','20250305','N',100,0),"
                u"('A1','5','M1','0009',3,0,'W''3','1','20250401','Y',1,0)"_s,
                u"INSERT INTO MOCMA (MA001,MA002,MA003,MA004,MA005,MA010,MA011,MA012,MA013) VALUES "
                u"('K1','P1','V1','PCS',50,'NTD','N','20250101',''),"
                u"('K1','P1','V1','PCS',60,'NTD','N','20250301','20250310'),"
                u"('K1','P2','V1','PCS',105,'NTD','Y','20250101',NULL),"
                u"('K2','P1','V1','PCS',33.333333,'NTD','N','20250101',NULL),"
                u"('K2','P1','V1','PCS',33.333333,'EUR','N','20250101',NULL)"_s,
                u"INSERT INTO BOMMF (MF001,MF002,MF003,MF006,MF015,MF017,MF018) VALUES "
                u"('K1','R1','OP1','V1','NTD','PCS',70)"_s,
                u"INSERT INTO INVMC (MC001,MC002,MC014) VALUES ('H1','W1',3),('H1','W3',4),('H1','W2',5)"_s,
                u"INSERT INTO PURTG (TG001,TG002,TG003) VALUES ('R1','1','20250305')"_s,
                u"INSERT INTO PURTH (TH001,TH002,TH003,TH004,TH009,TH011,TH012,TH013,TH030,TH049) VALUES "
                u"('R1','1','1','H1','W1','P1','1','1','N',2),('R1','1','2','H1','W3','','','','N',3),"
                u"('R2','1','1','H1','W1','','','','Y',100)"_s,
                u"INSERT INTO MOCTH (TH001,TH002,TH003,TH007) VALUES ('B1','1','20250305','F2')"_s,
                u"INSERT INTO MOCTI (TI001,TI002,TI003,TI004,TI009,TI013,TI014,TI016,TI037) VALUES "
                u"('B1','1','1','H1','W1','A1','1',2,'N'),('B1','1','2','H1','W3','A1','2',3,'N'),"
                u"('B1','1','3','H1','W1','A1','1',100,'Y')"_s,
                u"INSERT INTO MOCTF (TF001,TF002,TF003,TF006) VALUES ('C1','1','20250306','N')"_s,
                u"INSERT INTO MOCTG (TG001,TG002,TG003,TG004,TG010,TG014,TG015,TG025) VALUES "
                u"('C1','1','1','H1','W1','A1','1',4)"_s,
                u"INSERT INTO PURTC (TC001,TC002,TC011) VALUES ('P1','1','EMP1')"_s,
                u"INSERT INTO PURTD "
                u"(TD001,TD002,TD003,TD004,TD007,TD008,TD012,TD015,TD016,TD018,TD030,TD031) "
                u"VALUES ('P1','1','1','H1','W1',10,'20250310',0,'N','Y',6,1),"
                u"('P1','1','2','H1','W3',5,'20250305',0,'N','Y',4,0),"
                u"('P1','1','3','H1','W1',5,'20250301',5,'N','Y',9,0)"_s,
                // the second company prices K1 otherwise
                u"INSERT INTO DEMO2..CMSMF (MF001,MF003) VALUES ('NTD','0')"_s,
                u"INSERT INTO DEMO2..MOCMA (MA001,MA002,MA003,MA004,MA005,MA010,MA011,MA012,MA013) VALUES "
                u"('K1','P1','V1','PCS',999,'NTD','N','20250101','')"_s,
            })
            f.admin.execute(statement);
        setSys(3, u"NTD"_s);
        // The tax rate used when a call passes none: 100 becomes 105 with tax, and 105 becomes 100
        // without it. A rate given in the call takes its place, as in the case where 0.1 turns 100
        // into 110.
        setSys(4, u"0.05"_s);
        // With 1, QTYADD adds its quantities as plain decimals. Cases that need packing arithmetic
        // carry the setting 24=2 themselves. The case for rates in plain mode follows such cases
        // without naming a setting, so it depends on this value being in force again.
        setSys(24, u"1"_s);
        // GoogleTest's ASSERT macros cannot be used in a constructor, so a failed connection is
        // recorded here and the test still runs on. When many cases fail together, look for this
        // failure first.
        EXPECT_TRUE(m.ConnectDataBase(u"DEMO"_s));
    }
};

using Case = qntest::CounterCase;

// A 15-element payment-terms value.
QVariantList terms(const QString &date, const QString &kind1, int days1, const QString &months1,
    const QString &day1, const QString &kind2, int days2, const QString &discount, const QString &before,
    int daysBefore1, int daysBefore2, const QString &fromDate, const QString &fromFirst)
{
    // The order is the interface, since PaymentDay reads the elements by position. The eighth and
    // ninth elements are fixed at 0 and empty, so no case varies them. The element count matters
    // too: lists of 15 and of 5 are accepted, while the case with 6 elements gets four empty
    // strings.
    return { date, kind1, days1, months1, day1, kind2, days2, u"0"_s, QString(), discount, before,
        daysBefore1, daysBefore2, fromDate, fromFirst };
}

} // namespace

// In the expected texts the letter gives the type of the answer, d for a double, i for an integer
// and s for a string, and brackets mark an array. The type is part of the check: an item without a
// unit row answers [d:0], an unknown item [i:0]. For a box of S1 the price is 100 x 12 x 1.05 =
// 1260, and in USD at rate 3 it is 100 / 3, rounded to 33.33. Tax flags are case-sensitive, so a
// small y counts as N.
TEST(SalesCounters, PricesTaxAndQuantities)
{
    // CopOnHold adds the four delivery lines of D1 and D2 in stock units: 10 + 2 boxes x 12 + 5 +
    // 7 = 46. D3 is confirmed and drops out. The second figure is TH024 converted the same way,
    // without the line whose TH031 is 2: 2 + 1 x 12 + 0 = 14. Asking for one order line gives the
    // answer in that line's unit, BOX, so 10 pieces become 10 / 12 = 0.833.
    SalesWorld w;
    // The cases separate two kinds of wrong count: too few values answer with this text, while too
    // many, such as seven for SALESUNITPRICE or eleven for CopOnHold, answer with an empty value.
    const QString paramError = u"s:Counter parameter error !!"_s;
    // A case gives its label, the counter, the values, the expected answer and, if needed,
    // settings written as number=value. In packing mode the thousandths of a quantity count loose
    // pieces: for P1 at 12 to a pack, 1.005 + 2.010 + 0.003 is 3 packs and 18 pieces, which
    // carries to 4 packs and 6 pieces, 4.006. S1 has no packing unit in MB072, so the same setting
    // leaves it a plain sum, 3.015.
    qntest::runCounterCases(w,
        {
            // CHANGETAX: price, tax form wanted, tax form stated, currency, rate
            { "tax added, no currency: unrounded", u"CHANGETAX"_s, { 100, u"Y"_s, u"N"_s }, u"d:105"_s },
            { "tax taken off, rounded", u"CHANGETAX"_s, { 105, u"N"_s, u"Y"_s, u"NTD"_s }, u"d:100"_s },
            { "tax taken off, no currency", u"CHANGETAX"_s, { 100, u"N"_s, u"1"_s },
                u"d:"_s + plat::floatToStr(100 / 1.05) },
            { "rate -1: unchanged and unrounded", u"CHANGETAX"_s, { 100.456, u"Y"_s, u"N"_s, u"NTD"_s, -1 },
                u"d:100.456"_s },
            { "y is N: only rounded", u"CHANGETAX"_s, { 100.456, u"y"_s, u"N"_s, u"NTD"_s }, u"d:100.46"_s },
            { "stated y is N", u"CHANGETAX"_s, { 100, u"Y"_s, u"y"_s }, u"d:105"_s },
            { "rate as text", u"CHANGETAX"_s, { 100, u"Y"_s, u"N"_s, QString(), u"0.1"_s }, u"d:110"_s },
            { "currency decimals 0", u"CHANGETAX"_s, { 100.5, u"Y"_s, u"Y"_s, u"JPY"_s }, u"d:101"_s },
            { "unknown currency: unrounded", u"CHANGETAX"_s, { 100.456, u"N"_s, u"N"_s, u"XXX"_s },
                u"d:100.456"_s },
            { "empty price", u"CHANGETAX"_s, { QString(), u"Y"_s, u"N"_s }, u"d:0"_s },
            { "two values", u"CHANGETAX"_s, { 100, u"Y"_s }, paramError },

            // SALESUNITPRICE: item, unit, currency, tax, exchange rate, tax rate
            { "tax added", u"SALESUNITPRICE"_s, { u"S1"_s, u"PCS"_s, u"NTD"_s, u"Y"_s, 1 }, u"[d:105]"_s },
            { "box of 12", u"SALESUNITPRICE"_s, { u"S1"_s, u"BOX"_s, u"NTD"_s, u"Y"_s, 1 }, u"[d:1260]"_s },
            { "unit without INVMD row", u"SALESUNITPRICE"_s, { u"S1"_s, u"CASE"_s, u"NTD"_s, u"Y"_s, 1 },
                u"[d:0]"_s },
            { "unknown item", u"SALESUNITPRICE"_s, { u"NONE"_s, u"PCS"_s, u"NTD"_s, u"Y"_s, 1 }, u"[i:0]"_s },
            { "foreign currency", u"SALESUNITPRICE"_s, { u"S1"_s, u"PCS"_s, u"USD"_s, u"N"_s, 3 },
                u"[d:33.33]"_s },
            { "own tax rate", u"SALESUNITPRICE"_s, { u"S1"_s, u"PCS"_s, u"NTD"_s, u"1;Y"_s, 1, 0.1 },
                u"[d:110]"_s },
            { "empty tax is N", u"SALESUNITPRICE"_s, { u"S1"_s, u"PCS"_s, u"NTD"_s, QString(), 1 },
                u"[d:100]"_s },
            { "four values", u"SALESUNITPRICE"_s, { u"S1"_s, u"PCS"_s, u"NTD"_s, u"Y"_s }, paramError },
            { "seven values", u"SALESUNITPRICE"_s, { u"S1"_s, u"PCS"_s, u"NTD"_s, u"Y"_s, 1, 0.1, QString() },
                u"empty"_s },

            // QTYADD and QTYADD_GETUNITRATE
            { "plain sum", u"QTYADD"_s, { u"P1"_s, 1.5, 2.25 }, u"d:3.75"_s },
            { "with a list", u"QTYADD"_s, { u"P1"_s, 1.5, 2.25, u"1,2"_s }, u"d:6.75"_s },
            { "list piece no number", u"QTYADD"_s, { u"P1"_s, 1.5, 2.25, u"1,x,2"_s }, u"d:6.75"_s },
            { "empty quantities", u"QTYADD"_s, { u"P1"_s, QString(), QString(), u"1,2"_s }, u"d:3"_s },
            { "packs of 12", u"QTYADD"_s, { u"P1"_s, 1.005, 2.010, u"0.003"_s }, u"d:4.006"_s, u"24=2"_s },
            { "packing mode, item without packing unit", u"QTYADD"_s, { u"S1"_s, 1.005, 2.010 }, u"d:3.015"_s,
                u"24=2"_s },
            { "rates", u"QTYADD_GETUNITRATE"_s, { u"P1"_s, 1.005, 2.010, u"0.003"_s },
                u"[d:4.006,d:12,d:1]"_s, u"24=2"_s },
            { "rates, plain mode", u"QTYADD_GETUNITRATE"_s, { u"P1"_s, 1.5, 2.25 }, u"[d:3.75,i:0,i:0]"_s },
            { "two values", u"QTYADD"_s, { u"P1"_s, 1.5 }, paramError },

            // CopOnHold: item, order line, dates, MRP warehouses, warehouse, with/without order, packs
            { "every unconfirmed line", u"CopOnHold"_s, { u"Q1"_s }, u"d:46"_s },
            { "with packing quantity", u"CopOnHold"_s,
                { u"Q1"_s, QString(), QString(), QString(), QString(), QString(), QString(), QString(),
                    QString(), u"Y"_s },
                u"[d:46,d:14]"_s },
            { "one order line, in its unit", u"CopOnHold"_s, { u"Q1"_s, u"O1"_s, u"1"_s, u"1"_s },
                u"d:0.833"_s },
            { "one order line with packs", u"CopOnHold"_s,
                { u"Q1"_s, u"O1"_s, u"1"_s, u"1"_s, QString(), QString(), QString(), QString(), QString(),
                    u"Y"_s },
                u"[d:0.833,d:0.167]"_s },
            { "from a date", u"CopOnHold"_s, { u"Q1"_s, QString(), QString(), QString(), u"20250305"_s },
                u"d:12"_s },
            { "up to a date", u"CopOnHold"_s,
                { u"Q1"_s, QString(), QString(), QString(), QString(), u"20250305"_s }, u"d:34"_s },
            { "MRP warehouses", u"CopOnHold"_s,
                { u"Q1"_s, QString(), QString(), QString(), QString(), QString(), u"Y"_s }, u"d:22"_s },
            { "one warehouse", u"CopOnHold"_s,
                { u"Q1"_s, QString(), QString(), QString(), QString(), QString(), QString(), u"W3"_s },
                u"d:24"_s },
            { "a warehouse with a quote", u"CopOnHold"_s,
                { u"Q1"_s, QString(), QString(), QString(), QString(), QString(), QString(), u"W'3"_s },
                u"d:7"_s },
            { "lines without an order", u"CopOnHold"_s,
                { u"Q1"_s, QString(), QString(), QString(), QString(), QString(), QString(), QString(),
                    u"Y"_s },
                u"d:36"_s },
            { "lines with an order", u"CopOnHold"_s,
                { u"Q1"_s, QString(), QString(), QString(), QString(), QString(), QString(), QString(),
                    u"N"_s },
                u"d:10"_s },
            { "no item", u"CopOnHold"_s, { QString() }, u"i:0"_s },
            { "no item, as an array", u"CopOnHold"_s,
                { QString(), QString(), QString(), QString(), QString(), QString(), QString(), QString(),
                    QString(), u"Y"_s },
                u"[i:0,i:0]"_s },
            { "eleven values", u"CopOnHold"_s, QVariantList(11, u"Q1"_s), u"empty"_s },
        });
}

// CALENDAR counts working days and drops the fraction of the number given. From Friday the 7th, 3
// days skip the weekend and end on Wednesday the 12th. A start on a day off first moves to the
// next working day, so Saturday the 8th plus 1 is Tuesday the 11th. In kind 3 the 12th yields only
// half a day: from the 10th the count reaches 1, 1.5 and 2.5 on the 11th, 12th and 13th, so 3 days
// are not complete until the 14th.
TEST(SalesCounters, CalendarAndPaymentDays)
{
    // The PaymentDay cases use these calendar rows as well: a date that lands on a weekend in
    // March moves on to Monday. Adding days off for February or April would change several
    // expected dates.
    SalesWorld w;
    // The tail of an answer in which just the first date is filled. Calling mid(1) drops the
    // opening bracket, so that the text can follow a first element and its comma to make a list of
    // four.
    const QString none = u"[s:,s:,s:]"_s;
    // With closing day 20 and one month, the 25th of January has missed the closing day and goes
    // to March 20, while the 15th goes to February 20. The second term counts from the first date
    // before that date is moved off a weekend: February 1 plus 35 days is Saturday March 8, plus 1
    // is Sunday the 9th, and both move to the 10th. Counting from the moved date would give the
    // 11th. A closing day past the end of the month becomes its last day, as in April 30 and
    // February 29.
    qntest::runCounterCases(w,
        {
            // weekends of March 2025 are off in calendar kind 2; kind 3 has a half day on the 12th
            { "Friday + 3", u"CALENDAR"_s, { u"2"_s, u"20250307"_s, 3 }, u"s:20250312"_s },
            { "Monday - 2", u"CALENDAR"_s, { u"2"_s, u"20250310"_s, -2 }, u"s:20250306"_s },
            { "Saturday + 1", u"CALENDAR"_s, { u"2"_s, u"20250308"_s, 1 }, u"s:20250311"_s },
            { "2.7 moves two days", u"CALENDAR"_s, { u"2"_s, u"20250307"_s, 2.7 }, u"s:20250311"_s },
            { "-2.7 moves two days back", u"CALENDAR"_s, { u"2"_s, u"20250310"_s, -2.7 }, u"s:20250306"_s },
            { "text 3", u"CALENDAR"_s, { u"2"_s, u"20250307"_s, u"3"_s }, u"s:20250312"_s },
            { "text abc counts 0", u"CALENDAR"_s, { u"2"_s, u"20250308"_s, u"abc"_s }, u"s:20250310"_s },
            { "0 with L: unchanged on a day off", u"CALENDAR"_s,
                { u"2"_s, u"20250308"_s, 0, QString(), u"L"_s }, u"s:20250308"_s },
            { "0 without L: next working day", u"CALENDAR"_s, { u"2"_s, u"20250308"_s, 0 }, u"s:20250310"_s },
            { "a kind without rows", u"CALENDAR"_s, { u"9"_s, u"20250307"_s, 5 }, u"s:20250312"_s },
            { "a half day off uses half a day", u"CALENDAR"_s, { u"3"_s, u"20250310"_s, 3 },
                u"s:20250314"_s },
            { "empty date", u"CALENDAR"_s, { u"2"_s, QString(), 3 }, u"s:"_s },
            { "two values", u"CALENDAR"_s, { u"2"_s, u"20250307"_s }, u"s:Counter parameter error !!"_s },

            // PaymentDay: [collection, cashing, discount collection, discount cashing]
            { "closing day passed: two months on", u"PaymentDay"_s,
                { QVariant(terms(u"20250125"_s, u"2"_s, 0, u"1"_s, u"20"_s, u"1"_s, 30, u"N"_s, QString(), 0,
                    0, u"1"_s, u"1"_s)) },
                u"[s:20250320,s:20250419,s:20250320,s:20250419]"_s },
            { "before the closing day; cashing moved off a Saturday", u"PaymentDay"_s,
                { QVariant(terms(u"20250115"_s, u"2"_s, 0, u"1"_s, u"20"_s, u"1"_s, 30, u"N"_s, QString(), 0,
                    0, u"1"_s, u"1"_s)) },
                u"[s:20250220,s:20250324,s:20250220,s:20250324]"_s },
            { "second term from the unmoved first date", u"PaymentDay"_s,
                { QVariant(terms(u"20250201"_s, u"1"_s, 35, u"0"_s, QString(), u"1"_s, 1, u"N"_s, QString(),
                    0, 0, u"1"_s, u"1"_s)) },
                u"[s:20250310,s:20250310,s:20250310,s:20250310]"_s },
            { "day 31 in April", u"PaymentDay"_s,
                { QVariant(terms(u"20250315"_s, u"2"_s, 0, u"1"_s, u"31"_s, u"1"_s, 0, u"N"_s, QString(), 0,
                    0, u"1"_s, u"1"_s)) },
                u"[s:20250430,s:20250430,s:20250430,s:20250430]"_s },
            { "discount before collection", u"PaymentDay"_s,
                { QVariant(terms(u"20250115"_s, u"1"_s, 30, u"0"_s, QString(), u"1"_s, 0, u"Y"_s, u"1"_s, 10,
                    5, u"1"_s, QString())) },
                u"[s:20250214,s:20250303,s:20250204,s:20250303]"_s },
            { "discount before cashing", u"PaymentDay"_s,
                { QVariant(terms(u"20250115"_s, u"1"_s, 30, u"0"_s, QString(), u"1"_s, 0, u"Y"_s, u"2"_s, 10,
                    5, u"1"_s, QString())) },
                u"[s:20250214,s:20250303,s:20250214,s:20250226]"_s },
            { "five values: from the next month", u"PaymentDay"_s,
                { QVariantList { u"20250110"_s, u"1"_s, 10, u"0"_s, QString() } },
                u"[s:20250211"_s + u","_s + none.mid(1) },
            { "five values: 31 in a leap February", u"PaymentDay"_s,
                { QVariantList { u"20231215"_s, u"2"_s, 0, u"1"_s, u"31"_s } },
                u"[s:20240229,"_s + none.mid(1) },
            { "month 13", u"PaymentDay"_s, { QVariantList { u"20251315"_s, u"1"_s, 10, u"0"_s, QString() } },
                u"[s:,s:,s:,s:]"_s },
            { "days no number", u"PaymentDay"_s,
                { QVariantList { u"20250110"_s, u"1"_s, u"abc"_s, u"0"_s, QString() } }, u"[s:,s:,s:,s:]"_s },
            { "six elements", u"PaymentDay"_s, { QVariantList(6, u"1"_s) }, u"[s:,s:,s:,s:]"_s },
            { "no array", u"PaymentDay"_s, { u"20250110"_s }, u"[s:,s:,s:,s:]"_s },
            { "two values", u"PaymentDay"_s, { QVariantList(5, u"1"_s), 1 }, u"empty"_s },
        });
}

// MOCONORDER takes TA017 and TA018 off TA015: 100 - 10 - 5 = 85 for the first order plus 50 for
// the second gives 135. The others fall out through TA011 y, order type A2, TA013 N or warehouse
// W3. The end date is moved back by the lead time and still includes the day it reaches: 20250306
// less the 2 days in MB076 is 20250304, before any order, while 20250308 less 3 is 20250305 and
// finds the 85.
TEST(SalesCounters, WorkOrders)
{
    // MOCALLOCATED sums TB004 less TB005 over the lines left after filtering: 15 + 0 + 8 + 3 = 26.
    // The lines of 100 and the one of 7 are excluded, each through its order, its warehouse, TB018
    // or TB011. The warehouse tested is the line's own: the line in W'3 counts although its order
    // is made for W3.
    SalesWorld w;
    // Holds the place of a value that sets no filter. Counters read their values by position, so
    // one that is skipped still has to be passed before a later one can be given.
    const QString e = QString();
    // MOCUNITPRICE takes the valid price with the latest start: 60 on 20250305, and 50 again once
    // that price has ended on the 10th. An end date that is empty or NULL leaves a price open. A
    // price stored with tax is reduced, 105 / 1.05 = 100. Process P3 has no row in MOCMA, so its
    // 70 comes from the routing table BOMMF. K3 has neither and uses MB063, divided by the MG004
    // rate and multiplied by the pieces in a box.
    qntest::runCounterCases(w,
        {
            // MOCALLOCATED: open lines of confirmed, unfinished orders in MRP warehouses
            { "every open line", u"MOCALLOCATED"_s, { u"M1"_s }, u"d:26"_s },
            { "up to a date", u"MOCALLOCATED"_s, { u"M1"_s, u"20250331"_s }, u"d:23"_s },
            { "date range", u"MOCALLOCATED"_s, { u"M1"_s, u"20250331"_s, e, e, u"20250310"_s }, u"d:8"_s },
            { "factory", u"MOCALLOCATED"_s, { u"M1"_s, e, u"F2"_s }, u"d:8"_s },
            { "warehouse list W1, W2", u"MOCALLOCATED"_s, { u"M1"_s, e, e, warehouseList }, u"d:23"_s },
            { "warehouse with a quote", u"MOCALLOCATED"_s, { u"M1"_s, e, e, u"W'3"_s }, u"d:3"_s },
            { "factory with a quote", u"MOCALLOCATED"_s, { u"M1"_s, e, u"F'1"_s }, u"d:0"_s },
            { "no lines", u"MOCALLOCATED"_s, { u"NONE"_s }, u"d:0"_s },

            // MOCONORDER: [quantity still to come, earliest TA010]
            { "every open order", u"MOCONORDER"_s, { u"X1"_s }, u"[d:135,s:20250305]"_s },
            { "lead time MB076 moves the date back", u"MOCONORDER"_s, { u"X1"_s, u"20250306"_s },
                u"[d:0,s:]"_s },
            { "six values: no lead time", u"MOCONORDER"_s, { u"X1"_s, u"20250306"_s, e, e, e, 0 },
                u"[d:85,s:20250305]"_s },
            { "six values: lead time as text", u"MOCONORDER"_s, { u"X1"_s, u"20250308"_s, e, e, e, u"3"_s },
                u"[d:85,s:20250305]"_s },
            { "seven values: N keeps the dates", u"MOCONORDER"_s,
                { u"X1"_s, u"20250306"_s, e, e, e, 3, u"N"_s }, u"[d:85,s:20250305]"_s },
            { "from a date", u"MOCONORDER"_s, { u"X1"_s, e, e, e, u"20250307"_s, 0 },
                u"[d:50,s:20250320]"_s },
            { "factory", u"MOCONORDER"_s, { u"X1"_s, e, u"F2"_s }, u"[d:50,s:20250320]"_s },
            { "warehouse list", u"MOCONORDER"_s, { u"X1"_s, e, e, warehouseList }, u"[d:135,s:20250305]"_s },
            { "no orders", u"MOCONORDER"_s, { u"NONE"_s }, u"[d:0,s:]"_s },

            // MOCUNITPRICE: item, process, partner, unit, currency, date, tax[, mount, MF002, rate, process]
            { "price of the day", u"MOCUNITPRICE"_s,
                { u"K1"_s, u"P1"_s, u"V1"_s, u"PCS"_s, u"NTD"_s, u"20250305"_s, e }, u"d:60"_s },
            { "after the price ended", u"MOCUNITPRICE"_s,
                { u"K1"_s, u"P1"_s, u"V1"_s, u"PCS"_s, u"NTD"_s, u"20250315"_s, e }, u"d:50"_s },
            { "tax added", u"MOCUNITPRICE"_s,
                { u"K1"_s, u"P1"_s, u"V1"_s, u"PCS"_s, u"NTD"_s, u"20250315"_s, u"1:Y"_s }, u"d:52.5"_s },
            { "tax taken off", u"MOCUNITPRICE"_s,
                { u"K1"_s, u"P2"_s, u"V1"_s, u"PCS"_s, u"NTD"_s, u"20250315"_s, e }, u"d:100"_s },
            { "rounded to the currency", u"MOCUNITPRICE"_s,
                { u"K2"_s, u"P1"_s, u"V1"_s, u"PCS"_s, u"NTD"_s, u"20250315"_s, e }, u"d:33.33"_s },
            { "currency without decimals row", u"MOCUNITPRICE"_s,
                { u"K2"_s, u"P1"_s, u"V1"_s, u"PCS"_s, u"EUR"_s, u"20250315"_s, e }, u"d:33.333333"_s },
            { "routing price", u"MOCUNITPRICE"_s,
                { u"K1"_s, u"P3"_s, u"V1"_s, u"PCS"_s, u"NTD"_s, u"20250315"_s, e, 0, u"R1"_s }, u"d:70"_s },
            { "routing price of another operation", u"MOCUNITPRICE"_s,
                { u"K1"_s, u"P3"_s, u"V1"_s, u"PCS"_s, u"NTD"_s, u"20250315"_s, e, 0, u"R1"_s, e, u"OP2"_s },
                u"d:0"_s },
            { "fallback price: 100 / 4 x 12", u"MOCUNITPRICE"_s,
                { u"K3"_s, e, u"V1"_s, u"BOX"_s, u"USD"_s, u"20250315"_s, e }, u"d:300"_s },
            { "no item", u"MOCUNITPRICE"_s, { e, e, e, e, e, e, e }, u"i:0"_s },
            { "six values", u"MOCUNITPRICE"_s, { u"K1"_s, e, e, e, e, e },
                u"s:Counter parameter error !!"_s },
        });
    // The company tables are read in the database each call names.
    EXPECT_EQ(w.call(u"MOCUNITPRICE"_s, { u"K1"_s, u"P1"_s, u"V1"_s, u"PCS"_s, u"NTD"_s, u"20250315"_s, e },
                  u"DEMO2"_s),
        u"d:999"_s);
    // Shows that the call really moved the connection to the second company, and did not just
    // return a matching number. It must stand directly after that call, because the next one
    // changes the database again.
    EXPECT_EQ(w.m.dbCounter.currentDatabase(), u"DEMO2"_s);
    // The same values without a database name give 50, the price of the first company, so the name
    // used in the call before does not carry over.
    EXPECT_EQ(w.call(u"MOCUNITPRICE"_s, { u"K1"_s, u"P1"_s, u"V1"_s, u"PCS"_s, u"NTD"_s, u"20250315"_s, e }),
        u"d:50"_s);
}

// The PACK counters sum separate packing quantity columns and do not convert the stock quantities.
// On hand is 3 + 4 + 5 = 12, or 8 without W3, which is no MRP warehouse. For customer orders the
// open amount of the second line is 10 - 2 + 1 = 9, and the W3 line adds 5 when all warehouses are
// asked for. The closed line of 50 stays out in every case.
TEST(SalesCounters, PackingUnitQuantities)
{
    // MOCONHOLDPACK joins two sources, so its total depends on both sets of rows: 2 + 3 from MOCTI
    // and 4 from MOCTG make 9. The factory F1 case drops the MOCTI part, because the header of
    // that receipt names F2, and leaves 4. The order A1-1 case keeps 2 + 4 = 6.
    SalesWorld w;
    const QString e = QString();
    const QString paramError = u"s:Counter parameter error !!"_s;
    // Defaults differ between these counters: customer and purchase orders look at MRP warehouses
    // unless the call passes N, while receipts take all warehouses unless it passes Y. For
    // receipts, a full order line overrides the warehouse, so P1-1-1 gives 2 even with W3, but a
    // blank line number brings the warehouse filter back and gives 3. The purchase line with 5
    // ordered and 5 delivered is left out, although its packing quantity is 9.
    qntest::runCounterCases(w,
        {
            { "on hand, all warehouses", u"ONHANDPACK"_s, { u"H1"_s, e }, u"[d:12]"_s },
            { "on hand, MRP warehouses", u"ONHANDPACK"_s, { u"H1"_s, u"Y"_s }, u"[d:8]"_s },
            { "on hand, factory", u"ONHANDPACK"_s, { u"H1"_s, u"N"_s, u"F1"_s }, u"[d:7]"_s },
            { "on hand, warehouse", u"ONHANDPACK"_s, { u"H1"_s, u"N"_s, e, u"W3"_s }, u"[d:4]"_s },
            { "on hand, factory and warehouse", u"ONHANDPACK"_s, { u"H1"_s, u"Y"_s, u"F1"_s, u"W1"_s },
                u"[d:3]"_s },
            { "on hand, one value", u"ONHANDPACK"_s, { u"H1"_s }, paramError },

            { "customer orders, MRP by default", u"COPONORDERPACK"_s, { u"H1"_s }, u"[d:9]"_s },
            { "customer orders, all warehouses", u"COPONORDERPACK"_s, { u"H1"_s, e, e, e, u"N"_s },
                u"[d:14]"_s },
            { "customer orders, list", u"COPONORDERPACK"_s,
                { u"H1"_s, e, e, QString(u"W3"_s + QChar(5) + u"x"_s + QChar(3) + u"W2"_s), u"N"_s },
                u"[d:5]"_s },
            { "customer orders, up to a date", u"COPONORDERPACK"_s, { u"H1"_s, u"20250306"_s, e, e, u"N"_s },
                u"[d:9]"_s },
            { "customer orders, from a date", u"COPONORDERPACK"_s,
                { u"H1"_s, e, e, e, u"N"_s, u"20250306"_s }, u"[d:5]"_s },
            { "customer orders, no values", u"COPONORDERPACK"_s, {}, paramError },

            { "deliveries", u"CopOnHoldPACK"_s, { u"Q1"_s }, u"[d:9,d:6]"_s },
            { "deliveries without an order", u"CopOnHoldPACK"_s, { u"Q1"_s, e, e, e, e, e, e, e, u"Y"_s },
                u"[d:8,d:4]"_s },
            { "deliveries, warehouse with a quote", u"CopOnHoldPACK"_s,
                { u"Q1"_s, e, e, e, e, e, e, u"W'3"_s }, u"[d:0,d:0]"_s },
            { "deliveries, no item", u"CopOnHoldPACK"_s, { e }, u"[i:0,i:0]"_s },
            { "deliveries, ten values", u"CopOnHoldPACK"_s, QVariantList(10, u"Q1"_s), u"empty"_s },

            { "receipts, all warehouses", u"ONHOLDPACK"_s, { u"H1"_s }, u"[d:5]"_s },
            { "receipts, MRP warehouses", u"ONHOLDPACK"_s, { u"H1"_s, e, e, e, e, u"Y"_s }, u"[d:2]"_s },
            { "receipts of an order line ignore the warehouse", u"ONHOLDPACK"_s,
                { u"H1"_s, u"P1"_s, u"1"_s, u"1"_s, e, e, u"W3"_s }, u"[d:2]"_s },
            { "blank line: the warehouse", u"ONHOLDPACK"_s,
                { u"H1"_s, u"P1"_s, u"1"_s, u" "_s, e, e, u"W3"_s }, u"[d:3]"_s },
            { "receipts up to a date", u"ONHOLDPACK"_s, { u"H1"_s, e, e, e, u"20250301"_s }, u"[d:0]"_s },

            { "work receipts", u"MOCONHOLDPACK"_s, { u"H1"_s, e, e }, u"[d:9]"_s },
            { "work receipts, MRP", u"MOCONHOLDPACK"_s, { u"H1"_s, e, u"Y"_s }, u"[d:6]"_s },
            { "work receipts, factory on MOCTH.TH007", u"MOCONHOLDPACK"_s, { u"H1"_s, e, e, e, e, u"F1"_s },
                u"[d:4]"_s },
            { "work receipts, order", u"MOCONHOLDPACK"_s, { u"H1"_s, e, e, u"A1"_s, u"1"_s }, u"[d:6]"_s },
            { "work receipts, up to a date", u"MOCONHOLDPACK"_s, { u"H1"_s, u"20250305"_s, e }, u"[d:5]"_s },
            { "work receipts, unknown item", u"MOCONHOLDPACK"_s, { u"NONE"_s, e, e }, u"[i:0]"_s },
            { "work receipts, two values", u"MOCONHOLDPACK"_s, { u"H1"_s, e }, paramError },

            { "allocated", u"MOCALLOCATEDPACK"_s, { u"M1"_s }, u"[d:6]"_s },
            { "allocated, list", u"MOCALLOCATEDPACK"_s, { u"M1"_s, e, e, warehouseList }, u"[d:5]"_s },
            { "allocated, up to a date", u"MOCALLOCATEDPACK"_s, { u"M1"_s, u"20250310"_s }, u"[d:3]"_s },

            { "work orders", u"MOCONORDERPACK"_s, { u"X1"_s }, u"[d:12]"_s },
            { "work orders, lead time moves the date", u"MOCONORDERPACK"_s, { u"X1"_s, u"20250306"_s },
                u"[d:0]"_s },
            { "work orders, from a date", u"MOCONORDERPACK"_s, { u"X1"_s, e, e, e, u"20250309"_s },
                u"[d:5]"_s },

            { "purchase orders", u"PURONORDERPACK"_s, { u"H1"_s }, u"[d:5,s:20250310]"_s },
            { "purchase orders, all warehouses", u"PURONORDERPACK"_s, { u"H1"_s, e, e, e, e, u"N"_s },
                u"[d:9,s:20250305]"_s },
            { "purchase orders, buyer", u"PURONORDERPACK"_s, { u"H1"_s, u"EMP2"_s }, u"[d:0,s:]"_s },
            { "purchase orders, list and factory", u"PURONORDERPACK"_s,
                { u"H1"_s, u"EMP1"_s, e, u"F1"_s, u"W3"_s, u"N"_s }, u"[d:4,s:20250305]"_s },
            { "purchase orders, no values", u"PURONORDERPACK"_s, {}, paramError },
        });
}

// Makes each counter's statement fail and checks both halves of the outcome: the default answer
// and the log row. The defaults are often integers, so i:0 after a failure differs from the d:0 of
// a sum that found no lines. Some failures log nothing, such as a missing currency row source in
// CHANGETAX, which simply leaves the price unrounded. The tag depends on the step that failed:
// with INVMB broken, SALESUNITPRICE and MOCUNITPRICE log different numbers.
TEST(SalesCounters, AFailureLogsItsTagAndAnswersTheDefault)
{
    const QString e = QString();
    const struct {
        // Must never be a null pointer, because it is appended to a std::string and turned into a
        // QString below. A case that breaks no table uses an empty text.
        const char *broken; // the table replaced by one without the columns read; empty: none
        // The label is left empty in these cases, since the trace message below is built from the
        // counter and the table instead.
        Case call;
        // Compared as an exact, case-sensitive start, so LINE and line in the tags are not
        // interchangeable. The space after the closing bracket is part of the comparison.
        QString log; // the program and the start of the message; empty: nothing logged
    } cases[] = {
        { "CMSMP", { "", u"CALENDAR"_s, { u"2"_s, u"20250307"_s, 3 }, u"s:20250307"_s },
            u"CounterS|LINE[10934] "_s },
        { "CMSMF", { "", u"CHANGETAX"_s, { 100.456, u"N"_s, u"N"_s, u"NTD"_s }, u"d:100.456"_s }, e },
        { "INVMB", { "", u"SALESUNITPRICE"_s, { u"S1"_s, u"PCS"_s, u"NTD"_s, u"Y"_s, 1 }, u"[i:0]"_s },
            u"CounterS|line[19631] "_s },
        { "", { "", u"SALESUNITPRICE"_s, { u"S1"_s, u"PCS"_s, u"USD"_s, u"N"_s, 0 }, u"[i:0]"_s },
            u"CounterS|line[19631] Floating point division by zero"_s },
        { "INVMD", { "", u"QTYADD_GETUNITRATE"_s, { u"P1"_s, 1.5, 2.25 }, u"[d:3.75,i:0,i:0]"_s, u"24=2"_s },
            u"CounterS|LINE[4865] "_s },
        { "COPTH", { "", u"CopOnHold"_s, { u"Q1"_s }, u"i:0"_s }, u"CounterS|LINE[14988] "_s },
        { "MOCTB", { "", u"MOCALLOCATED"_s, { u"M1"_s }, u"i:0"_s }, u"CounterS|LINE[10028] "_s },
        { "MOCTA", { "", u"MOCONORDER"_s, { u"X1"_s }, u"[d:0,s:]"_s }, u"CounterS|LINE[10148] "_s },
        { "INVMB", { "", u"MOCONORDER"_s, { u"X1"_s }, u"[d:0,s:]"_s }, e },
        { "MOCMA",
            { "", u"MOCUNITPRICE"_s, { u"K1"_s, u"P1"_s, u"V1"_s, u"PCS"_s, u"NTD"_s, u"20250305"_s, e },
                u"i:0"_s },
            u"CounterS|LINE[11150] "_s },
        { "INVMB",
            { "", u"MOCUNITPRICE"_s, { u"K3"_s, e, u"V1"_s, u"BOX"_s, u"USD"_s, u"20250315"_s, e },
                u"i:0"_s },
            u"CounterS|LINE[11130] "_s },
        { "BOMMF",
            { "", u"MOCUNITPRICE"_s, { u"K1"_s, u"P3"_s, u"V1"_s, u"PCS"_s, u"NTD"_s, u"20250315"_s, e },
                u"i:0"_s },
            e },
        { "COPTD", { "", u"COPONORDERPACK"_s, { u"H1"_s }, u"[i:0]"_s }, u"CounterS|LINE[16042] "_s },
        { "COPTH", { "", u"CopOnHoldPACK"_s, { u"Q1"_s }, u"[i:0,i:0]"_s }, u"CounterS|LINE[16155] "_s },
        { "INVMC", { "", u"ONHANDPACK"_s, { u"H1"_s, e }, u"[i:0]"_s }, u"CounterS|LINE[16227] "_s },
        { "PURTH", { "", u"ONHOLDPACK"_s, { u"H1"_s }, u"[i:0]"_s }, u"CounterS|LINE[16305] "_s },
        { "MOCTG", { "", u"MOCONHOLDPACK"_s, { u"H1"_s, e, e }, u"[i:0]"_s }, u"CounterS|LINE[16440] "_s },
        { "MOCTB", { "", u"MOCALLOCATEDPACK"_s, { u"M1"_s }, u"[i:0]"_s }, u"CounterS|LINE[16515] "_s },
        { "MOCTA", { "", u"MOCONORDERPACK"_s, { u"X1"_s }, u"[i:0]"_s }, u"CounterS|LINE[16617] "_s },
        { "PURTD", { "", u"PURONORDERPACK"_s, { u"H1"_s }, u"[i:0,s:]"_s }, u"CounterS|LINE[16743] "_s },
        { "INVMB", { "", u"PURONORDERPACK"_s, { u"H1"_s }, u"[i:0,s:]"_s }, e },
    };
    for (const auto &c : cases) {
        // All cases share the same checks below, so without this text a failure would not tell
        // which counter and table it belongs to.
        SCOPED_TRACE(c.call.name.toStdString() + " with " + c.broken + " broken");
        // Each case needs a world of its own: it destroys a table together with its rows, may
        // change a setting, and expects a log holding nothing but its own entry.
        SalesWorld w;
        const QString broken = QString::fromLatin1(c.broken);
        // The division case skips this step and keeps all tables whole. Its failure comes from the
        // exchange rate of 0 passed in the call.
        if (!broken.isEmpty()) {
            // The table is created again with one unrelated column, so the name still resolves and
            // the failure comes from the columns the statement asks for.
            w.f.admin.execute(u"DROP TABLE "_s + broken);
            w.f.admin.execute(u"CREATE TABLE "_s + broken + u" (JUNK int)"_s);
        }
        // Splits texts such as 24=2 into number and value, with a comma between several settings.
        // An empty text gives no pieces, so the loop does nothing. The settings are written after
        // the connection was made and must still take effect for the call that follows.
        for (const QString &setting : c.call.sys.split(u',', Qt::SkipEmptyParts))
            w.setSys(setting.section(u'=', 0, 0).toInt(), setting.section(u'=', 1));
        EXPECT_EQ(w.call(c.call.name, c.call.values), c.call.expected);
        const QStringList rows = w.logged();
        if (c.log.isEmpty()) {
            EXPECT_EQ(rows, QStringList());
        } else {
            // Stops before rows[0] is read from an empty list. It also ends the whole test, so the
            // cases after a failing one are not run.
            ASSERT_EQ(rows.size(), 1) << rows.join(u'\n').toStdString();
            // Only the start is compared, as what follows the tag is mostly error text from the
            // database.
            EXPECT_TRUE(rows[0].startsWith(c.log)) << rows[0].toStdString();
        }
    }
}

// Checks the part of the log row that the table of failures above leaves open: besides the tag,
// the message has to carry the SQL text that failed.
TEST(SalesCounters, TheWorkReceiptLogCarriesTheStatement)
{
    SalesWorld w;
    // Removes the table without putting another in its place, so here the name itself cannot be
    // resolved. The failures above break MOCTG for the same counter, and both sources lead to the
    // same tag, 16440.
    w.f.admin.execute(u"DROP TABLE MOCTI"_s);
    EXPECT_EQ(w.call(u"MOCONHOLDPACK"_s, { u"H1"_s, QString(), QString() }), u"[i:0]"_s);
    const QStringList rows = w.logged();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows[0].startsWith(u"CounterS|LINE[16440] "_s)) << rows[0].toStdString();
    // The statement is expected with its $$ prefix still in front of the table name, not with a
    // database name filled in. Spacing and letter case must match too, so rewording the SQL in the
    // counter means changing this text.
    EXPECT_TRUE(rows[0].contains(u" Select SUM(ISNULL(TI016,0)) AS TI016 from $$MOCTI AS MOCTI "_s))
        << rows[0].toStdString();
}
