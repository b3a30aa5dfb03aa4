// The payable bills written for purchase receipts and returns, single-amount
// supplier documents, subcontract receipts and returns and asset purchases,
// called directly on source rows shaped as their engines' detail rows.
#include "posting/BillBranchKit.h"
#include "posting/finance/FinanceUpdaters.h"

using namespace Qt::StringLiterals;

namespace qntest::payableBills {
namespace {

// Confirms seeded purchase, subcontract, single-amount and asset documents through `TUpdateACPTA`
// and compares the payable bill that results, header and lines, with pipe-separated strings. The
// base fixture seeds suppliers, payment terms, accounts and one prepayment bill; the derived
// fixtures and the tests add the source document. A test first checks a whole bill over the full
// column lists, then runs a table of cases that change the source by SQL and compare a shorter set
// of columns. Values in an expected string stand in the order of the column list they belong to,
// so the lists and the strings must be changed together.
const QString kLines = u"TB003,TB004,TB005,TB006,TB008,TB009,TB013,TB015,TB016,TB017,TB018"_s;
// Every column a bill of this family may write.
const QString kHeaderColumns
    = u"TA001,TA002,TA003,TA004,TA005,TA006,TA008,TA009,TA010,TA011,TA012,TA013,TA014,TA015,TA016,TA017,"
      "TA018,TA019,TA020,TA021,TA022,TA023,TA024,TA025,TA026,TA027,TA028,TA029,TA030,TA031,TA032,TA033,"
      "TA034,TA035,TA036,TA037,TA038,TA039,TA040,TA041,TA042,TA043,TA044,TA046,COMPANY,CREATOR,FLAG"_s;
// In the expected strings "~" is a column left NULL, while nothing between two bars is an empty
// string. The two are compared as different values, so a branch that starts writing '' where it
// wrote NULL changes the result.
const QString kLineColumns = u"TB001,TB002,TB003,TB004,TB005,TB006,TB007,TB008,TB009,TB010,TB011,TB012,TB013,"
                             "TB015,TB016,TB017,TB018,COMPANY,FLAG"_s;
// The amounts a case compares after the due dates.
const QString kAmounts = u",TA016,TA017,TA028,TA029,TA037,TA038"_s;
// The four due dates and the discount rate without payment terms.
const QString kNoTerms = u"20240305|20240305|20240305|20240305|0"_s;
// With the terms P30: 30 days over the day off 4 April, 10 more, a discount of 2 % 5 days earlier.
const QString kTermsP30 = u"20240405|20240414|20240331|20240414|2"_s;
// The first marker takes the document's code and the second the LINE number, in the order of the
// two chained `arg` calls. TXNPURI09 with 629 gives "TRANSMANAGERS-TXNPURI09:ACPTA LINE[629]
// Catastrophic failure" and the closing carriage return. The numbers are expected text, so each
// case has to give the one its branch reports.
const QString kCounterRaises = u"TRANSMANAGERS-%1:ACPTA LINE[%2] Catastrophic failure\r"_s;

// Builds the step that makes one named counter raise. The name is captured by value because the
// function is stored in a case and called later, when the argument may be gone.
std::function<void(ScopedCounters &)> raising(const QString &xCounter)
{
    return [xCounter](ScopedCounters &c) { c.raise(xCounter); };
}

// Shared base of the tests: it holds the master data and the prepayment bill, but no source
// document. A derived fixture or the test itself adds that.
class PayableBillsTest : public BillBranchKit<TUpdateACPTA> {
protected:
    // The five columns from TA019 to TA042 are the four due dates and the discount rate that
    // `kNoTerms` and `kTermsP30` spell out. In a case they stand after the leading columns, such
    // as TA004, and before the amounts, if any are asked for. `kLines` gives the eleven values of
    // a case's bill line.
    PayableBillsTest()
        : BillBranchKit({ u"ACPTA"_s, u"ACPTB"_s, u"7100"_s, u"TA019,TA020,TA040,TA041,TA042"_s, kLines })
    {
    }

    // Covers the tables the tests seed, change or have written: the bills, the master data, and
    // the header and detail tables of the source documents. A test on a further source table needs
    // it added here.
    QStringList erpTables() const override
    {
        return { u"ACPTA"_s, u"ACPTB"_s, u"ACPMA"_s, u"CMSNA"_s, u"CMSMF"_s, u"CMSMP"_s, u"CMSMG"_s,
            u"PURMA"_s, u"PURTG"_s, u"PURTH"_s, u"PURTI"_s, u"PURTJ"_s, u"MOCTH"_s, u"MOCTI"_s, u"MOCTK"_s,
            u"MOCTL"_s, u"ASTTO"_s, u"ASTTP"_s };
    }

    // Derived fixtures call this before inserting their document, so suppliers, terms and the
    // prepayment bill are in place by then.
    void SetUp() override
    {
        PostingKit::SetUp();
        rows(u"CMSMF"_s, u"MF001,MF004,MF005"_s, { { u"NTD"_s, u"2"_s, u"2"_s } });
        // V002 closes on the 10th, a month later.
        rows(u"PURMA"_s, u"MA001,MA005,MA030,MA034,MA035,MA055"_s,
            { { u"V001"_s, u"12345678"_s, u"1"_s, QString(), QString(), QString() },
                { u"V002"_s, u"87654321"_s, u"2"_s, u"1"_s, u"10"_s, u"P30"_s } });
        // From the bill date 20240305, 30 days lead to 20240404. As that is a day off, the first
        // due date moves to 20240405. The ten further days count from the unmoved date and give
        // 20240414, while the discount date lies five days before the moved one, 20240331. The 2
        // becomes the discount rate in TA042.
        rows(u"CMSNA"_s, u"NA001,NA002,NA004,NA005,NA008,NA009,NA012,NA013,NA014,NA015,NA016,NA018,NA019"_s,
            { { u"1"_s, u"P30"_s, u"1"_s, 30, u"1"_s, 10, u"Y"_s, u"1"_s, 5, 0, 2, u"1"_s, u"1"_s } });
        // Without this day off the first due date of P30 would stay 20240404 and its discount date
        // would fall on 20240330.
        rows(u"CMSMP"_s, u"MP001,MP002,MP004,MP006"_s, { { u"2"_s, u"2024"_s, u"20240404"_s, 1 } });
        // These two values show up in TB013 of a difference line. A positive difference goes to
        // A005 and a negative one to A007. When the net difference is 0, a negative tax difference
        // still leads to A007.
        rows(u"ACPMA"_s, u"MA005,MA007"_s, { { u"A005"_s, u"A007"_s } });
        // The prepayment bill 7100-P1 at rate 30, made for the order PO01-O1.
        rows(u"ACPTA"_s, u"TA001,TA002,TA003,TA009,TA024,TA037,TA038"_s,
            { { u"7100"_s, u"P1"_s, u"20240201"_s, 30, u"Y"_s, 2900, 0 } });
        // TB005 and TB006 are the order keys by which a source document finds this prepayment. The
        // 1141 in TB013 and the bill's date 20240201 come back on the offset line, which shows
        // that the lookup took place.
        rows(u"ACPTB"_s, u"TB001,TB002,TB003,TB004,TB005,TB006,TB013"_s,
            { { u"7100"_s, u"P1"_s, u"0001"_s, u"B"_s, u"PO01"_s, u"O1"_s, u"1141"_s } });
    }

    // The cases every branch shares, with the other values xOther: skipped for
    // "@@" and an un-confirm; the terms P30 that xTerms gives the document
    // (header xHeader, lines xLines), and the same with "PaymentDay" raising
    // (alert LINE[xLine]); the counters asked with the terms, xAsked.
    static QList<BranchCase> commonCases(const QString &xCode, QVariantList xOther, const QString &xTerms,
        const QString &xHeader, const QStringList &xLines, int xLine,
        const QStringList &xAsked = { u"PAYMENTDAY"_s })
    {
        // A skipped document still expects true, whereas a raising counter expects false and an
        // alert. The empty list at the end of a skipped case means that no counter may be asked.
        QList<BranchCase> cases {
            { "an un-confirm", QString(), {}, u"B"_s, xOther, true, u"skip"_s, QString(), u"-"_s, {},
                QStringList {} },
            { "payment terms", xTerms, {}, u"A"_s, xOther, true, QString(), QString(), xHeader, xLines,
                xAsked },
            { "PaymentDay raises", xTerms, raising(u"PaymentDay"_s), u"A"_s, xOther, false, u"skip"_s,
                kCounterRaises.arg(xCode).arg(xLine), u"-"_s, {} },
        };
        // Index 1 is the bill number in the value list of every document kind here, and this
        // helper relies on it. The number is replaced after the cases above are built, so they
        // keep the real one.
        xOther[1] = u"@@"_s;
        cases.append({ "no bill", QString(), {}, u"A"_s, xOther, true, u"skip"_s, QString(), u"-"_s, {},
            QStringList {} });
        return cases;
    }
};

// ===== purchase receipts

const QString kReceiptQuery = u"SELECT PURTH.*,PURTG.*,MA034,MA035,MF004 FROM PURTH "
                              "JOIN PURTG ON TG001=TH001 AND TG002=TH002 LEFT JOIN PURMA ON MA001=TG005 "
                              "LEFT JOIN CMSMF ON MF001=TG007 ORDER BY TH003 DESC"_s;
// The values are read by position. Index 1 returns as TA002 and index 2 as TA001 of the bill. The
// other document kinds order their lists differently after index 1, so a list cannot be shared
// between them.
const QVariantList kReceiptOther { kToday, u"B0001"_s, u"7300"_s, u"2"_s, u"DEMO"_s, u"NTD"_s, u"N"_s };
// The receipt's offset of the prepayment 7100-P1: 100 with tax 5.
const QString kReceiptOffset
    = u"UPDATE PURTG SET TG034='PO01',TG035='O1',TG036='7100',TG037='P1',TG038=100,TG039=5,"_s;

// Holds one receipt with two detail lines whose TH044 differ, so that a case can choose between
// the stored amounts and amounts worked out again from TG017.
class PurchaseReceiptBills : public PayableBillsTest {
protected:
    void SetUp() override
    {
        PayableBillsTest::SetUp();
        // PR01-0001 of V001: 1000 + 50 at rate 1, tax kind 2; its last line is 0002.
        rows(u"PURTG"_s,
            u"TG001,TG002,TG004,TG005,TG007,TG008,TG009,TG010,TG011,TG016,TG017,TG019,TG022,TG023,TG024,"
            "TG027,TG028,TG029,TG030,TG031,TG032,TG033,TG034,TG035,TG036,TG037,TG038,TG039"_s,
            { { u"PR01"_s, u"0001"_s, u"D1"_s, u"V001"_s, u"NTD"_s, 1, u"1"_s, u"2"_s, u"AB00000001"_s,
                u"備註"_s, 1050, 50, u"12345678"_s, u"1"_s, u"N"_s, u"20240305"_s, 1000, u"202403"_s, 0.05,
                1000, 50, QString(), QString(), QString(), QString(), QString(), 0, 0 } });
        rows(u"PURTH"_s, u"TH001,TH002,TH003,TH044"_s,
            { { u"PR01"_s, u"0001"_s, u"0001"_s, u"Y"_s }, { u"PR01"_s, u"0001"_s, u"0002"_s, u"N"_s } });
    }
};

// Compares all listed columns for both codes with one set of strings, so a difference between the
// two branches fails here.
TEST_F(PurchaseReceiptBills, EveryColumn)
{
    // The inspected receipt's code writes the same bill.
    for (const QString &code : { u"TXNPURI09"_s, u"TXNPURI13"_s }) {
        SCOPED_TRACE(code.toStdString());
        // Two receipt lines still make one bill line, 0001, because the bill is written per
        // document and not per detail row.
        expectBill(code, kReceiptQuery, kReceiptOther, kHeaderColumns, kLineColumns, u"PR01 0001"_s,
            u"7300|B0001|20240305|V001|D1|12345678|NTD|1|1|2|1|N|AB00000001|20240305|1000|50|N|20240305|"
            "20240305|備註|~|~|N|N|N|~|1000|50|0|N|202403|N|20240305||0.05|1000|50||20240305|20240305|0|~"
            "|"
            "N|N|COMP|U1|1"_s,
            QStringList { u"7300|B0001|0001|1|PR01|0001||20240305|1000|0|~|N||1000|50|1000|50|COMP|1"_s });
    }
}

// Works through the ways a receipt's amounts are reached: stored, worked out again from the total,
// and reduced by a prepayment at an equal, higher or lower rate.
TEST_F(PurchaseReceiptBills, Cases)
{
    // The line of a receipt billed from its stored amounts. TB009 is 1000 without the tax because
    // the receipt has tax kind 2; with kind 1 the same receipt shows 1050 there.
    const QString plain = u"0001|1|PR01|0001|20240305|1000||1000|50|1000|50"_s;
    // The local values use the prepayment's rate 30: 100 x 30 = 3000, and 3000 x 0.05 = 150 of
    // tax. They are negative because they reduce what is payable. The receipt's own rate does not
    // enter, so the cases at 29, 30 and 31 share this line.
    const QString offsetLine = u"0002|A|7100|P1|20240201|-100|1141|-100|-5|-3000|-150"_s;
    const QString recompute = u"UPDATE PURTH SET TH044='Y' WHERE TH003='0002';UPDATE PURTG SET "_s;
    // The start of a header for V001 without terms; a case appends the six values of `kAmounts`.
    // Those are a local pair, a pair in the document's currency and a second local pair that also
    // takes in the rate difference.
    const QString none = u"V001|"_s + kNoTerms + u'|';
    QList<BranchCase> cases {
        { "the last line's TH044 Y: tax kind 1 split from TG017", recompute + u"TG010='1',TG017=105"_s, {},
            u"A"_s, kReceiptOther, true, QString(), QString(), none + u"100|5|100|5|100|5"_s,
            { u"0001|1|PR01|0001|20240305|105||100|5|100|5"_s } },
        // A total that does not divide by 1 + rate: the tax is the rate times the net, rounded once.
        { "tax kind 1 from a total that does not divide", recompute + u"TG010='1',TG017=100"_s, {}, u"A"_s,
            kReceiptOther, true, QString(), QString(), none + u"95.24|4.76|95.24|4.76|95.24|4.76"_s,
            { u"0001|1|PR01|0001|20240305|100||95.24|4.76|95.24|4.76"_s } },
        // 10.605 / 1.05 x 0.05 = 0.505: half a cent rounds up; the local total is first
        // rounded to the local currency's cents (10.61).
        { "tax kind 1 with half a cent", recompute + u"TG010='1',TG017=10.605"_s, {}, u"A"_s, kReceiptOther,
            true, QString(), QString(), none + u"10.1|0.51|10.095|0.51|10.1|0.51"_s,
            { u"0001|1|PR01|0001|20240305|10.605||10.095|0.51|10.1|0.51"_s } },
        { "TH044 Y at rate 2", recompute + u"TG010='1',TG017=105,TG008=2"_s, {}, u"A"_s, kReceiptOther, true,
            QString(), QString(), none + u"200|10|100|5|200|10"_s,
            { u"0001|1|PR01|0001|20240305|105||100|5|200|10"_s } },
        { "TH044 Y, tax kind 2", recompute + u"TG017=2000"_s, {}, u"A"_s, kReceiptOther, true, QString(),
            QString(), none + u"2000|100|2000|100|2000|100"_s,
            { u"0001|1|PR01|0001|20240305|2000||2000|100|2000|100"_s } },
        // The local net stays the stored one.
        { "TH044 Y without tax", recompute + u"TG010='3',TG017=2000"_s, {}, u"A"_s, kReceiptOther, true,
            QString(), QString(), none + u"1000|0|2000|0|1000|0"_s,
            { u"0001|1|PR01|0001|20240305|2000||2000|0|1000|0"_s } },
        // Local offset 10 x 1 and no tax: the tax difference -0.5 alone goes to MA007.
        { "an offset without tax: no Tax call",
            u"UPDATE PURTG SET TG010='3',TG034='PO01',TG035='O1',TG036='7100',TG037='P1',TG038=10,TG039=0.5"_s,
            {}, u"A"_s, kReceiptOther, true, QString(), QString(), none + u"990|50|990|49.5|990|49.5"_s,
            { plain, u"0002|A|7100|P1|20240201|-10|1141|-10|-0.5|-10|0"_s,
                u"0003|9|~|~|20240201|~|A007|~|~|0|-0.5"_s },
            QStringList {} },
        { "an equal rate: no difference", kReceiptOffset + u"TG008=30"_s, {}, u"A"_s, kReceiptOther, true,
            QString(), QString(), none + u"-2000|-100|900|45|-2000|-100"_s, { plain, offsetLine },
            QStringList { u"TAX"_s } },
        { "a higher rate: the loss on MA007", kReceiptOffset + u"TG008=31"_s, {}, u"A"_s, kReceiptOther, true,
            QString(), QString(), none + u"-2000|-100|900|45|-2100|-105"_s,
            { plain, offsetLine, u"0003|9|~|~|20240201|~|A007|~|~|-100|-5"_s }, QStringList { u"TAX"_s } },
        { "a lower rate: the gain on MA005", kReceiptOffset + u"TG008=29"_s, {}, u"A"_s, kReceiptOther, true,
            QString(), QString(), none + u"-2000|-100|900|45|-1900|-95"_s,
            { plain, offsetLine, u"0003|9|~|~|20240201|~|A005|~|~|100|5"_s }, QStringList { u"TAX"_s } },
        { "tax kind 1 offsets amount and tax together", kReceiptOffset + u"TG008=30,TG010='1'"_s, {}, u"A"_s,
            kReceiptOther, true, QString(), QString(), none + u"-2000|-100|900|45|-2000|-100"_s,
            { u"0001|1|PR01|0001|20240305|1050||1000|50|1000|50"_s,
                u"0002|A|7100|P1|20240201|-105|1141|-100|-5|-3000|-150"_s },
            QStringList { u"TAX"_s } },
        // The header goes by TG034 alone, the offset lines by both keys.
        { "TG035 blank", kReceiptOffset + u"TG035=''"_s, {}, u"A"_s, kReceiptOther, true, QString(),
            QString(), none + u"1000|50|900|45|1000|50"_s, { plain }, QStringList {} },
        { "the supplier's closing day a month later", u"UPDATE PURTG SET TG005='V002'"_s, {}, u"A"_s,
            kReceiptOther, true, QString(), QString(),
            u"V002|20240410|20240410|20240410|20240410|0|1000|50|1000|50|1000|50"_s, { plain } },
        { "Tax raises on kind 1: no alert", kReceiptOffset + u"TG010='1'"_s, raising(u"Tax"_s), u"A"_s,
            kReceiptOther, false, u"skip"_s, QString(), u"-"_s, {} },
        { "Tax raises on kind 2", kReceiptOffset + u"TG010='2'"_s, raising(u"Tax"_s), u"A"_s, kReceiptOther,
            false, u"skip"_s, kCounterRaises.arg(u"TXNPURI09"_s).arg(1001), u"-"_s, {} },
    };
    // A receipt takes its terms from its own TG033. The case with V002 shows the other side: that
    // supplier has P30 in MA055, but with TG033 blank the closing day alone sets the dates and the
    // discount stays 0.
    cases << commonCases(u"TXNPURI09"_s, kReceiptOther, u"UPDATE PURTG SET TG033='P30'"_s,
        u"V001|"_s + kTermsP30 + u"|1000|50|1000|50|1000|50"_s, QStringList { plain }, 629);
    // The list names the tables that the cases change, so a case that alters another table has to
    // add it. The arguments after the cases are the columns before and after the due dates, and
    // they must agree with the expected headers.
    runCases(u"TXNPURI09"_s, kReceiptQuery, { u"PURTG"_s, u"PURTH"_s }, cases, u"TA004,"_s, kAmounts);
    expectRefusedLine(u"TXNPURI09"_s, kReceiptQuery, kReceiptOther, 1339);
}

// Separates what the branch reads again from the receipt when it runs from what it takes from the
// row handed to it.
TEST_F(PurchaseReceiptBills, TheStoredAmountsButTheRowsTaxRate)
{
    // Rate 30 equals the prepayment's rate, so no difference line arises and exactly two bill
    // lines are expected.
    sql(kReceiptOffset + u"TG008=30"_s);
    rolledBack(bills(), [&] {
        // Written by the same run after the engine read its row.
        EXPECT_TRUE(confirmAfter(u"TXNPURI09"_s, kReceiptQuery, kReceiptOther,
            u"UPDATE PURTG SET TG028=2000,TG019=200,TG031=2000,TG032=200,TG030=0.1"_s));
        // The offset is split at the row's 0.05.
        EXPECT_EQ(row(u"SELECT TA016,TA017,TA028,TA029,TA036 FROM ACPTA WHERE TA001='7300'"_s),
            u"-1000|50|1900|195|0.1"_s);
        // The first line shows the new 2000 and 200. The offset's tax is 3000 x 0.05 = 150; at the
        // new rate of 0.1 it would have been 300. The header's TA017 is therefore 200 - 150 = 50.
        EXPECT_EQ(rowList(u"SELECT TB009,TB018 FROM ACPTB WHERE TB001='7300' ORDER BY TB003"_s),
            (QStringList { u"2000|200"_s, u"-100|-150"_s }));
    });
}

// ===== purchase returns

TEST_F(PayableBillsTest, PurchaseReturnBills)
{
    rows(u"PURTI"_s,
        u"TI001,TI002,TI004,TI005,TI006,TI007,TI008,TI009,TI011,TI015,TI017,TI018,TI019,TI020,TI023,TI025,"
        "TI027,TI028,TI029,TI030"_s,
        { { u"RT01"_s, u"0001"_s, u"V001"_s, u"D1"_s, u"NTD"_s, 1, u"1"_s, u"1"_s, 100, 5, u"12345678"_s,
            u"AB00000002"_s, u"1"_s, u"N"_s, u"20240305"_s, u"202403"_s, 0.05, 100, 5, QString() } });
    rows(u"PURTJ"_s, u"TJ001,TJ002,TJ003"_s, { { u"RT01"_s, u"0001"_s, u"0001"_s } });
    const QString source = u"SELECT PURTJ.*,PURTI.*,MA034,MA035 FROM PURTJ "
                           "JOIN PURTI ON TI001=TJ001 AND TI002=TJ002 LEFT JOIN PURMA ON MA001=TI004"_s;
    // The bill type stands at index 4 in the lists for returns, behind two more dates, and not at
    // index 2 as for receipts.
    const QVariantList other { kToday, u"B0001"_s, kToday, kToday, u"7300"_s, u"2"_s, u"N"_s, u"DEMO"_s };
    // Every amount negated, tax included in TB009 for TI009 "1".
    expectBill(u"TXNPURI11"_s, source, other, kHeaderColumns, kLineColumns, u"RT01 0001"_s,
        u"7300|B0001|20240305|V001|D1|12345678|NTD|1|1|1|1|N|AB00000002|20240305|-100|-5|N|20240305|"
        "20240305|~|~|~|N|N|N|~|-100|-5|~|N|202403|N|20240305|U1|0.05|-100|-5||20240305|20240305|0|~|N|"
        "N|COMP|U1|1"_s,
        QStringList { u"7300|B0001|0001|2|RT01|0001||20240305|-105|0|~|N|~|-100|-5|-100|-5|COMP|1"_s });
    // With tax kind 1, TB009 holds net and tax together, -(100 + 5) = -105. With kind 2 it holds
    // the net alone, -100. The other amounts are the same for both kinds.
    const QString plain = u"0001|2|RT01|0001|20240305|-105|~|-100|-5|-100|-5"_s;
    QList<BranchCase> cases {
        { "tax kind 2", u"UPDATE PURTI SET TI009='2'"_s, {}, u"A"_s, other, true, QString(), QString(),
            u"V001|"_s + kNoTerms, { u"0001|2|RT01|0001|20240305|-100|~|-100|-5|-100|-5"_s } },
    };
    cases << commonCases(u"TXNPURI11"_s, other, u"UPDATE PURTI SET TI030='P30'"_s, u"V001|"_s + kTermsP30,
        QStringList { plain }, 629);
    // No column arguments are given, so a header here is just the supplier and the due-date
    // values. The header amounts are checked by the full comparison above.
    runCases(u"TXNPURI11"_s, source, { u"PURTI"_s }, cases);
    expectRefusedLine(u"TXNPURI11"_s, source, other, 787);
}

// ===== single-amount supplier documents

TEST_F(PayableBillsTest, SingleAmountBills)
{
    // This kind has no source table of its own here: the document's key and its amount are
    // literals selected beside the supplier's row. The WHERE leaves out V002, which would
    // otherwise supply a second row.
    const QString source = u"SELECT 'RA01' AS TI001,'0001' AS TI002,MA001 AS TH005,105 AS TH010,MA005,MA030,"
                           "MA034,MA035,MA055 FROM PURMA WHERE MA001='V001'"_s;
    // The tax rate 0.05 arrives in this list and not in the row. The single amount gives 105 /
    // 1.05 = 100 net and 5 of tax.
    const QVariantList other { kToday, u"B0001"_s, u"7300"_s, u"DEMO"_s, u"NTD"_s, 0.05, u"N"_s };
    // 105 split at 0.05 into 100 and 5, in every pair; no rate dated: 1.
    expectBill(u"TXNRMAI15"_s, source, other, kHeaderColumns, kLineColumns, u"RA01 0001"_s,
        u"7300|B0001|20240305|V001||12345678|NTD|1|1|1|1|N|||100|5|N|20240305|20240305||||N|N|N|0|100|5|"
        "0|N|202403|N|20240305|U1|0.05|100|5||20240305|20240305|0|0|N|N|COMP|U1|1"_s,
        QStringList { u"7300|B0001|0001|C|RA01|0001||20240305|105|0||N|~|100|5|100|5|COMP|1"_s });
    const QString plain = u"0001|C|RA01|0001|20240305|105|~|100|5|100|5"_s;
    const QString numberless = u"Tax: the counter answered no array (Counter parameter error !!)"_s;
    // The bill date 20240305 lies between the two dated rates, so the one of 20240301 applies and
    // the later one is passed over. The value taken is MG004, 1.5, and not the 1.4 in MG003. It
    // reaches TA009, while the local amounts on the line stay 100 and 5.
    QList<BranchCase> cases {
        { "the rate dated on or before the bill date",
            u"INSERT INTO CMSMG (MG001,MG002,MG003,MG004) VALUES ('NTD','20240301',1.4,1.5);"
            "INSERT INTO CMSMG (MG001,MG002,MG003,MG004) VALUES ('NTD','20240306',1.6,1.7)"_s,
            {}, u"A"_s, other, true, QString(), QString(), u"V001|1.5|"_s + kNoTerms, { plain } },
        { "Tax raises", QString(), raising(u"Tax"_s), u"A"_s, other, false, u"skip"_s,
            kCounterRaises.arg(u"TXNRMAI15"_s).arg(2470), u"-"_s, {} },
        { "ExchangeRate raises", QString(), raising(u"ExchangeRate"_s), u"A"_s, other, false, u"skip"_s,
            kCounterRaises.arg(u"TXNRMAI15"_s).arg(2493), u"-"_s, {} },
        { "Tax answers no array", QString(),
            [](ScopedCounters &c) { c.answer(u"Tax"_s, u"Counter parameter error !!"_s); }, u"A"_s, other,
            false, numberless, u"TRANSMANAGERS-TXNRMAI15:ACPTA LINE[2581] "_s + numberless + u"\r"_s, u"-"_s,
            {} },
    };
    // The terms come from the supplier's MA055, as the row has none of its own. This branch also
    // asks for the tax and the exchange rate, so all three counters are expected instead of the
    // default one.
    cases << commonCases(u"TXNRMAI15"_s, other, u"UPDATE PURMA SET MA055='P30'"_s, u"V001|1|"_s + kTermsP30,
        QStringList { plain }, 2550, { u"PAYMENTDAY"_s, u"TAX"_s, u"EXCHANGERATE"_s });
    // TA009 is compared here as well, which is why these headers carry a rate between the supplier
    // and the due dates.
    runCases(u"TXNRMAI15"_s, source, { u"PURMA"_s, u"CMSMG"_s }, cases, u"TA004,TA009,"_s);
}

// ===== subcontract receipts and returns

const QString kSubcontractReceipt
    = u"SELECT MOCTI.*,MOCTH.*,MA034,MA035 FROM MOCTI "
      "JOIN MOCTH ON TH001=TI001 AND TH002=TI002 LEFT JOIN PURMA ON MA001=TH005"_s;
const QVariantList kSubcontractOther { kToday, u"B0001"_s, u"7300"_s, u"N"_s, u"DEMO"_s };

// Seeds the subcontract receipt. The test for returns builds on the same fixture and adds its own
// document.
class SubcontractBills : public PayableBillsTest {
protected:
    void SetUp() override
    {
        PayableBillsTest::SetUp();
        // SC01-0001 of V001: 1000 + 50, tax kind 1.
        rows(u"MOCTH"_s,
            u"TH001,TH002,TH004,TH005,TH007,TH008,TH011,TH012,TH013,TH014,TH015,TH016,TH017,TH020,TH027,"
            "TH028,TH030,TH031,TH032,TH033"_s,
            { { u"SC01"_s, u"0001"_s, u"D1"_s, u"V001"_s, u"NTD"_s, 1, u"1"_s, u"2"_s, u"AB000003"_s,
                u"20240305"_s, u"1"_s, u"1"_s, u"N"_s, 50, 1000, u"202403"_s, 0.05, 1000, 50, QString() } });
        rows(u"MOCTI"_s, u"TI001,TI002,TI003"_s, { { u"SC01"_s, u"0001"_s, u"0001"_s } });
    }
};

// Beyond the amounts, this test covers what happens when the bill number is already taken and when
// no number is accepted at all.
TEST_F(SubcontractBills, ReceiptBills)
{
    const QString header
        = u"7300|B0001|20240305|V001|D1|1|NTD|1|2|1|1|N|20240305|AB000003|1000|50|N|20240305|"
          "20240305||||N|N|N|0|1000|50|0|N|202403|N|20240305|U1|0.05|1000|50||20240305|"
          "20240305|0|~|N|N|COMP|U1|1"_s;
    const QStringList lines {
        u"7300|B0001|0001|3|SC01|0001||20240305|1050|0|~|N|~|1000|50|1000|50|COMP|1"_s
    };
    // The subcontract receipt of the other program writes the same bill.
    for (const QString &code : { u"TXNMOCI06"_s, u"TXNMOCI11"_s }) {
        SCOPED_TRACE(code.toStdString());
        expectBill(code, kSubcontractReceipt, kSubcontractOther, kHeaderColumns, kLineColumns, u"SC01 0001"_s,
            header, lines);
    }
    // The receipt gone from MOCTH when the branch runs: every amount 0.
    rolledBack(bills(), [&] {
        // The delete comes after the engine has read its row. The key SC01-0001 still reaches the
        // bill line from that row, but the amounts are looked up again in MOCTH, find nothing and
        // become 0.
        EXPECT_TRUE(
            confirmAfter(u"TXNMOCI06"_s, kSubcontractReceipt, kSubcontractOther, u"DELETE FROM MOCTH"_s));
        EXPECT_EQ(row(u"SELECT TA016,TA017,TA028,TA029,TA037,TA038 FROM ACPTA WHERE TA001='7300'"_s),
            u"0|0|0|0|0|0"_s);
        EXPECT_EQ(rowList(u"SELECT "_s + kLines + u" FROM ACPTB WHERE TB001='7300'"_s),
            QStringList { u"0001|3|SC01|0001|20240305|0|~|0|0|0|0"_s });
    });

    QList<BranchCase> cases {
        { "tax kind 2", u"UPDATE MOCTH SET TH015='2'"_s, {}, u"A"_s, kSubcontractOther, true, QString(),
            QString(), u"V001|"_s + kNoTerms, { u"0001|3|SC01|0001|20240305|1000|~|1000|50|1000|50"_s } },
    };
    cases << commonCases(u"TXNMOCI06"_s, kSubcontractOther, u"UPDATE MOCTH SET TH033='P30'"_s,
        u"V001|"_s + kTermsP30, QStringList { u"0001|3|SC01|0001|20240305|1050|~|1000|50|1000|50"_s }, 1522);
    runCases(u"TXNMOCI06"_s, kSubcontractReceipt, { u"MOCTH"_s }, cases);

    // B0099 taken: header and line under B0100, the number handed back.
    const Snapshot before = snapshot(bills());
    // The row has just a key, so its other columns stay NULL. It must go in before inserts of type
    // 7300 are made to fail below, or this insert would be refused too.
    rows(u"ACPTA"_s, u"TA001,TA002"_s, { { u"7300"_s, u"B0099"_s } });
    QVariantList taken = kSubcontractOther;
    taken[1] = u"B0099"_s;
    rolledBack(bills(), [&] {
        // The header insert fails on B0099 and is tried again with the next number. The line is
        // written afterwards and has to carry the number that was accepted, B0100, not the one
        // passed in.
        const BillOutcome o = call(
            u"TXNMOCI06"_s, kSubcontractReceipt, u"A"_s, taken, u"TA002,TA016"_s, u"TB002,TB003,TB009"_s);
        EXPECT_TRUE(o.result);
        EXPECT_EQ(o.written, u"B0100"_s);
        EXPECT_EQ(o.header, u"B0100|1000"_s);
        EXPECT_EQ(o.lines, QStringList { u"B0100|0001|1050"_s });
    });
    // 99 refusals: false, no bill.
    failWrites(u"ACPTA"_s, u"INSERT"_s, u"NEW.TA001='7300'"_s, u"Cannot insert duplicate key"_s);
    rolledBack(bills(), [&] {
        // As each number is refused, nothing is handed back in `written` and no line follows. The
        // header found, "B0099|~", is the row inserted above with its NULL amount, not a new bill.
        const BillOutcome o
            = call(u"TXNMOCI06"_s, kSubcontractReceipt, u"A"_s, taken, u"TA002,TA016"_s, u"TB002"_s);
        EXPECT_FALSE(o.result);
        EXPECT_EQ(o.alerts, u"TRANSMANAGERS-TXNMOCI06:ACPTA LINE[1685] Cannot insert duplicate key\r"_s);
        EXPECT_EQ(o.written, QString());
        EXPECT_EQ(o.header, u"B0099|~"_s);
        EXPECT_EQ(o.lines, QStringList {});
    });
    // The row B0099 was inserted outside the rolled-back blocks, so the snapshot from before it
    // has to be put back by hand.
    restore(bills(), before);
    expectRefusedLine(u"TXNMOCI06"_s, kSubcontractReceipt, kSubcontractOther, 1685);
}

// The document's rate 1.5 separates copied amounts from calculated ones. The bill shows -200 in
// both currencies, so the stored local amounts are taken over and not multiplied by the rate.
TEST_F(SubcontractBills, ReturnBills)
{
    // SR01-0001 of V001: 200 + 10 at rate 1.5, tax kind 2.
    rows(u"MOCTK"_s,
        u"TK001,TK002,TK004,TK005,TK006,TK007,TK010,TK011,TK012,TK013,TK014,TK015,TK016,TK017,TK019,TK026,"
        "TK029,TK030,TK031,TK032"_s,
        { { u"SR01"_s, u"0001"_s, u"V001"_s, u"D1"_s, u"NTD"_s, 1.5, u"1"_s, u"2"_s, u"AB000004"_s,
            u"20240305"_s, u"2"_s, u"1"_s, u"N"_s, 200, 10, u"202403"_s, 0.05, 200, 10, QString() } });
    rows(u"MOCTL"_s, u"TL001,TL002,TL003"_s, { { u"SR01"_s, u"0001"_s, u"0001"_s } });
    const QString source = u"SELECT MOCTL.*,MOCTK.*,MA034,MA035 FROM MOCTL "
                           "JOIN MOCTK ON TK001=TL001 AND TK002=TL002 LEFT JOIN PURMA ON MA001=TK004"_s;
    const QVariantList other { kToday, u"B0001"_s, kToday, kToday, u"7300"_s, u"N"_s, u"DEMO"_s };
    // The amounts negated; the rate and the tax rate keep their sign.
    expectBill(u"TXNMOCI07"_s, source, other, kHeaderColumns, kLineColumns, u"SR01 0001"_s,
        u"7300|B0001|20240305|V001|D1|1|NTD|1.5|2|2|1|N|20240305|AB000004|-200|-10|N|20240305|20240305|"
        "|||N|N|N|0|-200|-10|0|N|202403|N|20240305|U1|0.05|-200|-10||20240305|20240305|0|~|N|N|COMP|U1|1"_s,
        QStringList { u"7300|B0001|0001|4|SR01|0001||20240305|-200|0|~|N|~|-200|-10|-200|-10|COMP|1"_s });
    // With tax kind 1 the line's TB009 includes the tax, -(200 + 10) = -210, while its net and tax
    // columns do not change.
    QList<BranchCase> cases {
        { "tax kind 1", u"UPDATE MOCTK SET TK014='1'"_s, {}, u"A"_s, other, true, QString(), QString(),
            u"V001|"_s + kNoTerms, { u"0001|4|SR01|0001|20240305|-210|~|-200|-10|-200|-10"_s } },
    };
    cases << commonCases(u"TXNMOCI07"_s, other, u"UPDATE MOCTK SET TK032='P30'"_s, u"V001|"_s + kTermsP30,
        QStringList { u"0001|4|SR01|0001|20240305|-200|~|-200|-10|-200|-10"_s }, 1883);
    runCases(u"TXNMOCI07"_s, source, { u"MOCTK"_s }, cases);
    expectRefusedLine(u"TXNMOCI07"_s, source, other, 1997);
}

// ===== asset purchases

TEST_F(PayableBillsTest, AssetBills)
{
    // AS01-0001 of V001 at rate 30, without tax: 1000 + 50, locally 30000 + 1500;
    // it may settle 100 + 5 of the prepayment 7100-P1.
    rows(u"ASTTO"_s,
        u"TO001,TO002,TO005,TO006,TO008,TO009,TO012,TO017,TO018,TO019,TO020,TO021,TO022,TO023,TO024,TO025,"
        "TO026,TO029,TO030,TO031,TO032,TO035,TO036,TO037,TO038"_s,
        { { u"AS01"_s, u"0001"_s, u"V001"_s, u"D1"_s, u"NTD"_s, 30, QString(), u"12345678"_s, u"1"_s, 0.05,
            u"3"_s, u"AB000005"_s, u"1"_s, u"20240305"_s, u"202403"_s, QString(), QString(), 1000, 50, 30000,
            1500, u"7100"_s, u"P1"_s, 100, 5 } });
    // The asset purchase names the prepayment bill but has TO025 and TO026 blank. It is therefore
    // billed in full, 30000 and 1500, until a case fills them in.
    rows(u"ASTTP"_s, u"TP001,TP002,TP003"_s, { { u"AS01"_s, u"0001"_s, u"0001"_s } });
    const QString source = u"SELECT ASTTO.*,TP001,TP002,MA034,MA035 FROM ASTTO "
                           "JOIN ASTTP ON TP001=TO001 AND TP002=TO002 LEFT JOIN PURMA ON MA001=TO005"_s;
    const QVariantList other { kToday, u"B0001"_s, u"7300"_s, u"0"_s, u"DEMO"_s, u"NTD"_s, u"N"_s };
    expectBill(u"TXNASTI23"_s, source, other, kHeaderColumns, kLineColumns, u"AS01 0001"_s,
        u"7300|B0001|20240305|V001|D1|12345678|NTD|30|1|3|1|N|AB000005|20240305|30000|1500|N|20240305|"
        "20240305|~|~|~|N|N|N|~|1000|50|0|N|202403|N|20240305|U1|0.05|30000|1500||20240305|20240305|0|~|"
        "N|N|COMP|U1|1"_s,
        QStringList { u"7300|B0001|0001|E|AS01|0001||20240305|1000|0|~|N||1000|50|30000|1500|COMP|1"_s });
    // Filling both order keys turns the offset on. With TO025 alone the offset line is still
    // written, but its date, its TB013 and its local amounts stay without a value or 0. A receipt
    // with its second key blank gets no such line.
    const QString settles = u"UPDATE ASTTO SET TO025='PO01',TO026='O1'"_s;
    const QString plain = u"0001|E|AS01|0001|20240305|1000||1000|50|30000|1500"_s;
    // Without tax the offset is 100 x 30 = 3000 with a tax of 0, so the local tax 1500 in the
    // header is not reduced. The 5 does lower the tax in the document's currency, from 50 to 45.
    const QString offsetLine = u"0002|A|7100|P1|20240201|-100|1141|-100|-5|-3000|0"_s;
    const QString none = u"V001|"_s + kNoTerms + u'|';
    QList<BranchCase> cases {
        { "without tax at rate 30: an offset of 3000", settles, {}, u"A"_s, other, true, QString(), QString(),
            none + u"27000|1500|900|45|27000|1500"_s, { plain, offsetLine }, QStringList {} },
        { "another rate: 3000 against TA037 2900 on MA005",
            settles + u";UPDATE ACPTA SET TA009=29 WHERE TA001='7100'"_s, {}, u"A"_s, other, true, QString(),
            QString(), none + u"27000|1500|900|45|27100|1500"_s,
            { plain, offsetLine, u"0003|9|~|~|20240201|~|A005|~|~|100|0"_s } },
        { "a tax difference alone on MA007",
            settles + u";UPDATE ACPTA SET TA009=29,TA037=3000,TA038=10 WHERE TA001='7100'"_s, {}, u"A"_s,
            other, true, QString(), QString(), none + u"27000|1500|900|45|27000|1490"_s,
            { plain, offsetLine, u"0003|9|~|~|20240201|~|A007|~|~|0|-10"_s } },
        // The header and line "0002" go by TO025 alone; no lookup and no split.
        { "TO026 blank", u"UPDATE ASTTO SET TO025='PO01'"_s, {}, u"A"_s, other, true, QString(), QString(),
            none + u"30000|1500|900|45|30000|1500"_s, { plain, u"0002|A|7100|P1||-100||-100|-5|0|0"_s },
            QStringList {} },
        { "tax kind 1 through Tax", settles + u";UPDATE ASTTO SET TO020='1'"_s, {}, u"A"_s, other, true,
            QString(), QString(), none + u"27000|1350|900|45|27000|1350"_s,
            { u"0001|E|AS01|0001|20240305|1050||1000|50|30000|1500"_s,
                u"0002|A|7100|P1|20240201|-105|1141|-100|-5|-3000|-150"_s },
            QStringList { u"TAX"_s } },
        { "tax kind 2 through Tax", settles + u";UPDATE ASTTO SET TO020='2'"_s, {}, u"A"_s, other, true,
            QString(), QString(), none + u"27000|1350|900|45|27000|1350"_s,
            { plain, u"0002|A|7100|P1|20240201|-100|1141|-100|-5|-3000|-150"_s }, QStringList { u"TAX"_s } },
        { "Tax raises on kind 1", settles + u";UPDATE ASTTO SET TO020='1'"_s, raising(u"Tax"_s), u"A"_s,
            other, false, u"skip"_s, kCounterRaises.arg(u"TXNASTI23"_s).arg(2772), u"-"_s, {} },
        { "Tax raises on kind 2", settles + u";UPDATE ASTTO SET TO020='2'"_s, raising(u"Tax"_s), u"A"_s,
            other, false, u"skip"_s, kCounterRaises.arg(u"TXNASTI23"_s).arg(2796), u"-"_s, {} },
    };
    cases << commonCases(u"TXNASTI23"_s, other, u"UPDATE ASTTO SET TO012='P30'"_s,
        u"V001|"_s + kTermsP30 + u"|30000|1500|1000|50|30000|1500"_s, QStringList { plain }, 2845);
    // ACPTA is listed beside the source table because some cases change the rate and amounts of
    // the prepayment bill itself.
    runCases(u"TXNASTI23"_s, source, { u"ASTTO"_s, u"ACPTA"_s }, cases, u"TA004,"_s, kAmounts);

    // Another database type: the prepayment bill's statement is built for SQL Server only.
    sql(settles);
    // The document must settle the prepayment for this to fail: with TO026 blank the prepayment
    // bill is not looked up, and its statement would not be needed. The order keys were set
    // outside this block, so they outlast the rollback and hold for the last check too.
    rolledBack(bills(), [&] {
        // The last value of the list, 1, stands for the other database type. The first two are the
        // company and user that the bills above show as COMPANY and CREATOR.
        const BillOutcome o = call(u"TXNASTI23"_s, source, u"A"_s, other, u"TA002"_s, u"TB003"_s,
            QVariantList { u"COMP"_s, u"U1"_s, u"G1"_s, kToday, QString(), 1 });
        EXPECT_FALSE(o.result);
        EXPECT_EQ(o.msg.value(0), u"Parameter 'TA001' not found"_s);
        EXPECT_EQ(o.alerts, u"TRANSMANAGERS-TXNASTI23:ACPTA LINE[3034] Parameter 'TA001' not found\r"_s);
    });
    expectRefusedLine(u"TXNASTI23"_s, source, other, 3034);
}

} // namespace
} // namespace qntest::payableBills
