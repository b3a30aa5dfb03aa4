/*
 * Builds the stored 401 return and its media record from summed vouchers. The work is done in
 * FreeBatch, after the batch proper: it opens qryMain, settles the start month and runs one or two
 * passes. A pass selects return data and vouchers, sums them and then, inside a transaction,
 * stores the return, writes the credit back where asked and saves the file. The sums reach Do7
 * through member fields and FTextFile gathers records across passes, so the steps must keep their
 * order.
 */
#include "taxreturn/TAXPB118Job.h"

#include "core/Global.h"
#include "core/NumberUtils.h"
#include "core/ReturnMedia.h"
#include "core/SqlBuilders.h"
#include "core/TextUtils.h"
#include "data/dmBase.h"
#include "jobs/JobRegistry.h"
#include "platform/DurableFile.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"
#include "platform/Paths.h"
#include "platform/TrimText.h"
#include "platform/db/Connection.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

using namespace Qt::StringLiterals;

TAXPB118Job::TAXPB118Job(TdmBase *xDm) : ReturnAmountsJob(xDm)
{
    PRID = u"TAXPB118"_s;
    Caption = Title();
    // The transaction in pass is opened on BatchConnect, so the insert and both updates must run
    // on that connection to be undone with it.
    for (TADOQuery *query : { &InsertTAXMG, &UPDATETAXME, &UPDATETAXME2 })
        query->connection = &BatchConnect;
    DeclareCondition(u"cbo01"_s, u"報表種類"_s, ConditionKind::Choice, vt_String, u"1"_s);
    DeclareCondition(u"me02"_s, u"選擇所屬起始年月"_s, ConditionKind::Text, vt_YYMM).required = true;
    DeclareCondition(u"cbo03"_s, u"申報方式"_s, ConditionKind::Choice, vt_String, u"1"_s);
    DeclareCondition(u"ed04"_s, u"選擇申報公司"_s, ConditionKind::Text).required = true;
    DeclareCondition(u"sp06"_s, u"選擇各單位申報公司"_s, ConditionKind::List);
    DeclareCondition(u"chk07"_s, u"應稅內含資料彙總後再推算稅額"_s, ConditionKind::Flag, vt_String, u"N"_s);
    DeclareCondition(u"ed08"_s, u"媒體檔案名稱"_s, ConditionKind::Text)
        .namesFile(JobCondition::FileName::Path);
    DeclareCondition(u"ed15"_s, u"(代理)申報人姓名"_s, ConditionKind::Text);
    DeclareCondition(u"ed16"_s, u"(代理)申報人電話"_s, ConditionKind::Text);
    DeclareCondition(u"ed17"_s, u"代理申報人證書(登錄)字號"_s, ConditionKind::Text);
    DeclareCondition(u"ed18"_s, u"(代理)申報人身份證號"_s, ConditionKind::Text);
    RequiredFields = u"me02,ed04"_s;
}

QString TAXPB118Job::Title()
{
    return u"電子發票申報書媒體產生作業(TAXPB118)"_s;
}

// ----- the conditions and the file

bool TAXPB118Job::ExtractOption()
{
    if (!ReturnAmountsJob::ExtractOption())
        return false;
    Fed15 = plat::trim(Option(u"ed15"_s));
    Fed16 = plat::trim(Option(u"ed16"_s));
    Fed17 = plat::trim(Option(u"ed17"_s));
    Fed18 = plat::trim(Option(u"ed18"_s));
    return true;
}

void TAXPB118Job::MakeMainSQL()
{
    ReturnAmountsJob::MakeMainSQL();
    QStringList columns, markers;
    // Do7 lists its 91 values by position in this same rising order. A column added or moved here
    // must move there too, or values land under the wrong names.
    for (int column = 1; column <= 91; ++column)
        columns << mgName(column);
    for (const QString &column : columns)
        markers << u':' + column;
    PrepareSQL(&InsertTAXMG,
        u"INSERT INTO $$TAXMG ("_s + columns.join(u',') + u") VALUES ("_s + markers.join(u',') + u')');
    // The company and period go in as parameters after the values.
    const QString key = u" WHERE ME001=:ME001 AND ME002=:ME002 "_s;
    PrepareSQL(&UPDATETAXME, u"UPDATE $$TAXME SET ME019=:ME019"_s + key);
    PrepareSQL(&UPDATETAXME2, u"UPDATE $$TAXME SET ME019=:ME019, ME014=:ME014, ME015=:ME015"_s + key);
}

bool TAXPB118Job::saveLines()
{
    return SaveMediaLines(FileName, FTextFile);
}

void TAXPB118Job::OnBatchEnter()
{
    BatchJob::OnBatchEnter();
    FileName = JoinPath(Glb->MyDataPath, Fed08);
    FTextFile.clear();
    // The file of an earlier run stays until a record replaces it.
    FGO = !Fed08.isEmpty() && QDir().mkpath(QFileInfo(plat::paths::toLocal(FileName)).absolutePath());
    // Without a file name or a usable folder FGO is false, and FreeBatch then ends before anything
    // is stored.
    if (!FGO)
        AddMediaFileError();
}

// ----- the run

void TAXPB118Job::findStartMonth()
{
    const QString where = companyWhere(u"ME001"_s, FCompany);
    JustDoSQL(&qryOther,
        u"SELECT TOP 1 ME002 FROM $$TAXME WHERE ME002="_s + QuotedStr(Fme02) + u" "_s + where, FqryTemp, 0,
        true);
    const bool starts = !qryOther.isEmpty();
    qryOther.close();
    if (starts)
        return;
    // No return starts in the entered month, so it may be the last month of one: with a row from
    // 201001 to 201002, entering 201002 moves Fme02 to 201001. Among several matches the lowest
    // company code, then the earliest start, decides. Without a match the entered month stays.
    JustDoSQL(&qryOther,
        u"SELECT TOP 1 ME002 ME_002 FROM $$TAXME WHERE ME003="_s + QuotedStr(Fme02) + u" "_s + where
            + u" ORDER BY ME001,ME002 "_s,
        FqryTemp, 0, true);
    if (!qryOther.isEmpty()) {
        const QString from = plat::trim(qryOther.fieldByName(u"ME_002"_s).asString());
        if (!from.isEmpty())
            Fme02 = from;
    }
    qryOther.close();
}

// Makes one return, from selection to file. DoSel_TAXME has to come before DoSel_TAXMC, which
// takes its upper month from FME_003. xCompanies says whose rows are summed, while the result is
// stored under Fed04 in either case.
void TAXPB118Job::pass(const QVariant &xCompanies, const QString &xType, bool xWriteBack)
{
    Do4(xCompanies);
    DoSel_TAXME(xCompanies);
    DoSel_TAXMC(xCompanies);
    // An empty selection is summed too: the row holds zeros, the return data and the carried credit.
    DoClear();
    DoSUM_TAXMC();
    // The stored return, its write-back and its record in the file stand together or not at all.
    plat::db::Transaction transaction(BatchConnect);
    // Unless the pass commits, the commit count returns to its value at this point, so commits
    // counted during an undone pass do not stay in the total.
    auto uncount = qScopeGuard([this, commits = FCommits] { FCommits = commits; });
    if (!Do7(Fed04, xType))
        return;
    // The write-back runs first, and its failure skips the file, so no record is saved for a
    // return about to be rolled back. A failed file in turn undoes the stored return and the
    // write-back.
    if ((xWriteBack && !Do8()) || !WriteToTextFile(Fed04, xType)) {
        transaction.rollback();
        ++FRollBacks;
        AddReturnNotKept(Fed04);
        return;
    }
    transaction.commit();
    uncount.dismiss();
}

void TAXPB118Job::FreeBatch()
{
    BatchJob::FreeBatch();
    if (!FGO)
        return;
    RunSQL(&qryMain, FqryTemp, 0, true);
    if (qryMain.isEmpty())
        return;
    findStartMonth();
    const QString type = DeclarationType();
    StartStoring();
    // Mode 2 makes two returns: the declaring company alone as type 2, which writes its credit
    // back, then the selection in FCompany without write-back. The other modes make one return,
    // with write-back. WriteToTextFile finds its row by type as well as by company and month.
    if (Fcbo03 == 2)
        pass(Fed04, u"2"_s, true);
    pass(FCompany, type, Fcbo03 != 2);
}

// ----- reading the pass

void TAXPB118Job::DoSel_TAXME(const QVariant &xCompany)
{
    FME_002.clear();
    FME_003.clear();
    const QString period = QuotedStr(Fme02);
    JustDoSQL(&qryOther,
        u"SELECT TOP 1 ME002 ME_002,ME003 ME_003 FROM $$TAXME WHERE ME002="_s + period + u" "_s
            + companyWhere(u"ME001"_s, xCompany) + u" ORDER BY ME001,ME003 "_s,
        FqryTemp, 0, true);
    if (!qryOther.isEmpty()) {
        FME_002 = plat::trim(qryOther.fieldByName(u"ME_002"_s).asString());
        FME_003 = plat::trim(qryOther.fieldByName(u"ME_003"_s).asString());
    }
    SumReturnData(xCompany, {});
}

void TAXPB118Job::DoSel_TAXMC(const QVariant &xCompany)
{
    FSQLText = u"SELECT MC012,MC004,MC014,MC026,MC027,SUM(MC011) SUM_MC011,SUM(MC013) SUM_MC013 FROM "
               u"$$TAXMC TAXMC WHERE MC012 IN ('0','1','2','3') "_s
        + companyWhere(u"MC001"_s, xCompany) + u" and  (MC002 Between "_s + QuotedStr(Fme02) + u" and "_s
        + QuotedStr(FME_003) + u") "_s;
    // The hook must run here, while the text still ends in the WHERE conditions; after GROUP BY no
    // further condition could be added.
    DoInsertCode(1);
    FSQLText += u" GROUP BY MC012,MC004,MC014,MC026,MC027  ORDER BY MC012,MC004 "_s;
    PrepareSQL(&qryTemp, FSQLText);
}

// ----- summing

void TAXPB118Job::DoSum2()
{
    // Only export method "4" counts; returns are not told apart.
    const bool exported = FMC026 == u"4"_s;
    // The second flag implies the first: MC026 "4" with MC027 "1" passes true and true, "4" with
    // "2" passes true and false, "3" with "1" passes false twice.
    SumZeroRate(exported, exported && FMC027 == u"1"_s);
}

void TAXPB118Job::Do6_3()
{
    DoTotals();
    Cells401();
    FFD114 = FFD112 > FFD113 ? FFD113 : FFD112;
    CarryCredit();
}

// ----- storing and writing back

bool TAXPB118Job::Do7(const QString &xCompany, const QString &xType)
{
    const auto s = [this](const QString &series) { return FSum.value(series); };
    const auto t = [this](const QString &series) { return FTax.value(series); };
    QVariantList v { xCompany, Fme02, FME_003 };
    v << s(u"31"_s) << s(u"35"_s) << s(u"32"_s) << s(u"36"_s) << s(u"3334"_s) << FTOTSUM; // MG004-MG009
    v << t(u"31"_s) << t(u"35"_s) << t(u"32"_s) << t(u"36"_s) << t(u"3334"_s) << FTOTTAX; // MG010-MG015
    v << FMONEY << FSUM00A << FSUM00B << FSUM00C << FTOT00; // MG016-MG020
    for (int column = 21; column <= 41; ++column)
        v << 0.0; // MG021-MG041: the cells of the 403 return
    v << FFD25 << FFD26 << ME(u"ME013"_s); // MG042-MG044
    AppendSeries(v, FSum); // MG045-MG052
    v << FTOTSUMA << FTOTSUMB; // MG053, MG054
    AppendSeries(v, FTax); // MG055-MG062
    v << FTOTTAXA << FTOTTAXB << FFD48 << FFD49 << 0.0 << 0.0; // MG063-MG068
    v << s(u"28A"_s) << s(u"28B"_s) << ME(u"ME017"_s) << FFD74 << t(u"28A"_s) << t(u"28B"_s); // MG069-MG074
    v << 0.0 << 0.0 << FTOTTAX << 0.0 << 0.0 << 0.0 << 0.0; // MG075-MG081
    v << FFD107 << FFD108 << 0.0; // MG082-MG084
    v << FFD110 << FFD111 << FFD112 << FFD113 << FFD114 << FFD115; // MG085-MG090
    v << xType; // MG091
    return StoreReturn(InsertTAXMG, v);
}

bool TAXPB118Job::Do8()
{
    const QString line = u"本期累積留底稅額(ME019)="_s + plat::floatToStr(FFD115);
    bool done = false;
    try {
        if (FUPD_SUM2X) {
            done = RunSQL(&UPDATETAXME2, QVariantList { FFD115, FSUM2X3, FSUM2X4, Fed04, Fme02 }, 0, false);
            addResult(line);
        } else {
            addResult(line);
            done = RunSQL(&UPDATETAXME, QVariantList { FFD115, Fed04, Fme02 }, 0, false);
        }
    } catch (const std::exception &e) {
        addResultError(plat::errorText(e));
        done = false;
    }
    if (!done)
        addResultError(u"UPDATE TAXME FAILUE!!"_s);
    return done;
}

QString TAXPB118Job::ConvertLastChar(const QString &xData)
{
    // The leading :: reaches the free function; without it the method would call itself without
    // end.
    return ::ConvertLastChar(xData);
}

// ----- the media file

bool TAXPB118Job::WriteToTextFile(const QString &xCompany, const QString &xType)
{
    // The record is built from the row as the table holds it. This replaces the voucher query in
    // qryTemp, so the summing must be over.
    JustDoSQL(&qryTemp,
        u"SELECT * FROM $$TAXMG WHERE MG001="_s + QuotedStr(xCompany) + u"  AND MG002="_s + QuotedStr(Fme02)
            + u"  AND MG091="_s + QuotedStr(xType) + u' ',
        FqryTemp, 0, true);
    if (qryTemp.isEmpty())
        return false;
    ReturnRecordData data;
    data.Company = xCompany;
    data.Kind = u"1"_s;
    data.StartPeriod = Fme02;
    data.ME004 = ME(u"ME004"_s);
    data.ME002 = FME_002;
    data.ME003 = FME_003;
    // Both readers look at the current row when they are called, so qryTemp and qryMain must stay
    // open and unmoved until ReturnRecord is done.
    data.MG = [this](const QString &column) { return qryTemp.fieldByName(column).value(); };
    data.MA = [this](const QString &column) { return qryMain.fieldByName(column).value(); };
    // The order is identity number, name, telephone, certificate, which differs from the order of
    // the form's fields.
    data.Declarant = QStringList { Fed18, Fed15, Fed16, Fed17 };
    const MediaRecord record = ReturnRecord(data);
    for (const QString &warning : record.Warnings)
        addResultWarning(warning);
    for (const QString &error : record.Errors)
        addResultError(error);
    if (!record.Usable())
        return false;
    // The whole list is handed to the save, so the second save of mode 2 carries the first record
    // too. If saving fails the new record is taken off again, so that a later pass does not write
    // a return that was rolled back.
    FTextFile.append(record.Bytes);
    if (saveLines())
        return true;
    FTextFile.removeLast();
    return false;
}

QN_REGISTER_JOB(TAXPB118Job, "TAXPB118")
