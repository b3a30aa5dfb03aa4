// BatchJob: a stop (the user's or a termination signal), where it ends a run and what a
// stopped run leaves, and the one wait every wait of a run goes through.
#include "jobs/BatchJob.h"

#include "core/Messages.h"
#include "platform/TerminationSignals.h"
#include "platform/db/Connection.h"

using namespace Qt::StringLiterals;

namespace {

QStringList &unattendedTold()
{
    static QStringList lines;
    return lines;
}

} // namespace

bool BatchJob::TakeUnattendedTold(const QString &xLine)
{
    return unattendedTold().removeOne(xLine);
}

bool BatchJob::StopRequested() const
{
    return m_stopRequested || plat::terminationSignal() != 0;
}

bool BatchJob::stopsHere(bool xSay)
{
    const bool stops
        = plat::terminationSignal() != 0 || m_stopTaken || (m_stopRequested && (AllowStop || !m_working));
    if (stops && xSay)
        sayStopped();
    // The stop offered for a wait within the work is taken back once the work goes on.
    if (!stops && m_working)
        stopOfferEnds();
    return stops;
}

bool BatchJob::runStopped() const
{
    return m_stopSaid || m_stopTaken || plat::terminationSignal() != 0 || (m_stopRequested && AllowStop);
}

void BatchJob::stopOfferEnds()
{
    if (std::exchange(m_stopOffered, false) && OnWaitingTurn)
        OnWaitingTurn(false);
}

bool BatchJob::StopBeforeNext()
{
    if (OnIdle)
        OnIdle();
    return !mayGoOn();
}

bool BatchJob::mayGoOn()
{
    return !stopsHere() && turnHeld();
}

void BatchJob::sayStopped()
{
    if (!m_stopSaid) {
        if (const int signal = plat::terminationSignal())
            addResultError(
                LangText(u"收到 %1 信號, 中斷執行!"_s, u"stopped by %1!"_s).arg(plat::signalName(signal)));
        else
            addResultWarning(LangText(u"使用者中斷執行!"_s, u"Stopped by the user!"_s));
    }
    m_stopSaid = true;
}

// ----- the waits

BatchJob::Wait::Wait(BatchJob &xJob, Kind xKind, QString xLine)
    : m_job(xJob), m_kind(xKind), m_line(std::move(xLine))
{
    m_clock.start();
}

bool BatchJob::Wait::goesOn(qint64 xWaitedMs)
{
    m_waited = xWaitedMs >= 0 ? xWaitedMs : m_clock.elapsed();
    m_stopped = m_pastLimit = false;
    // Within SQLite's busy handler no statement runs: lines without a log row.
    const bool inHandler = m_kind != Kind::Turn;
    if (!m_said && (m_kind == Kind::Turn || m_waited >= kSayAfterMs)) {
        m_said = true;
        m_job.addResult(m_line);
        // Nobody watches: the wait is told where it can be seen meanwhile.
        if (m_job.Unattended && UnattendedOutput()) {
            UnattendedOutput()(m_job.PRID + u": "_s + m_line);
            unattendedTold().append(m_line);
        }
    }
    // Any stop ends a wait for another's lock, before the work or within it: the form offers it.
    if (m_kind == Kind::Lock && m_job.OnWaitingTurn) {
        m_job.OnWaitingTurn(true);
        m_job.m_stopOffered = true;
    }
    if (m_job.OnIdle)
        m_job.OnIdle();
    // A turn's wait holds nothing: any stop ends it, whether or not the job allows one later.
    switch (m_kind) {
    case Kind::Turn:
        m_stopped = m_job.StopRequested();
        if (m_stopped)
            m_job.sayStopped();
        break;
    case Kind::Lock:
        // The wait holds nothing of the run's: the user's stop ends it in any job, and
        // the run with it (a job that allows no stop between its steps too). Said once
        // out of SQLite's handler, by the next stopsHere or the run's end.
        m_stopped = m_job.StopRequested();
        if (m_stopped && plat::terminationSignal() == 0)
            m_job.m_stopTaken = true;
        break;
    case Kind::Record:
        m_stopped = plat::terminationSignal() != 0;
        break;
    }
    if (m_stopped)
        return false;
    const qint64 limit = m_kind == Kind::Record ? -1 : m_job.m_unattendedLimitMs;
    if (limit < 0 || m_waited < limit)
        return true;
    m_pastLimit = true;
    // Within the handler the statement fails as busy, and its failure says why (FailureText).
    if (!inHandler)
        m_job.addResultError(
            (limitLine.isEmpty() ? LangText(u"等待已 %1 秒, 放棄執行!"_s, u"waited %1 s: not run!"_s)
                                 : limitLine)
                .arg(m_waited / 1000));
    return false;
}

bool BatchJob::lockWaitStep(qint64 xWaitedMs)
{
    // The run's record is written whatever stopped the work, saying that it waits.
    if (m_finishing) {
        if (!m_recordWait)
            m_recordWait = std::make_unique<Wait>(*this, Wait::Kind::Record,
                LangText(u"寫入執行結果: 資料庫正由其他作業鎖定中, 等待其釋放... (最多等待 %1 秒)"_s,
                    u"writing the run's result: the database is locked by another run, waiting (at most %1 s)"_s)
                    .arg(BatchConnect.lockWait() / 1000));
        return m_recordWait->goesOn(xWaitedMs);
    }
    if (!m_lockWait) {
        qint64 limit = BatchConnect.lockWait();
        if (m_unattendedLimitMs >= 0 && (limit < 0 || m_unattendedLimitMs < limit))
            limit = m_unattendedLimitMs;
        m_lockWait = std::make_unique<Wait>(*this, Wait::Kind::Lock,
            LangText(u"資料庫正由其他作業鎖定中, 等待其釋放... (%1 秒, 最多等待 %2 秒)"_s,
                u"the database is locked by another run: waiting for it... (%1 s, at most %2 s)"_s)
                .arg(Wait::kSayAfterMs / 1000)
                .arg(limit / 1000));
    }
    const bool goesOn = m_lockWait->goesOn(xWaitedMs);
    m_lockWaitedMs = xWaitedMs;
    m_lockWaitGivenUp = m_lockWait->stopped();
    m_lockWaitPastLimit = m_lockWait->pastLimit();
    return goesOn;
}
