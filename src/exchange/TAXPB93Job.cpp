/*
 * Sends the voiding of allowances. The main query alone supplies everything, since a void message
 * carries no lines: StageDocument copies the voucher into one TAXWC header, ReadBackSQL fetches it
 * again by batch, number and period, and BuildXml turns it into the cancel message. Vouchers enter
 * only with their void data complete.
 */
#include "exchange/TAXPB93Job.h"

#include "jobs/JobRegistry.h"
#include "mig/AllowanceMessage.h"

using namespace Qt::StringLiterals;

TAXPB93Job::TAXPB93Job(TdmBase *xDm) : AllowanceJob(xDm)
{
    PRID = u"TAXPB93"_s;
    Caption = Title();
    FKeepNumberBlanks = true;
    DeclareVoidDateConditions(u"選擇折讓單作廢日期(MC260)"_s, u"1"_s);
}

QString TAXPB93Job::Title()
{
    return u"B0201 B2B交換作廢折讓證明單[買方]傳送(TAXPB93)"_s;
}

QString TAXPB93Job::Notes()
{
    return u"*. XML 檔名預設為 ：\n訊息類別-折讓證明單號碼-申報年月.XML"_s;
}

QString TAXPB93Job::XmlPathDescription() const
{
    return u"B0201 B2B交換作廢折讓證明單[買方]傳送(TAXPB93)"_s;
}

QString TAXPB93Job::XmlPathDefault() const
{
    const QString share = TurnkeyShare(*dm);
    // Without a share the default stays empty, so no folder path is built on a blank root.
    return share.isEmpty() ? QString() : TurnkeyUpCastFolder(share, u"B2BEXCHANGE"_s, FMessageType);
}

void TAXPB93Job::MakeMainSQL()
{
    MigBatchJob::MakeMainSQL();
    FHaveMainSQL = false;
    // Needed before the main query, which has the format code in its text; 23 is the code TAXPB91
    // uses for the buyer's side.
    FMC004 = AllowanceFormatCode(Option(u"cboMC004"_s), ExchangeAllowanceFormatItems(), u"23"_s);
    QString conditions;
    AddWhere(conditions, u"rgMC007"_s, u"MC007"_s, u" AND "_s);
    AddWhere(conditions, u"rgMC010"_s, u"MC010"_s, u" AND "_s);
    AddWhere(conditions, u"msMC010"_s, u"MC010"_s);
    AddWhere(conditions, u"rgMC260"_s, u"MC260"_s, u" AND "_s);
    // Both joined tables have MA columns, so the seller's number gets the name TAXMA003 for
    // StageDocument to read. Only voided vouchers with MC260 to MC262 all filled qualify, and
    // without btnReload only those whose MC264 is 'N'.
    AllowanceMainSQL(u"*,TAXMA.MA003 AS TAXMA003"_s,
        u"  FROM TAXMC   LEFT JOIN COPMA ON COPMA.MA001=MC203   LEFT JOIN "
        u"TAXMA ON TAXMA.MA001=MC001   WHERE  (MC201='7' OR MC201='8') AND  MC004='"_s
            + FMC004 + u"' AND MC263='Y' AND MC008<>'' AND MC260<>'' AND MC261<>'' AND MC262<>'' "_s
            + (OptionFlag(u"btnReload"_s) ? QString() : u" and MC264='N' "_s) + conditions);
    PrepareSQL(&UpdateTAXMC, AllowanceVoidMarkSQL());
    PrepareStaging();
}

bool TAXPB93Job::StageDocument()
{
    const QString number = AllowanceNumber();
    // A voucher for which no number can be formed is skipped before anything is deleted or staged.
    if (number.isEmpty())
        return false;
    TDataSet &s = qryMain;
    // Clears the row of an earlier run for the same number, type and period before the new one is
    // inserted.
    DeleteStaged(number, FMessageType, Str(s, u"MC002"_s));
    QVariantList v;
    // The track letters of the invoice the allowance refers to go to WC077.
    SetTaxwcDefaults(v, number, FMessageType, u"1"_s, u"TAXMC"_s, FBatchNo,
        s.fieldByName(u"MC010"_s).asString().left(2), u"1"_s);
    v[WC(3)] = Str(s, u"MC002"_s);
    v[WC(4)] = Str(s, u"MC007"_s);
    v[WC(5)] = Str(s, u"MC008"_s);
    v[WC(6)] = Str(s, u"TAXMA003"_s);
    v[WC(39)] = Str(s, u"MC260"_s);
    v[WC(40)] = Str(s, u"MC261"_s);
    v[WC(41)] = Str(s, u"MC263"_s);
    v[WC(44)] = Str(s, u"MC262"_s);
    InsertHeader(v);
    addResult(u"折讓證明單號碼:"_s + number);
    return true;
}

QString TAXPB93Job::ReadBackSQL() const
{
    return u" SELECT *  FROM TAXWC  WHERE WC002='"_s + FMessageType
        + u"' AND WC067=:WC067 AND WC090='1' AND WC001=:WC001 AND WC003=:WC003  ORDER BY WC001 "_s;
}

void TAXPB93Job::BuildXml(TDataSet &xRows, MigDocument &xDoc)
{
    BuildCancelAllowanceXml(xRows, xDoc, false, u"作廢折讓單"_s);
}

QN_REGISTER_JOB(TAXPB93Job, "TAXPB93")
