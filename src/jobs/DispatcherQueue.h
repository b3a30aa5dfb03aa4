// The dispatcher's queue without a screen: the statements of the queue lists
// (SYSKA) and the schedule list (SYSSE), and the loop the unattended dispatcher
// runs: each tick reads the company's rows due now (the program filter applied,
// the oldest first) and runs the first one through JobDispatcher; its timer
// ticks on its own while polling. The dispatcher form starts the polling and
// shows the lists.
#pragma once
#include "qn_export.h"

#include "data/OwnQuery.h"
#include "jobs/JobDispatcher.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QTimer;

namespace dispatch {

enum class QueueList { Due, Wait, Run, Report };

// " /*WHERE*/ WHERE KA003=" + the quoted database name.
QN_CORE_EXPORT QString companyCondition(const QString &xDBName);
// The program-code filter: empty for 0 ("處理全部") or without a non-empty line,
// else "(KA004 IN ('A', 'B'))", preceded by " NOT " for 2 ("不處理").
QN_CORE_EXPORT QString programFilter(int xIsOnly, const QStringList &xLines);
// The statement of a queue list; xWhere holds the company condition and the
// list's own conditions, the state condition is added here. The due and future
// lists take the parameter ":DT". xTier: the duration column of the server form.
QN_CORE_EXPORT QString queueListSql(QueueList xList, int xTopN, const QString &xWhere, bool xTier);
// The active schedules of the company.
QN_CORE_EXPORT QString scheduleListSql(const QString &xDBName);
// ":DT", the current date "YYYYMMDD" and time "hhnn".
QN_CORE_EXPORT QString nowDT();
// The PDF of a queue row in the dispatcher folder of the company database.
QN_CORE_EXPORT QString reportFile(
    const QString &xDBName, const QString &xDate, const QString &xTime, const QString &xProgID);

} // namespace dispatch

class QN_CORE_EXPORT DispatcherQueue {
public:
    explicit DispatcherQueue(TdmBase *xDm);

    // The due list: the company database, the program filter (0 every program,
    // 1 only, 2 all but xPrograms) and the rows it takes at most.
    void setDueList(const QString &xDBName, int xIsOnly, const QStringList &xPrograms, int xTopN);
    // Reads the due list into xList (one the caller shows); false when it cannot.
    bool readDue(TADOQuery &xList);
    // Runs the row of a list's current record (a due or a waiting one): false when
    // it did not run (taken elsewhere, or another row is running).
    bool runRow(TDataSet &xRow);
    // One poll: the due rows read and the first one run; false when none ran.
    bool tick();
    bool busy() const { return m_busy; }

    // The loop: a tick every xIntervalMs while xEnabled (when given) answers
    // true and no row runs, every box of the run answered unattended; OnTicked
    // after each tick, OnError with what a tick raised. The next tick counts
    // from the end of a long run.
    void startPolling(int xIntervalMs, std::function<bool()> xEnabled = {});
    void stopPolling();
    bool polling() const;
    // One tick of the loop, as its timer runs it.
    void poll();
    std::function<void(bool xRan)> OnTicked;

    std::function<void(const QString &)> OnResult, OnError;
    // A row's job before it runs, null after (JobDispatcher::OnJob).
    std::function<void(BatchJob *)> OnJob;
    // Why the last row run could not start and stays waiting for the next poll
    // (JobDispatcher::lastHeld); empty once a row was claimed.
    const QString &held() const { return m_held; }
    // Why the queue stopped by itself (its user disabled since it started); empty while it may run.
    const QString &stopped() const { return m_stopped; }
    std::function<bool(const QString &xProgID, const QString &xCaption, const QString &xOptions,
        const QString &xFileName, QString &xMsg)>
        RunReport;

    DispatcherQueue(const DispatcherQueue &) = delete;
    DispatcherQueue &operator=(const DispatcherQueue &) = delete;
    ~DispatcherQueue();

private:
    TdmBase *dm;
    OwnQuery m_due;
    QString m_dueSql;
    QString m_company;
    JobDispatcher::SilentRows m_silent;
    bool m_busy = false;
    QString m_held;
    QString m_stopped;
    std::unique_ptr<QTimer> m_timer;
    std::function<bool()> m_enabled;
};
