// A run's turn over its months, on one workstation or several sharing the database.
//
// Two locks make the turn (DocumentLock's spans, one position per month):
// - the run's own: runs under one name (a job, or jobs that write the same rows)
//   whose months overlap never run together;
// - the vouchers' (TAXMC) months, by what the run does with them (VoucherUse): a
//   run that makes an output of them (a media file, a return, an upload) shares
//   them with other such runs; one that deletes and writes them again, or writes
//   their serials, has them alone. So no output is made from months another run
//   is rewriting, whichever two jobs meet.
// Both are taken at once or neither, so a run waiting holds nothing. A run that uses
// vouchers also shares a lock under its name over their months, by which a run kept
// waiting names the job in its way.
//
// A run that rewrites months marks them in the company database (TAXMCRUN) before
// it starts and clears the mark when it reaches its end: a run killed, stopped or
// ended by a signal leaves them marked, and outputs over them are refused, naming
// the months and the program to run again, until a run of that program over them
// ends.
#pragma once
#include "qn_export.h"

#include <QList>
#include <QString>
#include <memory>

namespace plat::db {
class Connection;
class DocumentLock;
} // namespace plat::db

// What a run does with the vouchers of its months.
enum class VoucherUse {
    None,
    Reads, // into an output: beside other readers
    ReadsAlone, // into an output, writing their serials (or running jobs that rewrite them): alone
    Rewrites, // deletes and writes them again: alone, the months marked until a run ends
};

struct QN_CORE_EXPORT VoucherPeriod {
    VoucherUse use = VoucherUse::None;
    QString first, last; // the months as stored ("YYYYMM"; the ROC "YYYMM" is read too)
    QString job; // Rewrites: the program a half-made period names (the run's PRID when empty)
    QString companies; // Rewrites: the companies rewritten, empty for all
};

// Months as numbers (year * 12 + month - 1), first to last.
struct QN_CORE_EXPORT MonthSpan {
    qint64 first = -1, last = -1;
    bool isEmpty() const { return first < 0; }
    // The stored months; ends that read as no month give every month.
    static MonthSpan of(const QString &xFirst, const QString &xLast);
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

    // Rewrites: marks the vouchers' months before the run rewrites them.
    void markRewriting(const VoucherPeriod &xVouchers, const QString &xPRID, const QString &xHost);
    // Rewrites: the run reached its end: its marks over the months (of its companies,
    // or all when it rewrote every company's) go.
    void markEnded(const VoucherPeriod &xVouchers, const QString &xPRID);
    // The refusal of an output over half-made months (naming them and the program
    // to run again), or empty.
    QString halfMade(const VoucherPeriod &xVouchers);

    // The names of the turns of jobs that use vouchers, probed to name the job in the way.
    static const QStringList &voucherTurnNames();

private:
    plat::db::Connection &m_connection;
    QString m_database;
    std::unique_ptr<plat::db::DocumentLock> m_own, m_vouchers, m_named;
    QString m_inTheWay;
    const void *m_run = nullptr;
    std::shared_ptr<int> m_alive; // while set, this run's vouchers' turn is shared with its chained runs
    // The job whose run holds the vouchers' months in the way (its own turn over them).
    QString whoHolds(const QString &xName, const MonthSpan &xVoucherMonths, bool xAlone);
};
