// A run's turn over its months, on one workstation or several sharing the database.
//
// Two locks make the turn (DocumentLock's spans, one position per month):
// - the run's own: runs under one name (a job, or jobs that write the same rows)
//   whose months overlap never run together;
// - the vouchers' (TAXMC) months, by what the run does with them (VoucherUse): a
//   run that makes an output of them (a media file, a return, an upload) or marks
//   them by their serials shares them with other such runs; one that adds them,
//   numbers their serials, or deletes and writes them again has them alone. So no
//   output is made from months another run is writing, whichever two jobs meet.
// Both are taken at once or neither, so a run waiting holds nothing. A run that uses
// vouchers also shares a lock under its name over their months, by which a run kept
// waiting names the job in its way.
//
// Half-made months. A month is half made while one of two records stands over it:
// - a mark in TAXMCRUN (JOB, MC001 a company or '' for all, FIRSTM, LASTM): a run that
//   rewrites months marks each company's months before it starts, and clears its own
//   marks over the companies and months it covered when it reaches its end having
//   written something (a run killed, stopped, signalled or failing every document
//   leaves them);
// - the serials' renumbering journal (kRenumberingJournal, its rows naming company C
//   and month M): it stands while a renumbering of the serials is in hand, and its
//   job undoes it on its next run.
// Another run over a half-made month of its companies is refused, naming the months
// and the program to run again: an output or a run that adds or numbers vouchers by
// either record, a run that rewrites them by the journal only (it repairs its own
// marks); the job of a record is never refused by it.
#pragma once
#include "qn_export.h"

#include <QList>
#include <QString>
#include <memory>

namespace plat::db {
class Connection;
class DocumentLock;
} // namespace plat::db

// What a run does with the vouchers of its months (TAXMC and their lines).
enum class VoucherUse {
    Unsaid, // the job does not say: taken as None, and refused by the job registry's test
    None, // touches no voucher
    Reads, // reads them into an output, or marks them by their serials: beside other readers
    Writes, // adds vouchers or numbers their serials (or runs jobs that rewrite them): alone
    Rewrites, // deletes and writes them again: alone, the months marked until a run ends
};

struct QN_CORE_EXPORT VoucherPeriod {
    VoucherUse use = VoucherUse::None;
    QString first, last; // the months as stored ("YYYYMM"; the ROC "YYYMM" is read too)
    QString job; // Rewrites: the program a half-made period names (the run's PRID when empty)
    QString companies; // the companies, comma-separated; empty for all
    bool uses() const { return use != VoucherUse::None && use != VoucherUse::Unsaid; }
    bool alone() const { return use == VoucherUse::Writes || use == VoucherUse::Rewrites; }
};

// Months as numbers (year * 12 + month - 1), first to last.
struct QN_CORE_EXPORT MonthSpan {
    qint64 first = -1, last = -1;
    bool isEmpty() const { return first < 0; }
    // The stored months; ends that read as no month, or a last before the first, give every month.
    static MonthSpan of(const QString &xFirst, const QString &xLast);
    // A stored month ("YYYYMM", or the ROC "YYYMM") as a month number; -1 when it is none.
    static qint64 monthNumber(const QString &xStored);
    // The smallest span holding both (either may be empty).
    MonthSpan united(const MonthSpan &xOther) const;
    // "202612" or "202611～202612".
    QString text() const;
    static QString monthText(qint64 xMonth);
};

class QN_CORE_EXPORT PeriodTurn {
public:
    PeriodTurn(plat::db::Connection &xConnection, QString xDatabase);
    ~PeriodTurn();
    PeriodTurn(const PeriodTurn &) = delete;
    PeriodTurn &operator=(const PeriodTurn &) = delete;

    // One try at the turn of the run xRun under xName over xMonths and at its
    // vouchers' months. xCaller: the run that called this one from within its own
    // (a chained run), whose vouchers' turn this run shares where it covers them; null
    // for a run of its own. True when everything is held; otherwise nothing is held
    // and InTheWay() names the job in the way. Throws when a lock cannot be asked for.
    bool tryTake(const void *xRun, const void *xCaller, const QString &xName, const MonthSpan &xMonths,
        const VoucherPeriod &xVouchers);
    const QString &InTheWay() const { return m_inTheWay; }
    // Everything taken is still held (a lock file removed or replaced holds nothing).
    bool held() const;
    void release();

    // Rewrites: marks each company's months before the run rewrites them.
    void markRewriting(const VoucherPeriod &xVouchers, const QString &xPRID, const QString &xHost);
    // Rewrites: the run reached its end: its own marks over its months (of its companies,
    // or of every company when it rewrote all) go; another job's stay.
    void markEnded(const VoucherPeriod &xVouchers, const QString &xPRID);
    // The refusal of the run of xPRID over months of its companies that another job
    // (nor one of xRunAgain) left half made, naming the months and the program to run
    // again; or empty.
    QString halfMade(const VoucherPeriod &xVouchers, const QString &xPRID, const QStringList &xRunAgain = {});

    // Whether the table stands in the connection's database.
    static bool tableStands(plat::db::Connection &xConnection, const QString &xTable);

    // The table of the serials' renumbering journal, and the job that keeps it.
    static constexpr const char *kRenumberingJournal = "TAXPB03RENUM";
    static constexpr const char *kRenumberingJob = "TAXPB03";

    // The turn names probed to name the job in the way: every program the registry runs.
    static const QStringList &voucherTurnNames();

private:
    plat::db::Connection &m_connection;
    QString m_database;
    std::unique_ptr<plat::db::DocumentLock> m_own, m_vouchers, m_named;
    QString m_inTheWay;
    // The job whose run holds the vouchers' months in the way (its own turn over them).
    QString whoHolds(const QString &xName, const MonthSpan &xVoucherMonths, bool xAlone);
    // The marks' table, added to a company database made before it.
    void marksTable();
    bool m_marksTable = false;
};
