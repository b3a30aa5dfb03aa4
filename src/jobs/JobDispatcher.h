// The dispatcher's work on one queue row (SYSKA), without a screen: the claim
// (waiting to running, by key: when it changes no row another dispatcher took
// the row first), the run of its job, the outcome written back with the job's
// counts, the mail notice the row asks for and the schedule's next run. The
// dispatcher form and the unattended process run rows through it.
//
// A batch row runs its job class (RunJobHeadless); a code without one is an
// error of the row. A report row is drawn by the report program, which the
// owner runs (RunReport).
#pragma once
#include "qn_export.h"

#include "data/OwnQuery.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <functional>
#include <memory>

class BatchJob;

// Users are found as the login finds them: trimmed, without regard to case.
// Why xUserID may no longer have rows run (disabled since); empty when it may.
QN_CORE_EXPORT QString DispatchUserDisabled(TdmBase &xDm, const QString &xUserID);
// Why a row queued in the name of xUserID is not run: no such user, or disabled since.
QN_CORE_EXPORT QString DispatchUserRefused(TdmBase &xDm, const QString &xUserID);

class QN_CORE_EXPORT JobDispatcher {
public:
    // The key of a queue row.
    struct Key {
        QString date, time, company, progID;
    };
    explicit JobDispatcher(TdmBase *xDm);
    ~JobDispatcher();
    JobDispatcher(const JobDispatcher &) = delete;
    JobDispatcher &operator=(const JobDispatcher &) = delete;

    // What a dispatcher saw of the rows other workstations run: each row's sign
    // of life (FLAG, moved on by each step of its job) and since when unchanged.
    struct Beat {
        int beat = 0;
        QDateTime since;
    };
    using SilentRows = QHash<QString, Beat>;
    // Rows of the company left running by a dispatcher that is gone: on this
    // workstation, one whose process ended (killed, crashed); on another, with
    // xSilentMinutes > 0, one that gave no sign of life that long while this
    // dispatcher looked (xSeen keeps what it saw from tick to tick). Each goes
    // back to waiting, the line saying why on the row and in the results. A
    // row a live dispatcher of this workstation runs is left alone.
    int recoverAbandoned(const QString &xCompany, int xSilentMinutes = 0, SilentRows *xSeen = nullptr);

    // Runs a report row: the program code, its caption "(code)", the options and the PDF file
    // name; without it a report row is an error.
    std::function<bool(const QString &xProgID, const QString &xCaption, const QString &xOptions,
        const QString &xFileName, QString &xMsg)>
        RunReport;

    // Lines for the dispatcher's list: a plain line, and an error (also logged).
    std::function<void(const QString &)> OnResult;
    std::function<void(const QString &)> OnError;
    // A batch row's job before it runs, null after (RunJobHeadless's watch).
    std::function<void(BatchJob *)> OnJob;

    // Claims the row and runs it. False when another dispatcher had claimed it
    // (the line "<key> 已執行" tells it); a claim statement that fails holds the
    // row (lastHeld) and ends with a silent abort. An exception of the job is raised again
    // once the row is written back and the next run queued.
    bool run(const Key &xKey, const QString &xProgramName);
    // The row's program ran (its outcome 9).
    bool lastRan() const { return m_ran; }
    // Why the last row could not be claimed (its claim statement failed, a full
    // database): the row stays waiting for the next poll, the reason in its KA011
    // where it can be written. Empty when it was claimed or taken elsewhere.
    const QString &lastHeld() const { return m_held; }

private:
    class RowLock;
    void beat(const Key &xKey);
    bool claim(const Key &xKey);
    void hold(const Key &xKey, const QString &xReason);
    bool runJob(const QString &xKind, const Key &xKey, const QString &xOptions, QString &xMsg);
    bool writeBack(const Key &xKey, int xOutcome, const QString &xMsg);
    void mailNotice(const QString &xProgramName);
    void result(const QString &xLine);
    void error(const QString &xLine);

    TdmBase *dm;
    OwnQuery qrySYSKA, qryClaim;
    bool m_ran = false;
    QString m_message;
    QString m_held;
    QElapsedTimer m_lastBeat;
    // The row's sign of life as this run last wrote it (FLAG), and whether
    // another dispatcher took the row meanwhile.
    int m_beat = 0;
    bool m_taken = false;
};
