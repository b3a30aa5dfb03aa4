/*
 * Hands out one head-office invoice range to stores as consecutive slices, with FTAXWF008 as a
 * moving cursor. MakeMainSQL prepares the statements and, near its end, has GetTAXWF008 read the
 * range and then sets the cursor; DoOneBatch needs both. Each store that gets a slice takes it
 * from the cursor, inserts one row and moves the cursor past it, so the order of the main query
 * decides who is served when the range runs short. The keys gathered in FUpdateList are worked off
 * in OnBatchExit.
 */
#include "tracks/TAXPB112Job.h"
#include "core/DataSetHelpers.h"

#include "core/Global.h"
#include "core/SqlBuilders.h"
#include "core/TextUtils.h"
#include "data/dmBase.h"
#include "jobs/JobRegistry.h"
#include "platform/Errors.h"
#include "platform/TrimText.h"
#include "tracks/InvoiceTracks.h"

#include <QScopeGuard>

using namespace Qt::StringLiterals;

namespace {
// Turns number text into an integer for the range arithmetic. Text that NumberValue rejects raises
// an error instead of counting as 0, which would put a slice in the wrong place.
qint64 number(const QString &xText)
{
    qint64 value = 0;
    if (!InvoiceTracks::NumberValue(xText, value))
        throw plat::Error(u"'"_s + xText + u"' is not a valid integer value"_s);
    return value;
}

} // namespace

TAXPB112Job::TAXPB112Job(TdmBase *xDm) : BatchJob(xDm)
{
    PRID = u"TAXPB112"_s;
    Caption = Title();
    CheckPower = true;
    for (TADOQuery *query : { &qryPOSMC, &qryTAXWF2, &InsertTAXWF, &qryTAXWF })
        query->connection = &BatchConnect;
    DeclareCondition(u"ed01"_s, u"選擇總公司統一編號"_s, ConditionKind::Text).required = true;
    DeclareCondition(u"cbo05"_s, u"申報方式"_s, ConditionKind::Choice, vt_String, u"1"_s);
    DeclareCondition(u"me02"_s, u"選擇發票期別(雙月)"_s, ConditionKind::Text, vt_YYMM).required = true;
    DeclareCondition(u"ed03"_s, u"發票字軌"_s, ConditionKind::Text).required = true;
    DeclareCondition(u"ed04"_s, u"總公司發票起號"_s, ConditionKind::Text).required = true;
    DeclareCondition(u"msPOSMC"_s, u"選擇門市"_s, ConditionKind::List);
}

QString TAXPB112Job::Title()
{
    return u"門市發票號碼自動分配(TAXPB112)"_s;
}

QString TAXPB112Job::typeCode() const
{
    // Only "2" selects "8"; an empty or unknown choice falls back to "7".
    return plat::trim(Option(u"cbo05"_s)) == u"2" ? u"8"_s : u"7"_s;
}

QString TAXPB112Job::conditions(const QString &xPrefix)
{
    // TAXWE and TAXWF number these key columns alike, so swapping the prefix gives the same
    // selection on either table. The type can go in as a literal because typeCode returns nothing
    // but "7" or "8".
    QString where;
    AddWhere(where, u"ed01"_s, xPrefix + u"001"_s, u" = "_s);
    where += u" AND "_s + xPrefix + u"003='"_s + typeCode() + u"' "_s;
    AddWhere(where, u"me02"_s, xPrefix + u"004"_s, u" = "_s);
    AddWhere(where, u"ed03"_s, xPrefix + u"005"_s, u" = "_s);
    return where;
}

QString TAXPB112Job::GetTAXWF008()
{
    // The left join keeps a TAXWE row that has no allocations, with WF008C null. A filled WF008C
    // therefore means that the key already has allocation rows, and the run is refused.
    PrepareSQL(&qryTAXWF,
        u" SELECT WE001,WE003,WE004,WE005,WE006,WE007,WE009,WE010,MAX(WF008) AS WF008C FROM TAXWE  LEFT JOIN "
        u"TAXWF ON WE001=WF001 AND WE003=WF003 AND WE004=WF004 AND WE005=WF005 WHERE 1=1 "_s
            + conditions(u"WE"_s)
            + u" GROUP BY WE001,WE003,WE004,WE005,WE006,WE007,WE009,WE010 ORDER BY WE001,WE003,WE004,WE005 "_s);
    RunSQL(&qryTAXWF, QVariantList {}, 0, true);
    const auto close = qScopeGuard([this] { qryTAXWF.close(); });
    if (!qryTAXWF.isEmpty() && !TrimmedFieldText(qryTAXWF, u"WF008C"_s).isEmpty()) {
        ShowMessage(u"已分配過發票.不能自動分配!"_s);
        throw plat::Abort();
    }
    // Without a matching TAXWE row the key and range become empty strings; this method itself
    // raises no error for that.
    const auto value = [this](const QString &xField) {
        return qryTAXWF.isEmpty() ? QString() : TrimmedFieldText(qryTAXWF, xField);
    };
    FTAXWE001 = value(u"WE001"_s);
    FTAXWE003 = value(u"WE003"_s);
    FTAXWE004 = value(u"WE004"_s);
    FTAXWE005 = value(u"WE005"_s);
    FTAXWE006 = value(u"WE006"_s);
    FTAXWE007 = value(u"WE007"_s);
    FTAXWF008 = FTAXWE006;
    return FTAXWE006;
}

void TAXPB112Job::OnBatchEnter()
{
    BatchJob::OnBatchEnter();
    FTotalNum = 0;
    FUpdateList.clear();
}

void TAXPB112Job::MakeMainSQL()
{
    BatchJob::MakeMainSQL();
    QString stores;
    const QStringList chosen = OptionList(u"msPOSMC"_s);
    if (!chosen.isEmpty()) {
        QStringList quoted;
        for (const QString &store : chosen)
            quoted << QuotedStr(plat::trim(store));
        stores = u" AND MC001 IN ("_s + quoted.join(u',') + u") "_s;
    }
    // Stores with no groups to receive are left out. Sorting by branch and then store fixes who
    // draws from the range first.
    PrepareSQL(
        &qryMain, u" SELECT *  FROM POSMC  "_s + u" WHERE MC035>0 "_s + stores + u" ORDER BY MC029,MC001 "_s);
    const QString where = conditions(u"WF"_s);
    PrepareSQL(&qryPOSMC, u"SELECT * FROM TAXWF WHERE WF014<>'Y' AND WF012=:WF012  "_s + where);
    PrepareSQL(&qryTAXWF2,
        u"SELECT MAX(WF006) AS WF006C FROM TAXWF WHERE WF002=:WF002  "_s + where
            + u" GROUP BY WF001,WF002,WF003,WF004,WF005 "_s);
    PrepareSQL(&InsertTAXWF,
        u"INSERT INTO TAXWF "
        u"(WF001,WF002,WF003,WF004,WF005,WF006,WF007,WF008,WF009,WF010,WF011,WF012,WF013,WF014,"
        u"WF015,WF016,WF017) VALUES (:WF001,:WF002,:WF003,:WF004,:WF005,:WF006,:WF007,:WF008,:WF009,:WF010,"
        u":WF011,:WF012,:WF013,:WF014,:WF015,:WF016,:WF017) "_s);
    // The first number read from TAXWE replaces whatever ed04 held, so a value entered there does
    // not steer the hand-out.
    const QString first = GetTAXWF008();
    Options.set(u"ed04"_s, first);
    FTAXWF008 = first;
}

void TAXPB112Job::DoOneBatch()
{
    const QString store = TrimmedFieldText(qryMain, u"MC001"_s);
    const qint64 wanted = qryMain.fieldByName(u"MC035"_s).asInteger();
    // 1. a store already allocated gets nothing more
    RunSQL(&qryPOSMC, QVariantList { store }, 0, true);
    if (!qryPOSMC.isEmpty()) {
        // The groups of the rows found are added up and a shortfall is only reported: 2 held of 5
        // wanted logs 3 missing, and no row is inserted.
        qint64 sum = 0;
        for (qryPOSMC.first(); !qryPOSMC.eof(); qryPOSMC.next())
            sum += qryPOSMC.fieldByName(u"WF009"_s).asInteger();
        qryPOSMC.close();
        if (sum < wanted)
            addResult(u"WWW-門市"_s + store + u" 已有配號"_s + QString::number(sum) + u", 設定"_s
                + QString::number(wanted) + u" 不足:"_s + QString::number(wanted - sum));
        return;
    }
    qryPOSMC.close();
    // 2. nothing left of the head-office range
    if (!FTAXWF008.isEmpty() && FTAXWF008 > FTAXWE007) {
        // Reached, for example, when an earlier slice ended on the last number and left the cursor
        // one past it. The test compares text, so it follows numeric order only while both numbers
        // have the same width.
        addResult(u"XXX-門市"_s + store + u" 配號已經超過總公司發票迄號，沒有產生"_s);
        return;
    }
    // 3, 4. the store's groups, or the whole groups that still fit
    const qint64 start = number(FTAXWF008);
    qint64 groups = wanted;
    qint64 end = start + InvoiceTracks::GroupNumbers(groups) - 1;
    const qint64 headEnd = number(FTAXWE007);
    if (end > headEnd) {
        // Integer division keeps whole groups only. If a group held 50 numbers, a cursor at 100, a
        // range end of 249 and 4 wanted groups would give an end of 299; 150 / 50 leaves 3 groups
        // ending at 249, with 1 reported as unassigned. A remainder smaller than a group gives 0,
        // and the cursor stays where it is.
        groups = (headEnd - start + 1) / InvoiceTracks::kGroupSize;
        end = start + InvoiceTracks::GroupNumbers(groups) - 1;
        addResult(u"XXX-門市"_s + store + u" 配號已經超過總公司發票迄號，應產生:"_s + QString::number(wanted)
            + u"組, 未分配"_s + QString::number(wanted - groups) + u"組"_s);
    }
    // 5.
    if (groups <= 0)
        return;
    // 6. the serial within the branch
    const QString branch = TrimmedFieldText(qryMain, u"MC029"_s);
    RunSQL(&qryTAXWF2, QVariantList { branch }, 0, true);
    // A branch without rows keeps 0 and starts at serial 0001; a highest serial of 0007 gives
    // 0008.
    qint64 highest = 0;
    if (!qryTAXWF2.isEmpty())
        InvoiceTracks::NumberValue(TrimmedFieldText(qryTAXWF2, u"WF006C"_s), highest);
    qryTAXWF2.close();
    // 7. the allocation row
    const QString department = TrimmedFieldText(qryMain, u"MC037"_s);
    QString kind = TrimmedFieldText(qryMain, u"MC007"_s);
    if (Glb->CustomID == u"PLV"_s && department == u"P07"_s)
        kind = u"1"_s;
    // The values must stay in the order WF001 to WF017 of the insert statement. WF012 takes the
    // department and falls back to the store, while WF017 holds the store in either case.
    FInsertTAXWF = { FTAXWE001, branch, FTAXWE003, FTAXWE004, FTAXWE005, ZeroPad(4, highest + 1),
        InvoiceTracks::NumberText(start), InvoiceTracks::NumberText(end), groups, QVariant(), QVariant(),
        department.isEmpty() ? store : department, kind, u"N"_s, 100, 1, store };
    RunSQL(&InsertTAXWF, FInsertTAXWF, 0, true);
    // 8.
    const QString key
        = QStringList { FTAXWE001, branch, FTAXWE003, FTAXWE004, FTAXWE005, u"1"_s }.join(u"||"_s);
    // Stores of the same branch produce the same key, which is kept once.
    if (!FUpdateList.contains(key))
        FUpdateList.append(key);
    // 9.
    addResult(u"門市"_s + store + u" 已配號:"_s + QString::number(groups) + u"組"_s);
    FTotalNum += groups;
    // Moved only after the insert has returned, so an insert that throws does not use up its
    // numbers.
    FTAXWF008 = InvoiceTracks::NumberText(end + 1);
}

void TAXPB112Job::OnBatchExit()
{
    BatchJob::OnBatchExit();
    addResult(u"共配號:"_s + QString::number(FTotalNum) + u"組"_s);
    for (const QString &entry : std::as_const(FUpdateList)) {
        // The positions follow the join in DoOneBatch: 0 head office, 2 type, 3 period, 4 track.
        // Branch (1) and sequence (5) are not passed on.
        const QStringList parts = entry.split(u"||"_s);
        dm->DefaultTAXMB_POSMD(parts.value(0), parts.value(2), parts.value(3), parts.value(4));
    }
    FUpdateList.clear();
}

QN_REGISTER_JOB(TAXPB112Job, "TAXPB112")
