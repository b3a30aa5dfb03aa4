/*
 * Turns the blank number ranges left in a period into one document per branch, type, period and
 * track. qryMain finds the groups that have blank ranges, and StageDocument has StageRanges write
 * a line for each range that qryTAXWF returns for the group. Both queries have to apply the same
 * range filters, or a header could be staged for a group without lines. The XML and workbook
 * methods work from the staged columns alone.
 */
#include "upload/TAXPB103Job.h"

#include "core/TextUtils.h"
#include "jobs/JobRegistry.h"
#include "platform/Errors.h"
#include "platform/TrimText.h"

using namespace Qt::StringLiterals;

TAXPB103Job::TAXPB103Job(TdmBase *xDm) : BranchTrackJob(xDm)
{
    PRID = u"TAXPB103"_s;
    Caption = Title();
    DeclareCondition(u"edWE001"_s, u"總公司統一編號"_s, ConditionKind::Text);
    DeclareCondition(u"rgWF002"_s, u"分支機構統一編號"_s, ConditionKind::Range);
    DeclareCondition(u"cboWE003"_s, u"發票類別"_s, ConditionKind::Choice, vt_String, u"7"_s);
    DeclareCondition(u"edWE004"_s, u"發票期別(雙月)"_s, ConditionKind::Text, vt_YYMM);
    DeclareCondition(u"rgWE005"_s, u"發票字軌"_s, ConditionKind::Range);
    DeclareCondition(u"chkWF034"_s, u"空白跳號已轉作廢也匯出"_s, ConditionKind::Flag, vt_String, u"N"_s);
}

QString TAXPB103Job::Title()
{
    return u"E0402 空白未使用字軌檔(TAXPB103)"_s;
}

QString TAXPB103Job::Notes()
{
    return u"*. XML 檔名預設為 ：\n訊息類別-總公司統編-分支機構統編-發票期\n別-發票字軌.XML"_s;
}

QString TAXPB103Job::XmlPathDescription() const
{
    return u"E0402 空白未使用字軌檔XML"_s;
}

void TAXPB103Job::MakeMainSQL()
{
    MigBatchJob::MakeMainSQL();
    FHaveMainSQL = false;
    // Blank numbers already turned into voided invoices only when asked.
    const QString voided = OptionFlag(u"chkWF034"_s) ? QString() : u" AND WF034=0  "_s;
    // The same text goes into both queries, so a group whose blank numbers are all voided already
    // drops out of qryMain instead of giving a header with no ranges.
    QString where = voided;
    AddWhere(where, u"edWE001"_s, u"WE001"_s, u" = "_s);
    AddWhere(where, u"rgWF002"_s, u"WF002"_s, u" AND "_s);
    // Type "0" selects all types, so no condition is added.
    const QString type = InvoiceTypeCode(Option(u"cboWE003"_s));
    if (type != u"0"_s)
        where += u" AND WE003='"_s + type + u"' "_s;
    AddWhere(where, u"edWE004"_s, u"WE004"_s, u" = "_s);
    AddWhere(where, u"rgWE005"_s, u"WE005"_s, u" AND "_s);
    // The tests on WF010 and WF011 fail for null as well, so allocations without a matching TAXWF
    // row disappear in spite of the LEFT JOIN. DISTINCT leaves one row per group however many
    // blank ranges it has.
    PrepareSQL(&qryMain,
        u" SELECT DISTINCT WE001,WF002,WE003,WE004,WE005,WE006,WE007  FROM TAXWE   LEFT JOIN TAXWF ON "
        u"WE001=WF001 AND WE003=WF003 AND WE004=WF004 AND WE005=WF005  WHERE WF010<>'' AND WF011<>'' "_s
            + where + u" ORDER BY WE001,WF002,WE003,WE004,WE005 "_s);
    PrepareSQL(&qryTAXWF,
        u" SELECT *  FROM TAXWF   WHERE WF001=:WF001 AND WF002=:WF002 AND WF003=:WF003 AND WF004=:WF004 AND "
        u"WF005=:WF005 AND WF010<>'' AND WF011<>'' "_s
            + voided + u" ORDER BY WF010 "_s);
    PrepareStaging();
}

void TAXPB103Job::CurrentKey(QString &xWC001, QString &xWC003)
{
    // The track and the branch: one document per track of a branch's period.
    xWC001 = Str(qryMain, u"WE005"_s) + Str(qryMain, u"WF002"_s);
    xWC003 = Str(qryMain, u"WE004"_s);
}

bool TAXPB103Job::StageDocument()
{
    QString number, period;
    // For track AB and branch 12345678 the number is AB12345678, which is a document key and not
    // an invoice number.
    CurrentKey(number, period);
    TDataSet &m = qryMain;
    QVariantList v = HeaderValues(number, period);
    v[WC(5)] = Str(m, u"WF002"_s);
    v[WC(6)] = Str(m, u"WE001"_s);
    v[WC(30)] = Str(m, u"WE003"_s);
    v[WC(77)] = Str(m, u"WE005"_s);
    // The names are fields of qryMain, listed in the order of the parameters of qryTAXWF: WE001
    // supplies :WF001 and WE003 supplies :WF003.
    StageRanges(v, u"分支統編:"_s, { u"WE001"_s, u"WF002"_s, u"WE003"_s, u"WE004"_s, u"WE005"_s },
        [this](QVariantList &line) {
            line[WD(5)] = Str(qryTAXWF, u"WF010"_s);
            line[WD(6)] = Str(qryTAXWF, u"WF011"_s);
        });
    return true;
}

bool TAXPB103Job::DocumentFailed(const std::exception &xError)
{
    return ReportFailure(u"WE005"_s, xError);
}

QList<QVariant> TAXPB103Job::WorkbookHeading(TDataSet &) const
{
    return { u"分支統編"_s, u"年月"_s, u"字軌"_s, u"空白起號"_s, u"空白迄號"_s, u"張數"_s };
}

QList<QVariant> TAXPB103Job::WorkbookItem(TDataSet &r) const
{
    // Both ends belong to the range, hence the 1 added: 12345650 to 12345699 gives 50 numbers. An
    // end that is not a number counts as 0 in toLongLong.
    const QString first = Str(r, u"WD005"_s), last = Str(r, u"WD006"_s);
    return { Str(r, u"WC005"_s), RocYearMonth(Str(r, u"WC003"_s)), Str(r, u"WC077"_s), first, last,
        double(last.toLongLong() - first.toLongLong() + 1) };
}

void TAXPB103Job::AddMain(TDataSet &r, MigDocument &d) const
{
    d.add(u"HeadBan"_s, Str(r, u"WC006"_s));
    d.add(u"BranchBan"_s, Str(r, u"WC005"_s));
    // The one-digit type gets a leading zero, so 8 is sent as 08.
    d.add(u"InvoiceType"_s, u'0' + Str(r, u"WC030"_s));
    d.add(u"YearMonth"_s, RocYearMonth(Str(r, u"WC003"_s)));
    d.add(u"InvoiceTrack"_s, Str(r, u"WC077"_s));
}

void TAXPB103Job::AddItem(TDataSet &r, MigDocument &d) const
{
    // WD005 and WD006 were filled from WF010 and WF011, so these are the ends of the blank range,
    // not of the range allocated to the branch.
    d.add(u"InvoiceBeginNo"_s, Str(r, u"WD005"_s));
    d.add(u"InvoiceEndNo"_s, Str(r, u"WD006"_s));
}

QN_REGISTER_JOB(TAXPB103Job, "TAXPB103")
