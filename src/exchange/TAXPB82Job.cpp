/*
 * Produces A0101 messages for confirmed B2B invoices as a job, with SlipInvoiceJob carrying the
 * staging. MakeMainSQL supplies the invoice list, the line query and the two statements that set
 * the upload marks. The other overrides supply what is particular to this message: address,
 * currency, line amounts, totals and the query reading the staged rows back.
 */
#include "exchange/TAXPB82Job.h"

#include "core/NumberUtils.h"
#include "jobs/JobRegistry.h"
#include "platform/Errors.h"

using namespace Qt::StringLiterals;

namespace {

// Shared by the list and the line query. TAXMB is matched on the number range and on TG016, so
// overlapping ranges would repeat an invoice's lines.
const QString kSlipLineJoins
    = u"  LEFT JOIN COPTH ON TG001=TH001 AND TG002=TH002  LEFT JOIN COPMA AS COPMA ON COPMA.MA001=TG004 "
      u" LEFT JOIN CMSMF AS CMSMF ON MF001=TG011  LEFT JOIN TAXMB AS TAXMB ON TG014 BETWEEN MB006 "
      u"AND MB007 AND MB004=TG016 "_s;

} // namespace

TAXPB82Job::TAXPB82Job(TdmBase *xDm) : SlipInvoiceJob(xDm)
{
    PRID = u"TAXPB82"_s;
    Caption = Title();
}

QString TAXPB82Job::Title()
{
    return u"A0101開立發票訊息[B2B]上傳資料產生作業(TAXPB82)"_s;
}

QString TAXPB82Job::Notes()
{
    return u"*. XML 檔名預設為 ：訊息類別-發票號碼-申報年月.XML\n"
           u"*.(發票聯數 TG016='7' OR TG016='8') AND 確認碼TG023='Y' and\n"
           u"  發票號碼TG014<>'' AND 發票作廢碼TG263='N' AND\n"
           u"  統一編號TG015<>'' AND 列印註記TG257='N' AND 客戶全名TG007<>''\n"
           u"*.未勾選[已上傳重新產生]時只取 發票開立上傳碼TG259='N'"_s;
}

QString TAXPB82Job::XmlPathDescription() const
{
    return u"A0101開立發票訊息(B2B)上傳資料XML"_s;
}

void TAXPB82Job::MakeMainSQL()
{
    SlipInvoiceJob::MakeMainSQL();
    FHaveMainSQL = false;
    // Collected once and put into both queries, so the lines come from the same slips as the list.
    QString where;
    if (!OptionFlag(u"btnReload"_s))
        where += u" AND (TG259='N') "_s;
    AddInvoiceConditions(where);
    PrepareSQL(&qryMain,
        u" SELECT DISTINCT TG014,TG038  FROM COPTG "_s + kSlipLineJoins
            + u" WHERE  (TG016='7' OR TG016='8') AND TG023='Y' and TG014<>'' AND TG263='N' AND TG015<>'' AND "
              u"TG257='N' "_s
            + where + u" ORDER BY TG014 "_s);
    // Lines of several slips are ordered by TH003, ties by slip.
    PrepareSQL(&qryCOPTG,
        u" SELECT COPTG.*,COPTH.*,COPMA.*,TAXMB.*,CMSMF.MF300 AS CMSMF300 ,TAXMA.MA003 AS "
        u"TAXMA003,TAXMA.MA005 AS "
        u"TAXMA005,TAXMA.MA006 AS TAXMA006,TAXMA.MA007 AS TAXMA007,TAXMA.MA010 AS TAXMA010  FROM COPTG "_s
            + kSlipLineJoins
            + u" LEFT JOIN TAXMA AS TAXMA ON TAXMA.MA001=MB001  WHERE (TG016='7' OR TG016='8') AND "
              u"TG014=:TG014 AND "
              u"TG038=:TG038 AND  TG023='Y' and TG014<>'' AND TG263='N' AND TG015<>'' AND TG257='N' AND TG007<>'' "_s
            + where + u" ORDER BY TH003,TG001,TG002 "_s);
    // Takes number and period but none of the selected conditions: confirmed slips of the invoice
    // are marked even if the selection left them out.
    PrepareSQL(
        &UpdateCOPTG, u" UPDATE COPTG SET TG259='Y' WHERE TG023='Y' AND TG014=:TG014 AND TG038=:TG038  "_s);
    PrepareSQL(
        &UpdateACRTA, u" UPDATE ACRTA SET TA259='Y' WHERE TA025='Y' AND TA015=:TA015 AND TA032=:TA032 "_s);
    PrepareStaging();
}

QString TAXPB82Job::BuyerAddress(TDataSet &s)
{
    return Str(s, u"TG018"_s);
}

QString TAXPB82Job::Currency(TDataSet &s)
{
    // Only kind '3' names a currency; for other kinds the field stays blank.
    return Str(s, u"TG017"_s) == u"3"_s ? Str(s, u"CMSMF300"_s) : QString();
}

// xQuantity must not be zero for rules 1 and 2, as it is the divisor. With rule 1, TH037=200 and
// quantity 3 the price is 66.667; with rule 3 it is 0. WD010 adds the tax TH038, WD009 leaves it
// out.
void TAXPB82Job::LineAmounts(TDataSet &s, int xRule, double xQuantity, QVariantList &v)
{
    const double amount = Num(s, u"TH037"_s);
    // The unit price only for a quantity of the first two rules.
    v[WD(9)] = xRule == 1 || xRule == 2 ? RoundDec(3, amount / xQuantity) : 0.0;
    v[WD(10)] = amount + Num(s, u"TH038"_s);
    v[WD(16)] = Num(s, u"TH035"_s);
}

bool TAXPB82Job::DocumentFailed(const std::exception &xError)
{
    // A failing statement has added its error line already; the run stops.
    if (!dynamic_cast<const plat::Abort *>(&xError))
        addResultError(plat::errorText(xError));
    return false;
}

QString TAXPB82Job::ReadBackSQL() const
{
    // The left join repeats the header on each line and still returns a header without lines.
    return u" SELECT *  FROM TAXWC  LEFT JOIN TAXWD ON WD001=WC001 AND WD002=WC002 AND WD003=WC003  WHERE "
           u"WC002='A0101' AND WC067=:WC067 AND WC090='1' AND WC001=:WC001 AND WC003=:WC003 ORDER BY WD004 "_s;
}

QN_REGISTER_JOB(TAXPB82Job, "TAXPB82")
