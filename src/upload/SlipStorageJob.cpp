/*
 * Stages one e-invoice at a time from the joined rows of its slips. StageDocument opens the
 * source, checks the number, inserts a header built from the first row, then walks the rows to
 * insert lines and gather sums, and last writes those sums back into the header. Subclasses supply
 * the buyer's values through BuyerValues, and MarkSources then marks the slips by the key of the
 * selected invoice.
 */
#include "upload/SlipStorageJob.h"

#include "core/NumberUtils.h"
#include "data/dmBase.h"
#include "mig/InvoiceMessages.h"
#include "platform/Errors.h"

using namespace Qt::StringLiterals;

// TAXMB has to stay the last join: SourceSQL appends "AND TG038 BETWEEN MB002 AND MB003" directly
// after this text, which extends the ON clause of that join.
QString SlipStorageJob::Joins()
{
    return u"  LEFT JOIN COPTH ON TG001=TH001 AND TG002=TH002  LEFT JOIN COPMA AS COPMA ON "
           u"COPMA.MA001=TG004  LEFT JOIN CMSMF AS CMSMF ON MF001=TG011  LEFT JOIN TAXMB AS TAXMB ON "
           u"TG014 BETWEEN MB006 AND MB007 AND MB004=TG016 "_s;
}

// xCustomerName goes into the statement as a column name of COPMA, so it has to be a column name
// and not a value.
QString SlipStorageJob::SourceSQL(const QString &xCustomerName)
{
    return u" SELECT (CASE WHEN TG007='' THEN COPMA."_s + xCustomerName
        + u" ELSE TG007 END)TG007C,COPTG.*,COPTH.*,COPMA.*,TAXMB.*,"
          u"CMSMF.MF300 AS CMSMF300 ,TAXMA.MA003 AS TAXMA003,TAXMA.MA005 AS TAXMA005,TAXMA.MA006 AS TAXMA006,"
          u"TAXMA.MA007 AS TAXMA007,TAXMA.MA010 AS TAXMA010  FROM COPTG "_s
        + Joins() + u" AND TG038 BETWEEN MB002 AND MB003  LEFT JOIN TAXMA AS TAXMA ON TAXMA.MA001=MB001 "_s;
}

QVariantList SlipStorageJob::StorageHeaderValues(TDataSet &s) const
{
    QVariantList v = SlipHeaderValues(s);
    const QString buyer = Str(s, u"TG015"_s);
    // A slip without a buyer number is a consumer's and carries ten zeros.
    v[WC(5)] = buyer.isEmpty() ? u"0000000000"_s : buyer;
    v[WC(15)] = u"1"_s;
    // Cleared first so that nothing from SlipHeaderValues survives in a column BuyerValues leaves
    // alone.
    for (int column = 22; column <= 27; ++column)
        v[WC(column)] = QString();
    // TG257 at Y gives "0" whatever TG252 holds.
    v[WC(31)] = Str(s, u"TG257"_s) == u"Y"_s ? u"0"_s : Str(s, u"TG252"_s);
    v[WC(34)] = 0.0;
    v[WC(36)] = Str(s, u"TG017"_s) == u"3"_s ? s.fieldByName(u"CMSMF300"_s).asString() : QString();
    v[WC(52)] = Str(s, u"TG269"_s);
    BuyerValues(s, v);
    return v;
}

void SlipStorageJob::LineAmounts(TDataSet &s, int, double xQuantity, QVariantList &v)
{
    // With TH037 100, TH038 5 and quantity 2, a buyer number gives amount 100, price 50 and tax 5,
    // while a consumer gives amount 105, price 52.5 and tax 0.
    const bool buyer = !Str(s, u"TG015"_s).isEmpty();
    const double amount = buyer ? Num(s, u"TH037"_s) : Num(s, u"TH037"_s) + Num(s, u"TH038"_s);
    v[WD(10)] = amount;
    v[WD(9)] = xQuantity == 0 ? 0.0 : RoundDec(3, amount / xQuantity);
    v[WD(14)] = buyer ? Num(s, u"TH038"_s) : 0.0;
    v[WD(16)] = Num(s, u"TH035"_s);
}

bool SlipStorageJob::LineAccepted(TDataSet &, const QVariantList &xLine)
{
    return NamedOrUnpricedLine(xLine);
}

bool SlipStorageJob::StageDocument()
{
    if (!OpenInvoiceSource())
        return false;
    CheckInvoice(qryCOPTG);
    // Another live slip of the period with the number refuses the invoice (also one of its own).
    QString message;
    if (!dm->CheckEINV0401(u"COPTG"_s, Str(qryCOPTG, u"TG038"_s), Str(qryCOPTG, u"TG001"_s),
            Str(qryCOPTG, u"TG002"_s), Str(qryCOPTG, u"TG014"_s), message)) {
        addResult(message);
        return false;
    }
    // Taken before the loop moves the cursor, so the header's slip fields come from the first row.
    const QVariantList header = StorageHeaderValues(qryCOPTG);
    const QString wc001 = header[WC(1)].toString(), wc003 = header[WC(3)].toString();
    InsertHeader(header);

    // The lines' sums by kind (a consumer's tax included, its tax 0) and the charged
    // total of its slips; the file's header makes them whole.
    Totals totals;
    QString slip;
    int counter = 0;
    for (; !qryCOPTG.eof(); qryCOPTG.next()) {
        const QString thisSlip = Str(qryCOPTG, u"TG001"_s) + u'-' + Str(qryCOPTG, u"TG002"_s);
        if (thisSlip != slip)
            addResult(u"發票號碼:"_s + wc001 + u" 銷貨單:"_s + thisSlip);
        slip = thisSlip;
        AddSlipTotal(qryCOPTG, totals);
        QVariantList line = LineValues(wc001, wc003, ++counter, LineDigits());
        line[WD(17)] = qryCOPTG.fieldByName(u"TG001"_s).asString(); // the slip keys untrimmed
        line[WD(18)] = qryCOPTG.fieldByName(u"TG002"_s).asString();
        // The header and perhaps some lines are already inserted when a line is refused. The early
        // return skips the close after the loop, so the query is closed here.
        if (!LineAccepted(qryCOPTG, line)) {
            qryCOPTG.close();
            return false;
        }
        InsertLine(line);
        // Kind 3 adds to the zero-rate sum and 4 to the exempt sum; other values, an empty one
        // included, count as taxable.
        const double amount = line[WD(10)].toDouble();
        const QString kind = Str(qryCOPTG, u"TG017"_s);
        (kind == u"3"_s ? totals.zeroRate : kind == u"4"_s ? totals.exempt : totals.taxable) += amount;
        totals.tax += line[WD(14)].toDouble();
    }
    qryCOPTG.close();
    // Rounding waits for the sum of the slips: two slips of 10.4 give 20.8 to round, not 10 twice.
    UpdateTotals(wc001, wc003, totals.taxable, totals.exempt, totals.zeroRate, totals.tax, 0,
        WholeAmount(totals.slipTotals));
    return true;
}

void SlipStorageJob::MarkSources()
{
    RunSQL(&UpdateCOPTG,
        QVariantList {
            qryMain.fieldByName(u"TG014"_s).asString(), qryMain.fieldByName(u"TG038"_s).asString() },
        0, true);
}

QString SlipStorageJob::ReadBackSQL() const
{
    return LinesReadBackSQL(MessageType());
}

bool SlipStorageJob::DocumentFailed(const std::exception &xError)
{
    return NumberFailed(xError, true);
}
