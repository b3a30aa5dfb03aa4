// The receivable bills written for the documents of other modules: deliveries
// (TXNCOPI08), sales returns (TXNCOPI09), repairs (TXNRMAI13) and counter
// reconciliation statements (TXNWSCI22). Each writes one unconfirmed bill
// (ACRTA) with its line "0001" (ACRTB); a delivery that offsets an advance bill
// adds the offset line "0002" and its exchange difference "0003".
#include "core/NumberUtils.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"
#include "platform/TrimText.h"
#include "posting/finance/BillCreation.h"
#include "posting/finance/FinanceSupport.h"
#include "posting/finance/FinanceUpdaters.h"

using namespace Qt::StringLiterals;

namespace {

using lineUpdaters::Values;

// The line of a delivery, its offset and a repair.
const QStringList kBillLine {
    u"INSERT INTO $$ACRTB (TB001 ,TB002 ,TB003 ,TB004 ,TB005,TB006 ,TB007,TB008 ,TB009 ,TB010,TB012 ,TB013 ,TB014,TB015 ,TB016 ,TB017 ,TB018,TB019 ,TB020 ,TB021, "_s,
    u" COMPANY ,CREATOR ,USR_GROUP ,CREATE_DATE ,FLAG ) "_s,
    u"VALUES (:TB001 ,:TB002 ,:TB003 ,:TB004 ,:TB005,:TB006 ,:TB007,:TB008 ,:TB009 ,:TB010,:TB012 ,:TB013 ,:TB014,:TB015,:TB016,:TB017 ,:TB018,:TB019 ,:TB020 ,:TB021, "_s,
    u" :COMPANY ,:CREATOR ,:USR_GROUP ,:CREATE_DATE ,1) "_s
};

// The line of a sales return and a counter statement: no TB013.
const QStringList kLineWithoutAccount {
    u"INSERT INTO $$ACRTB (TB001 ,TB002 ,TB003 ,TB004 ,TB005,TB006 ,TB007,TB008 ,TB009 ,TB010,TB012,TB014,TB015,TB016,TB017 ,TB018,TB019 ,TB020 ,TB021, "_s,
    u" COMPANY ,CREATOR ,USR_GROUP ,CREATE_DATE ,FLAG ) "_s,
    u"VALUES (:TB001 ,:TB002 ,:TB003 ,:TB004 ,:TB005,:TB006 ,:TB007,:TB008 ,:TB009 ,:TB010,:TB012,:TB014,:TB015,:TB016,:TB017 ,:TB018,:TB019 ,:TB020 ,:TB021, "_s,
    u" :COMPANY ,:CREATOR ,:USR_GROUP ,:CREATE_DATE ,1) "_s
};

using billCreation::Source;

// The values every line of the bill xType-xNumber shares: the source document
// (xKind, TB005, TB006), the date, no rate, no project and the audit columns.
Values lineValues(const TBaseUpdateUnit &xUnit, const QString &xType, const QString &xNumber,
    const QString &xSeq, const QString &xKind, const QString &xDocType, const QString &xDocNumber,
    const QString &xDate)
{
    // These are only part of what the INSERT binds. The branch still has to add TB009 and TB017 to
    // TB021, and for kBillLine also TB013, because the column list in the statement is fixed text
    // and does not adapt to the values.
    Values values { { u"TB001"_s, xType }, { u"TB002"_s, xNumber }, { u"TB003"_s, xSeq },
        { u"TB004"_s, xKind }, { u"TB005"_s, xDocType }, { u"TB006"_s, xDocNumber },
        { u"TB007"_s, QString() }, { u"TB008"_s, xDate }, { u"TB010"_s, 0 }, { u"TB012"_s, u"N"_s },
        { u"TB014"_s, 0 }, { u"TB015"_s, 1 }, { u"TB016"_s, QString() } };
    // FLAG is not among the values, since the INSERT statements of this file write it as a literal
    // 1. The payable bills, whose statements are built from their values, add it to the list
    // instead.
    return values << lineUpdaters::auditValues(xUnit);
}

// The header columns every bill of this file writes alike; a branch's own
// value of a column set here comes later and replaces it.
Values commonHeader(const TBaseUpdateUnit &xUnit, const QString &xType, const QString &xNumber,
    const billCreation::DueDates &xDue, const QString &xSignOff)
{
    // TA035 is the one column set here that a branch replaces: the counter statement puts TF003 in
    // it. Dates 0 and 1 go to TA020 and TA021, dates 2 and 3 to TA044 and TA045.
    Values values { { u"TA001"_s, xType }, { u"TA002"_s, xNumber }, { u"TA003"_s, xUnit.FConfirmDate },
        { u"TA013"_s, u"N"_s }, { u"TA020"_s, xDue.dates[0] }, { u"TA021"_s, xDue.dates[1] },
        { u"TA025"_s, u"N"_s }, { u"TA026"_s, u"N"_s }, { u"TA027"_s, u"N"_s }, { u"TA034"_s, 0 },
        { u"TA035"_s, QString() }, { u"TA037"_s, 0 }, { u"TA038"_s, xUnit.FConfirmDate },
        { u"TA044"_s, xDue.dates[2] }, { u"TA045"_s, xDue.dates[3] }, { u"TA046"_s, xDue.discountRate },
        { u"TA048"_s, xSignOff }, { u"TA049"_s, u"N"_s }, { u"TA053"_s, u"N"_s } };
    return values << lineUpdaters::auditValues(xUnit);
}

// A customer billed through its head office: MA066 "Y" and a head office named.
bool billsHeadOffice(const QString &xMA066, const QString &xMA065)
{
    // Both conditions are needed. With "Y" but only spaces in MA065, the customer is billed
    // directly, so the bill cannot end up with a blank customer code from this choice.
    return xMA066 == u"Y"_s && !plat::trim(xMA065).isEmpty();
}

// A receivable branch with the skip test (see billCreation::skippingBranch).
bool skippingBranch(TBaseUpdateUnit &xUnit, plat::db::Query &xSource,
    std::initializer_list<const char16_t *> xKeys, const billCreation::Alert &xAlert,
    const std::function<void(const QVariantList &)> &xBody)
{
    return billCreation::skippingBranch(xUnit, billCreation::receivable(), xSource, xKeys, xAlert, xBody);
}

} // namespace

// Rereads the invoice columns, works out the due dates, reads the advance when there is one, and
// then writes the header before its lines. As with a purchase receipt, the header holds what is
// left after the offset and line "0001" the full delivery.
bool TUpdateACRTA::doCOPI08(plat::db::Query &xQrySource)
{
    const Source src { xQrySource };
    return skippingBranch(*this, xQrySource, { u"TG001", u"TG002" }, { u"ACRTA"_s, 991 }, [&](const QVariantList &other) {
        // The meaning of each position belongs to this call alone: 1 is the bill number, 4 the
        // type, 5 the local decimals, 6 the currency, 7 the database and 8 the value for TA048. A
        // sales return has the same type and database positions but takes TA048 from 6.
        const QString type = other.value(4).toString(), signOff = other.value(8).toString();
        const QString currency = other.value(6).toString(), database = other.value(7).toString();
        const int digits = plat::strToIntDef(other.value(5).toString(), 0);
        const QString tg001 = src.text(u"TG001"_s), tg002 = src.text(u"TG002"_s);
        // The same two values serve both the header lookup and the terms lookup, since each
        // statement uses the parameters TG001 and TG002.
        const Values key { { u"TG001"_s, tg001 }, { u"TG002"_s, tg002 } };
        // The invoice columns as the run stored them on the header.
        QString tg014, tg021, tg038;
        // When the delivery is not found, the three texts stay empty and the bill is still
        // written, with TA015, TA016 and TA032 blank.
        if (lineUpdaters::open(*this, Query1,
                { u"select * from $$COPTG"_s, u" where TG001=:TG001 AND TG002=:TG002 "_s }, key)) {
            tg014 = lineUpdaters::text(Query1, u"TG014"_s);
            tg021 = lineUpdaters::text(Query1, u"TG021"_s);
            tg038 = lineUpdaters::text(Query1, u"TG038"_s);
        }
        Query1.close();
        // This one answer decides two things that must agree: whose closing day starts the due
        // dates, MA043B for the head office or MA043A for the customer, and whose code goes into
        // TA004.
        const bool headOffice = billsHeadOffice(src.text(u"MA066"_s), src.text(u"MA065"_s));
        // Only a closing day is passed here, with no number of months, unlike the payable bills,
        // which add the supplier's MA034.
        const QString start = billCreation::startDate(
            FConfirmDate, src.text(headOffice ? u"MA043B"_s : u"MA043A"_s), billCreation::receivable());
        const billCreation::PaymentTerms terms = billCreation::readTerms(*this,
            { u"select CMSNA.* from $$COPTG "_s, u"LEFT JOIN $$CMSNA CMSNA ON NA001='2' AND NA002=TG047 "_s,
                u" WHERE TG001=:TG001 AND TG002=:TG002"_s },
            key);
        const billCreation::DueDates due = billCreation::dueDates(
            *this, start, terms, src.text(u"TG047"_s), database, { u"ACPTA"_s, 629 });

        // The offset lines follow the order columns, both trimmed; the header
        // follows TG048 alone, untrimmed.
        const bool offsetLines = !src.blank(u"TG048"_s) && !src.blank(u"TG049"_s);
        const bool headerOffset = !src.text(u"TG048"_s).isEmpty();
        // The order is tax kind, offset amount, offset tax and tax rate. The kind and the rate are
        // those of the delivery itself and are used again for TA012 and TA040, so the offset is
        // split on the same basis as the bill.
        const billCreation::OffsetSource offsetSource { src.text(u"TG017"_s), src.number(u"TG052"_s),
            src.number(u"TG053"_s), src.number(u"TG044"_s) };
        const billCreation::BillKey advanceKey { src.text(u"TG050"_s), src.text(u"TG051"_s) };
        billCreation::Advance advance;
        billCreation::Offset offset;
        if (offsetLines) {
            // The advance bill is found by TG050 and TG051, not by the order columns TG048 and
            // TG049 that switch the offset on. Its date and account are kept for line "0002".
            advance = billCreation::readAdvance(
                *this, billCreation::receivable(), advanceKey.type, advanceKey.number);
            // The advance's rate fills both rate places, so the delivery's own rate TG012 does not
            // enter this step. TG012 is passed to exchangeDifference at the end instead.
            offset = billCreation::offsetAmounts(*this, offsetSource, advance.rate, advance.rate, digits,
                currency, database, { u"ACPTA"_s, 664 }, { u"ACPTA"_s, 693 });
        }
        // A delivery of 3000 in local currency with an offset of 1000 gives a header of 2000. The
        // header writes this result twice, to TA017 and to TA041, and the tax likewise to TA018
        // and TA042.
        const double localNet = src.number(u"TG045"_s) - (headerOffset ? offset.net : 0);
        const double localTax = src.number(u"TG046"_s) - (headerOffset ? offset.tax : 0);
        const bool included = offsetSource.kind == u"1"_s;

        Values header = commonHeader(*this, type, other.value(1).toString(), due, signOff);
        // TA004 is the billed party, which may be the head office, while the other columns still
        // describe the delivery. TA029 and TA030 subtract the offset in the document's currency,
        // and TA017 and TA018 subtract it in local currency.
        header << Values { { u"TA004"_s, headOffice ? src.text(u"MA065"_s) : src.text(u"TG004"_s) },
            { u"TA005"_s, src.text(u"TG026"_s) }, { u"TA006"_s, src.text(u"TG010"_s) },
            { u"TA007"_s, src.text(u"TG015"_s) }, { u"TA008"_s, src.text(u"TG007"_s) },
            { u"TA009"_s, src.text(u"TG011"_s) }, { u"TA010"_s, src.number(u"TG012"_s) },
            { u"TA011"_s, src.text(u"TG016"_s) }, { u"TA012"_s, offsetSource.kind },
            { u"TA014"_s, src.text(u"TG031"_s) }, { u"TA015"_s, tg014 }, { u"TA016"_s, tg021 },
            { u"TA017"_s, localNet }, { u"TA018"_s, localTax }, { u"TA019"_s, src.text(u"TG030"_s) },
            { u"TA022"_s, src.text(u"TG020"_s) },
            { u"TA029"_s, src.number(u"TG013"_s) - (headerOffset ? offsetSource.amount : 0) },
            { u"TA030"_s, src.number(u"TG025"_s) - (headerOffset ? offsetSource.tax : 0) },
            { u"TA032"_s, tg038 }, { u"TA033"_s, src.text(u"TG039"_s) }, { u"TA036"_s, src.text(u"TG040"_s) },
            { u"TA039"_s, FCREATOR }, { u"TA040"_s, offsetSource.taxRate }, { u"TA041"_s, localNet },
            { u"TA042"_s, localTax }, { u"TA043"_s, src.text(u"TG047"_s) } };
        // The statement is fixed text, so a new header column has to be added in three places: the
        // values above, the column list and the VALUES list, in the same position in both lists.
        // The returned number is kept because the lines below are written under it.
        FWrittenBillNo = billCreation::insertHeader(*this, Query1,
            { u"INSERT INTO $$ACRTA (TA001 ,TA002 ,TA003 ,TA004 ,TA005,TA006 ,TA007,TA008 ,TA009 ,TA010,TA011 , "_s,
                u"   TA012 ,TA013 ,TA014 ,TA015,TA016 ,TA017 ,TA018 ,TA019 ,TA020,TA021 ,TA022,TA025, "_s,
                u" TA026 ,TA027,TA029,TA030,TA032,TA033,TA034,TA035,TA036,TA037,TA038,TA039,TA040,TA041,TA042,TA043,TA044,TA045,TA046,TA048,TA049,TA053,  "_s,
                u" COMPANY ,CREATOR ,USR_GROUP ,CREATE_DATE ,FLAG ) "_s,
                u"VALUES (:TA001 ,:TA002 ,:TA003 ,:TA004 ,:TA005,:TA006 ,:TA007,:TA008 ,:TA009 ,:TA010,:TA011 , "_s,
                u"   :TA012 ,:TA013 ,:TA014 ,:TA015,:TA016 ,:TA017 ,:TA018 ,:TA019 ,:TA020,:TA021 ,:TA022,:TA025, "_s,
                u" :TA026 ,:TA027,:TA029,:TA030,:TA032,:TA033,:TA034,:TA035,:TA036,:TA037,:TA038,:TA039,:TA040,:TA041,:TA042,:TA043,:TA044,:TA045,:TA046,:TA048,:TA049,:TA053, "_s,
                u" :COMPANY ,:CREATOR ,:USR_GROUP ,:CREATE_DATE ,1) "_s },
            header);

        // Read once because the delivery line and its offset line must carry the same TB021.
        const QString department = src.text(u"TG005"_s);
        Values line = lineValues(*this, type, FWrittenBillNo, u"0001"_s, u"1"_s, tg001, tg002, FConfirmDate);
        // TB009 includes the tax only for kind "1". With TG013 = 100 and TG025 = 5 it is 105 for
        // that kind and 100 otherwise, while TB017 and TB018 hold 100 and 5 in both cases. The
        // offset is not taken off here.
        line << Values { { u"TB009"_s, src.number(u"TG013"_s) + (included ? src.number(u"TG025"_s) : 0) },
            { u"TB013"_s, QString() }, { u"TB017"_s, src.number(u"TG013"_s) },
            { u"TB018"_s, src.number(u"TG025"_s) }, { u"TB019"_s, src.number(u"TG045"_s) },
            { u"TB020"_s, src.number(u"TG046"_s) }, { u"TB021"_s, department } };
        lineUpdaters::exec(*this, Query2, kBillLine, line);
        if (!offsetLines)
            return;
        // The list is replaced as a whole, so nothing of line "0001" carries over. TB005, TB006
        // and TB008 now name the advance bill and its date in place of the delivery.
        line = lineValues(
            *this, type, FWrittenBillNo, u"0002"_s, u"5"_s, advanceKey.type, advanceKey.number, advance.date);
        // The whole bracket is negated, so the tax turns sign along with the amount. An offset of
        // 50 with tax 2.5 and tax included gives -52.5; with any other kind it gives -50. TB013
        // gets the advance's account, where the delivery line leaves it blank.
        line << Values { { u"TB009"_s, -(offsetSource.amount + (included ? offsetSource.tax : 0)) },
            { u"TB013"_s, advance.account }, { u"TB017"_s, -offsetSource.amount },
            { u"TB018"_s, -offsetSource.tax }, { u"TB019"_s, -offset.net }, { u"TB020"_s, -offset.tax },
            { u"TB021"_s, department } };
        lineUpdaters::exec(*this, Query2, kBillLine, line);
        // Runs after line "0002", whose offset it compares with the advance bill. It gets the
        // delivery's rate TG012 and the local decimals, neither of which the offset structure
        // itself holds.
        billCreation::exchangeDifference(*this, billCreation::receivable(), { type, FWrittenBillNo },
            advanceKey, offset, offsetSource, src.number(u"TG012"_s), digits);
    });
}

// Bills a sales return as a negative receivable with a single line and no offset. The terms and
// the billed party are found as for a delivery, with TI039 as the terms code.
bool TUpdateACRTA::doCOPI09(plat::db::Query &xQrySource)
{
    const Source src { xQrySource };
    return skippingBranch(
        *this, xQrySource, { u"TI001", u"TI002" }, { u"ACRTA"_s, 1335 }, [&](const QVariantList &other) {
            const QString type = other.value(4).toString(), database = other.value(7).toString();
            const bool headOffice = billsHeadOffice(src.text(u"MA066"_s), src.text(u"MA065"_s));
            const QString start = billCreation::startDate(
                FConfirmDate, src.text(headOffice ? u"MA043B"_s : u"MA043A"_s), billCreation::receivable());
            const billCreation::PaymentTerms terms = billCreation::readTerms(*this,
                { u"select CMSNA.* from $$COPTI "_s,
                    u"LEFT JOIN $$CMSNA CMSNA ON NA001='2' AND NA002=TI039 "_s,
                    u" WHERE TI001=:TI001 AND TI002=:TI002"_s },
                { { u"TI001"_s, src.text(u"TI001"_s) }, { u"TI002"_s, src.text(u"TI002"_s) } });
            const billCreation::DueDates due = billCreation::dueDates(
                *this, start, terms, src.text(u"TI039"_s), database, { u"ACPTA"_s, 629 });
            // Every amount of the return, negated.
            const double amount = -src.number(u"TI010"_s), tax = -src.number(u"TI011"_s);
            // The signs are turned once, before the header is built, so header and line share the
            // same negative values. The rates TI009 and TI036 are read separately and keep their
            // sign.
            const double localAmount = -src.number(u"TI037"_s), localTax = -src.number(u"TI038"_s);
            Values header
                = commonHeader(*this, type, other.value(1).toString(), due, other.value(6).toString());
            // TA004 follows the head office choice made above. TA033 and TA036 get no value in
            // this branch, and the INSERT below does not name them either, so one cannot be added
            // without the other.
            header << Values { { u"TA004"_s, headOffice ? src.text(u"MA065"_s) : src.text(u"TI004"_s) },
                { u"TA005"_s, src.text(u"TI022"_s) }, { u"TA006"_s, src.text(u"TI007"_s) },
                { u"TA007"_s, src.text(u"TI015"_s) }, { u"TA008"_s, src.text(u"TI021"_s) },
                { u"TA009"_s, src.text(u"TI008"_s) }, { u"TA010"_s, src.number(u"TI009"_s) },
                { u"TA011"_s, src.text(u"TI012"_s) }, { u"TA012"_s, src.text(u"TI013"_s) },
                { u"TA014"_s, src.text(u"TI027"_s) }, { u"TA015"_s, src.text(u"TI014"_s) },
                { u"TA016"_s, src.text(u"TI017"_s) }, { u"TA017"_s, localAmount }, { u"TA018"_s, localTax },
                { u"TA019"_s, u"N"_s }, { u"TA022"_s, src.text(u"TI020"_s) }, { u"TA029"_s, amount },
                { u"TA030"_s, tax }, { u"TA032"_s, src.text(u"TI033"_s) }, { u"TA039"_s, FCREATOR },
                { u"TA040"_s, src.number(u"TI036"_s) }, { u"TA041"_s, localAmount }, { u"TA042"_s, localTax },
                { u"TA043"_s, src.text(u"TI039"_s) } };
            FWrittenBillNo = billCreation::insertHeader(*this, Query1,
                { u" INSERT INTO $$ACRTA (TA001 ,TA002 ,TA003 ,TA004 ,TA005,TA006 ,TA007,TA008 ,TA009 ,TA010,TA011 , "_s,
                    u" TA012 ,TA013 ,TA014 ,TA015,TA016 ,TA017 ,TA018 ,TA019 ,TA020,TA021 ,TA025, "_s,
                    u" TA022, "_s,
                    u" TA026 ,TA027,TA029,TA030,TA032,TA034,TA035,TA037,TA038,TA039,TA040,TA041,TA042,TA043,TA044,TA045,TA046,TA048,TA049,TA053, "_s,
                    u" COMPANY ,CREATOR ,USR_GROUP ,CREATE_DATE ,FLAG ) "_s,
                    u" VALUES (:TA001 ,:TA002 ,:TA003 ,:TA004 ,:TA005,:TA006 ,:TA007,:TA008 ,:TA009 ,:TA010,:TA011 , "_s,
                    u" :TA012 ,:TA013 ,:TA014 ,:TA015,:TA016 ,:TA017 ,:TA018 ,:TA019 ,:TA020,:TA021 ,:TA025, "_s,
                    u" :TA022, "_s,
                    u" :TA026 ,:TA027,:TA029,:TA030,:TA032,:TA034,:TA035,:TA037,:TA038,:TA039,:TA040,:TA041,:TA042,:TA043,:TA044,:TA045,:TA046,:TA048,:TA049,:TA053, "_s,
                    u" :COMPANY ,:CREATOR ,:USR_GROUP ,:CREATE_DATE ,1) "_s },
                header);
            Values line = lineValues(*this, type, FWrittenBillNo, u"0001"_s, u"2"_s, src.text(u"TI001"_s),
                src.text(u"TI002"_s), FConfirmDate);
            // Adding works for the negated values too: -100 with tax -5 gives -105 when TI013 is
            // "1" and -100 otherwise.
            line << Values { { u"TB009"_s, amount + (src.text(u"TI013"_s) == u"1"_s ? tax : 0) },
                { u"TB017"_s, amount }, { u"TB018"_s, tax }, { u"TB019"_s, localAmount },
                { u"TB020"_s, localTax }, { u"TB021"_s, src.text(u"TI005"_s) } };
            // This branch sets no TB013, so it needs the statement that leaves that column out.
            // kBillLine would have a parameter without a value.
            lineUpdaters::exec(*this, Query2, kLineWithoutAccount, line);
        });
}

bool TUpdateACRTA::doRMAI13(plat::db::Query &xQrySource)
{
    const Source src { xQrySource };
    // The last position used is 9, which fills TA048. A shorter list would not fail by itself,
    // since a missing position reads as an empty string, so the length is tested before the branch
    // starts and writes anything.
    if (FOtherVar.toList().size() < 10)
        throw plat::Error(u"TUpdateACRTA: a repair's bill takes ten other values"_s);
    return skippingBranch(
        *this, xQrySource, { u"TC001", u"TC002" }, { u"ACRTA"_s, 2015 }, [&](const QVariantList &other) {
            const QString type = other.value(4).toString(), currency = other.value(6).toString();
            const QString database = other.value(7).toString();
            const bool headOffice = billsHeadOffice(src.text(u"MA066"_s), src.text(u"MA065"_s));
            // The collector named in MA085 wins, and MA016 is used only when it is empty. The
            // column names are parameters so that the same rule serves the customer and the head
            // office.
            auto collector = [&src](const QString &xCollector, const QString &xSalesperson) {
                return src.text(xCollector).isEmpty() ? src.text(xSalesperson) : src.text(xCollector);
            };
            const QString customer = headOffice ? src.text(u"MA065"_s) : src.text(u"TC007"_s);
            // The columns ending in "_1" are used when the head office is billed, so the collector
            // always belongs to the party that goes into TA004.
            const QString collectedBy
                = headOffice ? collector(u"MA085_1"_s, u"MA016_1"_s) : collector(u"MA085"_s, u"MA016"_s);
            const QString start = billCreation::startDate(
                FConfirmDate, src.text(headOffice ? u"MA043B"_s : u"MA043A"_s), billCreation::receivable());
            // The terms code is MA083 even when the head office is billed; only the closing day,
            // the customer code and the collector change with that choice.
            const QString termsCode = src.text(u"MA083"_s);
            const billCreation::PaymentTerms terms = billCreation::readTerms(*this,
                { u"select * from $$CMSNA "_s, u" where NA001='2' AND NA002=:NA002 "_s },
                { { u"NA002"_s, termsCode } });
            const billCreation::DueDates due
                = billCreation::dueDates(*this, start, terms, termsCode, database, { u"ACRTA"_s, 1898 });
            // The rate is looked up for the confirm date and recorded in TA010. It does not
            // convert anything: the same amount and tax go to TA017, TA029 and TA041 and to their
            // tax columns whatever the rate is.
            const double rate = billCreation::counter(*this, u"ExchangeRate"_s,
                QVariantList { currency, u"I"_s, FConfirmDate }, database, { u"ACPTA"_s, 1905 })
                                    .toDouble();
            // The document's amounts stand in both currencies.
            const double amount = src.number(u"TC049"_s), tax = src.number(u"TC050"_s);
            // The value for TA048 comes from position 9 here, not from 6 or 8 as for the return
            // and the delivery.
            Values header
                = commonHeader(*this, type, other.value(1).toString(), due, other.value(9).toString());
            header << Values { { u"TA004"_s, customer }, { u"TA005"_s, collectedBy },
                { u"TA006"_s, QString() }, { u"TA007"_s, src.text(u"TC038"_s) },
                { u"TA008"_s, src.text(u"TC036"_s) }, { u"TA009"_s, currency }, { u"TA010"_s, rate },
                { u"TA011"_s, src.text(u"TC039"_s) }, { u"TA012"_s, src.text(u"TC051"_s) },
                { u"TA014"_s, u"N"_s }, { u"TA015"_s, src.text(u"TC043"_s) },
                { u"TA016"_s, src.text(u"TC044"_s) }, { u"TA017"_s, amount }, { u"TA018"_s, tax },
                { u"TA019"_s, u"N"_s }, { u"TA029"_s, amount }, { u"TA030"_s, tax },
                { u"TA032"_s, src.text(u"TC045"_s) }, { u"TA033"_s, QString() }, { u"TA036"_s, QString() },
                { u"TA039"_s, QString() }, { u"TA040"_s, src.number(u"TC046"_s) }, { u"TA041"_s, amount },
                { u"TA042"_s, tax }, { u"TA043"_s, termsCode } };
            FWrittenBillNo = billCreation::insertHeader(*this, Query1,
                { u"INSERT INTO $$ACRTA (TA001 ,TA002 ,TA003 ,TA004 ,TA005,TA006 ,TA007,TA008 ,TA009 ,TA010,TA011 , "_s,
                    u"   TA012 ,TA013 ,TA014 ,TA015,TA016 ,TA017 ,TA018 ,TA019 ,TA020,TA021 ,TA025, "_s,
                    u" TA026 ,TA027,TA029,TA030,TA032,TA033,TA034,TA035,TA036,TA037,TA038,TA039,TA040,TA041,TA042,TA043,TA044,TA045,TA046,TA048,TA049,TA053,  "_s,
                    u" COMPANY ,CREATOR ,USR_GROUP ,CREATE_DATE ,FLAG ) "_s,
                    u"VALUES (:TA001 ,:TA002 ,:TA003 ,:TA004 ,:TA005,:TA006 ,:TA007,:TA008 ,:TA009 ,:TA010,:TA011 , "_s,
                    u"   :TA012 ,:TA013 ,:TA014 ,:TA015,:TA016 ,:TA017 ,:TA018 ,:TA019 ,:TA020,:TA021 ,:TA025, "_s,
                    u" :TA026 ,:TA027,:TA029,:TA030,:TA032,:TA033,:TA034,:TA035,:TA036,:TA037,:TA038,:TA039,:TA040,:TA041,:TA042,:TA043,:TA044,:TA045,:TA046,:TA048,:TA049,:TA053, "_s,
                    u" :COMPANY ,:CREATOR ,:USR_GROUP ,:CREATE_DATE ,1) "_s },
                header);
            Values line = lineValues(*this, type, FWrittenBillNo, u"0001"_s, u"7"_s, src.text(u"TC001"_s),
                src.text(u"TC002"_s), FConfirmDate);
            // TB009 is the document's own TC031 and is not computed from the amount, the tax and
            // the tax kind as it is for a delivery. TB013 is set to blank because kBillLine binds
            // it.
            line << Values { { u"TB009"_s, src.number(u"TC031"_s) }, { u"TB013"_s, QString() },
                { u"TB017"_s, amount }, { u"TB018"_s, tax }, { u"TB019"_s, amount }, { u"TB020"_s, tax },
                { u"TB021"_s, src.text(u"TC017"_s) } };
            lineUpdaters::exec(*this, Query2, kBillLine, line);
        });
}

// Bills a counter statement by calling billCreation::run directly, without the skip test of the
// other branches. It looks up the customer, the decimals and the terms itself, and has the tax
// split calculated instead of copying it from the document.
bool TUpdateACRTA::doWSCI22(plat::db::Query &xQrySource)
{
    const Source src { xQrySource };
    StartMsg(u"ACRTA"_s, finance::keyOf(xQrySource, { u"TF001", u"TF002" }));
    const QVariantList other = FOtherVar.toList();
    // The list starts differently here: the type is at 1 and the bill number at 2, whereas the
    // other branches have the number at 1. Code copied from one of them would mix up the two.
    const QString type = other.value(1).toString(), currency = other.value(3).toString();
    const QString database = other.value(5).toString();
    // Neither "@@" nor the action is looked at: an un-confirm writes a bill too.
    return billCreation::run(*this, {}, [&] {
        // The customer starts as TF046 and changes only when a head office takes over. If the
        // customer record is missing, TF046 is still billed, with a blank collector and a blank
        // terms code.
        QString customer = src.text(u"TF046"_s), collectedBy, termsCode;
        if (lineUpdaters::open(*this, Query1,
                { u"select A.MA065 AS AMA065,A.MA066 AS AMA066,A.MA083 AS AMA083,A.MA085 AS AMA085,A.MA010 AS AMA010,A.MA003 AS AMA003,A.MA037 AS AMA037,A.MA016 AS AMA016, "_s,
                    u"  B.MA083 AS BMA083, B.MA085 AS BMA085,B.MA010 AS BMA010,B.MA003 AS BMA003,B.MA037 AS BMA037,B.MA016 AS BMA016 from $$COPMA A  "_s,
                    u"LEFT JOIN $$COPMA B ON A.MA065=B.MA001 "_s, u" WHERE A.MA001=:MA001 "_s },
                { { u"MA001"_s, customer } })) {
            // Reads the current row of Query1, so it is only of use inside this block, before the
            // close.
            auto text = [this](const QString &xColumn) { return lineUpdaters::text(Query1, xColumn); };
            const bool headOffice = text(u"AMA066"_s) == u"Y"_s && !text(u"AMA065"_s).isEmpty();
            // The query returns the customer's columns as A and the head office's as B, so the
            // prefix switches the collector lookup to the right party. The join is a LEFT JOIN: a
            // head office code without a record of its own still replaces the customer, and its
            // collector reads blank.
            const QString prefix = headOffice ? u"B"_s : u"A"_s;
            if (headOffice)
                customer = text(u"AMA065"_s);
            collectedBy
                = text(prefix + u"MA085"_s).isEmpty() ? text(prefix + u"MA016"_s) : text(prefix + u"MA085"_s);
            // The terms are the customer's own, with "A" fixed in place of the prefix, even when
            // the head office is billed.
            termsCode = text(u"AMA083"_s);
        }
        Query1.close();
        // The decimals stay text because they are passed on as such to CalcTaxAmounts. A currency
        // without a CMSMF record falls back to "0" for both.
        QString unitDigits = u"0"_s, localDigits = u"0"_s;
        if (lineUpdaters::open(*this, Query1,
                { u"select MF004,MF005 from $$CMSMF CMSMF "_s, u" WHERE MF001=:MF001 "_s },
                { { u"MF001"_s, currency } })) {
            unitDigits = lineUpdaters::text(Query1, u"MF004"_s);
            localDigits = lineUpdaters::text(Query1, u"MF005"_s);
        }
        Query1.close();
        const billCreation::PaymentTerms terms = billCreation::readTerms(*this,
            { u"select CMSNA.* from $$CMSNA CMSNA "_s, u" WHERE NA001='2' AND NA002=:NA002 "_s },
            { { u"NA002"_s, termsCode } });
        // The due dates count from the confirm date itself. No closing day is applied, so the head
        // office choice has no effect on them.
        const billCreation::DueDates due
            = billCreation::dueDates(*this, FConfirmDate, terms, termsCode, database, { u"ACRTA"_s, 2344 });
        const double rate = billCreation::counter(
            *this, u"ExchangeRate"_s, QVariantList { currency, u"I"_s, FConfirmDate }, database, {})
                                .toDouble();
        // Tax kind "2" is split as tax-included.
        const QString kind = src.text(u"TF041"_s);
        QVariantList split;
        // The document's currency is passed in both currency places, and the result comes back
        // through split. Only the kind given to the calculation is changed; the header still
        // stores the original one in TA012.
        CalcTaxAmounts(QVariantList { currency, currency, src.number(u"TF042"_s),
                           kind == u"1"_s || kind == u"2"_s ? u"1"_s : kind, rate, unitDigits, localDigits,
                           src.number(u"TF006"_s) },
            split);
        // The order is net, tax, local net, local tax, so the net comes first, unlike the "Tax"
        // counter of the payable bills. A result with fewer entries gives 0 for the missing ones.
        const double net = split.value(0).toDouble(), tax = split.value(1).toDouble();
        const double localNet = split.value(2).toDouble(), localTax = split.value(3).toDouble();
        Values header = commonHeader(*this, type, other.value(2).toString(), due, other.value(4).toString());
        // TA017 and TA018 are copied from the statement's TF023 and TF024, while TA029, TA030,
        // TA041 and TA042 hold the calculated split. TA035 replaces the blank that commonHeader
        // has set.
        header << Values { { u"TA004"_s, customer }, { u"TA005"_s, collectedBy }, { u"TA006"_s, QString() },
            { u"TA007"_s, src.text(u"TF028"_s) }, { u"TA008"_s, src.text(u"TF029"_s) },
            { u"TA009"_s, currency }, { u"TA010"_s, rate }, { u"TA011"_s, src.text(u"TF040"_s) },
            { u"TA012"_s, kind }, { u"TA014"_s, u"N"_s }, { u"TA015"_s, src.text(u"TF026"_s) },
            { u"TA016"_s, src.text(u"TF027"_s) }, { u"TA017"_s, src.number(u"TF023"_s) },
            { u"TA018"_s, src.number(u"TF024"_s) }, { u"TA019"_s, u"N"_s }, { u"TA022"_s, QString() },
            { u"TA023"_s, QString() }, { u"TA024"_s, QString() }, { u"TA028"_s, 0 }, { u"TA029"_s, net },
            { u"TA030"_s, tax }, { u"TA031"_s, 0 }, { u"TA032"_s, src.text(u"TF044"_s) },
            { u"TA033"_s, QString() }, { u"TA035"_s, src.text(u"TF003"_s) }, { u"TA036"_s, QString() },
            { u"TA039"_s, QString() }, { u"TA040"_s, src.number(u"TF042"_s) }, { u"TA041"_s, localNet },
            { u"TA042"_s, localTax }, { u"TA043"_s, termsCode } };
        FWrittenBillNo = billCreation::insertHeader(*this, Query1,
            { u"INSERT INTO $$ACRTA (TA001,TA002,TA003,TA004,TA005,TA006,TA007,TA008,TA009,TA010,TA011,TA012,TA013,TA014,"_s,
                u" TA015,TA016,TA017,TA018,TA019,TA020,TA021,TA022,TA023,TA024,TA025,TA026,TA027,TA028,TA029,TA030,"_s,
                u" TA031,TA032,TA033,TA034,TA035,TA036,TA037,TA038,TA039,TA040,TA041,TA042,TA043,TA044,TA045,TA046,"_s,
                u" TA048,TA049,TA053,COMPANY,CREATOR,USR_GROUP,CREATE_DATE,FLAG) "_s,
                u" VALUES (:TA001,:TA002,:TA003,:TA004,:TA005,:TA006,:TA007,:TA008,:TA009,:TA010,:TA011,:TA012,:TA013,:TA014,"_s,
                u" :TA015,:TA016,:TA017,:TA018,:TA019,:TA020,:TA021,:TA022,:TA023,:TA024,:TA025,:TA026,:TA027,:TA028,:TA029,:TA030,"_s,
                u" :TA031,:TA032,:TA033,:TA034,:TA035,:TA036,:TA037,:TA038,:TA039,:TA040,:TA041,:TA042,:TA043,:TA044,:TA045,:TA046,"_s,
                u" :TA048,:TA049,:TA053,:COMPANY,:CREATOR,:USR_GROUP,:CREATE_DATE,1) "_s },
            header);
        Values line = lineValues(*this, type, FWrittenBillNo, u"0001"_s, u"A"_s, src.text(u"TF001"_s),
            src.text(u"TF002"_s), FConfirmDate);
        // For kind "2" the line shows the net, since its tax was taken out of the amount: TF006 =
        // 105 with tax 5 gives 100. For the other kinds TB009 is TF006 unchanged, so kind "1"
        // shows 105 beside a net of 100.
        line << Values { { u"TB009"_s, kind == u"2"_s ? net : src.number(u"TF006"_s) }, { u"TB017"_s, net },
            { u"TB018"_s, tax }, { u"TB019"_s, localNet }, { u"TB020"_s, localTax },
            { u"TB021"_s, QString() } };
        lineUpdaters::exec(*this, Query2, kLineWithoutAccount, line);
    });
}
