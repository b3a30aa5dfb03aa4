/*
 * Builds the SQL of the dispatcher's queue and schedule lists, and runs due queue rows one at a
 * time through a JobDispatcher. setDueList must come first, as it keeps the company and the query
 * that readDue runs with the present time. A timer beat enters at poll, which decides whether a
 * row may start at all; tick then recovers abandoned rows, reads the due list and hands its first
 * row to runRow. m_busy keeps a second row from starting within a run, and m_held keeps why the
 * last row was held back.
 */
#include "jobs/DispatcherQueue.h"

#include "core/Global.h"
#include "core/NowTexts.h"
#include "core/SqlBuilders.h"
#include "core/TextUtils.h"
#include "data/dmBase.h"
#include "jobs/BatchJob.h"
#include "platform/MessageService.h"
#include "platform/Paths.h"
#include "platform/TerminationSignals.h"
#include "platform/TrimText.h"

#include <QScopeGuard>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace dispatch {

namespace {

// The CASE has no ELSE, so a state other than these four shows as NULL.
const QString kStateText
    = u"(CASE KA006 WHEN '0' THEN '0:等待中' WHEN '1' THEN '1:進行中' WHEN '5' THEN '5:失敗' "
      u"WHEN '9' THEN '9:完成' END)"_s;
// Left joins keep a queue row in the list, with empty names, when its company, program or user is
// not found.
const QString kQueueJoins = u" FROM ##SYSKA AS SYSKA "
                            u" LEFT JOIN ##DSCMB AS DSCMB ON DSCMB.MB001=KA003 "
                            u" LEFT JOIN ##ADMMB AS ADMMB ON ADMMB.MB001=KA004 "
                            u" LEFT JOIN ##SYSUser AS SYSUser ON SYSUser.UserID=KA015 "_s;

QString column(const QString &xExpression, const QString &xCaption)
{
    return xExpression + u" AS "_s + xCaption;
}

// The captions are more than headings: runRow finds the date, time, company, program code and
// program name by them, so a caption changed here must be changed there too. MYEMAIL is the row's
// own KA020 unless that is empty or NULL, and then the user's address.
QStringList dueColumns()
{
    return { column(u"KA001"_s, u"日期"_s), column(u"KA002"_s, u"時間"_s), column(u"KA008"_s, u"分類"_s),
        column(u"KA004"_s, u"程式代號"_s), column(u"ADMMB.MB002"_s, u"程式名稱"_s),
        column(u"KA016"_s, u"定時工作代號"_s), column(u"KA015"_s, u"使用者代號"_s),
        column(u"SYSUser.UserName"_s, u"姓名"_s), column(u"KA007"_s, u"工作電腦"_s),
        column(kStateText, u"處理進度"_s), column(u"KA003"_s, u"公司代號"_s),
        column(u"DSCMB.MB002"_s, u"公司名稱"_s), column(u"KA014"_s, u"參數內容"_s),
        column(u"(CASE WHEN KA020<>'' THEN KA020 ELSE SYSUser.EMAIL END)"_s, u"MYEMAIL"_s) };
}

QStringList waitColumns()
{
    return { column(u"KA001"_s, u"日期"_s), column(u"KA002"_s, u"時間"_s), column(u"KA008"_s, u"分類"_s),
        column(u"KA003"_s, u"公司代號"_s), column(u"KA004"_s, u"程式代號"_s),
        column(u"ADMMB.MB002"_s, u"程式名稱"_s), column(kStateText, u"處理進度"_s),
        column(u"DSCMB.MB002"_s, u"公司名稱"_s), column(u"KA007"_s, u"工作電腦"_s),
        column(u"KA015"_s, u"使用者代號"_s), column(u"SYSUser.UserName"_s, u"姓名"_s),
        column(u"KA014"_s, u"參數內容"_s), column(u"KA016"_s, u"定時工作代號"_s) };
}

QStringList runColumns(bool xTier)
{
    // The same duration in two SQL forms, chosen by xTier. Its caption holds spaces and so needs
    // the brackets.
    const QString duration = xTier ? u"CAST((KA010-KA009) AS TIME(0)) AS [使 用 時 間]"_s
                                   : u"CONVERT(char(10), KA010-KA009, 108) AS [使 用 時 間]"_s;
    return { column(u"KA001"_s, u"日期"_s), column(u"KA002"_s, u"時間"_s), column(u"KA008"_s, u"分類"_s),
        column(u"KA004"_s, u"程式代號"_s), column(u"ADMMB.MB002"_s, u"程式名稱"_s), duration,
        column(u"KA009"_s, u"開始時間"_s), column(u"KA010"_s, u"完成時間"_s),
        column(u"KA017"_s, u"成功筆數"_s), column(u"KA018"_s, u"失敗筆數"_s),
        column(u"KA012"_s, u"錯誤個數"_s), column(u"KA013"_s, u"警告個數"_s),
        column(kStateText, u"處理進度"_s), column(u"KA003"_s, u"公司代號"_s),
        column(u"DSCMB.MB002"_s, u"公司名稱"_s), column(u"KA007"_s, u"工作電腦"_s),
        column(u"KA011"_s, u"處理結果"_s), column(u"KA015"_s, u"使用者代號"_s),
        column(u"SYSUser.UserName"_s, u"姓名"_s), column(u"KA014"_s, u"參數內容"_s),
        column(u"KA016"_s, u"定時工作代號"_s) };
}

} // namespace

// Opens the WHERE clause, so whatever is put after it has to begin with AND.
QString companyCondition(const QString &xDBName)
{
    return u" /*WHERE*/ WHERE KA003="_s + QuotedStr(xDBName);
}

// 1 keeps only the listed programs, 2 keeps all but them, and another value filters nothing. Lines
// are trimmed and blank ones dropped: 2 with "A01", "" and " B02 " gives NOT (KA004 IN ('A01',
// 'B02')).
QString programFilter(int xIsOnly, const QStringList &xLines)
{
    if (xIsOnly != 1 && xIsOnly != 2)
        return QString();
    QStringList codes;
    for (const QString &line : xLines)
        if (!plat::trim(line).isEmpty())
            codes.append(QuotedStr(plat::trim(line)));
    // With no codes left the clause would be an empty IN (), which is not valid SQL, so no filter
    // is made.
    if (codes.isEmpty())
        return QString();
    const QString clause = u"(KA004 IN ("_s + codes.join(u", "_s) + u"))"_s;
    return xIsOnly == 2 ? u" NOT "_s + clause : clause;
}

// xWhere must already hold the WHERE, as each state condition begins with AND. Only the Due and
// Wait lists have the :DT parameter; the other two take none.
QString queueListSql(QueueList xList, int xTopN, const QString &xWhere, bool xTier)
{
    QStringList columns;
    QString state, order = u" ORDER BY KA001,KA002,KA003,KA004"_s;
    switch (xList) {
    case QueueList::Due:
        columns = dueColumns();
        // Date and time are joined into one text and compared with nowDT, so both sides need the
        // same fixed-width layout. Wait uses the opposite comparison, so for the same :DT a
        // waiting row is in one list or the other.
        state = u" AND KA006=0 AND KA001+KA002<=:DT "_s;
        break;
    case QueueList::Wait:
        columns = waitColumns();
        state = u" AND KA006=0 AND KA001+KA002>:DT "_s;
        break;
    // Both lists show the rows that are no longer waiting, newest first; Report narrows them to
    // the reports.
    case QueueList::Run:
    case QueueList::Report:
        columns = runColumns(xTier);
        state = xList == QueueList::Report ? u" AND KA008='報表' AND KA006<>0 "_s : u" AND KA006<>0 "_s;
        order = u" ORDER BY KA001 DESC,KA002 DESC,KA003,KA004"_s;
        break;
    }
    // A count of zero or less gives 50 rows.
    return u" SELECT TOP "_s + QString::number(xTopN > 0 ? xTopN : 50) + u' ' + columns.join(u',')
        + kQueueJoins + xWhere + state + order;
}

// Lists only the schedules whose OK is 'N', the next one to run first. A STYLE other than B or R
// shows as "?".
QString scheduleListSql(const QString &xDBName)
{
    return u" SELECT JOBID AS 定時工作代號,"
           u"(CASE STYLE WHEN 'B' THEN '批次' WHEN 'R' THEN '報表' ELSE '?' END) AS 分類,"
           u"SE109 AS 下次日期,SE110 AS 下次時間,DSCMB.MB002 AS 公司名稱,ADMMB.MB002 AS 程式名稱,"
           u"PROGID AS 程式代號,SYSUser.UserName AS 姓名,PARAM1 AS 參數內容 "
           u" FROM ##SYSSE AS SYSSE "
           u" LEFT JOIN ##DSCMB AS DSCMB ON DSCMB.MB001=SYSSE.COMPANYID "
           u" LEFT JOIN ##ADMMB AS ADMMB ON ADMMB.MB001=SYSSE.PROGID "
           u" LEFT JOIN ##SYSUser AS SYSUser ON SYSUser.UserID=SYSSE.USERID "
           u" where (OK ='N') AND COMPANYID="_s
        + QuotedStr(xDBName) + u" ORDER BY SE109,SE110"_s;
}

// The value for :DT. Its layout has to match KA001+KA002, or the split into due and waiting goes
// wrong.
QString nowDT()
{
    return NowYMD() + NowHM4();
}

// The name is made of the queue row's own key, so it can be found again from the row: company C1,
// date D, time T and program P give C1/D-T-P.PDF under DispatcherPath.
QString reportFile(const QString &xDBName, const QString &xDate, const QString &xTime, const QString &xProgID)
{
    return plat::paths::toLocal(
        JoinPath(JoinPath(Glb->DispatcherPath, xDBName), xDate + u'-' + xTime + u'-' + xProgID + u".PDF"_s));
}

} // namespace dispatch

// ----- the loop

DispatcherQueue::DispatcherQueue(TdmBase *xDm) : dm(xDm), m_due(OwnQuery::company(*xDm, u"qryDue"_s)) { }

// The SQL is made once and kept; the time is bound at each read, so rows become due without a new
// call. The company is kept apart because tick needs it to recover abandoned rows.
void DispatcherQueue::setDueList(const QString &xDBName, int xIsOnly, const QStringList &xPrograms, int xTopN)
{
    const QString filter = dispatch::programFilter(xIsOnly, xPrograms);
    m_company = xDBName;
    m_dueSql = dispatch::queueListSql(dispatch::QueueList::Due, xTopN,
        dispatch::companyCondition(xDBName) + (filter.isEmpty() ? QString() : u" and "_s + filter), false);
}

// False when no list was set, or when the statement could not be prepared or run. An empty list is
// still true, so the caller must look for rows itself.
bool DispatcherQueue::readDue(TADOQuery &xList)
{
    const auto onError = [this](const QString &line) {
        if (OnError)
            OnError(line);
    };
    return !m_dueSql.isEmpty() && dm->PrepareSQL(&xList, m_dueSql, true)
        && RunSQLWithErrorLine(*dm, &xList, QVariantList { dispatch::nowDT() }, 0, true, onError);
}

// Runs the row xRow stands on. Each check before m_busy is set refuses the row with false and
// leaves it unstarted.
bool DispatcherQueue::runRow(TDataSet &xRow)
{
    if (m_busy)
        return false;
    // No row starts inside a run of this program (it would hold that run until it ended).
    if (const QString refusal = BatchJob::RunInProgressRefusal(); !refusal.isEmpty()) {
        // Kept as well as told, so the reason can still be asked for after the call.
        m_held = refusal;
        if (OnError)
            OnError(u"XXX "_s + m_held);
        return false;
    }
    // A program told to end starts no more rows.
    if (plat::terminationSignal() != 0)
        return false;
    if (!xRow.active() || xRow.isEmpty())
        return false;
    // A column the list does not have gives an empty text instead of an error.
    const auto text = [&xRow](const QString &xName) {
        const TField *field = xRow.findField(xName);
        return field ? field->asString() : QString();
    };
    const JobDispatcher::Key key { text(u"日期"_s), text(u"時間"_s), text(u"公司代號"_s),
        text(u"程式代號"_s) };
    // A dispatcher whose own user was disabled since it started runs no more rows.
    if (const QString disabled = DispatchUserDisabled(*dm, dm->FUserID); !disabled.isEmpty()) {
        stopPolling();
        m_stopped = u"XXX 派班停止: 使用者代號:"_s + dm->FUserID + u' ' + disabled;
        if (OnError)
            OnError(m_stopped);
        return false;
    }
    // Set only once no check refuses the row, and cleared by the guard even when the run throws;
    // left set, it would block every later row.
    m_busy = true;
    const auto done = qScopeGuard([this] { m_busy = false; });
    JobDispatcher dispatcher(dm);
    dispatcher.OnResult = OnResult;
    dispatcher.OnError = OnError;
    dispatcher.OnJob = OnJob;
    dispatcher.RunReport = RunReport;
    m_held.clear();
    // Declared after the dispatcher, so it runs while the dispatcher still exists, and it takes
    // the reason even when run throws.
    const auto held = qScopeGuard([this, &dispatcher] { m_held = dispatcher.lastHeld(); });
    return dispatcher.run(key, text(u"程式名稱"_s));
}

// Defined here, where QTimer is a complete type, as the owned timer is deleted with the queue.
DispatcherQueue::~DispatcherQueue() = default;

// May be called again to change the interval or the condition. The first poll comes after one
// interval, not at once, and an empty xEnabled means no condition.
void DispatcherQueue::startPolling(int xIntervalMs, std::function<bool()> xEnabled)
{
    m_stopped.clear();
    m_enabled = std::move(xEnabled);
    // The timer is made and connected once; connecting it at each call would make one beat poll
    // several times.
    if (!m_timer) {
        m_timer = std::make_unique<QTimer>();
        m_timer->callOnTimeout([this] { poll(); });
    }
    m_timer->setInterval(xIntervalMs);
    m_timer->start();
}

void DispatcherQueue::stopPolling()
{
    if (m_timer)
        m_timer->stop();
}

bool DispatcherQueue::polling() const
{
    // Also false during a timer's own tick, as poll stops the timer meanwhile.
    return m_timer && m_timer->isActive();
}

void DispatcherQueue::poll()
{
    // A job run from its form keeps its window alive meanwhile: no row starts under it.
    if (m_busy || BatchJob::ForegroundRunning() || plat::terminationSignal() != 0
        || (m_enabled && !m_enabled()))
        return;
    // The timer rests while the row runs, so beats do not pile up and the next interval counts
    // from the end of the work. A poll called with the timer off leaves it off.
    const bool timed = polling();
    if (timed)
        m_timer->stop();
    bool ran = false;
    {
        // Nobody waits at an unattended dispatcher: every box is answered.
        std::shared_ptr<plat::MessageService> saved;
        // Only an interactive service is replaced. Otherwise saved stays null and the guard has
        // nothing to put back.
        if (plat::messages().interactive())
            saved = plat::installMessageService(std::make_shared<plat::HeadlessMessageService>());
        const auto restore = qScopeGuard([&saved] {
            if (saved)
                plat::installMessageService(saved);
        });
        try {
            // No exception may leave through the timer's callback: an Abort ends the tick
            // silently, another goes to OnError, and the steps after the block still run.
            ran = tick();
        } catch (const plat::Abort &) {
        } catch (const std::exception &e) {
            if (OnError)
                OnError(plat::errorText(e));
        }
    }
    if (timed)
        m_timer->start();
    // The former message service is back by now. A poll that ended at its first check does not
    // come here.
    if (OnTicked)
        OnTicked(ran);
}

// Runs at most one row, and reads the list afresh each time, so a row added or taken meanwhile is
// seen at the next tick. True only when runRow says so.
bool DispatcherQueue::tick()
{
    // Checked here as well as in poll, since m_due stays open while its row runs and a nested tick
    // would read into it and close it.
    if (m_busy)
        return false;
    // Rows a dispatcher of this workstation left running when it ended are due again.
    if (!m_company.isEmpty()) {
        JobDispatcher recovery(dm);
        recovery.OnResult = OnResult;
        recovery.OnError = OnError;
        // A dispatcher of another workstation silent this long is taken as gone (0: never).
        const int silentMinutes = plat::trim(dm->DoGetCMSKB(u"_DISPATCHER_SILENT_MIN"_s, QString(), u"N"_s,
                                                 u"派班程式無回應幾分鐘後改回等待中(空白:不改)"_s))
                                      .toInt();
        // A blank or unreadable setting has become 0 by now. m_silent is a member because it has
        // to last from one tick to the next.
        recovery.recoverAbandoned(m_company, silentMinutes, &m_silent);
    }
    if (!readDue(m_due))
        return false;
    m_due.first();
    // The list is in order of date and time, so the first row is the one due longest.
    const bool ran = !m_due.isEmpty() && runRow(m_due);
    m_due.close();
    return ran;
}
