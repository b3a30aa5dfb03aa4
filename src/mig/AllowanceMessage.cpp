/*
 * Turns voucher rows into the column values of staged allowances and voids, and staged rows into
 * their XML. On the way in, AllowanceHeaderValues and AllowanceLineValues fill the columns, while
 * SplitAllowanceLines divides the line amounts into untaxed and tax parts that agree with the
 * header. On the way out, BuildAllowanceXml and BuildCancelAllowanceXml read those same WC and WD
 * columns back, so a column changed on one side must be changed on the other. The SQL at the end
 * supplies the field names the value functions expect and sets the upload marks.
 */
#include "mig/AllowanceMessage.h"
#include "core/DataSetHelpers.h"

#include "core/NumberUtils.h"
#include "platform/TrimText.h"

using namespace Qt::StringLiterals;

QStringList AllowanceFormatItems()
{
    // The first two characters of an item are its code and its position is its number in
    // AllowanceFormatCode, so a change of order changes what a stored option of "2" means.
    return { u"22:進載有稅額之其他憑證(含二聯式收銀機發票)"_s,
        u"33:一般稅額計算之電子發票之銷貨退回或折讓證明單"_s,
        u"38.特種稅額計算之電子發票之銷貨退回或折讓證明單"_s };
}

QString AllowanceFormatCode(const QString &xOption)
{
    return AllowanceFormatCode(xOption, AllowanceFormatItems(), u"33"_s);
}

QStringList ExchangeAllowanceFormatItems()
{
    // Differs from AllowanceFormatItems in the first item, 23 instead of 22. Options chosen from
    // this list need the overload that takes the items: the one-argument form does not know "23"
    // and would answer "33".
    return { u"23:三聯式進貨退出或電子發票之折讓證明單"_s,
        u"33:一般稅額計算之電子發票之銷貨退回或折讓證明單"_s,
        u"38.特種稅額計算之電子發票之銷貨退回或折讓證明單"_s };
}

QString AllowanceFormatCode(const QString &xOption, const QStringList &items, const QString &xDefault)
{
    const QString option = plat::trim(xOption);
    // An option may be the code itself or the item's number counted from 1. Codes are tried first,
    // so "33" is taken as a code and not as a position.
    for (const QString &item : items)
        if (option == item.left(2))
            return option;
    bool ok = false;
    const int index = option.toInt(&ok) - 1;
    // With the standard items "2" gives index 1 and so "33". An empty text, "0", "7" or anything
    // that is not a number gives the default.
    return ok && index >= 0 && index < items.size() ? items[index].left(2) : xDefault;
}

QString AllowanceTaxType(const QString &MC012)
{
    // Kinds 0 and 1 both become type 1; the difference between them, tax included or not, matters
    // only for the amounts in AllowanceHeaderValues.
    const QString kind = plat::trim(MC012);
    if (kind == u"0"_s || kind == u"1"_s)
        return u"1"_s;
    if (kind == u"2"_s || kind == u"3"_s)
        return kind;
    // An unknown or empty kind becomes "0", which AllowanceLineOf still counts as taxed.
    return u"0"_s;
}

AllowanceSplit SplitTaxIncluded(const QString &xCurrency, double xRate, double xAmount)
{
    QVariantList result;
    // The amount is made whole before the calculation. Of the result, item 2 is the untaxed part
    // and item 3 the tax, in the order AllowanceSplit holds them.
    CalcTaxAmounts(
        QVariantList { xCurrency, xCurrency, xRate, u"1"_s, 1.0, 0, 0, WholeAmount(xAmount) }, result);
    return { result.value(2).toDouble(), result.value(3).toDouble() };
}

QVariantList AllowanceHeaderValues(TDataSet &s, const QString &xWC001, const QString &xType,
    const QString &xBuyer, const QString &xBatchNo, const QString &xCurrency, double xRate)
{
    // WC(n) gives the place of column n in the list. A column not assigned below keeps the value
    // EmptyTaxwcValues gave it, and a job can still change it in AdjustHeader.
    QVariantList v = EmptyTaxwcValues();
    const QString kind = TrimmedFieldText(s, u"MC012"_s);
    v[WC(1)] = xWC001;
    v[WC(2)] = xType;
    v[WC(3)] = TrimmedFieldText(s, u"MC002"_s);
    v[WC(4)] = TrimmedFieldText(s, u"MC007"_s);
    v[WC(5)] = xBuyer;
    v[WC(6)] = TrimmedFieldText(s, u"TAXMA003"_s);
    v[WC(7)] = AllowanceTaxType(kind);
    v[WC(8)] = u"1"_s;
    v[WC(9)] = TrimmedFieldText(s, u"MC020"_s);
    v[WC(10)] = TrimmedFieldText(s, u"MC021"_s);
    v[WC(16)] = TrimmedFieldText(s, u"TAXMA005"_s);
    v[WC(17)] = TrimmedFieldText(s, u"TAXMA007"_s);
    v[WC(18)] = TrimmedFieldText(s, u"TAXMA006"_s);
    v[WC(19)] = TrimmedFieldText(s, u"TAXMA010"_s);
    v[WC(22)] = TrimmedFieldText(s, u"MC204"_s);
    v[WC(23)] = TrimmedFieldText(s, u"MC202"_s);
    v[WC(24)] = TrimmedFieldText(s, u"COPMA004"_s);
    v[WC(25)] = TrimmedFieldText(s, u"COPMA006"_s);
    v[WC(26)] = TrimmedFieldText(s, u"COPMA008"_s);
    v[WC(27)] = TrimmedFieldText(s, u"COPMA009"_s);
    v[WC(29)] = TrimmedFieldText(s, u"MC253"_s);
    v[WC(31)] = TrimmedFieldText(s, u"MC252"_s);
    v[WC(37)] = TrimmedFieldText(s, u"MC258"_s);
    v[WC(38)] = TrimmedFieldText(s, u"MC259"_s);
    v[WC(39)] = TrimmedFieldText(s, u"MC260"_s);
    v[WC(40)] = TrimmedFieldText(s, u"MC261"_s);
    v[WC(41)] = TrimmedFieldText(s, u"MC263"_s);
    v[WC(42)] = TrimmedFieldText(s, u"MC264"_s);
    v[WC(47)] = u"1"_s;
    v[WC(55)] = u"N"_s;
    v[WC(57)] = u"TAXMC"_s;
    v[WC(59)] = u"2"_s;
    // Tax included: split the sales amount; otherwise the voucher's own amounts.
    if (kind == u"0"_s) {
        // Only kind 0 holds the tax inside MC011: 1050 at a rate of 0.05 is 1000 untaxed and 50
        // tax. For the other kinds MC011 is taken as the untaxed amount and MC013 as the tax.
        const AllowanceSplit split = SplitTaxIncluded(xCurrency, xRate, s.fieldByName(u"MC011"_s).asFloat());
        v[WC(63)] = split.tax;
        v[WC(64)] = split.untaxed;
    } else {
        v[WC(63)] = s.fieldByName(u"MC013"_s).asFloat();
        v[WC(64)] = s.fieldByName(u"MC011"_s).asFloat();
    }
    v[WC(67)] = xBatchNo;
    v[WC(85)] = u"N"_s;
    v[WC(90)] = u"1"_s;
    return v;
}

AllowanceLine AllowanceLineOf(TDataSet &s)
{
    const QString taxType = AllowanceTaxType(TrimmedFieldText(s, u"MC012"_s));
    // MC012 belongs to the voucher, not to the line, so all lines of one voucher are taxed alike.
    // Only types 2 and 3 are left without tax.
    return { s.fieldByName(u"MD010"_s).asFloat(), taxType != u"2"_s && taxType != u"3"_s };
}

QList<AllowanceSplit> SplitAllowanceLines(
    const QList<AllowanceLine> &xLines, const QString &xCurrency, double xRate, double xUntaxed, double xTax)
{
    // The share of tax in an amount that includes it: at 0.05 it is 0.05 / 1.05, so 105 holds 5 of
    // tax and 210 holds 10. The test keeps a rate of -1 from dividing by zero.
    const double taxPart = 1 + xRate == 0 ? 0 : xRate / (1 + xRate);
    QList<double> untaxed, tax, exactUntaxed, exactTax;
    for (const AllowanceLine &line : xLines) {
        // Each line gets two results: its own rounded split, and the exact parts without rounding,
        // which SpreadToSum takes along with the target sum. An untaxed line puts its whole amount
        // in the untaxed part.
        const AllowanceSplit own = line.taxed ? SplitTaxIncluded(xCurrency, xRate, line.amount)
                                              : AllowanceSplit { WholeAmount(line.amount), 0 };
        const double exact = line.taxed ? line.amount * taxPart : 0;
        untaxed << own.untaxed;
        tax << own.tax;
        exactUntaxed << line.amount - exact;
        exactTax << exact;
    }
    // Lines rounded one by one can miss the header by a unit or more. Untaxed parts and tax are
    // therefore fitted separately, each to its own header total, and the four lists must stay in
    // line order for the pairing below.
    untaxed = SpreadToSum(untaxed, exactUntaxed, xUntaxed);
    tax = SpreadToSum(tax, exactTax, xTax);
    QList<AllowanceSplit> splits;
    for (qsizetype i = 0; i < xLines.size(); ++i)
        splits << AllowanceSplit { untaxed[i], tax[i] };
    return splits;
}

QVariantList AllowanceLineValues(
    TDataSet &s, const QVariantList &xHeader, const QString &xDescription, const AllowanceSplit &xSplit)
{
    QVariantList v = EmptyTaxwdValues();
    // The key is copied from the header, after the job's adjustments, so that lines and header
    // stay joined under the same number, type and period.
    v[WD(1)] = xHeader[WC(1)];
    v[WD(2)] = xHeader[WC(2)];
    v[WD(3)] = xHeader[WC(3)];
    // Takes three characters from the second one on: "0012" becomes "012". The column must not be
    // null in a staged line, because BuildAllowanceXml takes a null WD004 for a header without
    // lines.
    v[WD(4)] = TrimmedFieldText(s, u"MD006"_s).mid(1, 3);
    v[WD(5)] = TrimmedFieldText(s, u"MC250"_s);
    v[WD(6)] = AllowanceTaxType(TrimmedFieldText(s, u"MC012"_s));
    v[WD(7)] = xDescription;
    v[WD(8)] = s.fieldByName(u"MD008"_s).asFloat();
    v[WD(9)] = s.fieldByName(u"MD009"_s).asFloat();
    v[WD(10)] = xSplit.untaxed;
    v[WD(12)] = TrimmedFieldText(s, u"MD205"_s);
    v[WD(13)] = TrimmedFieldText(s, u"MC010"_s);
    v[WD(14)] = xSplit.tax;
    v[WD(16)] = 0.0;
    v[WD(90)] = xHeader[WC(90)];
    return v;
}

void BuildAllowanceXml(TDataSet &r, MigDocument &d, AllowanceTree xTree)
{
    const auto t = [&r](const QString &field) { return r.fieldByName(field).asString(); };
    const auto number = [&r](const QString &field) {
        // A null stays an empty text; without the test it would go through asFloat and be written
        // as a number.
        const TField &f = r.fieldByName(field);
        return f.isNull() ? QString() : MigNumberText(f.asFloat());
    };
    // An amount the schema may take as a whole number (3.1).
    const auto amount = [&r, &d](const QString &field) {
        const TField &f = r.fieldByName(field);
        return f.isNull() ? QString() : MigNumberText(d.amount(f.asFloat()));
    };
    // The fields must be given in the order of the names below, one for each of the seven, as they
    // are paired by position without a check.
    const auto party = [&](const QString &element, const QStringList &fields) {
        d.open(element);
        const QStringList names { u"Identifier"_s, u"Name"_s, u"Address"_s, u"PersonInCharge"_s,
            u"TelephoneNumber"_s, u"FacsimileNumber"_s, u"EmailAddress"_s };
        for (qsizetype i = 0; i < names.size(); ++i)
            d.add(names[i], t(fields[i]));
        d.add(u"CustomerNumber"_s, QString());
        d.close();
    };

    // The rows are the header joined with its lines, so the header's columns can be read from the
    // first row.
    r.first();
    d.open(u"Main"_s);
    d.add(u"AllowanceNumber"_s, t(u"WC001"_s).trimmed());
    d.add(u"AllowanceDate"_s, t(u"WC004"_s));
    // The order of the elements depends on the tree: the exchange message has the allowance type
    // and the attachment after the two parties, the storage messages have them before.
    const bool exchange = xTree == AllowanceTree::Exchange;
    if (!exchange)
        d.add(u"AllowanceType"_s, t(u"WC059"_s));
    if (xTree == AllowanceTree::StorageWithAttachment)
        d.add(u"Attachment"_s, QString());
    party(
        u"Seller"_s, { u"WC006"_s, u"WC016"_s, u"WC017"_s, u"WC018"_s, u"WC019"_s, u"WC020"_s, u"WC021"_s });
    party(u"Buyer"_s, { u"WC005"_s, u"WC022"_s, u"WC023"_s, u"WC024"_s, u"WC025"_s, u"WC026"_s, u"WC027"_s });
    if (exchange) {
        d.add(u"AllowanceType"_s, t(u"WC059"_s));
        d.add(u"Attachment"_s, QString());
    }
    d.close();

    d.open(u"Details"_s);
    for (r.first(); !r.eof(); r.next()) {
        if (r.fieldByName(u"WD004"_s).isNull())
            continue; // a header without lines
        d.open(u"ProductItem"_s);
        d.add(u"OriginalInvoiceDate"_s, t(u"WD005"_s));
        d.add(u"OriginalInvoiceNumber"_s, t(u"WD013"_s));
        // AllowanceLineValues does not fill WD015; it holds what EmptyTaxwdValues gave unless the
        // job sets it.
        if (exchange)
            d.add(u"OriginalSequenceNumber"_s, t(u"WD015"_s));
        d.add(u"OriginalDescription"_s, t(u"WD007"_s));
        d.add(u"Quantity"_s, number(u"WD008"_s));
        d.add(u"Unit"_s, t(u"WD012"_s));
        d.add(u"UnitPrice"_s, number(u"WD009"_s));
        d.add(u"Amount"_s, number(u"WD010"_s));
        d.add(u"Tax"_s, amount(u"WD014"_s));
        d.add(u"AllowanceSequenceNumber"_s, t(u"WD004"_s));
        d.add(u"TaxType"_s, t(u"WD006"_s));
        d.close();
    }
    d.close();

    // The loop has left the cursor behind the last row, so it goes back before the header's totals
    // are read.
    r.first();
    d.open(u"Amount"_s);
    d.add(u"TaxAmount"_s, amount(u"WC063"_s));
    d.add(u"TotalAmount"_s, amount(u"WC064"_s));
    d.close();
}

QVariantList AllowanceVoidValues(TDataSet &s, const QString &xWC001, const QString &xType,
    const QString &xBuyer, const QString &xAllowanceType, const QString &xBatchNo)
{
    // Unlike AllowanceHeaderValues this sets no amounts and no party details beyond the two
    // numbers, since the cancel message carries none. WC039, WC040 and WC044 take the void's date,
    // time and reason, which BuildCancelAllowanceXml writes out.
    QVariantList v = EmptyTaxwcValues();
    v[WC(1)] = xWC001;
    v[WC(2)] = xType;
    v[WC(3)] = TrimmedFieldText(s, u"MC002"_s);
    v[WC(4)] = TrimmedFieldText(s, u"MC007"_s);
    v[WC(5)] = xBuyer;
    v[WC(6)] = TrimmedFieldText(s, u"TAXMA003"_s);
    v[WC(8)] = u"1"_s;
    v[WC(31)] = u"0"_s;
    v[WC(39)] = TrimmedFieldText(s, u"MC260"_s);
    v[WC(40)] = TrimmedFieldText(s, u"MC261"_s);
    v[WC(41)] = TrimmedFieldText(s, u"MC263"_s);
    v[WC(42)] = u"N"_s;
    v[WC(44)] = TrimmedFieldText(s, u"MC262"_s);
    v[WC(47)] = u"1"_s;
    v[WC(55)] = u"N"_s;
    v[WC(57)] = u"TAXMC"_s;
    v[WC(59)] = xAllowanceType;
    v[WC(67)] = xBatchNo;
    v[WC(85)] = u"N"_s;
    v[WC(90)] = u"1"_s;
    return v;
}

void BuildCancelAllowanceXml(TDataSet &r, MigDocument &d, bool xAllowanceType, const QString &xRemark)
{
    r.first();
    const auto t = [&r](const QString &field) { return r.fieldByName(field).asString(); };
    d.add(u"CancelAllowanceNumber"_s, t(u"WC001"_s).trimmed());
    d.add(u"AllowanceDate"_s, t(u"WC004"_s));
    // The type is written only for the messages that have this element; WC059 is staged in either
    // case.
    if (xAllowanceType)
        d.add(u"AllowanceType"_s, t(u"WC059"_s));
    d.add(u"BuyerId"_s, t(u"WC005"_s));
    d.add(u"SellerId"_s, t(u"WC006"_s));
    d.add(u"CancelDate"_s, t(u"WC039"_s));
    d.add(u"CancelTime"_s, t(u"WC040"_s));
    d.add(u"CancelReason"_s, t(u"WC044"_s));
    d.add(u"Remark"_s, xRemark);
}

QString AllowanceVoidNotes()
{
    return u"*. XML 檔名預設為 ：\n訊息類別-發票號碼-申報年月.XML"_s;
}

QString AllowanceLinesSQL()
{
    // COPMA and TAXMA both name their columns MA..., so each gets an alias with its table's name,
    // and AllowanceHeaderValues reads those aliases. MC008A replaces an empty MC008 with the same
    // number AllowanceBuyer gives by default. The order by MD006 is also the order in which lines
    // are numbered and staged.
    return u" SELECT TAXMA.MA003 AS TAXMA003,TAXMA.MA005 AS TAXMA005,TAXMA.MA006 AS TAXMA006,TAXMA.MA007 AS "
           u"TAXMA007,TAXMA.MA010 AS TAXMA010, COPMA.MA004 AS COPMA004,COPMA.MA006 AS COPMA006,COPMA.MA008 "
           u"AS "
           u"COPMA008,COPMA.MA009 AS COPMA009,  (CASE MC008 WHEN '' THEN '0000000000' ELSE MC008 END) AS "
           u"MC008A,  TAXMD.*,TAXMC.*  FROM TAXMD   LEFT JOIN TAXMC ON MC001=MD001 "
           u"AND "
           u"MC002=MD002 AND MC006=MD004  LEFT JOIN COPMA ON COPMA.MA001=MC203   LEFT JOIN TAXMA ON "
           u"TAXMA.MA001=MC001   WHERE (MC201='7' OR MC201='8') AND  MD001=:MC001 AND MD002=:MC002 AND "
           u"MD004=:MC006 ORDER BY MD006 "_s;
}

QString AllowanceMarkSQL()
{
    // The mark works both ways: PrepareIssueRun leaves out vouchers that have it, and
    // PrepareVoidRun takes only those that do.
    return u" UPDATE TAXMC SET MC272='Y' WHERE MC001=:MC001 AND MC002=:MC002 AND MC006=:MC006  "_s;
}

QString AllowanceVoidMarkSQL()
{
    // Sets MC264 and leaves MC272 alone, so a voided allowance still counts as uploaded and can be
    // taken again by PrepareVoidRun.
    return u" UPDATE TAXMC SET MC264='Y'  WHERE MC001=:MC001 AND MC002=:MC002 AND MC006=:MC006  "_s;
}
