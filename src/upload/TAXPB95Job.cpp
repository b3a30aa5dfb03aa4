/*
 * Uploads printed allowances of business buyers as B0401 messages on top of AllowanceJob.
 * MakeMainSQL first fills NULL codes in TAXMC and then prepares the selection; staging asks this
 * class for the buyer and the line description.
 */
#include "upload/TAXPB95Job.h"

#include "core/Global.h"
#include "jobs/JobRegistry.h"
#include "mig/AllowanceMessage.h"
#include "mig/InvoiceMessages.h"

using namespace Qt::StringLiterals;

TAXPB95Job::TAXPB95Job(TdmBase *xDm) : AllowanceJob(xDm)
{
    PRID = u"TAXPB95"_s;
    Caption = Title();
    DeclareIssueConditions(u"開立日期"_s, u"開立日期"_s);
}

QString TAXPB95Job::Title()
{
    return u"B0401 折讓證明單開立存證[B2B]上傳作業(TAXPB95)"_s;
}

QString TAXPB95Job::Notes()
{
    return u"*.銷貨單紙本發票已列印TG257=Y  有買方統編\n*.折讓證明單號碼(Allowance Number)= \n"
           u"substring(稅籍編號MC005,1,3)+申報年月\n(MC002)+流水號(MC006) 共16碼"_s;
}

QString TAXPB95Job::XmlPathDescription() const
{
    return u"B0401開立(傳送)折讓證明單通知訊息(B2B)上傳資料XML路徑 "_s;
}

void TAXPB95Job::repair(const QString &xSql, const QString &xLine)
{
    JustDoSQL(&qryTemp, xSql, FqryTemp, 0, true);
    // The count is read before the query is closed, and a repair that changed nothing adds no line
    // to the results.
    const qint64 count = qryTemp.rowsAffected();
    qryTemp.close();
    if (count > 0)
        addResult(xLine + QString::number(count));
}

void TAXPB95Job::MakeMainSQL()
{
    MigBatchJob::MakeMainSQL();
    FHaveMainSQL = false;
    // In SQL a NULL code matches neither = nor <>, so the codes are filled before the run that
    // selects by them is prepared. These updates cover the whole table, not just the chosen dates.
    repair(
        u"UPDATE TAXMC SET MC272='N' WHERE MC272 IS NULL "_s, u"修正 MC272折讓證明單上傳碼 NULL 筆數： "_s);
    repair(u"UPDATE TAXMC SET MC263='N' WHERE MC263 IS NULL "_s, u"修正 MC263折讓單作廢碼 NULL 筆數： "_s);
    if (Glb->CustomID == u"TORWAND"_s)
        repair(u"UPDATE TAXMC SET MC208='N' WHERE MC208 IS NULL "_s, u"修正 MC208確認碼 NULL 筆數： "_s);
    // Blank and NULL buyer ids both fail MC008<>'', so AllowanceBuyer can return MC008 as it is.
    PrepareIssueRun(u"*"_s, u" AND MC008<>'' AND MC257='Y' AND (MC211<>'') "_s);
}

bool TAXPB95Job::StageDocument()
{
    return StageAllowance();
}

QString TAXPB95Job::AllowanceBuyer(TDataSet &xLine)
{
    return Str(xLine, u"MC008"_s);
}

// A nameless line goes up as "商品折讓", with a warning.
QString TAXPB95Job::LineDescription(TDataSet &xLine)
{
    const QString name = Str(xLine, u"MD007"_s);
    if (!name.isEmpty())
        return name;
    addResult(
        u"WWW 折讓單 發票號碼: "_s + Str(xLine, u"MC010"_s) + u"的品名空白... 直接改為\"商品折讓\" 上傳"_s);
    return u"商品折讓"_s;
}

QString TAXPB95Job::ReadBackSQL() const
{
    return LinesReadBackSQL(MessageType());
}

void TAXPB95Job::BuildXml(TDataSet &xRows, MigDocument &xDoc)
{
    BuildAllowanceXml(xRows, xDoc, AllowanceTree::Storage);
}

QN_REGISTER_JOB(TAXPB95Job, "TAXPB95")
