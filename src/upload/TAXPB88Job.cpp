/*
 * Uploads invoices of sales slips as A0401 messages as a job without a form, the counterpart of
 * TfrmTAXPB88. MakeMainSQL prepares the invoice list, the line query and the upload marks from the
 * declared conditions. SlipInvoiceJob runs the staging and uses the overrides here for address,
 * currency, amounts, line checks and totals, so the rules special to A0401 sit in those small
 * methods.
 */
#include "upload/TAXPB88Job.h"

#include "core/Global.h"
#include "core/NumberUtils.h"
#include "jobs/JobRegistry.h"
#include "platform/Errors.h"

using namespace Qt::StringLiterals;

TAXPB88Job::TAXPB88Job(TdmBase *xDm) : SlipInvoiceJob(xDm)
{
    PRID = u"TAXPB88"_s;
    Caption = Title();
    DeclareCondition(u"chkTG263"_s, u"確認碼作廢也要上傳"_s, ConditionKind::Flag, vt_String, u"N"_s);
}

QString TAXPB88Job::Title()
{
    return u"A0401平台存證開立[B2B]上傳作業(TAXPB88)"_s;
}

QString TAXPB88Job::Notes()
{
    return u"*. XML 檔名預設為 ：\n"
           u"訊息類別-發票號碼-申報年月.XML\n"
           u"*.(發票聯數 TG016='7' OR TG016='8') AND 確認碼TG023='Y' and\n"
           u"  發票號碼TG014<>'' AND 發票作廢碼TG263='N' AND\n"
           u"  客戶全名TG007 <>'' AND  // 是為了濾掉 B2C2B\n"
           u"  統一編號TG015<>'' AND 列印註記TG257='Y'\n"
           u"*.品名空白.金額0直接不轉出XML.略過"_s;
}

QString TAXPB88Job::XmlPathDescription() const
{
    return u"A0401平台存證開立發票訊息(B2B)上傳資料XML"_s;
}

bool TAXPB88Job::isTorwand()
{
    return Glb->CustomID == u"TORWAND"_s;
}

void TAXPB88Job::InitDefaults()
{
    // The customer's default is set after the base defaults, so that these cannot overwrite it.
    SlipInvoiceJob::InitDefaults();
    if (isTorwand())
        SetDefault(u"chkTG263"_s, u"Y"_s);
}

void TAXPB88Job::MakeMainSQL()
{
    SlipInvoiceJob::MakeMainSQL();
    FHaveMainSQL = false;
    const QString joins
        = u"  LEFT JOIN COPTH ON TG001=TH001 AND TG002=TH002  LEFT JOIN COPMA AS COPMA ON "
          u"COPMA.MA001=TG004  LEFT JOIN CMSMF AS CMSMF ON MF001=TG011  LEFT JOIN TAXMB AS TAXMB ON "
          u"TG014 BETWEEN MB006 AND MB007 AND MB004=TG016 "_s;
    // The same conditions go into the invoice list and the line query. If they differed, an
    // invoice could be listed and then find no lines, or lines could come from slips the user
    // excluded.
    QString conditions;
    AddInvoiceConditions(conditions);
    // TG259 is set to 'Y' by UpdateCOPTG after an upload, so a normal run passes over such slips
    // and only the reload option brings them back.
    const QString reload = OptionFlag(u"btnReload"_s) ? QString() : u" AND (TG259='N') "_s;
    // When set, slips with TG023 'V' join those with 'Y' in both queries.
    const bool voided = OptionFlag(u"chkTG263"_s);

    PrepareSQL(&qryMain,
        u" SELECT DISTINCT TG014,TG038  FROM COPTG "_s + joins
            + u" WHERE  (TG016='7' OR TG016='8') and TG014<>'' AND TG015<>'' AND TG257='Y' AND TG007<>'' "_s
            + (voided ? u"  AND ((TG023='Y') OR ((TG023='V') ))  "_s : u" AND (TG023='Y')   "_s) + reload
            + conditions + u" ORDER BY TG014 "_s);

    // The unit TG200 selects the columns for TORWAND. With 'PCS', TH200 is read as TH008 and TH205
    // as TH012; an unlisted unit keeps the slip's own TH008 and TH012.
    const QString torwand = isTorwand() ? u" (CASE TG200 WHEN 'M' THEN TH208 WHEN '支' THEN TH200  WHEN "
                                          u"'PCS' THEN TH200  WHEN '片' THEN TH200 ELSE "
                                          u"TH008 END) AS TH008, TG200 AS TH009, (CASE TG200 WHEN 'M' THEN "
                                          u"TH204 WHEN '支' THEN TH205  WHEN 'PCS' "
                                          u"THEN TH205  WHEN '片' THEN TH205 ELSE TH012 END) AS TH012,"_s
                                        : QString();
    // Lines of several slips are ordered by TH003, ties by slip.
    PrepareSQL(&qryCOPTG,
        u" SELECT "_s + torwand
            + u"COPTG.*,COPTH.*,COPMA.*,TAXMB.*,CMSMF.MF300 AS CMSMF300 ,TAXMA.MA003 AS TAXMA003,TAXMA.MA005 "
              u"AS "
              u"TAXMA005,TAXMA.MA006 AS TAXMA006,TAXMA.MA007 AS TAXMA007,TAXMA.MA010 AS TAXMA010  FROM COPTG "_s
            + joins + (isTorwand() ? u" AND TG038 BETWEEN MB002 AND MB003 "_s : QString())
            + u" LEFT JOIN TAXMA AS TAXMA ON TAXMA.MA001=MB001  WHERE  (TG016='7' OR TG016='8') and "
              u"TG014=:TG014 AND "
              u"TG038=:TG038 AND TG015<>'' AND TG257='Y' AND TG007<>'' "_s
            + (voided ? u"  AND ((TG023='Y') OR (TG023='V' ))  "_s : u" AND (TG023='Y')   "_s)
            + reload
            // A line of no name, unit and price is left out unless it carries an amount.
            + u" AND ( NOT (TH005='' AND TH009='' AND TH013=0 AND TH037=0 AND TH038=0)) "_s + conditions
            + u" ORDER BY TH003,TG001,TG002 "_s);
    PrepareSQL(&UpdateCOPTG, u" UPDATE COPTG SET TG259='Y' WHERE TG014=:TG014 AND TG038=:TG038  "_s);
    // Only ACRTA rows with TA025='Y' are marked, matched by the same number and period as the
    // slips.
    PrepareSQL(
        &UpdateACRTA, u" UPDATE ACRTA SET TA259='Y' WHERE TA025='Y' AND TA015=:TA015 AND TA032=:TA032 "_s);
    PrepareStaging();
}

QString TAXPB88Job::BuyerAddress(TDataSet &s)
{
    return Str(s, u"TG018"_s).isEmpty() ? Str(s, u"TG008"_s) : Str(s, u"TG018"_s);
}

QString TAXPB88Job::Currency(TDataSet &s)
{
    // Only TG017 '3' carries a currency; an empty result leaves it out for the others.
    return Str(s, u"TG017"_s) == u"3"_s ? s.fieldByName(u"CMSMF300"_s).asString() : QString();
}

void TAXPB88Job::LineAmounts(TDataSet &s, int, double xQuantity, QVariantList &v)
{
    const double amount = Num(s, u"TH037"_s) + Num(s, u"TH038"_s);
    // The price includes tax and is rounded to three decimals: 200 plus 10 over a quantity of 4
    // gives 52.5. WD(16) keeps the net 200 apart from the amount of 210 in WD(10).
    v[WD(9)] = xQuantity == 0 ? 0.0 : RoundDec(3, amount / xQuantity);
    v[WD(10)] = amount;
    v[WD(16)] = Num(s, u"TH037"_s);
}

void TAXPB88Job::CheckLine(TDataSet &s, const QVariantList &xLine)
{
    // This only reports the slip; whether the line is refused is left to LineAccepted.
    if (xLine[WD(7)].toString().isEmpty())
        addResultError(u" 品名不可空白.單號:"_s + Str(s, u"TH001"_s) + u'-' + Str(s, u"TH002"_s));
}

bool TAXPB88Job::LineAccepted(TDataSet &, const QVariantList &xLine)
{
    return !PricedLineWithoutName(xLine);
}

double TAXPB88Job::InvoiceTotal(const Totals &xTotals)
{
    // The total comes from the slips' own totals, once per slip of the invoice.
    return WholeAmount(xTotals.slipTotals);
}

bool TAXPB88Job::DocumentFailed(const std::exception &xError)
{
    return NumberFailed(xError, true);
}

QString TAXPB88Job::ReadBackSQL() const
{
    // WC067 narrows the rows further than number and period, and ordering by the line number WD004
    // keeps the lines in staged order.
    return u" SELECT *  FROM TAXWC  LEFT JOIN TAXWD ON WD001=WC001 AND WD002=WC002 AND WD003=WC003  WHERE "
           u"WC002='A0401' AND WC067=:WC067 AND WC090='1' AND WC001=:WC001 AND WC003=:WC003 AND (NOT "
           u"((WD007='') "
           u"AND (WD009=0) )  ) ORDER BY WD004 "_s;
}

QN_REGISTER_JOB(TAXPB88Job, "TAXPB88")
