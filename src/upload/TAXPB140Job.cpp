/*
 * Selects and stages F0401 issues for sales slips and, in a second and much smaller class, for
 * cashier bills. For slips, MakeMainSQL turns the options into one condition text and prepares
 * three statements tied by TG014 and TG038: qryMain lists the pairs, qryCOPTG reads the lines of
 * one pair, and UpdateCOPTG marks it. BuyerValues and CheckInvoice then work on the slip rows they
 * are handed.
 */
#include "upload/TAXPB140Job.h"

#include "core/SqlBuilders.h"
#include "jobs/JobRegistry.h"

using namespace Qt::StringLiterals;

TAXPB140Job::TAXPB140Job(TdmBase *xDm) : TAXZB03Job<SlipStorageJob>(xDm)
{
    PRID = u"TAXPB140"_s;
    Caption = Title();
    DeclareCondition(
        u"chkTG263ABC"_s, u"銷貨作廢+發票開立+發票作廢也上傳"_s, ConditionKind::Flag, vt_String, u"Y"_s);
}

QString TAXPB140Job::Title()
{
    return u"F0401 銷貨單存證開立上傳(TAXPB140)"_s;
}

void TAXPB140Job::MakeMainSQL()
{
    TAXZB03Job<SlipStorageJob>::MakeMainSQL();
    QString conditions;
    if (!OptionFlag(u"chkTG272"_s))
        conditions += u" AND TG263="_s + QuotedStr(OptionFlag(u"chkTG263"_s) ? u"Y"_s : u"N"_s);
    // Without btnReload an uploaded slip is left out unless it was cancelled since: TG259 "Y" with
    // TG272 "N" is skipped, TG259 "Y" with TG272 "y" is taken.
    if (!OptionFlag(u"btnReload"_s))
        conditions += u" AND ((TG259<>'Y') OR (TG272='y'))  "_s;
    AddInvoiceConditions(conditions);
    // DISTINCT gives one row per invoice even when several slips share its number. The same
    // conditions go into the line query below, so that both agree on the slips.
    PrepareSQL(&qryMain,
        u" SELECT DISTINCT TG014,TG038  FROM COPTG "_s + Joins()
            + u" WHERE (TG016='7' OR TG016='8') AND TG023='Y' and TG014<>''   "_s + conditions
            + u" ORDER BY TG014 "_s);
    // A line without a name and without an amount is left out; a priced one refuses the invoice.
    PrepareSQL(&qryCOPTG,
        SourceSQL(u"MA003"_s)
            + u" WHERE (TG016='7' OR TG016='8') AND TG014=:TG014 AND TG038=:TG038 AND  TG023='Y' and "
              u"TG014<>''   AND (TH005<>'' OR TH037<>0 OR TH038<>0)  "_s
            + conditions + u" ORDER BY TH003 "_s);
    // The user's conditions are not part of this WHERE, which names the confirmed slips of the
    // invoice by number and TG038.
    PrepareSQL(
        &UpdateCOPTG, IssueMarkSQL(u"COPTG"_s, u" WHERE TG023='Y' AND TG014=:TG014 AND TG038=:TG038    "_s));
}

void TAXPB140Job::BuyerValues(TDataSet &s, QVariantList &v) const
{
    // An empty TG015 means a consumer, for whom the name is the one buyer value set here, and
    // uncut.
    if (Str(s, u"TG015"_s).isEmpty()) {
        v[WC(22)] = Str(s, u"TG007C"_s);
        return;
    }
    v[WC(22)] = Str(s, u"TG007C"_s).left(60);
    v[WC(23)] = Str(s, u"TG018"_s).isEmpty() ? Str(s, u"TG008"_s) : s.fieldByName(u"TG018"_s).asString();
    v[WC(24)] = Str(s, u"MA004"_s);
    v[WC(25)] = Str(s, u"MA006"_s);
    v[WC(26)] = Str(s, u"MA008"_s);
    v[WC(27)] = Str(s, u"MA009"_s);
}

void TAXPB140Job::CheckInvoice(TDataSet &s)
{
    if (Str(s, u"TG257"_s) == u"N"_s && Str(s, u"TG255"_s).isEmpty())
        addResultError(
            u"發票號碼 "_s + Str(qryMain, u"TG014"_s) + u"未列印且載具空白.(仍有產生turnkey 避免漏掉處理)"_s);
}

// The qualified call goes straight to SlipStorageJob and passes over any handling in the
// TAXZB03Job layer between.
bool TAXPB140Job::DocumentFailed(const std::exception &xError)
{
    return SlipStorageJob::DocumentFailed(xError); // listed; the run goes on
}

TAXPB141Job::TAXPB141Job(TdmBase *xDm) : TAXZB03Job<CashierInvoiceJob>(xDm)
{
    PRID = u"TAXPB141"_s;
    Caption = Title();
    FLinesJoin = u"LEFT"_s;
}

QString TAXPB141Job::Title()
{
    return u"F0401 收銀單存證開立上傳(TAXPB141)"_s;
}

bool TAXPB141Job::DocumentFailed(const std::exception &xError)
{
    return CashierInvoiceJob::DocumentFailed(xError); // listed; the run goes on
}

QN_REGISTER_JOB(TAXPB140Job, "TAXPB140")
QN_REGISTER_JOB(TAXPB141Job, "TAXPB141")
