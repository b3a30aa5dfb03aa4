/*
 * Turns the joined rows of one staged invoice into the Main, Details and Amount sections of its
 * XML. Header columns (WC...) are read from the first row, line columns (WD...) row by row, so the
 * rows are walked forward for the lines and rewound before the amounts. The staged values are
 * passed on as they are; no total is recalculated or checked against the lines.
 */
#include "upload/C0401Message.h"

using namespace Qt::StringLiterals;

// The rows must all belong to one invoice: a second invoice's rows would merely add their lines to
// the first one's header.
void BuildC0401Xml(TDataSet &r, MigDocument &d)
{
    const auto t = [&r](const QString &field) { return r.fieldByName(field).asString(); };
    const auto n = [&r](const QString &field) { return r.fieldByName(field).asFloat(); };
    const auto number = [&r](const QString &field) {
        const TField &f = r.fieldByName(field);
        // A null quantity, price or amount becomes an empty text instead of a number, unlike the
        // totals below, which go through n.
        return f.isNull() ? QString() : MigNumberText(f.asFloat());
    };
    // Seller and buyer share one element layout but sit in different columns. The column names all
    // have the same type, so two of them swapped still compile and put a value under the wrong
    // element.
    const auto party = [&](const QString &element, const char16_t *identifier, const char16_t *name,
                           const char16_t *address, const char16_t *person, const char16_t *phone,
                           const char16_t *fax, const char16_t *mail, const char16_t *role) {
        d.open(element);
        d.add(u"Identifier"_s, t(QString::fromUtf16(identifier)));
        d.add(u"Name"_s, t(QString::fromUtf16(name)));
        d.add(u"Address"_s, t(QString::fromUtf16(address)));
        d.add(u"PersonInCharge"_s, t(QString::fromUtf16(person)));
        d.add(u"TelephoneNumber"_s, t(QString::fromUtf16(phone)));
        d.add(u"FacsimileNumber"_s, t(QString::fromUtf16(fax)));
        d.add(u"EmailAddress"_s, t(QString::fromUtf16(mail)));
        d.add(u"CustomerNumber"_s, QString());
        d.add(u"RoleRemark"_s, t(QString::fromUtf16(role)));
        d.close();
    };

    r.first();
    d.open(u"Main"_s);
    d.add(u"InvoiceNumber"_s, t(u"WC001"_s));
    d.add(u"InvoiceDate"_s, t(u"WC004"_s));
    d.add(u"InvoiceTime"_s, t(u"WC058"_s));
    party(u"Seller"_s, u"WC006", u"WC016", u"WC017", u"WC018", u"WC019", u"WC020", u"WC021", u"WC048");
    party(u"Buyer"_s, u"WC005", u"WC022", u"WC023", u"WC024", u"WC025", u"WC026", u"WC027", u"WC049");
    d.add(u"BuyerRemark"_s, t(u"WC015"_s));
    d.add(u"MainRemark"_s, t(u"WC052"_s));
    d.addIfNotEmpty(u"CustomsClearanceMark"_s, t(u"WC091"_s));
    d.add(u"Category"_s, t(u"WC050"_s));
    d.add(u"RelateNumber"_s, t(u"WC051"_s));
    d.add(u"InvoiceType"_s, t(u"WC030"_s));
    d.addIfNotEmpty(u"GroupMark"_s, t(u"WC066"_s));
    d.add(u"DonateMark"_s, t(u"WC031"_s));
    d.add(u"CarrierType"_s, t(u"WC011"_s));
    d.add(u"CarrierId1"_s, t(u"WC012"_s));
    d.add(u"CarrierId2"_s, t(u"WC013"_s));
    d.add(u"PrintMark"_s, t(u"WC014"_s));
    d.add(u"NPOBAN"_s, t(u"WC029"_s));
    d.add(u"RandomNumber"_s, t(u"WC037"_s));
    d.close();

    d.open(u"Details"_s);
    for (r.first(); !r.eof(); r.next()) {
        // Such an invoice still comes back as one row, with null WD columns; without this check it
        // would produce an empty ProductItem.
        if (r.fieldByName(u"WD004"_s).isNull())
            continue; // a header without lines
        d.open(u"ProductItem"_s);
        d.add(u"Description"_s, t(u"WD007"_s));
        d.add(u"Quantity"_s, number(u"WD008"_s));
        d.add(u"Unit"_s, t(u"WD012"_s));
        d.add(u"UnitPrice"_s, number(u"WD009"_s));
        d.add(u"Amount"_s, number(u"WD010"_s));
        d.add(u"SequenceNumber"_s, t(u"WD004"_s));
        d.add(u"Remark"_s, t(u"WD011"_s));
        d.add(u"RelateNumber"_s, t(u"WD013"_s));
        d.close();
    }
    d.close();

    // The loop has left the rows at their end, so go back to the first before reading header
    // columns again.
    r.first();
    const QString type = t(u"WC007"_s);
    d.open(u"Amount"_s);
    d.add(u"SalesAmount"_s, n(u"WC060"_s));
    d.add(u"FreeTaxSalesAmount"_s, n(u"WC061"_s));
    d.add(u"ZeroTaxSalesAmount"_s, n(u"WC062"_s));
    d.add(u"TaxType"_s, type);
    d.add(u"TaxRate"_s, n(u"WC032"_s));
    d.add(u"TaxAmount"_s, n(u"WC063"_s));
    d.add(u"TotalAmount"_s, n(u"WC064"_s));
    // A staged tax type of "1", as CashierInvoiceJob sets it, ends the section at TotalAmount; "2"
    // adds the currency details.
    if (type == u"2"_s) {
        d.add(u"DiscountAmount"_s, n(u"WC033"_s));
        d.add(u"OriginalCurrencyAmount"_s, n(u"WC034"_s));
        d.add(u"ExchangeRate"_s, n(u"WC035"_s));
        d.add(u"Currency"_s, t(u"WC036"_s));
    }
    d.close();
}
