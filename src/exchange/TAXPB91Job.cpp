/*
 * Sends allowance notices for either side of the trade, with the program code as the only switch.
 * The constructor stores the code in PRID, and buyerSide() derives from it the format, the
 * allowance kind and the path text. MakeMainSQL prepares the voucher query, the line query and the
 * marking statement; staging and XML building run through the shared allowance base, which the
 * Adjust and AllowanceBuyer overrides fit to this message.
 */
#include "exchange/TAXPB91Job.h"

#include "jobs/JobRegistry.h"
#include "mig/AllowanceMessage.h"
#include "mig/InvoiceMessages.h"

using namespace Qt::StringLiterals;

TAXPB91Job::TAXPB91Job(TdmBase *xDm, const QString &xCode) : AllowanceJob(xDm)
{
    // Must be set before the default of cboMC004 below, since buyerSide() reads PRID.
    PRID = xCode;
    Caption = Title(xCode);
    FKeepNumberBlanks = true;
    DeclareIssueConditions(u"折讓單開立日期"_s, u"折讓單開立日期"_s);
    condition(u"cboMC004"_s)->defaultValue = buyerSide() ? u"1"_s : u"2"_s;
}

bool TAXPB91Job::buyerSide() const
{
    // Ignores case, and every code other than TAXPB132 counts as the seller's side.
    return PRID.compare(u"TAXPB132"_s, Qt::CaseInsensitive) == 0;
}

QString TAXPB91Job::Title(const QString &xCode)
{
    // Being static, it has no PRID to ask and tests the code it is given; keep the test the same
    // as in buyerSide().
    return xCode.compare(u"TAXPB132"_s, Qt::CaseInsensitive) == 0
        ? u"B0101 B2B交換開立折讓證明單通知[買方]傳送(TAXPB132)"_s
        : u"B0101 B2B交換開立折讓證明單通知[賣方]傳送(TAXPB91)"_s;
}

QString TAXPB91Job::Notes()
{
    return u"*. XML 檔名預設為 ：\n訊息類別-折讓證明單號碼-申報年月.XML\n*.折讓證明單號碼(Allowance Number)= "
           u"\n"
           u"substring(稅籍編號MC005,1,3)+申報年月\n(MC002)+流水號(MC006) 共16碼"_s;
}

QString TAXPB91Job::XmlPathDescription() const
{
    return buyerSide() ? u"B0101 B2B交換開立折讓證明單通知[買方]傳送(TAXPB132) "_s
                       : u"B0101開立(傳送)折讓證明單通知訊息(B2B)上傳資料XML路徑 "_s;
}

QString TAXPB91Job::AllowanceKind() const
{
    return buyerSide() ? u"1"_s : u"2"_s;
}

void TAXPB91Job::MakeMainSQL()
{
    MigBatchJob::MakeMainSQL();
    FHaveMainSQL = false;
    // Resolved before the main query because the format code is spliced into its text. The side
    // supplies 23 for the buyer and 33 for the seller.
    FMC004 = AllowanceFormatCode(
        Option(u"cboMC004"_s), ExchangeAllowanceFormatItems(), buyerSide() ? u"23"_s : u"33"_s);
    QString conditions;
    AddWhere(conditions, u"rgMC007"_s, u"MC007"_s, u" AND "_s);
    AddWhere(conditions, u"rgMC010"_s, u"MC010"_s, u" AND "_s);
    AddWhere(conditions, u"msMC010"_s, u"MC010"_s);
    // MC263='N' keeps voided vouchers out; TAXPB93 takes those with 'Y'. Vouchers whose MC272 is
    // 'Y' are skipped unless btnReload is on.
    AllowanceMainSQL(u"*"_s,
        u"  FROM TAXMC   LEFT JOIN COPMA ON COPMA.MA001=MC203   LEFT JOIN TAXMA ON "
        u"TAXMA.MA001=MC001  "
        u" WHERE  (MC201='7' OR MC201='8') AND  MC004='"_s
            + FMC004 + u"' AND MC263='N' AND MC008<>'' and MC257='N'   "_s
            + (OptionFlag(u"btnReload"_s) ? QString() : u" AND (MC272<>'Y') "_s) + conditions);
    // Takes its three keys from the voucher row. The voucher's own columns come with every line,
    // which is why AllowanceBuyer can read MC008 from a line. The MC201 test also drops lines
    // without a voucher, despite the left join.
    PrepareSQL(&SelectTAXMD,
        u" SELECT TAXMA.MA003 AS TAXMA003,TAXMA.MA005 AS TAXMA005,TAXMA.MA006 AS TAXMA006,TAXMA.MA007 AS "
        u"TAXMA007,TAXMA.MA010 AS TAXMA010, COPMA.MA004 AS COPMA004,COPMA.MA006 AS COPMA006,COPMA.MA008 AS "
        u"COPMA008,COPMA.MA009 AS COPMA009,  TAXMD.*,TAXMC.*  FROM TAXMD   LEFT JOIN TAXMC ON MC001=MD001 "
        u"AND "
        u"MC002=MD002 AND MC006=MD004  LEFT JOIN COPMA ON COPMA.MA001=MC203   LEFT JOIN TAXMA ON "
        u"TAXMA.MA001=MC001   WHERE (MC201='7' OR MC201='8') AND  MD001=:MC001 AND MD002=:MC002 AND "
        u"MD004=:MC006 ORDER BY MD006 "_s);
    PrepareSQL(&UpdateTAXMC, AllowanceMarkSQL());
    PrepareStaging();
}

bool TAXPB91Job::StageDocument()
{
    return StageAllowance();
}

QString TAXPB91Job::AllowanceBuyer(TDataSet &xLine)
{
    return Str(xLine, u"MC008"_s);
}

void TAXPB91Job::AdjustHeader(QVariantList &v)
{
    v[WC(59)] = AllowanceKind();
}

void TAXPB91Job::AdjustLine(QVariantList &v, int xCounter)
{
    // Plain number without padding: the first line gets "1", not "001".
    v[WD(15)] = QString::number(xCounter);
}

QString TAXPB91Job::ReadBackSQL() const
{
    return LinesReadBackSQL(MessageType());
}

void TAXPB91Job::BuildXml(TDataSet &r, MigDocument &d)
{
    BuildAllowanceXml(r, d, AllowanceTree::Exchange);
}

QN_REGISTER_JOB(TAXPB91Job, "TAXPB91")

namespace {
// The buyer's side: the same job under its own code.
const bool TAXPB132Registered = JobRegistry::add(QStringLiteral("TAXPB132"),
    [](TdmBase *dm) -> std::unique_ptr<BatchJob> { return std::make_unique<TAXPB91Job>(dm, u"TAXPB132"_s); });
} // namespace
