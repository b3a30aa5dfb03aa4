// The payable bills written for the documents of other modules: purchase
// receipts (TXNPURI09, TXNPURI13), purchase returns (TXNPURI11), single-amount
// supplier documents (TXNRMAI15), subcontract receipts (TXNMOCI06, TXNMOCI11),
// subcontract returns (TXNMOCI07) and asset purchases (TXNASTI23). Each writes
// one unconfirmed bill (ACPTA) with its line "0001" (ACPTB); a receipt or an
// asset purchase that settles a prepayment adds the offset line "0002" and its
// exchange difference "0003".
#include "core/NumberUtils.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"
#include "platform/TrimText.h"
#include "posting/finance/BillCreation.h"
#include "posting/finance/FinanceSupport.h"
#include "posting/finance/FinanceUpdaters.h"

#include <QHash>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

using billCreation::Source;
using lineUpdaters::Values;

// The start date from the supplier's closing day and months (MA035, MA034 of
// the source row) and the due dates of xTerms; a failed "PaymentDay" alerts
// ACPTA LINE[xLine].
billCreation::DueDates dueDatesOf(TBaseUpdateUnit &xUnit, const Source &xSource,
    const billCreation::PaymentTerms &xTerms, const QString &xTermsCode, const QString &xDatabase, int xLine)
{
    // The closing day MA035 goes in second and the months MA034 last, with the payable descriptor
    // between them, so the two supplier values are easy to swap. Both are read as text from the
    // source row, not from the stored document or the terms record.
    const QString start = billCreation::startDate(
        xUnit.FConfirmDate, xSource.text(u"MA035"_s), billCreation::payable(), xSource.text(u"MA034"_s));
    return billCreation::dueDates(xUnit, start, xTerms, xTermsCode, xDatabase, { u"ACPTA"_s, xLine });
}

// The payment terms and the amounts xColumns (0 without a row) of the stored
// document the statement xLines selects.
struct StoredDocument {
    billCreation::PaymentTerms terms;
    QHash<QString, double> amounts;
    // A column that was not in the list given to readStored also reads 0, with no error. A branch
    // that starts to use another stored amount must add its name to that list as well, or the bill
    // is written with a zero there.
    double operator()(const QString &xColumn) const { return amounts.value(xColumn); }
};
// Runs one statement on Query1 and takes two things from the same row: the named amounts, and the
// payment terms that the LEFT JOIN on CMSNA brings along. With a LEFT JOIN the amounts still come
// through when the document's terms code has no CMSNA record.
StoredDocument readStored(
    TBaseUpdateUnit &xUnit, const QStringList &xLines, const Values &xValues, const QStringList &xColumns)
{
    StoredDocument stored;
    if (lineUpdaters::open(xUnit, xUnit.Query1, xLines, xValues))
        for (const QString &column : xColumns)
            stored.amounts.insert(column, lineUpdaters::number(xUnit.Query1, column));
    // The terms are read from the open query itself, so this has to come before the close. It also
    // runs when no row was found, in which case the amounts stay empty and read 0.
    stored.terms = billCreation::readTerms(xUnit.Query1);
    xUnit.Query1.close();
    return stored;
}

// The header columns every bill of this file writes alike.
Values payableHeader(const TBaseUpdateUnit &xUnit, const QString &xType, const QString &xNumber,
    const billCreation::DueDates &xDue, const QString &xTA044)
{
    const QString no = u"N"_s;
    // The four due dates are split over two column pairs: dates 0 and 1 go to TA019 and TA020,
    // dates 2 and 3 to TA040 and TA041. None of the columns set here is set again by a branch, and
    // a new branch should keep it so, because the same list is used to build the INSERT.
    Values values { { u"TA001"_s, xType }, { u"TA002"_s, xNumber }, { u"TA003"_s, xUnit.FConfirmDate },
        { u"TA018"_s, no }, { u"TA019"_s, xDue.dates[0] }, { u"TA020"_s, xDue.dates[1] }, { u"TA024"_s, no },
        { u"TA025"_s, no }, { u"TA026"_s, no }, { u"TA031"_s, no }, { u"TA033"_s, no },
        { u"TA034"_s, xUnit.FConfirmDate }, { u"TA040"_s, xDue.dates[2] }, { u"TA041"_s, xDue.dates[3] },
        { u"TA042"_s, xDue.discountRate }, { u"TA044"_s, xTA044 }, { u"TA046"_s, no } };
    return values << lineUpdaters::auditValues(xUnit) << Values { { u"FLAG"_s, 1 } };
}

// A line's amounts: TB009, then the net and tax in the document's currency
// (TB015, TB016) and in local currency (TB017, TB018).
struct BillLineAmounts {
    // The branches fill this with positional braces and all five members are doubles, so a swapped
    // pair still compiles. The total is the only one that depends on the tax kind: with net 100
    // and tax 5 it is 105 for kind "1" and 100 for the others.
    double total, net, tax, localNet, localTax;
};

// Line xSeq of kind xKind naming the document xDocument, dated xDate.
Values payableLine(const TBaseUpdateUnit &xUnit, const billCreation::BillKey &xBill, const QString &xSeq,
    const QString &xKind, const billCreation::BillKey &xDocument, const QString &xDate,
    const BillLineAmounts &xAmounts)
{
    // TB011 and TB013 are not set here. A branch that wants one of them appends it to the returned
    // list: the receipt and the asset purchase add TB013, the supplier document adds TB011. The
    // caller decides the signs, so an offset or a return passes amounts that are already negative.
    Values values { { u"TB001"_s, xBill.type }, { u"TB002"_s, xBill.number }, { u"TB003"_s, xSeq },
        { u"TB004"_s, xKind }, { u"TB005"_s, xDocument.type }, { u"TB006"_s, xDocument.number },
        { u"TB007"_s, QString() }, { u"TB008"_s, xDate }, { u"TB009"_s, xAmounts.total }, { u"TB010"_s, 0 },
        { u"TB012"_s, u"N"_s }, { u"TB015"_s, xAmounts.net }, { u"TB016"_s, xAmounts.tax },
        { u"TB017"_s, xAmounts.localNet }, { u"TB018"_s, xAmounts.localTax } };
    return values << lineUpdaters::auditValues(xUnit) << Values { { u"FLAG"_s, 1 } };
}

// The columns a subcontract bill's header copies from a receipt (MOCTH, as
// fresh) or from a return (MOCTK, as old).
const lineUpdaters::ChangeColumn kSubcontractColumns[]
    = { { u"TA004", u"TH005", u"TK004", false }, { u"TA005", u"TH004", u"TK005", false },
          { u"TA006", u"TH011", u"TK010", false }, { u"TA008", u"TH007", u"TK006", false },
          { u"TA009", u"TH008", u"TK007", true }, { u"TA010", u"TH012", u"TK011", false },
          { u"TA011", u"TH015", u"TK014", false }, { u"TA012", u"TH016", u"TK015", false },
          { u"TA013", u"TH017", u"TK016", false }, { u"TA014", u"TH014", u"TK013", false },
          { u"TA015", u"TH013", u"TK012", false }, { u"TA032", u"TH028", u"TK026", false },
          { u"TA036", u"TH030", u"TK029", true }, { u"TA039", u"TH033", u"TK032", false } };

// A subcontract receipt's (xReturn false) or return's header beside the
// common columns: the copied columns, the amounts, and the columns such bills
// leave blank or zero.
Values subcontractHeader(
    const TBaseUpdateUnit &xUnit, const Source &xSource, bool xReturn, const BillLineAmounts &xAmounts)
{
    // The local amounts are written twice, to TA016 and TA017 and again to TA037 and TA038, while
    // TA028 and TA029 hold the document's currency. The caller passes the amounts in because the
    // two documents get them differently: a receipt from its stored row, a return by negating the
    // source row.
    Values values { { u"TA016"_s, xAmounts.localNet }, { u"TA017"_s, xAmounts.localTax },
        { u"TA021"_s, QString() }, { u"TA022"_s, QString() }, { u"TA023"_s, QString() }, { u"TA027"_s, 0 },
        { u"TA028"_s, xAmounts.net }, { u"TA029"_s, xAmounts.tax }, { u"TA030"_s, 0 },
        { u"TA035"_s, xUnit.FCREATOR }, { u"TA037"_s, xAmounts.localNet },
        { u"TA038"_s, xAmounts.localTax } };
    // The flag chooses which name of each table entry is read. TA005, for instance, comes from
    // TH004 for a receipt but from TK005 for a return, so the numbering of the two documents does
    // not run parallel and each entry has to be checked on its own.
    return values << lineUpdaters::changeValues(xSource.query, kSubcontractColumns, xReturn);
}

// Lines go through Query2, while headers and lookups use Query1. The statement is built from the
// same list that supplies its values, so a line names just the columns its branch has put in, and
// different branches can write different sets of columns.
void insertPayableLine(TBaseUpdateUnit &xUnit, const Values &xValues)
{
    lineUpdaters::exec(xUnit, xUnit.Query2, finance::insertOf(u"ACPTB"_s, xValues), xValues);
}

// A payable branch with the skip test (see billCreation::skippingBranch).
bool payableBranch(TBaseUpdateUnit &xUnit, plat::db::Query &xSource,
    std::initializer_list<const char16_t *> xKeys, int xLine,
    const std::function<void(const QVariantList &)> &xBody)
{
    // The body receives the call's extra values as a list whose layout differs by branch. The bill
    // type is at position 2 for a purchase receipt but at 4 for a purchase return, and a position
    // past the end reads as an empty string or 0 instead of failing.
    return billCreation::skippingBranch(
        xUnit, billCreation::payable(), xSource, xKeys, { u"ACPTA"_s, xLine }, xBody);
}

// The amount with its tax when the tax kind is "1" (tax included).
double withTax(const QString &xKind, double xAmount, double xTax)
{
    // The sign carries through, so a return of -100 with tax -5 gives -105 for kind "1". For any
    // other kind the tax is left out of the total and shows only in its own column: 100 with tax 5
    // stays 100.
    return xKind == u"1"_s ? xAmount + xTax : xAmount;
}

} // namespace

// Inserts the header and keeps the number that insertHeader answers, both in FWrittenBillNo and as
// the result. The branches build the key of their lines from this result and not from the number
// they put into the header, so the header has to be written before any line.
QString TUpdateACPTA::writeHeader(const Values &xHeader)
{
    FWrittenBillNo
        = billCreation::insertHeader(*this, Query1, finance::insertOf(u"ACPTA"_s, xHeader), xHeader);
    return FWrittenBillNo;
}

// Works in a fixed order: stored amounts and due dates, then the advance and its offset, then the
// header, and last the lines. The header carries what remains after the offset, while line "0001"
// keeps the full receipt and line "0002" takes the offset away again.
bool TUpdateACPTA::doPurchaseReceipt(plat::db::Query &xQrySource)
{
    const Source src { xQrySource };
    return payableBranch(*this, xQrySource, { u"TH001", u"TH002" }, 1339, [&](const QVariantList &other) {
        const QString type = other.value(2).toString(), database = other.value(4).toString();
        const QString currency = other.value(5).toString();
        // These are the decimals for local currency amounts; the document's own currency takes its
        // decimals from MF004 further down. Text that is not a number gives 0, which rounds to
        // whole units.
        const int digits = plat::strToIntDef(other.value(3).toString(), 0);
        // The amounts as the run stored them on the receipt.
        const StoredDocument stored = readStored(*this,
            { u"select * from $$PURTG "_s, u"LEFT JOIN $$CMSNA CMSNA ON NA001='1' AND NA002=TG033 "_s,
                u" WHERE TG001=:TG001 AND TG002=:TG002"_s },
            { { u"TG001"_s, src.text(u"TG001"_s) }, { u"TG002"_s, src.text(u"TG002"_s) } },
            { u"TG017"_s, u"TG019"_s, u"TG028"_s, u"TG030"_s, u"TG031"_s, u"TG032"_s });
        const billCreation::DueDates due
            = dueDatesOf(*this, src, stored.terms, src.text(u"TG033"_s), database, 629);

        // The offset lines follow both offset keys trimmed; the header follows
        // TG034 alone, untrimmed. Only the "Tax" call takes the row's TG030.
        const bool offsetLines = !src.blank(u"TG034"_s) && !src.blank(u"TG035"_s);
        const bool headerOffset = !src.text(u"TG034"_s).isEmpty();
        const QString kind = src.text(u"TG010"_s);
        const double rate = src.number(u"TG008"_s);
        // The members go in by position: tax kind, offset amount, offset tax and tax rate. The
        // amount and the tax are in the document's currency; the local equivalents come back from
        // offsetAmounts as offset.net and offset.tax.
        const billCreation::OffsetSource offsetSource { kind, src.number(u"TG038"_s), src.number(u"TG039"_s),
            src.number(u"TG030"_s) };
        const billCreation::BillKey advanceKey { src.text(u"TG036"_s), src.text(u"TG037"_s) };
        billCreation::Advance advance;
        billCreation::Offset offset;
        if (offsetLines) {
            // The advance is looked up by TG036 and TG037, although the test for having offset
            // lines is on TG034 and TG035. Besides its rate, the record gives the date and the
            // account that line "0002" needs later.
            advance = billCreation::readAdvance(
                *this, billCreation::payable(), advanceKey.type, advanceKey.number);
            // Both rates matter here: the advance's own rate goes first and the receipt's second.
            // The other offset branches fill these two places differently, the delivery with the
            // advance's rate twice and the asset purchase with the document's rate twice, so the
            // calls are not interchangeable.
            offset = billCreation::offsetAmounts(*this, offsetSource, advance.rate, rate, digits, currency,
                database, { u"ACPTA"_s, 0 }, { u"ACPTA"_s, 1001 });
        }

        // The stored amounts, or, when the last line asks for it, the total split again.
        const double taxRate = stored(u"TG030"_s), total = stored(u"TG017"_s);
        double localNet = stored(u"TG031"_s), localTax = stored(u"TG032"_s);
        double net = stored(u"TG028"_s), tax = stored(u"TG019"_s);
        const bool recomputed = src.text(u"TH044"_s) == u"Y"_s;
        if (recomputed) {
            // The total is converted and rounded first, and the local split then starts from that
            // rounded figure. With rate 30, total 105, tax rate 0.05 and no decimals, localTotal
            // is 3150.
            const double localTotal = RoundDec(digits, rate * total);
            const int currencyDigits = plat::strToIntDef(src.text(u"MF004"_s), 0);
            if (kind == u"1"_s) {
                // With tax included, the tax is taken out of the total: 0.05 * (3150 / 1.05) =
                // 150, which leaves a local net of 3000. In the document's currency, 105 gives tax
                // 5.
                localTax = RoundDec(digits, taxRate * (localTotal / (taxRate + 1)));
                // Taking the net as the remainder keeps net plus tax equal to the total after
                // rounding. A local total of 100 at 0.05 has a tax of 4.76, rounded to 5 without
                // decimals, and so a net of 95.
                localNet = localTotal - localTax;
                tax = RoundDec(currencyDigits, taxRate * (total / (taxRate + 1)));
            } else if (kind == u"2"_s) {
                // With tax on top, the total is already the net. A local total of 3000 at 0.05
                // gives tax 150, and the net stays 3000.
                localTax = RoundDec(digits, localTotal * taxRate);
                localNet = localTotal;
                tax = RoundDec(currencyDigits, total * taxRate);
            } else {
                // The remaining tax kinds bear no tax, and localNet keeps its stored value here;
                // only the net in the document's currency is reset below.
                localTax = 0;
                tax = 0;
            }
            net = kind == u"1"_s ? total - tax : total;
        }
        const double headerNet = localNet - (headerOffset ? offset.net : 0);
        const double headerTax = localTax - (headerOffset ? offset.tax : 0);

        Values header = payableHeader(*this, type, other.value(1).toString(), due, other.value(6).toString());
        // TA035 is left blank here, where the other payable branches write FCREATOR. The tax rate
        // in TA036 is the stored one, the same rate that the new split uses.
        header << Values { { u"TA004"_s, src.text(u"TG005"_s) }, { u"TA005"_s, src.text(u"TG004"_s) },
            { u"TA006"_s, src.text(u"TG022"_s) }, { u"TA008"_s, src.text(u"TG007"_s) }, { u"TA009"_s, rate },
            { u"TA010"_s, src.text(u"TG009"_s) }, { u"TA011"_s, kind }, { u"TA012"_s, src.text(u"TG023"_s) },
            { u"TA013"_s, src.text(u"TG024"_s) }, { u"TA014"_s, src.text(u"TG011"_s) },
            { u"TA015"_s, src.text(u"TG027"_s) }, { u"TA016"_s, headerNet }, { u"TA017"_s, headerTax },
            { u"TA021"_s, src.text(u"TG016"_s) },
            { u"TA028"_s, net - (headerOffset ? offsetSource.amount : 0) },
            { u"TA029"_s, tax - (headerOffset ? offsetSource.tax : 0) }, { u"TA030"_s, 0 },
            { u"TA032"_s, src.text(u"TG029"_s) }, { u"TA035"_s, QString() }, { u"TA036"_s, taxRate },
            { u"TA037"_s, headerNet }, { u"TA038"_s, headerTax }, { u"TA039"_s, src.text(u"TG033"_s) } };
        const billCreation::BillKey bill { type, writeHeader(header) };

        // After a new split the total can be used as it stands, since for kind "1" it equals net
        // plus tax and for the others it equals the net. Otherwise it is put together from the
        // stored net and tax. This line shows the receipt before any offset.
        Values line = payableLine(*this, bill, u"0001"_s, u"1"_s,
            { src.text(u"TG001"_s), src.text(u"TG002"_s) }, FConfirmDate,
            { recomputed ? total : withTax(kind, stored(u"TG028"_s), stored(u"TG019"_s)), net, tax, localNet,
                localTax });
        insertPayableLine(*this, line << Values { { u"TB013"_s, QString() } });
        if (!offsetLines)
            return;
        // The offset line names the advance bill and its date, not the receipt, and has each of
        // its amounts negated. An offset of 50 with tax 2.5 and tax kind "1" gives a total of
        // -52.5.
        line = payableLine(*this, bill, u"0002"_s, u"A"_s, advanceKey, advance.date,
            { -withTax(kind, offsetSource.amount, offsetSource.tax), -offsetSource.amount, -offsetSource.tax,
                -offset.net, -offset.tax });
        insertPayableLine(*this, line << Values { { u"TB013"_s, advance.account } });
        // Comes last because its line "0003" follows the two lines above. It needs the receipt's
        // rate as well as the offset, since the difference arises from the advance having been
        // booked at another rate.
        billCreation::exchangeDifference(
            *this, billCreation::payable(), bill, advanceKey, offset, offsetSource, rate, digits);
    });
}

bool TUpdateACPTA::doPURI11(plat::db::Query &xQrySource)
{
    const Source src { xQrySource };
    return payableBranch(*this, xQrySource, { u"TI001", u"TI002" }, 787, [&](const QVariantList &other) {
        const QString type = other.value(4).toString(), database = other.value(7).toString();
        const billCreation::PaymentTerms terms = billCreation::readTerms(*this,
            { u"select CMSNA.* from $$PURTI "_s, u"LEFT JOIN $$CMSNA CMSNA ON NA001='1' AND NA002=TI030 "_s,
                u" WHERE TI001=:TI001 AND TI002=:TI002"_s },
            { { u"TI001"_s, src.text(u"TI001"_s) }, { u"TI002"_s, src.text(u"TI002"_s) } });
        const billCreation::DueDates due = dueDatesOf(*this, src, terms, src.text(u"TI030"_s), database, 629);
        // Every amount of the return, negated.
        const double net = -src.number(u"TI011"_s), tax = -src.number(u"TI015"_s);
        // Unlike a receipt, a return takes its amounts from the source row and looks up only the
        // terms in the database. Because the signs are turned here once, the header and the line
        // below use the same values without negating again.
        const double localNet = -src.number(u"TI028"_s), localTax = -src.number(u"TI029"_s);
        const QString kind = src.text(u"TI009"_s);
        Values header = payableHeader(*this, type, other.value(1).toString(), due, other.value(6).toString());
        header << Values { { u"TA004"_s, src.text(u"TI004"_s) }, { u"TA005"_s, src.text(u"TI005"_s) },
            { u"TA006"_s, src.text(u"TI017"_s) }, { u"TA008"_s, src.text(u"TI006"_s) },
            { u"TA009"_s, src.number(u"TI007"_s) }, { u"TA010"_s, src.text(u"TI008"_s) },
            { u"TA011"_s, kind }, { u"TA012"_s, src.text(u"TI019"_s) }, { u"TA013"_s, src.text(u"TI020"_s) },
            { u"TA014"_s, src.text(u"TI018"_s) }, { u"TA015"_s, src.text(u"TI023"_s) },
            { u"TA016"_s, localNet }, { u"TA017"_s, localTax }, { u"TA028"_s, net }, { u"TA029"_s, tax },
            { u"TA032"_s, src.text(u"TI025"_s) }, { u"TA035"_s, FCREATOR },
            { u"TA036"_s, src.number(u"TI027"_s) }, { u"TA037"_s, localNet }, { u"TA038"_s, localTax },
            { u"TA039"_s, src.text(u"TI030"_s) } };
        const billCreation::BillKey bill { type, writeHeader(header) };
        insertPayableLine(*this,
            payableLine(*this, bill, u"0001"_s, u"2"_s, { src.text(u"TI001"_s), src.text(u"TI002"_s) },
                FConfirmDate, { withTax(kind, net, tax), net, tax, localNet, localTax }));
    });
}

// Bills a supplier document that has one amount, TH010, with the tax inside it. The net and tax
// are obtained from the "Tax" counter and the rate from "ExchangeRate"; the rest of the header is
// mostly constants, because the document has no such columns of its own.
bool TUpdateACPTA::doRMAI15(plat::db::Query &xQrySource)
{
    const Source src { xQrySource };
    return payableBranch(*this, xQrySource, { u"TI001", u"TI002" }, 2581, [&](const QVariantList &other) {
        const QString type = other.value(2).toString(), database = other.value(3).toString();
        const QString currency = other.value(4).toString(), termsCode = src.text(u"MA055"_s);
        const billCreation::PaymentTerms terms = billCreation::readTerms(*this,
            { u"select * from $$CMSNA CMSNA WHERE NA001='1' AND NA002=:NA002 "_s },
            { { u"NA002"_s, termsCode } });
        const billCreation::DueDates due = dueDatesOf(*this, src, terms, termsCode, database, 2550);
        // The amount includes its tax; net and tax stand in both currencies.
        const QVariantList split = billCreation::counterArray(u"Tax"_s,
            billCreation::counter(*this, u"Tax"_s,
                QVariantList { currency, src.number(u"TH010"_s), u"1"_s, other.value(5) }, database,
                { u"ACPTA"_s, 2470 }),
            2);
        // The counter answers the tax first and the net second, the reverse of the order in
        // BillLineAmounts. An amount of 105 that splits into tax 5 and net 100 arrives as [5,
        // 100].
        const double tax = split.at(0).toDouble(), net = split.at(1).toDouble();
        // The rate is recorded in TA009 but not applied to the amounts. Payable bills ask for it
        // with "O", whereas the receivable branches pass "I".
        const double rate = billCreation::counter(*this, u"ExchangeRate"_s,
            QVariantList { currency, u"O"_s, FConfirmDate }, database, { u"ACPTA"_s, 2493 })
                                .toDouble();
        Values header = payableHeader(*this, type, other.value(1).toString(), due, other.value(6).toString());
        // TA032 takes the first six characters of the confirm date, which is the year and month of
        // a date written as yyyymmdd. The tax kind is fixed at "1" to match the way the amount was
        // split above.
        header << Values { { u"TA004"_s, src.text(u"TH005"_s) }, { u"TA005"_s, QString() },
            { u"TA006"_s, src.text(u"MA005"_s) }, { u"TA008"_s, currency }, { u"TA009"_s, rate },
            { u"TA010"_s, src.text(u"MA030"_s) }, { u"TA011"_s, u"1"_s }, { u"TA012"_s, u"1"_s },
            { u"TA013"_s, u"N"_s }, { u"TA014"_s, QString() }, { u"TA015"_s, QString() }, { u"TA016"_s, net },
            { u"TA017"_s, tax }, { u"TA021"_s, QString() }, { u"TA022"_s, QString() },
            { u"TA023"_s, QString() }, { u"TA027"_s, 0 }, { u"TA028"_s, net }, { u"TA029"_s, tax },
            { u"TA030"_s, 0 }, { u"TA032"_s, FConfirmDate.left(6) }, { u"TA035"_s, FCREATOR },
            { u"TA036"_s, other.value(5).toDouble() }, { u"TA037"_s, net }, { u"TA038"_s, tax },
            { u"TA039"_s, termsCode }, { u"TA043"_s, 0 } };
        const billCreation::BillKey bill { type, writeHeader(header) };
        Values line
            = payableLine(*this, bill, u"0001"_s, u"C"_s, { src.text(u"TI001"_s), src.text(u"TI002"_s) },
                FConfirmDate, { src.number(u"TH010"_s), net, tax, net, tax });
        insertPayableLine(*this, line << Values { { u"TB011"_s, QString() } });
    });
}

bool TUpdateACPTA::doMOCI06(plat::db::Query &xQrySource)
{
    const Source src { xQrySource };
    return payableBranch(*this, xQrySource, { u"TI001", u"TI002" }, 1685, [&](const QVariantList &other) {
        const QString type = other.value(2).toString(), database = other.value(4).toString();
        // The branch is keyed by TI001 and TI002, but the stored amounts are read, and the bill
        // line is linked, by the header key TH001 and TH002.
        const billCreation::BillKey receipt { src.text(u"TH001"_s), src.text(u"TH002"_s) };
        // The amounts as stored on the receipt; 0 when it is gone.
        const StoredDocument stored = readStored(*this,
            { u"select * from $$MOCTH "_s, u"LEFT JOIN $$CMSNA  CMSNA ON NA001='1' AND NA002=TH033 "_s,
                u" WHERE TH001=:TH001 AND TH002=:TH002"_s },
            { { u"TH001"_s, receipt.type }, { u"TH002"_s, receipt.number } },
            { u"TH020"_s, u"TH027"_s, u"TH031"_s, u"TH032"_s });
        const billCreation::DueDates due
            = dueDatesOf(*this, src, stored.terms, src.text(u"TH033"_s), database, 1522);
        const double net = stored(u"TH027"_s), tax = stored(u"TH020"_s);
        // One set of amounts serves both the header and the line, so the two cannot drift apart.
        // The net and tax come from the stored receipt, while the tax kind TH015 that decides the
        // total comes from the source row.
        const BillLineAmounts amounts { withTax(src.text(u"TH015"_s), net, tax), net, tax, stored(u"TH031"_s),
            stored(u"TH032"_s) };
        Values header = payableHeader(*this, type, other.value(1).toString(), due, other.value(3).toString());
        const billCreation::BillKey bill { type,
            writeHeader(header << subcontractHeader(*this, src, false, amounts)) };
        insertPayableLine(*this, payableLine(*this, bill, u"0001"_s, u"3"_s, receipt, FConfirmDate, amounts));
    });
}

bool TUpdateACPTA::doMOCI07(plat::db::Query &xQrySource)
{
    const Source src { xQrySource };
    return payableBranch(*this, xQrySource, { u"TL001", u"TL002" }, 1997, [&](const QVariantList &other) {
        const QString type = other.value(4).toString(), database = other.value(6).toString();
        const billCreation::BillKey ret { src.text(u"TK001"_s), src.text(u"TK002"_s) };
        const billCreation::PaymentTerms terms = billCreation::readTerms(*this,
            { u"select CMSNA.* from $$MOCTK "_s, u"LEFT JOIN $$CMSNA  CMSNA ON NA001='1' AND NA002=TK032 "_s,
                u" WHERE TK001=:TK001 AND TK002=:TK002"_s },
            { { u"TK001"_s, ret.type }, { u"TK002"_s, ret.number } });
        const billCreation::DueDates due
            = dueDatesOf(*this, src, terms, src.text(u"TK032"_s), database, 1883);
        // The return's amounts negated; its rates keep their sign.
        const double net = -src.number(u"TK017"_s), tax = -src.number(u"TK019"_s);
        // withTax gets values that are already negated, so a return of 100 with tax 5 and kind "1"
        // has a total of -105. The local amounts are negated here, and subcontractHeader copies
        // them as they are.
        const BillLineAmounts amounts { withTax(src.text(u"TK014"_s), net, tax), net, tax,
            -src.number(u"TK030"_s), -src.number(u"TK031"_s) };
        Values header = payableHeader(*this, type, other.value(1).toString(), due, other.value(5).toString());
        const billCreation::BillKey bill { type,
            writeHeader(header << subcontractHeader(*this, src, true, amounts)) };
        insertPayableLine(*this, payableLine(*this, bill, u"0001"_s, u"4"_s, ret, FConfirmDate, amounts));
    });
}

bool TUpdateACPTA::doASTI23(plat::db::Query &xQrySource)
{
    const Source src { xQrySource };
    return payableBranch(*this, xQrySource, { u"TP001", u"TP002" }, 3034, [&](const QVariantList &other) {
        const QString type = other.value(2).toString(), database = other.value(4).toString();
        const QString currency = other.value(5).toString(), termsCode = src.text(u"TO012"_s);
        const int digits = plat::strToIntDef(other.value(3).toString(), 0);
        const billCreation::PaymentTerms terms = billCreation::readTerms(*this,
            { u" select * from $$CMSNA CMSNA  "_s, u" WHERE NA001='1' AND NA002=:TO012 "_s },
            { { u"TO012"_s, termsCode } });
        const billCreation::DueDates due = dueDatesOf(*this, src, terms, termsCode, database, 2845);

        // Three tests: the prepayment and its split need both keys of the
        // document it was made for, the header's subtraction TO025 untrimmed,
        // the offset line TO025 trimmed.
        const QString kind = src.text(u"TO020"_s);
        const double rate = src.number(u"TO009"_s);
        // The tax rate TO019 is kept in this structure and read again for TA036, so the offset and
        // the header use the same rate.
        const billCreation::OffsetSource offsetSource { kind, src.number(u"TO037"_s), src.number(u"TO038"_s),
            src.number(u"TO019"_s) };
        QString prepaymentDate, prepaymentAccount;
        billCreation::Offset offset;
        if (!src.blank(u"TO025"_s) && !src.blank(u"TO026"_s)) {
            // The first bill line that names the same document.
            if (lineUpdaters::open(*this, Query1,
                    { u"select * from $$ACPTB,$$ACPTA "_s,
                        u" WHERE TB005=:TB005 AND TB006=:TB006 AND TA001=TB001 AND TA002=TB002 "_s },
                    { { u"TB005"_s, src.text(u"TO025"_s) }, { u"TB006"_s, src.text(u"TO026"_s) } })) {
                // Both texts stay empty when no bill line names the document, and the offset line
                // is then written with a blank date and account. They have to be copied out now,
                // because Query1 is used again for the header.
                prepaymentDate = lineUpdaters::text(Query1, u"TA003"_s);
                prepaymentAccount = lineUpdaters::text(Query1, u"TB013"_s);
            }
            Query1.close();
            // The counter module has no "AstTax": "Tax" takes the same
            // arguments and answers [tax, net].
            offset = billCreation::offsetAmounts(*this, offsetSource, rate, rate, digits, currency, database,
                { u"ACPTA"_s, 2772 }, { u"ACPTA"_s, 2796 });
        }
        const bool headerOffset = !src.text(u"TO025"_s).isEmpty();
        // The local amounts come from the source row, less the offset. As with a purchase receipt,
        // the header holds the remainder and line "0001" the full amount.
        const double headerNet = src.number(u"TO031"_s) - (headerOffset ? offset.net : 0);
        const double headerTax = src.number(u"TO032"_s) - (headerOffset ? offset.tax : 0);

        Values header = payableHeader(*this, type, other.value(1).toString(), due, other.value(6).toString());
        header << Values { { u"TA004"_s, src.text(u"TO005"_s) }, { u"TA005"_s, src.text(u"TO006"_s) },
            { u"TA006"_s, src.text(u"TO017"_s) }, { u"TA008"_s, src.text(u"TO008"_s) }, { u"TA009"_s, rate },
            { u"TA010"_s, src.text(u"TO018"_s) }, { u"TA011"_s, kind }, { u"TA012"_s, src.text(u"TO022"_s) },
            { u"TA013"_s, u"N"_s }, { u"TA014"_s, src.text(u"TO021"_s) },
            { u"TA015"_s, src.text(u"TO023"_s) }, { u"TA016"_s, headerNet }, { u"TA017"_s, headerTax },
            { u"TA028"_s, src.number(u"TO029"_s) - (headerOffset ? offsetSource.amount : 0) },
            { u"TA029"_s, src.number(u"TO030"_s) - (headerOffset ? offsetSource.tax : 0) }, { u"TA030"_s, 0 },
            { u"TA032"_s, src.text(u"TO024"_s) }, { u"TA035"_s, FCREATOR },
            { u"TA036"_s, offsetSource.taxRate }, { u"TA037"_s, headerNet }, { u"TA038"_s, headerTax },
            { u"TA039"_s, termsCode } };
        const billCreation::BillKey bill { type, writeHeader(header) };

        Values line = payableLine(*this, bill, u"0001"_s, u"E"_s,
            { src.text(u"TO001"_s), src.text(u"TO002"_s) }, FConfirmDate,
            { withTax(kind, src.number(u"TO029"_s), src.number(u"TO030"_s)), src.number(u"TO029"_s),
                src.number(u"TO030"_s), src.number(u"TO031"_s), src.number(u"TO032"_s) });
        insertPayableLine(*this, line << Values { { u"TB013"_s, QString() } });
        if (src.blank(u"TO025"_s))
            return;
        // The offset line names the prepayment bill by TO035 and TO036, whereas TO025 and TO026
        // name the document that the prepayment was made for. The lookup above uses the second
        // pair, the line and the exchange difference the first.
        const billCreation::BillKey prepayment { src.text(u"TO035"_s), src.text(u"TO036"_s) };
        line = payableLine(*this, bill, u"0002"_s, u"A"_s, prepayment, prepaymentDate,
            { -withTax(kind, offsetSource.amount, offsetSource.tax), -offsetSource.amount, -offsetSource.tax,
                -offset.net, -offset.tax });
        insertPayableLine(*this, line << Values { { u"TB013"_s, prepaymentAccount } });

        // The difference against the prepayment bill's local totals, unrounded;
        // the statement is built for SQL Server only.
        if (!billCreation::openAdvanceHeader(*this, billCreation::payable(), prepayment, SQLType == dtMSSQL))
            return;
        // The absolute value makes the sign depend only on which side is larger. An offset of 3100
        // against a prepayment bill with 3000 in TA037 gives 100; an offset of 2900 gives -100.
        const double net = std::fabs(offset.net) - lineUpdaters::number(Query1, u"TA037"_s);
        const double tax = std::fabs(offset.tax) - lineUpdaters::number(Query1, u"TA038"_s);
        // No difference line is written when the prepayment has the same rate as this document,
        // even if the amounts differ, nor when both differences are exactly zero. A difference in
        // only one of net and tax is enough to write it.
        if (CompareFloat(lineUpdaters::number(Query1, u"TA009"_s), rate) == 0 || (net == 0 && tax == 0)) {
            Query1.close();
            return;
        }
        billCreation::differenceLine(*this, billCreation::payable(), bill, net, tax);
    });
}
