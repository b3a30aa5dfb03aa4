/*
 * Turns the number ranges given to branches into one document per branch, type, period and track.
 * qryMain lists the groups, and StageDocument has StageRanges walk the ranges of the current group
 * through qryTAXWF. The XML and workbook methods later read the staged WC and WD columns, not the
 * source tables, so a column filled in StageDocument and its reader have to change together.
 */
#include "upload/TAXPB102Job.h"

#include "core/TextUtils.h"
#include "jobs/JobRegistry.h"
#include "platform/Errors.h"
#include "platform/TrimText.h"

using namespace Qt::StringLiterals;

TAXPB102Job::TAXPB102Job(TdmBase *xDm) : BranchTrackJob(xDm)
{
    PRID = u"TAXPB102"_s;
    Caption = Title();
    DeclareCondition(u"edWF001"_s, u"總公司統一編號"_s, ConditionKind::Text);
    DeclareCondition(u"rgWF002"_s, u"分支機構統一編號"_s, ConditionKind::Range);
    DeclareCondition(u"cboWF003"_s, u"發票類別"_s, ConditionKind::Choice, vt_String, u"7"_s);
    DeclareCondition(u"rgWF004"_s, u"發票期別"_s, ConditionKind::Range, vt_YYMM).required = true;
    DeclareCondition(u"rgWF005"_s, u"發票字軌"_s, ConditionKind::Range);
    DeclareCondition(u"chkNoMother"_s, u"總公司不需上傳配號"_s, ConditionKind::Flag, vt_String, u"N"_s);
}

QString TAXPB102Job::Title()
{
    return u"E0401 分支機構配號檔(TAXPB102)"_s;
}

QString TAXPB102Job::Notes()
{
    return u"*. XML 檔名預設為 ：\n訊息類別-總公司統編-分支機構統編-發票期\n別-發票字軌.XML"_s;
}

QString TAXPB102Job::XmlPathDescription() const
{
    return u"E0401 分支機構配號檔XML"_s;
}

void TAXPB102Job::MakeMainSQL()
{
    MigBatchJob::MakeMainSQL();
    FHaveMainSQL = false;
    QString where;
    AddWhere(where, u"edWF001"_s, u"WF001"_s, u" = "_s);
    AddWhere(where, u"rgWF002"_s, u"WF002"_s, u" AND "_s);
    // Type "0" means no filter on the type, so the condition is left out.
    const QString type = InvoiceTypeCode(Option(u"cboWF003"_s));
    if (type != u"0"_s)
        where += u" AND WF003='"_s + type + u"' "_s;
    AddWhere(where, u"rgWF004"_s, u"WF004"_s, u" AND "_s);
    AddWhere(where, u"rgWF005"_s, u"WF005"_s, u" AND "_s);
    // DISTINCT folds the ranges of a group into one row. The subquery gives that row the lowest
    // WF007 of the group; joining WF007 directly would yield a row, and so a document, per range.
    PrepareSQL(&qryMain,
        u" SELECT DISTINCT WF001,WF002,WF003,WF004,WF005,WE006,WE007,  (SELECT TOP 1 WF007 FROM TAXWF AS A "
        u"WHERE A.WF001=WE001 AND A.WF002=TAXWF.WF002 AND A.WF003=WE003 AND A.WF004=WE004 AND A.WF005=WE005 "
        u"ORDER BY WF007 ) AS WF007  FROM TAXWE   LEFT JOIN TAXWF ON WE001=WF001 AND WE003=WF003 AND "
        u"WE004=WF004 AND WE005=WF005  WHERE 1=1 "_s
            + where + u" ORDER BY WF001,WF002,WF003,WF004,WF005,WF007 "_s);
    // The five parameters are the group key of the qryMain row. chkNoMother leaves out ranges
    // whose branch is the head office itself.
    PrepareSQL(&qryTAXWF,
        u" SELECT *  FROM TAXWF  WHERE WF001=:WF001 AND WF002=:WF002 AND WF003=:WF003 AND WF004=:WF004 AND "
        u"WF005=:WF005 AND  WF014<>'Y' "_s
            + (OptionFlag(u"chkNoMother"_s) ? u" AND (WF002<> WF001) "_s : QString())
            + u" ORDER BY WF007 "_s);
    PrepareStaging();
}

void TAXPB102Job::CurrentKey(QString &xWC001, QString &xWC003)
{
    // Track AB with a lowest first number 12345000 gives the key AB12345000. It depends on the
    // WF007 alias of the subquery in qryMain.
    xWC001
        = plat::trim(qryMain.fieldByName(u"WF005"_s).asString() + qryMain.fieldByName(u"WF007"_s).asString());
    xWC003 = Str(qryMain, u"WF004"_s);
}

bool TAXPB102Job::StageDocument()
{
    QString number, period;
    CurrentKey(number, period);
    TDataSet &m = qryMain;
    QVariantList v = HeaderValues(number, period);
    v[WC(5)] = Str(m, u"WF002"_s);
    v[WC(6)] = Str(m, u"WF001"_s);
    v[WC(30)] = Str(m, u"WF003"_s);
    // WC077 to WC079 hold the track and the head office's own first and last number, which AddMain
    // and WorkbookHeading read back.
    v[WC(77)] = Str(m, u"WF005"_s);
    v[WC(78)] = Str(m, u"WE006"_s);
    v[WC(79)] = Str(m, u"WE007"_s);
    // The callback fills a line from the row qryTAXWF stands on, so it has to run while that query
    // is open on the range.
    StageRanges(v, u"分支機構:"_s, { u"WF001"_s, u"WF002"_s, u"WF003"_s, u"WF004"_s, u"WF005"_s },
        [this](QVariantList &line) {
            line[WD(5)] = Str(qryTAXWF, u"WF007"_s);
            line[WD(6)] = Str(qryTAXWF, u"WF008"_s);
            line[WD(8)] = Num(qryTAXWF, u"WF009"_s);
        });
    return true;
}

bool TAXPB102Job::DocumentFailed(const std::exception &xError)
{
    return ReportFailure(u"WF005"_s, xError);
}

QList<QVariant> TAXPB102Job::WorkbookHeading(TDataSet &r) const
{
    // The last four cells are not column titles but two label and value pairs with the head
    // office's range.
    return { u"分支統編"_s, u"年月"_s, u"字軌"_s, u"配號起號"_s, u"配號迄號"_s, u"本數"_s,
        u"總公司配號起號"_s, Str(r, u"WC078"_s), u"總公司配號迄號"_s, Str(r, u"WC079"_s) };
}

QList<QVariant> TAXPB102Job::WorkbookItem(TDataSet &r) const
{
    // The cast to qint64 drops any fraction of the booklet count before it goes to the sheet as a
    // number.
    return { Str(r, u"WC005"_s), RocYearMonth(Str(r, u"WC003"_s)), Str(r, u"WC077"_s), Str(r, u"WD005"_s),
        Str(r, u"WD006"_s), double(qint64(Num(r, u"WD008"_s))) };
}

void TAXPB102Job::AddMain(TDataSet &r, MigDocument &d) const
{
    d.add(u"HeadBan"_s, Str(r, u"WC006"_s));
    d.add(u"BranchBan"_s, Str(r, u"WC005"_s));
    // The type is stored with one digit and sent with two: 7 becomes 07.
    d.add(u"InvoiceType"_s, u'0' + Str(r, u"WC030"_s));
    d.add(u"YearMonth"_s, RocYearMonth(Str(r, u"WC003"_s)));
    d.add(u"InvoiceTrack"_s, Str(r, u"WC077"_s));
    d.add(u"InvoiceBeginNo"_s, Str(r, u"WC078"_s));
    d.add(u"InvoiceEndNo"_s, Str(r, u"WC079"_s));
}

void TAXPB102Job::AddItem(TDataSet &r, MigDocument &d) const
{
    const TField &booklets = r.fieldByName(u"WD008"_s);
    d.add(u"InvoiceBeginNo"_s, Str(r, u"WD005"_s));
    d.add(u"InvoiceEndNo"_s, Str(r, u"WD006"_s));
    // A null count gives an empty element text instead of a zero.
    d.add(u"InvoiceBooklet"_s, booklets.isNull() ? QString() : MigNumberText(booklets.asFloat()));
}

QN_REGISTER_JOB(TAXPB102Job, "TAXPB102")
