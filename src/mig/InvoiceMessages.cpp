/*
 * Writes the staged rows of one invoice message into a MigDocument, and supplies the SQL that
 * reads those rows back and marks the source table. The joined read-back repeats the TAXWC header
 * columns on each TAXWD row, so header data is taken from the first row while the lines are
 * walked. The builders move the cursor themselves and need at least one row; opening and closing
 * the dataset is left to the caller.
 */
#include "mig/InvoiceMessages.h"

#include "mig/MigBatchJob.h"

using namespace Qt::StringLiterals;

void BuildC0401Xml(TDataSet &r, MigDocument &d, InvoiceTree xTree)
{
    const auto t = [&r](const QString &field) { return r.fieldByName(field).asString(); };
    const auto n = [&r](const QString &field) { return r.fieldByName(field).asFloat(); };
    r.first();
    d.open(u"Main"_s);
    MigBatchJob::AddInvoiceParties(r, d);
    d.addIfNotEmpty(u"BuyerRemark"_s, t(u"WC015"_s));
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
    if (xTree == InvoiceTree::F0401) {
        d.add(u"BondedAreaConfirm"_s, u"1"_s);
        d.add(u"Reserved1"_s, QString());
        d.add(u"Reserved2"_s, QString());
    }
    d.close();

    d.open(u"Details"_s);
    for (r.first(); !r.eof(); r.next()) {
        // A header without lines: none in 3.1; 4.1 keeps the join's empty item.
        if (r.fieldByName(u"WD004"_s).isNull() && xTree == InvoiceTree::C0401)
            continue;
        // Passing a value is what makes AddProductItem add "TaxType"; with nullopt the element is
        // left out.
        MigBatchJob::AddProductItem(
            r, d, xTree == InvoiceTree::F0401 ? std::optional(t(u"WC007"_s)) : std::nullopt);
    }
    d.close();

    // The walk over the lines ends past the last row, so the cursor goes back before the header's
    // amounts are read.
    r.first();
    const QString type = t(u"WC007"_s);
    d.open(u"Amount"_s);
    // The five amounts are handed over together and the message takes the returned figures, not
    // the raw columns; the tax rate below is added as stored.
    const WholeFigures f
        = d.figures(n(u"WC064"_s), n(u"WC060"_s), n(u"WC063"_s), n(u"WC062"_s), n(u"WC061"_s));
    d.add(u"SalesAmount"_s, f.taxable);
    d.add(u"FreeTaxSalesAmount"_s, f.exempt);
    d.add(u"ZeroTaxSalesAmount"_s, f.zeroRate);
    d.add(u"TaxType"_s, type);
    d.add(u"TaxRate"_s, n(u"WC032"_s));
    d.add(u"TaxAmount"_s, f.tax);
    d.add(u"TotalAmount"_s, f.total);
    MigBatchJob::AddForeignAmounts(r, d);
    d.close();
}

void BuildCancelInvoiceXml(TDataSet &r, MigDocument &d)
{
    r.first();
    const auto t = [&r](const QString &field) { return r.fieldByName(field).asString(); };
    d.add(u"CancelInvoiceNumber"_s, t(u"WC001"_s));
    d.add(u"InvoiceDate"_s, t(u"WC004"_s));
    d.add(u"BuyerId"_s, t(u"WC005"_s));
    d.add(u"SellerId"_s, t(u"WC006"_s));
    d.add(u"CancelDate"_s, t(u"WC039"_s));
    d.add(u"CancelTime"_s, t(u"WC040"_s));
    d.add(u"CancelReason"_s, t(u"WC044"_s));
    d.add(u"ReturnTaxDocumentNumber"_s, t(u"WC043"_s));
    d.add(u"Remark"_s, QString());
}

void BuildVoidInvoiceXml(TDataSet &r, MigDocument &d)
{
    r.first();
    const auto t = [&r](const QString &field) { return r.fieldByName(field).asString(); };
    d.add(u"VoidInvoiceNumber"_s, t(u"WC001"_s));
    d.add(u"InvoiceDate"_s, t(u"WC004"_s));
    d.add(u"BuyerId"_s, t(u"WC005"_s));
    d.add(u"SellerId"_s, t(u"WC006"_s));
    d.add(u"VoidDate"_s, t(u"WC039"_s));
    d.add(u"VoidTime"_s, t(u"WC040"_s));
    const QString reason = t(u"WC044"_s);
    // Trimming only decides whether the reason is blank; any other reason goes out as stored,
    // outer spaces included.
    d.add(u"VoidReason"_s, reason.trimmed().isEmpty() ? u"品名或數量或單價有修改"_s : reason);
    d.add(u"Remark"_s, QString());
}

QString HeaderReadBackSQL(const QString &xType)
{
    return u" SELECT *  FROM TAXWC  WHERE WC002='"_s + xType
        + u"' AND WC067=:WC067 AND WC090='1' AND WC001=:WC001 AND WC003=:WC003  ORDER BY WC001 "_s;
}

QString IssueMarkSQL(const QString &xTable, const QString &xWhere)
{
    // xWhere is appended as it is, so it must bring its own WHERE keyword: an empty text would
    // mark the whole table. A TG272 of NULL becomes "N", "y" becomes "Y", and "N" stays "N".
    return u" UPDATE "_s + xTable
        + u" SET TG259='Y',TG272=(CASE WHEN TG272='y' THEN 'Y' WHEN (TG272 IS NULL OR TG272='') THEN 'N'  "
          u"ELSE "
          u"TG272 END) "_s
        + xWhere;
}

QString LinesReadBackSQL(const QString &xType)
{
    // The left join returns a header without lines as one row whose WD columns are NULL;
    // BuildC0401Xml recognises it by WD004.
    return u" SELECT *  FROM TAXWC  LEFT JOIN TAXWD ON WD001=WC001 AND WD002=WC002 AND WD003=WC003  WHERE WC002='"_s
        + xType + u"' AND WC067=:WC067 AND WC090='1' AND WC001=:WC001 AND WC003=:WC003 ORDER BY WD004 "_s;
}
