// BatchJob: the context, the connection, the one run at a time in a program, Execute's
// steps, and the services of the jobs.
#include "jobs/BatchJob.h"

#include "core/Global.h"
#include "core/Messages.h"
#include "core/SqlRunner.h"
#include "data/dmBase.h"
#include "jobs/ProgramRights.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/MessageService.h"
#include "platform/NumberText.h"
#include "platform/TerminationSignals.h"
#include "platform/TrimText.h"
#include "platform/db/Connection.h"
#include "platform/db/LockWaitStop.h"

#include <QScopeGuard>
#include <algorithm>
#include <exception>

using namespace Qt::StringLiterals;

namespace {

// Rows a run writes before the planner's statistics are brought up to date after it.
constexpr qint64 kStatisticsRows = 1000;

int &foregroundRuns()
{
    static int runs = 0;
    return runs;
}

// The runs going on in this program, the first the one started on its own, each later
// one called from within the one before (RunChained).
QList<BatchJob *> &runsInProgress()
{
    static QList<BatchJob *> runs;
    return runs;
}

// The run that lets the runs it calls start within its own, while it calls them.
BatchJob *&chainOpenedBy()
{
    static BatchJob *job = nullptr;
    return job;
}

} // namespace

BatchJob::BatchJob(TdmBase *xDm) : dm(xDm), FqryTemp(QVariantList {})
{
    for (TADOQuery *query : { &qryMain, &qryTemp, &qryOther })
        query->connection = &BatchConnect;
    qryMain.name = u"qryMain"_s;
    qryTemp.name = u"qryTemp"_s;
    qryOther.name = u"qryOther"_s;
    TakeContext();
}

BatchJob::~BatchJob() = default;

void BatchJob::TakeContext()
{
    if (!dm)
        return;
    FUserID = dm->FUserID;
    FCompanyID = dm->CompanyID;
    FDBName = dm->DBName;
}

// ----- running

bool BatchJob::Prepare(bool xCheckRights)
{
    if (!dm)
        throw plat::Error(u"BatchJob: no data module"_s);
    if (xCheckRights && ProgramRights::checked(CheckPower)
        && !ProgramRights::read(*dm, FUserID, PRID).Query) {
        ShowMessage(LangText(u"無此程式權限:"_s, u"No right to the program:"_s) + PRID);
        return false;
    }
    if (!Connect())
        return false;
    InitDefaults();
    return true;
}

BatchJob::ForegroundRun::ForegroundRun()
{
    ++foregroundRuns();
}

BatchJob::ForegroundRun::~ForegroundRun()
{
    --foregroundRuns();
}

bool BatchJob::ForegroundRunning()
{
    return foregroundRuns() > 0 || !runsInProgress().isEmpty();
}

QString BatchJob::RunInProgress()
{
    if (runsInProgress().isEmpty())
        return {};
    const BatchJob *job = runsInProgress().first();
    // A caption that names its code already ("...(TAXPB03)") is the name whole.
    if (job->Caption.contains(u'(' + job->PRID + u')'))
        return plat::trim(job->Caption);
    return plat::trim(job->PRID + u' ' + job->Caption);
}

QString BatchJob::RunInProgressRefusal()
{
    const QString running = RunInProgress();
    return running.isEmpty() ? QString()
                             : LangText(u"另一個作業正在執行中(%1), 請待其結束後再執行!"_s,
                                 u"another run is in progress (%1): run this one when it has ended!"_s)
                                   .arg(running);
}

void BatchJob::RunChained(const std::function<void()> &xCall)
{
    BatchJob *const saved = std::exchange(chainOpenedBy(), this);
    const auto restore = qScopeGuard([saved] { chainOpenedBy() = saved; });
    xCall();
}

bool BatchJob::Connect()
{
    try {
        BatchConnect.close();
        BatchConnect.setConnectionString(dm->MyConnectionString.isEmpty()
                ? dm->ADOConnection1.connectionString()
                : dm->MyConnectionString);
        BatchConnect.open();
        if (Glb->SQLType != dtACCESS && !dm->DBName.isEmpty())
            BatchConnect.execute(u" USE ["_s + QString(dm->DBName).replace(u"]"_s, u"]]"_s) + u']');
    } catch (const std::exception &e) {
        ShowMessage(u"XXX 公司別資料庫連結失敗:"_s + dm->DBName + u' ' + plat::errorText(e));
        return false;
    }
    FHaveMainSQL = true;
    FCommits = FRollBacks = FErrors = FWarnings = 0;
    DateType = QString::number(Glb->DateKind);
    DateSign = Glb->DateSymbol;
    return true;
}

bool BatchJob::Execute(bool xClearResult)
{
    if (m_running || refused(xClearResult))
        return false;
    QList<BatchJob *> &runs = runsInProgress();
    // The runs this one is called from, nearest first (only a chain runs at once).
    m_turnCallers.clear();
    for (auto it = runs.crbegin(); it != runs.crend(); ++it)
        m_turnCallers << *it;
    runs.append(this);
    m_running = true;
    m_stopRequested = false;
    m_stopSaid = false;
    m_stopTaken = false;
    m_working = false;
    m_endedEarly = false;
    m_lockWait.reset();
    m_lockWaitedMs = 0;
    m_lockWaitGivenUp = m_lockWaitPastLimit = false;
    m_unattendedLimitMs = -1;
    const auto done = qScopeGuard([this] {
        stopOfferEnds();
        runsInProgress().removeAll(this);
        m_running = false;
        m_working = false;
        m_turn = nullptr;
        plat::messages().setWaitCursor(false);
    });
    if (xClearResult)
        clearResult();
    FCommits = FRollBacks = FErrors = FWarnings = 0;
    FStartTime = plat::now();
    // A program told to end starts no run.
    if (plat::terminationSignal() != 0) {
        sayStopped();
        copyToCallWork();
        return false;
    }
    // Every wait for another's lock, from here to the run's record, is the run's (Wait).
    const plat::db::LockWaitObserver lockWait([this](qint64 xWaitedMs) { return lockWaitStep(xWaitedMs); });
    // Once stopped, the run's waits end at once (the run's record waits for a signal only).
    const plat::db::LockWaitStop stop([this] { return !m_finishing && StopRequested(); });
    if (Unattended)
        m_unattendedLimitMs = qint64(UnattendedWaitSeconds()) * 1000;
    // A stop that ended the read's wait ends the run before its work.
    if (m_stopTaken) {
        finishRun();
        return false;
    }
    if (!prepared()) {
        copyToCallWork();
        return false;
    }
    const VoucherPeriod vouchers = VoucherMonths();
    const QString database = plat::trim(FDBName).isEmpty() ? BatchConnect.currentDatabase() : FDBName;
    PeriodTurn turn(BatchConnect, database);
    // A stop heard before the work begins ends the run with nothing done.
    const bool entered = enterPeriod(turn, vouchers);
    if (stopsHere() || !entered) {
        finishRun();
        return false;
    }
    return route(turn, vouchers);
}

bool BatchJob::refused(bool xClearResult)
{
    // One run at a time in a program: a run started from the window's events while
    // another goes on would hold that one until it returned.
    const QList<BatchJob *> &runs = runsInProgress();
    if (runs.isEmpty() || chainOpenedBy() == runs.last())
        return false;
    if (xClearResult)
        clearResult();
    FCommits = FRollBacks = FErrors = FWarnings = 0;
    // Only a line: a box would hold the run in progress while it waited for its answer.
    addResult(u"XXX "_s + RunInProgressRefusal());
    copyToCallWork();
    return true;
}

bool BatchJob::prepared()
{
    if (!conditionsTaken())
        return false;
    plat::messages().setWaitCursor(true);
    try {
        MakeMainSQL();
    } catch (const plat::Abort &) {
        return false;
    } catch (const std::exception &e) {
        addResultError(plat::errorText(e));
        return false;
    }
    if (OnConditionsAccepted)
        OnConditionsAccepted();
    if (FHaveMainSQL && plat::trim(qryMain.sqlText()).isEmpty()) {
        addResult(u"未指定SQL命令"_s);
        return false;
    }
    return true;
}

bool BatchJob::route(PeriodTurn &xTurn, const VoucherPeriod &xVouchers)
{
    stopOfferEnds();
    m_working = true;
    bool ok = true;
    // A run reads most of its period's rows once: a small page cache keeps its
    // memory the same whatever the period holds.
    BatchConnect.setReadingOnce(true);
    const auto cache = qScopeGuard([this] { BatchConnect.setReadingOnce(false); });
    const qint64 written = BatchConnect.rowsWritten();
    // A run that wrote many rows leaves the planner's statistics up to date for the next.
    const auto statistics = qScopeGuard([this, written] {
        if (BatchConnect.rowsWritten() - written >= kStatisticsRows)
            BatchConnect.refreshStatistics();
    });
    try {
        if (FHaveMainSQL)
            runPerRow();
        else
            runFree();
    } catch (const plat::Abort &) {
        ok = false;
    } catch (const std::exception &e) {
        ok = false;
        addResultError(FailureText(e));
    }
    if (OnProgress)
        OnProgress(-1, -1);
    turnEnded(xTurn, xVouchers, ok);
    finishRun();
    return ok;
}

QString BatchJob::FailureText(const std::exception &xError) const
{
    // A wait for another's lock that ended unanswered: what it was, in the user's words.
    const auto *db = dynamic_cast<const plat::db::DbError *>(&xError);
    const bool busy = db && ((db->nativeCode() & 0xff) == 5 || db->nativeCode() == 1222);
    if (!busy)
        return plat::errorText(xError);
    if (m_lockWaitGivenUp)
        return LangText(u"等待資料庫鎖定時中斷執行"_s, u"stopped while waiting for the database"_s);
    const qint64 waited
        = m_lockWaitPastLimit ? m_lockWaitedMs : std::max<qint64>(m_lockWaitedMs, BatchConnect.lockWait());
    return LangText(u"另一個程式佔用資料庫已 %1 秒, 超過等待上限, 未寫入"_s,
        u"another program held the database for %1 s, past the wait's limit: not written"_s)
        .arg(waited / 1000);
}

// ----- services of the jobs

bool BatchJob::PrepareSQL(TADOQuery *xWhichQuery, const QString &xSql)
{
    return dm->PrepareSQL(xWhichQuery, xSql, IsReBuildSQL);
}

bool RunSQLWithErrorLine(TdmBase &xDm, TADOQuery *xWhichQuery, const QVariant &xTerms, int xStart,
    bool xShowMessage, const std::function<void(const QString &)> &xAddError)
{
    Glb->runSqlError.clear();
    if (xDm.RunSQL(xWhichQuery, xTerms, xStart, xShowMessage))
        return true;
    QString error = Glb->runSqlError;
    if (error.isEmpty())
        error = u"SQL:"_s + xWhichQuery->sqlText();
    xAddError(error);
    if (xShowMessage)
        throw plat::Abort();
    return false;
}

bool BatchJob::RunSQL(TADOQuery *xWhichQuery, const QVariant &xTerms, int xStart, bool xShowMessage)
{
    return RunSQLWithErrorLine(*dm, xWhichQuery, xTerms, xStart, xShowMessage,
        [this](const QString &error) { addResultError(error); });
}

bool BatchJob::RunSQLInChunks(TADOQuery *xWhichQuery, const QVariant &xTerms, int xChunkRows,
    const std::function<bool()> &xEach, bool xShowMessage)
{
    Glb->runSqlError.clear();
    // What the reader throws reaches the caller as it was thrown, not as a failure of the statement.
    struct ReaderFailed { };
    std::exception_ptr thrown;
    const auto reader = [&xEach, &thrown] {
        try {
            return xEach();
        } catch (...) {
            thrown = std::current_exception();
            throw ReaderFailed();
        }
    };
    try {
        if (::RunSQLInChunks(xWhichQuery, xTerms, 0, xShowMessage, dm->DBName, Glb->SYSDBName, Glb->SQLType,
                Glb->IsUnicode, Glb->runSqlError, xChunkRows, reader))
            return true;
    } catch (const ReaderFailed &) {
        std::rethrow_exception(thrown);
    }
    QString error = Glb->runSqlError;
    if (error.isEmpty())
        error = u"SQL:"_s + xWhichQuery->sqlText();
    addResultError(error);
    if (xShowMessage)
        throw plat::Abort();
    return false;
}

bool BatchJob::JustDoSQL(
    TADOQuery *xWhichQuery, const QString &xSql, const QVariant &xTerms, int xStart, bool xShowMessage)
{
    return PrepareSQL(xWhichQuery, xSql) && RunSQL(xWhichQuery, xTerms, xStart, xShowMessage);
}

TADOQuery *BatchJob::FindQuery(const QString &xName)
{
    for (TADOQuery *query : { &qryMain, &qryTemp, &qryOther })
        if (query->name.compare(xName, Qt::CaseInsensitive) == 0)
            return query;
    return nullptr;
}

void BatchJob::TransSqlCommand(const QString &xQueryName)
{
    const bool all = xQueryName.compare(u"All"_s, Qt::CaseInsensitive) == 0;
    for (TADOQuery *query : { &qryMain, &qryTemp, &qryOther })
        if (all || query->name.compare(xQueryName, Qt::CaseInsensitive) == 0)
            ExpandQueryMacros(*query, DBMacroPrefix(dm->DBName), DBMacroPrefix(Glb->SYSDBName));
}

QString BatchJob::GetSystemValue(const QString &xName)
{
    int number = -1;
    const QString name = plat::trim(xName);
    if (name.size() != 6 || !name.startsWith(u"SYS", Qt::CaseInsensitive)
        || !plat::tryStrToInt(name.mid(3), number) || number < 0)
        return QString();
    return Glb->SysValue.value(number);
}

QString BatchJob::MsgStr(const QString &xType, const QString &xCodeID, const QString &xDefault)
{
    return dm->MsgStr(xType, xCodeID, xDefault);
}

bool BatchJob::CheckIllegalData(TDataSet *xQuery, const QString &xFields)
{
    for (const QString &name : xFields.split(u',', Qt::SkipEmptyParts)) {
        const TField *field = xQuery->findField(plat::trim(name));
        if (field && plat::trim(field->asString()).isEmpty())
            return true;
    }
    return false;
}

void BatchJob::StatusStart(int, const QString &, int xMax, int xMin)
{
    m_progress = xMin;
    m_progressMax = xMax;
    if (OnProgress)
        OnProgress(m_progress, m_progressMax);
}

void BatchJob::StatusProcess()
{
    ++m_progress;
    if (OnProgress)
        OnProgress(m_progress, m_progressMax);
}
