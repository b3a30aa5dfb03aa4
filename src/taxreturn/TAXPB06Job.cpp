/*
 * Produces the business-tax return of one period: it reads the return data and vouchers, computes
 * the amounts, stores them as a TAXMG row and builds the media record from that stored row.
 * FreeBatch drives the run, calling pass once, or twice in head-office mode, after which the
 * units' own amounts are written back. The steps in pass depend on their order: the period end
 * read from TAXME bounds the voucher query, and the year-end adjustment changes cells that the
 * media record must show. Amounts travel between the steps in member fields, and m_writeBackFailed
 * gathers failures so that pass can roll the database work back. The record lists in memory mirror
 * the files and are handed over in full at a save.
 */
#include "taxreturn/TAXPB06Job.h"

#include "core/Global.h"
#include "core/NumberUtils.h"
#include "core/ReturnMedia.h"
#include "core/SqlBuilders.h"
#include "core/TextUtils.h"
#include "data/dmBase.h"
#include "jobs/JobRegistry.h"
#include "platform/DurableFile.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/TrimText.h"
#include "platform/db/Connection.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

bool exportMethod(const QString &xMethod)
{
    return xMethod == u"4"_s || xMethod == u"8"_s || xMethod == u"9"_s;
}

} // namespace

TAXPB06Job::TAXPB06Job(TdmBase *xDm) : ReturnAmountsJob(xDm)
{
    PRID = u"TAXPB06"_s;
    Caption = Title();
    // These queries share BatchConnect, the connection on which pass opens its transaction. A
    // statement moved to another connection would not be undone by the rollback there.
    for (TADOQuery *query : { &qryOther2, &qryTemp2, &SelectTAXME, &InsertTAXMG, &UPDATETAXME, &UPDATETAXME2,
             &UPDATETAXME3, &UpdTAXME2, &UpdTAXME3, &UpdTAXMG })
        query->connection = &BatchConnect;
    DeclareCondition(u"cbo01"_s, u"報表種類"_s, ConditionKind::Choice, vt_String, u"1"_s);
    DeclareCondition(u"me02"_s, u"選擇所屬起始年月"_s, ConditionKind::Text, vt_YYMM).required = true;
    DeclareCondition(u"cbo03"_s, u"申報方式"_s, ConditionKind::Choice, vt_String, u"1"_s);
    DeclareCondition(u"ed04"_s, u"選擇申報公司"_s, ConditionKind::Text).required = true;
    DeclareCondition(u"sp06"_s, u"選擇各單位申報公司"_s, ConditionKind::List);
    DeclareCondition(u"chk07"_s, u"應稅內含資料彙總後再推算稅額"_s, ConditionKind::Flag, vt_String, u"N"_s);
    DeclareCondition(u"ed08"_s, u"媒體檔案名稱"_s, ConditionKind::Text)
        .namesFile(JobCondition::FileName::Path);
    DeclareCondition(u"ed14"_s, u"直接扣抵媒檔案名稱"_s, ConditionKind::Text)
        .namesFile(JobCondition::FileName::Path);
    DeclareCondition(u"chk10"_s, u"本期應退稅額大於零要退稅"_s, ConditionKind::Flag, vt_String, u"N"_s);
    DeclareCondition(u"chk09"_s, u"得退稅限額合計小於零時更新為零"_s, ConditionKind::Flag, vt_String, u"N"_s);
    DeclareCondition(u"ed11"_s, u"開業日期"_s, ConditionKind::Text, vt_Date);
    DeclareCondition(
        u"chk12"_s, u"計算調整稅額並回填十二月份營業稅申報書"_s, ConditionKind::Flag, vt_String, u"N"_s);
    DeclareCondition(u"rg13"_s, u"選擇403扣抵方式"_s, ConditionKind::Choice, vt_String, u"1"_s).isCondition
        = false;
    RequiredFields = u"me02,ed04"_s;
}

QString TAXPB06Job::Title()
{
    return u"申報書媒體產生作業(TAXPB06)"_s;
}

// ----- the conditions and the files

bool TAXPB06Job::ExtractOption()
{
    // The opening date is needed only for the year-end adjustment.
    RequiredFields = OptionFlag(u"chk12"_s) ? u"me02,ed04,ed11"_s : u"me02,ed04"_s;
    if (!ReturnAmountsJob::ExtractOption())
        return false;
    try {
        Frg13 = ChoiceNumber(u"rg13"_s);
        Fed11.clear();
        const QString opened = plat::trim(Option(u"ed11"_s));
        // A blank opening date is accepted and leaves Fed11 empty; a filled one must convert.
        // DoUPD_TAXME later takes the year from the first four characters of Fed11 and the month
        // from the next two.
        if (!opened.isEmpty() && !ZtStoredValue(vt_Date, opened, Fed11))
            return ConditionRefused(u"ed11"_s);
        Fed14 = plat::trim(Option(u"ed14"_s));
        const auto flag = [this](const QString &name) { return OptionFlag(name) ? u"Y"_s : u"N"_s; };
        Fchk09 = flag(u"chk09"_s);
        Fchk10 = flag(u"chk10"_s);
        Fchk12 = flag(u"chk12"_s);
    } catch (const std::exception &e) {
        FConditionFault = plat::errorText(e);
        addResultError(FConditionFault);
        return false;
    }
    return true;
}

void TAXPB06Job::MakeMainSQL()
{
    ReturnAmountsJob::MakeMainSQL();
    QStringList columns, markers;
    // The column list fixes the order of the values: columns 1 to 90, then MG104 and last MG091.
    // Do7 fills its list in exactly this order, 92 values in total, so a column added here needs
    // its value at the same place there.
    for (int column = 1; column <= 90; ++column)
        columns << mgName(column);
    columns << u"MG104"_s << u"MG091"_s;
    for (const QString &column : columns)
        markers << u':' + column;
    PrepareSQL(&InsertTAXMG,
        u"INSERT INTO $$TAXMG ("_s + columns.join(u',') + u") VALUES ("_s + markers.join(u',') + u')');
    // The company and period go in as parameters after the values.
    const QString key = u" WHERE ME001=:ME001 AND ME002=:ME002 "_s;
    PrepareSQL(&UPDATETAXME, u"UPDATE $$TAXME SET ME019=:ME019"_s + key);
    PrepareSQL(&UPDATETAXME2, u"UPDATE $$TAXME SET ME014=:ME014, ME015=:ME015"_s + key);
    PrepareSQL(&UPDATETAXME3, u"UPDATE $$TAXME SET ME132=:ME132"_s + key);
    // Joins the work of UPDATETAXME and UPDATETAXME2 in one statement, for a unit whose ME014 and
    // ME015 change along with ME019. The values go in as ME019, ME014, ME015 and then the key.
    PrepareSQL(&UpdTAXME2, u"UPDATE $$TAXME SET ME019=:ME019, ME014=:ME014, ME015=:ME015"_s + key);
    PrepareSQL(&UpdTAXME3,
        u" UPDATE $$TAXME SET ME126=:ME126,ME127=:ME127,ME128=:ME128,ME129=:ME129,ME130=:ME130 "_s + key);
}

void TAXPB06Job::OnBatchEnter()
{
    BatchJob::OnBatchEnter();
    const QString folder = JoinPath(Glb->MyDataPath, FUserID);
    FTextFile.clear();
    FTextFile1.clear();
    FileName = JoinPath(folder, Fed08);
    FileName1 = JoinPath(folder, Fed14);
    // Direct deduction writes a second file, so its name is needed too. With FGO false, FreeBatch
    // stops before it reads or stores a return.
    FGO = QDir().mkpath(plat::paths::toLocal(folder)) && !Fed08.isEmpty()
        && (!IsDirectDeduction() || !Fed14.isEmpty());
    if (!FGO) {
        AddMediaFileError();
        return;
    }
    // The files of an earlier run stay until a record replaces them.
    m_fileBefore.reset();
    QFile before(plat::paths::toLocal(FileName));
    // m_fileBefore stays unset when there is no file to read, which differs from holding empty
    // bytes: WriteToTextFile restores the content in the one case and removes its new file in the
    // other.
    if (before.open(QIODevice::ReadOnly))
        m_fileBefore = before.readAll();
}

// ----- the run

void TAXPB06Job::pass(const QVariant &xCompanies, const QString &xType)
{
    Do4(xCompanies);
    DoSel_TAXME(xCompanies);
    DoSel_TAXMC(xCompanies);
    DoClear();
    DoSUM_TAXMC();
    // The stored return, its write-backs and its records stand together or not at all.
    plat::db::Transaction transaction(BatchConnect);
    // Puts FCommits back to its value from before the storing steps on each way out that does not
    // reach dismiss, an exception included, so that work which was not committed is not counted.
    auto uncount = qScopeGuard([this, commits = FCommits] { FCommits = commits; });
    m_writeBackFailed = false;
    if (!Do7(Fed04, xType))
        return;
    Do8();
    // The adjustment must follow Do7 and Do8, since it updates the row and the write-backs they
    // stored, and must come before WriteToTextFile, which reads that row again for the record.
    if (Fchk12 == u"Y"_s)
        DoUPD_TAXME();
    // A failed write-back is noticed here, before the file is touched: the short-circuit skips
    // WriteToTextFile, so no record is added for a return that is about to be rolled back.
    if (m_writeBackFailed || !WriteToTextFile(Fed04, xType)) {
        transaction.rollback();
        ++FRollBacks;
        AddReturnNotKept(Fed04);
        return;
    }
    transaction.commit();
    uncount.dismiss();
}

void TAXPB06Job::FreeBatch()
{
    BatchJob::FreeBatch();
    if (!FGO)
        return;
    RunSQL(&qryMain, FqryTemp, 0, true);
    if (!qryMain.isEmpty()) {
        StartStoring();
        // In head-office mode the declaring company is first computed from its own data and stored
        // as type 2. The second pass then sums the whole of FCompany and stores the consolidated
        // return.
        if (Fcbo03 == 2)
            pass(Fed04, u"2"_s);
        pass(FCompany, DeclarationType());
    }
    if (Fcbo03 != 2)
        return;
    // The units go through the same calculation one at a time, but only their TAXME amounts are
    // updated: no TAXMG row and no media record is made. The loop starts at index 1 and skips the
    // declaring company, whose amounts pass has written already.
    for (int i = 1; i < FCompany.size(); ++i) {
        const QString unit = FCompany[i].toString();
        if (unit == Fed04)
            continue;
        Do4(unit);
        DoSel_TAXME(unit);
        DoSel_TAXMC(unit);
        DoClear();
        DoSUM_TAXMC();
        DoUnitWriteBack(unit);
    }
}

// A false result and an exception count alike as a failure. The flag is kept rather than thrown
// on, so the remaining write-backs still run and report their own errors before pass decides on
// the rollback.
void TAXPB06Job::runQuietly(TADOQuery &xQuery, const QVariantList &xValues)
{
    try {
        if (!RunSQL(&xQuery, xValues, 0, false))
            m_writeBackFailed = true;
    } catch (const std::exception &e) {
        addResultError(plat::errorText(e));
        m_writeBackFailed = true;
    }
}

// ----- reading the pass

void TAXPB06Job::DoSel_TAXME(const QVariant &xCompany)
{
    // Every pass starts without period values: another run's end month must not carry over.
    FME_002.clear();
    FME_003.clear();
    FME_131 = u"N"_s;
    const QString period = QuotedStr(Fme02);
    // With several companies the first row by company and end month supplies the end month and the
    // ME131 flag for the whole pass. Without a row the values set above stand: no end month, and
    // N.
    JustDoSQL(&qryOther,
        u"SELECT TOP 1 ME002 ME_002,ME003 ME_003,ME131 ME_131 FROM $$TAXME WHERE ME002="_s + period + u" "_s
            + companyWhere(u"ME001"_s, xCompany) + u" ORDER BY ME001,ME003 "_s,
        FqryTemp, 0, true);
    if (!qryOther.isEmpty()) {
        FME_002 = plat::trim(qryOther.fieldByName(u"ME_002"_s).asString());
        FME_003 = plat::trim(qryOther.fieldByName(u"ME_003"_s).asString());
        FME_131 = plat::trim(qryOther.fieldByName(u"ME_131"_s).asString());
    }
    // Column 132 is asked for in addition because Do6_3 takes the refund from ME132 when FME_131
    // is Y.
    SumReturnData(xCompany, { 132 });
}

// Must run after DoSel_TAXME, because FME_003 is the upper bound of the months. The columns in the
// grouping are the ones that decide how a row is summed, so rows that differ in one of them stay
// apart.
void TAXPB06Job::DoSel_TAXMC(const QVariant &xCompany)
{
    // A row for each invoice of the period: read forward by DoSUM_TAXMC.
    PrepareSQL(&qryTemp,
        u"SELECT MC010,MC012,MC004,MC014,MC026,MC027,SUM(MC011) SUM_MC011,SUM(MC013) SUM_MC013 FROM $$TAXMC "
        u"TAXMC WHERE MC012 IN ('0','1','2','3') "_s
            + companyWhere(u"MC001"_s, xCompany) + u" AND MC002>="_s + QuotedStr(Fme02) + u" AND MC002 <="_s
            + QuotedStr(FME_003) + u" GROUP BY MC010,MC012,MC004,MC014,MC026,MC027  ORDER BY MC012,MC004 "_s);
}

// ----- summing

void TAXPB06Job::ReadVoucherRow()
{
    ReturnAmountsJob::ReadVoucherRow();
    FMC010 = plat::trim(qryTemp.fieldByName(u"MC010"_s).asString());
}

// The first argument tells whether MC026 holds 4, 8 or 9. The second narrows that to rows with
// MC027 equal to 1, a blank MC010 and MC004 equal to 34. Both rest on the fields that
// ReadVoucherRow trimmed, so padded database text does not upset the comparisons.
void TAXPB06Job::DoSum2()
{
    const bool exported = exportMethod(FMC026);
    SumZeroRate(exported, exported && FMC027 == u"1"_s && FMC010.isEmpty() && FMC004 == u"34"_s);
}

// Derives the numbered cells from the totals. DoTotals has to come first, as the formulas use its
// sums. The 403 is worked out here, the 401 by Cells401, and both then share the refund and
// carry-forward steps at the end.
void TAXPB06Job::Do6_3()
{
    DoTotals();

    if (Is403()) {
        FFD65 = ME(u"ME025"_s) + ME(u"ME027"_s) + ME(u"ME029"_s) + ME(u"ME033"_s) + ME(u"ME035"_s)
            - ME(u"ME036"_s);
        FFD25 = FTOTSUM + FTOT00 + FNOTAX + FFD65;
        FFD26 = ME(u"ME020"_s);
        // The ratio has FFD25 - FFD26 as its divisor, so a period without such amounts gets 0
        // percent instead of a division by zero.
        if (FFD25 - FFD26 == 0) {
            FFD50 = 0;
        } else {
            // A whole percent: four decimals, then cut toward zero.
            const double ratio = RoundDec(4, (FNOTAX + FFD65 - FFD26) / (FFD25 - FFD26) * 100);
            // The rounding before the cut protects whole percentages from binary fractions: 29 of
            // 100 can come out as 28.999999999999996 and would be cut to 28, but rounded to four
            // decimals it stays 29. A true fraction is still cut, so 2 of 3 gives 66.
            FFD50 = std::trunc(ratio);
        }
        // The deductible part of the tax is what the percentage leaves: with FFD50 at 66 and 1000
        // of tax, 1000 * 0.34 gives 340.
        FFD51 = RoundDec(0, (FTOTTAXA + FTOTTAXB) * (1 - FFD50 / 100));
        FFD66 = ME(u"ME026"_s) + ME(u"ME028"_s) + ME(u"ME030"_s) + ME(u"ME034"_s) - ME(u"ME037"_s);
        FFD75 = RoundDec(0, ME(u"ME018"_s) * 0.05);
        // FFD75 is 5 percent of ME018 and FFD76 the share of it given by FFD50: 10000 in ME018
        // gives 500, and at 66 percent 330.
        FFD76 = RoundDec(0, FFD75 * FFD50 / 100);
        FFD103 = FFD76;
        FFD104 = FFD66;
        FFD105 = ME(u"ME022"_s);
        FFD106 = FTOTTAX + FFD103 + FFD104 + FFD105;
        // The same sum as FFD106 without FFD105. DoUPD_TAXME starts from it because it puts its
        // own adjustment in the place of that cell.
        FFD106A = FTOTTAX + FFD103 + FFD104;
        FFD107 = FFD51;
        FFD109 = ME(u"ME023"_s);
        FFD110 = FFD107 + FFD108 + FFD109;
        FFD111 = FFD106 - FFD110;
        FFD112 = FFD110 - FFD106;
    } else {
        Cells401();
        FFD106A = 0;
    }
    // The refund is the smaller of the credit FFD112 and the limit FFD113. With FFD106 at 80 and
    // FFD110 at 100 the credit is 20, and a limit of 15 makes the refund 15.
    if (Fchk10 == u"Y"_s)
        FFD114 = FFD112 > FFD113 ? FFD113 : FFD112;
    else
        FFD114 = 0;
    // FFD114_ORI keeps the refund as computed here, before ME132 may replace it. It is stored in
    // MG104 beside the refund actually used.
    FFD114_ORI = FFD114;
    if (FME_131 == u"Y"_s)
        FFD114 = ME(u"ME132"_s);
    CarryCredit();
    // When tax is payable the credit is negative, and the smaller-of rule above would have passed
    // that on: FFD106 at 100 and FFD110 at 80 give -20. The computed refund is therefore set to 0.
    if (FFD111 > 0)
        FFD114_ORI = 0;
}

// ----- storing and writing back

bool TAXPB06Job::Do7(const QString &xCompany, const QString &xType)
{
    FxType = xType;
    const bool r403 = Is403();
    const bool unit = Fcbo03 == 3;
    // Cells that exist just for the 403 are stored as 0 for a 401, so the row has a number in each
    // amount column whichever kind it is.
    const auto of403 = [r403](double value) { return r403 ? value : 0.0; };
    // In mode 3 the cells from MG077 to MG090 are stored as 0, although the amounts were computed.
    // MG104 is outside this rule and keeps its value.
    const auto computed = [unit](double value) { return unit ? 0.0 : value; };
    const auto s = [this](const QString &series) { return FSum.value(series); };
    const auto t = [this](const QString &series) { return FTax.value(series); };
    QVariantList v { xCompany, Fme02, FME_003 };
    v << s(u"31"_s) << s(u"35"_s) << s(u"32"_s) << s(u"36"_s) << s(u"3334"_s) << FTOTSUM; // MG004-MG009
    v << t(u"31"_s) << t(u"35"_s) << t(u"32"_s) << t(u"36"_s) << t(u"3334"_s) << FTOTTAX; // MG010-MG015
    v << FMONEY << FSUM00A << FSUM00B << FSUM00C << FTOT00; // MG016-MG020
    v << of403(FNOTAX31) << of403(FNOTAX35) << of403(FNOTAX32) << of403(FNOTAX36) << of403(FNOTAX3334)
      << of403(FNOTAX); // MG021-MG026
    for (int column = 25; column <= 37; ++column) // MG027-MG039
        v << of403(ME(u"ME0"_s + QString::number(column)));
    v << of403(FFD65) << of403(FFD66) << FFD25 << of403(FFD26) << ME(u"ME013"_s); // MG040-MG044
    AppendSeries(v, FSum); // MG045-MG052
    v << FTOTSUMA << FTOTSUMB; // MG053, MG054
    AppendSeries(v, FTax); // MG055-MG062
    v << FTOTTAXA << FTOTTAXB << FFD48 << FFD49 << of403(FFD50) << of403(FFD51); // MG063-MG068
    v << s(u"28A"_s) << s(u"28B"_s) << ME(u"ME017"_s) << FFD74 << t(u"28A"_s) << t(u"28B"_s); // MG069-MG074
    v << of403(FFD75) << of403(FFD76) << computed(FTOTTAX); // MG075-MG077
    v << computed(of403(FFD103)) << computed(of403(FFD104)) << computed(of403(FFD105))
      << computed(of403(FFD106)); // MG078-MG081
    v << computed(FFD107) << computed(FFD108) << computed(of403(FFD109)); // MG082-MG084
    v << computed(FFD110) << computed(FFD111) << computed(FFD112) << computed(FFD113) << computed(FFD114)
      << computed(FFD115); // MG085-MG090
    v << FFD114_ORI << xType; // MG104, MG091
    return StoreReturn(InsertTAXMG, v);
}

void TAXPB06Job::Do8()
{
    // ME014 and ME015 are rewritten only when FUPD_SUM2X says so; otherwise the stored values
    // stand.
    if (FUPD_SUM2X)
        runQuietly(UPDATETAXME2, { FSUM2X3, FSUM2X4, Fed04, Fme02 });
    // With ME131 at Y the ME132 value was an input to Do6_3, so neither it nor ME019 is
    // overwritten. With N both take the result of this pass.
    if (FME_131 == u"N"_s) {
        runQuietly(UPDATETAXME, { FFD115, Fed04, Fme02 });
        runQuietly(UPDATETAXME3, { FFD114, Fed04, Fme02 });
    }
    const auto ma = [this](const QString &column) { return qryMain.fieldByName(column).asString(); };
    // These five values are copied from the current row of qryMain, so that query has to stay on
    // its row until the pass is done.
    RunSQL(&UpdTAXME3,
        QVariantList {
            ma(u"MA015"_s), ma(u"MA016"_s), ma(u"MA029"_s), ma(u"MA030"_s), ma(u"MA031"_s), Fed04, Fme02 },
        0, true);
}

void TAXPB06Job::DoUnitWriteBack(const QString &xUnit)
{
    if (FUPD_SUM2X)
        runQuietly(UpdTAXME2, { FFD115, FSUM2X3, FSUM2X4, xUnit, Fme02 });
    else
        runQuietly(UPDATETAXME, { FFD115, xUnit, Fme02 });
}

// ----- the year-end adjustment

void TAXPB06Job::DoUPD_TAXME()
{
    const QString year = Fme02.left(4);
    const int Y = year.toInt();
    const int BY = Fed11.left(4).toInt(), BM = Fed11.mid(4, 2).toInt();
    const QString T = DeclarationType();
    // Needs at least nine months of business in the year, the opening month counted. An opening in
    // April gives 13 - 4 = 9 and goes on; one in May gives 8 and ends here. A company that opened
    // in an earlier year passes.
    if (BY > Y || (BY == Y && 13 - BM < 9))
        return;
    QString units;
    SPSQLStr(units, u"MG001"_s, Fsp06);
    // The leading WHERE is cut off because the condition is joined below with OR to the declaring
    // company and placed inside brackets.
    if (units.startsWith(u"WHERE "_s))
        units = units.mid(6);
    // The counter runs the statement on its own connection, with the database named.
    const QString database = dm->DBName.isEmpty() ? QString() : dm->DBName + u".."_s;
    // Tells whether a return of the current type is stored for the year. The query runs on another
    // connection while this pass still holds its transaction, so waiting for the lock would mean
    // waiting for a pass that is itself waiting here. A result that is not a list counts as no
    // returns.
    const auto hasReturns = [&](const QString &xYear) {
        const QString where = units.isEmpty()
            ? QString(u"(MG001 ="_s + QuotedStr(Fed04) + u")"_s)
            : QString(u"("_s + units + u" or MG001  ="_s + QuotedStr(Fed04) + u")"_s);
        // Read past the lock of the return stored in this pass but not yet committed.
        const QString sql = u"select MG001 from "_s + database + u"TAXMG TAXMG WITH (NOLOCK) Where "_s + where
            + u"and SubString(MG002,1,4)="_s + QuotedStr(xYear) + u" AND MG091="_s + QuotedStr(T) + u' ';
        const QVariant rows = dm->GetCounter(
            u"SimpleSql"_s, QVariantList { sql, u"MG001"_s }, QVariantList { FCompanyID, FDBName });
        return rows.typeId() == QMetaType::QVariantList && !rows.toList().isEmpty();
    };
    const QString company = Fed04.isEmpty() ? QString() : u" and MA001 = "_s + QuotedStr(Fed04);
    if (!hasReturns(year))
        return;
    QString selection = u"SELECT TAXMA.*,'1' AS TYPE  FROM $$TAXMA TAXMA  WHERE 1=1 "_s + company;
    // A first year of under nine months was not adjusted in its own December, so its returns are
    // added to those of the following year. An opening in June of the year before gives 7 months
    // and brings in a row with TYPE 0.
    if (Y - 1 == BY && 13 - BM < 9 && hasReturns(QString::number(Y - 1)))
        selection += u" UNION SELECT TAXMA.*,'0' AS TYPE  FROM $$TAXMA TAXMA  WHERE 1=1 "_s + company;
    // The order by TYPE matters: the short first year has to be added to Tk before the row of the
    // current year, TYPE 1, computes the adjustment from it.
    JustDoSQL(&qryTemp2, selection + u" Order By TYPE "_s, FqryTemp, 0, true);

    const bool direct = IsDirectDeduction();
    double Tk[11] = {};
    for (qryTemp2.first(); !qryTemp2.eof(); qryTemp2.next()) {
        const QString ma001 = qryTemp2.fieldByName(u"MA001"_s).asString();
        const QString type = qryTemp2.fieldByName(u"TYPE"_s).asString();
        const QString y = type == u"0"_s ? QString::number(Y - 1) : year;
        double S[11] = {};
        const QString join = direct
            ? u" LEFT JOIN $$TAXME TAXME ON ME001=MG001 AND ME002=MG002 AND ME003=MG003 "_s
            : QString();
        const QString yearAndType
            = u"SubString(MG002,1,4)="_s + QuotedStr(y) + u" AND MG091="_s + QuotedStr(T) + u' ';
        QString sql;
        // Outside head-office mode the company's own rows are read. In head-office mode the
        // returns of the units and the head office are summed for each period. Both forms give the
        // same column names, so one reading loop serves them.
        if (Fcbo03 != 2) {
            sql = u"SELECT MG002, MG009,MG020,MG026,MG040,MG043,MG063,MG064,MG075,MG076,MG082 "_s
                + (direct ? u" ,ME106,ME107,ME112,ME113,ME117,ME121,ME123,ME124 "_s : QString())
                + u"  FROM $$TAXMG TAXMG "_s + join + u"Where MG001="_s + QuotedStr(ma001) + u" AND "_s
                + yearAndType + u" Order by MG002"_s;
        } else {
            const QString where = units.isEmpty()
                ? QString(u"Where "_s + yearAndType + u"  and MG001="_s + QuotedStr(ma001) + u' ')
                : QString(
                    u"Where ("_s + units + u"OR (MG001="_s + QuotedStr(ma001) + u")) and "_s + yearAndType);
            sql = u" SELECT MG002,SUM(MG009) as MG009,SUM(MG020) as MG020,SUM(MG026) as MG026,SUM(MG040) as "
                  u"MG040, SUM(MG043) as MG043, SUM(MG063) as MG063,SUM(MG064) as MG064,SUM(MG075) as "
                  u"MG075,SUM(MG076) as MG076, SUM(MG082) as MG082 "_s
                + (direct ? u" ,SUM(ME106) AS ME106,SUM(ME107) AS ME107,SUM(ME112) AS ME112,SUM(ME113) AS "
                            u"ME113,SUM(ME117) AS ME117,SUM(ME121) AS ME121,SUM(ME123) AS ME123,SUM(ME124) "
                            u"AS ME124 "_s
                          : QString())
                + u"  FROM $$TAXMG TAXMG "_s + join + where + u"GROUP BY MG002 Order by MG002"_s;
        }
        JustDoSQL(&qryOther2, sql, FqryTemp, 0, true);
        const auto f = [this](const char16_t *name) {
            return qryOther2.fieldByName(QString::fromUtf16(name)).asFloat();
        };
        for (qryOther2.first(); !qryOther2.eof(); qryOther2.next()) {
            S[1] += f(u"MG009");
            S[2] += f(u"MG020");
            S[3] += f(u"MG026") - f(u"MG043");
            S[4] += f(u"MG040");
            // Slots 5 to 10 hold different columns for the two deduction methods, and the formula
            // for D below is chosen by the same flag. The two places have to be changed together.
            if (direct) {
                S[5] += f(u"ME117");
                S[6] += f(u"ME106") + f(u"ME112");
                S[7] += f(u"ME107") + f(u"ME113");
                S[8] += f(u"ME124");
                S[9] += f(u"ME121");
                S[10] += f(u"ME123");
            } else {
                S[5] += f(u"MG063") + f(u"MG064");
                S[6] += f(u"MG082");
                S[7] += f(u"MG075");
                S[8] += f(u"MG076");
            }
        }
        qryOther2.close();
        // S starts at zero for each row of the outer loop, while Tk runs on through the years. D
        // stays 0 for TYPE 0, so that row adds its sums but updates nothing.
        for (int k = 1; k <= 10; ++k)
            Tk[k] += S[k];
        double D = 0;
        if (type != u"0"_s) {
            double R = 0;
            if (S[1] + S[2] + S[3] + S[4] != 0)
                R = std::trunc((Tk[3] + Tk[4]) / (Tk[1] + Tk[2] + Tk[3] + Tk[4]) * 100) / 100;
            // The deductions and charges of the year are worked out again with the ratio of the
            // whole year. By the second formula, with R 0.66, 1000 in slot 5, 300 in slot 6, 200
            // in slot 7 and 100 in slot 8, D is 300 - 340 + 132 - 100 = -8. A negative D goes into
            // the refund cells, a positive one into those of additional tax.
            D = direct ? RoundDec(0, Tk[9] * R * 0.05 + Tk[8] + Tk[5] - (1 - R) * Tk[7] - Tk[6] - Tk[10])
                       : RoundDec(0, Tk[6] - (1 - R) * Tk[5] + R * Tk[7] - Tk[8]);
        }
        // X and C are the same difference with opposite signs. With FFD106A at 500, FFD110 at 600
        // and D at -8, X is -108 and C 108; a limit of 50 with chk10 set makes F 50 and leaves A
        // at 58.
        double X = FFD106A + D - FFD110;
        double C = FFD110 - FFD106A - D;
        double L = FFD113;
        double F = Fchk10 == u"Y"_s ? std::min(C, L) : 0;
        const double F0 = F;
        if (FME_131 == u"Y"_s)
            F = FFD114_ORI;
        double A = C - F;
        if (X > 0) {
            C = L = F = A = 0;
        } else {
            X = 0;
            if (A < 0)
                A = 0;
        }
        // Without an adjustment the stored row and write-backs stay as Do7 and Do8 left them. The
        // amount is passed twice because the statement has two markers for it, one setting the
        // cell and one adding it to the total.
        if (D != 0) {
            // The amounts go in as parameters: cell 105 (additional tax) or 109 (refund).
            const QString cells = D > 0 ? u"MG080 = :D,MG081=MG081+ :D2"_s : u"MG084 = :D,MG085=MG085+ :D2"_s;
            const double amount = std::abs(D);
            try {
                JustDoSQL(&UpdTAXMG,
                    u"Update $$TAXMG Set "_s + cells
                        + u" , MG086=:X,MG087=:C,MG088=:L,MG089=:F,MG090=:A,MG104=:F0 Where MG001 = :MG001 "
                          u"and MG002 = :MG002 and MG091 = :MG091"_s,
                    QVariantList { amount, amount, X, C, L, F, A, F0, ma001, Fme02, T }, 0, false);
            } catch (const std::exception &e) {
                addResultError(plat::errorText(e));
                m_writeBackFailed = true;
            }
            // Replaces the ME019 and ME132 values that Do8 wrote before the adjustment was known.
            // As in Do8, ME131 must be N.
            if (FME_131 == u"N"_s && FxType != u"1"_s) {
                runQuietly(UPDATETAXME, { A, Fed04, Fme02 });
                runQuietly(UPDATETAXME3, { F, Fed04, Fme02 });
            }
        }
    }
    qryTemp2.close();
}

// ----- the media files

bool TAXPB06Job::WriteToTextFile(const QString &xCompany, const QString &xType)
{
    // The row is read back instead of using the member fields, because DoUPD_TAXME may have
    // changed it. qryTemp has to stay on this row, as writeDeductionRecord reads it too.
    JustDoSQL(&qryTemp,
        u"SELECT * FROM $$TAXMG WHERE MG001="_s + QuotedStr(xCompany) + u"  AND MG002="_s + QuotedStr(Fme02)
            + u"  AND MG091="_s + QuotedStr(xType) + u' ',
        FqryTemp, 0, true);
    if (qryTemp.isEmpty())
        return false;
    ReturnRecordData data;
    data.Company = xCompany;
    data.Kind = Is403() ? u"3"_s : u"1"_s;
    data.StartPeriod = Fme02;
    data.ME004 = ME(u"ME004"_s);
    data.ME002 = FME_002;
    data.ME003 = FME_003;
    data.MG = [this](const QString &column) { return qryTemp.fieldByName(column).value(); };
    data.MA = [this](const QString &column) { return qryMain.fieldByName(column).value(); };
    const MediaRecord record = ReturnRecord(data);
    for (const QString &warning : record.Warnings)
        addResultWarning(warning);
    for (const QString &error : record.Errors)
        addResultError(error);
    if (!record.Usable())
        return false;
    FTextFile.append(record.Bytes);
    // The save takes the full list of this run's records, so earlier ones are kept. If it fails
    // the new record is dropped, which keeps the list in step with what was saved.
    if (!SaveMediaLines(FileName, FTextFile)) {
        FTextFile.removeLast();
        return false;
    }
    if (!IsDirectDeduction())
        return true;
    const qsizetype deductions = FTextFile1.size();
    // A return without its deduction record (a changed matrix) has a file without it.
    if (writeDeductionRecord(xCompany, xType)
        && (FTextFile1.size() > deductions || SaveMediaLines(FileName1, FTextFile1)))
        return true;
    // The return's record goes with its direct-deduction record: the file is as before.
    FTextFile.removeLast();
    // Three cases undo the return's record: earlier records of this run are saved again, otherwise
    // the content found at the start is put back, and where there was no file the new one is
    // removed.
    if (!FTextFile.isEmpty()) {
        SaveMediaLines(FileName, FTextFile);
    } else if (m_fileBefore) {
        QString error;
        plat::saveFileAtomically(plat::paths::toLocal(FileName), *m_fileBefore, error);
    } else {
        QFile::remove(plat::paths::toLocal(FileName));
    }
    return false;
}

bool TAXPB06Job::writeDeductionRecord(const QString &xCompany, const QString &xType)
{
    const QString key = u"WHERE ME001="_s + QuotedStr(xCompany) + u"  AND ME002="_s + QuotedStr(Fme02) + u' ';
    JustDoSQL(&SelectTAXME, u"SELECT * FROM $$TAXME "_s + key, FqryTemp, 0, true);
    if (SelectTAXME.isEmpty())
        return true;
    // Takes a column of the stored return, such as MG055, as a whole number for the matrix columns
    // of TAXME.
    const auto whole = [&](int column) {
        return RoundDec(0, qryTemp.fieldByName(u"MG0"_s + QString::number(column)).asFloat());
    };
    TADOQuery update;
    // Uses the connection of the open transaction, so these totals are rolled back with the return
    // if the pass fails later.
    update.connection = &BatchConnect;
    JustDoSQL(&update,
        u" UPDATE $$TAXME SET ME045=:ME045,ME051=:ME051,ME057=:ME057,ME063=:ME063,ME069=:ME069,ME075=:ME075,"
        u"ME081=:ME081,ME087=:ME087,ME093=:ME093,ME099=:ME099,ME105=:ME105,ME111=:ME111,ME118=:ME118,"
        u"ME119=:ME119 WHERE ME001=:ME001 AND ME002=:ME002 "_s,
        QVariantList { whole(55), whole(56), whole(57), whole(58), whole(59), whole(60), whole(73), whole(74),
            whole(61), whole(62), whole(63), whole(64), whole(67), whole(72), xCompany, Fme02 },
        0, true);
    // Runs the selection again, because the check and the record below must see the totals just
    // written and not the row read before the update.
    RunSQL(&SelectTAXME, FqryTemp, 0, true);
    if (CheckChange())
        return true;
    const MediaColumns me = [this](const QString &column) { return SelectTAXME.fieldByName(column).value(); };
    const MediaColumns ma = [this](const QString &column) { return qryMain.fieldByName(column).value(); };
    const MediaRecord deduction
        = DeductionRecord(xCompany, Fme02, qryTemp.fieldByName(u"MG003"_s).asString(), xType, me, ma);
    for (const QString &warning : deduction.Warnings)
        addResultWarning(warning);
    for (const QString &error : deduction.Errors)
        addResultError(error);
    if (!deduction.Usable())
        return false;
    FTextFile1.append(deduction.Bytes);
    // Saved at once. On failure the record leaves the list again, and the false result makes the
    // caller take back the return's own record as well.
    if (SaveMediaLines(FileName1, FTextFile1))
        return true;
    FTextFile1.removeLast();
    return false;
}

bool TAXPB06Job::CheckChange()
{
    const QString row
        = FirstChangedRow([this](const QString &column) { return SelectTAXME.fieldByName(column).value(); });
    // An empty name means that no row was found out of balance. Otherwise the warning carries the
    // one row returned, and the caller leaves out the deduction record.
    if (row.isEmpty())
        return false;
    AddTax403ChangeWarning(row);
    return true;
}

void TAXPB06Job::AddTax403ChangeWarning(const QString &xRow)
{
    addResultWarning(Tax403ChangeWarning(xRow));
}

QN_REGISTER_JOB(TAXPB06Job, "TAXPB06")
