// A run's turn over its months, on one workstation or several sharing the database.
//
// Two locks make the turn (DocumentLock's spans, one position per month):
// - the run's own: runs under one name (a job, or jobs that write the same rows)
//   whose months overlap never run together;
// - the vouchers' (TAXMC) months of each company the run touches, by what the run
//   does with them (VoucherUse): a run that makes an output of them (a media file, a
//   return, an upload) or marks them by their serials shares them with other such runs;
//   one that adds them, numbers their serials, or deletes and writes them again has
//   them alone. So no output is made from months another run is writing, whichever two
//   jobs meet, and runs over other companies or other months never wait for each other.
// Both are taken at once or neither, so a run waiting holds nothing. A run that uses
// vouchers also shares a lock under its name over their months, by which a run kept
// waiting names the job in its way. A run called from within another (a chained run,
// at any depth) shares what the runs of its chain hold over its months in a mode at
// least as strong, takes what they do not hold, and is refused at once where they hold
// its months in a weaker mode (it would wait for its own caller).
//
// What a run touches (VoucherScope) is what its job declares (VoucherPeriod): its
// companies, each company's months. "Every company" is each company of TAXMA, read
// as the run starts; a company named by the user is TAXMA's code as the database
// compares codes.
//
// Half-made months. A month is half made while one of two records stands over it:
// - a mark in TAXMCRUN (JOB, MC001 a company, FIRSTM, LASTM): a run that rewrites
//   months marks each company's months before it starts, and clears its own marks over
//   the companies and months it covered when it reaches its end having written
//   something (a run killed, stopped, signalled or failing every document leaves
//   them). Marks of an earlier version name several companies at once ("C1,C2", or ''
//   for all): a run's end splits such a mark of its job into one per company first;
// - the serials' renumbering journal (kRenumberingJournal, its rows naming company C
//   and month M): it stands while a renumbering of the serials is in hand, and its
//   job undoes it on its next run.
// Another run over a half-made month of its companies is refused, naming the months,
// the companies and the program to run again: an output or a run that adds or numbers
// vouchers by either record, a run that rewrites them by the journal only (it repairs
// its own marks); the job of a record is never refused by it.
#pragma once
#include "qn_export.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>
#include <optional>
#include <vector>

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

// What a job declares of the vouchers a run touches: its use, and where their
// companies and months come from.
struct QN_CORE_EXPORT VoucherPeriod {
    enum class Months {
        Unsaid, // not said: refused by the job registry's test where the job uses vouchers
        Given, // first..last of the run's conditions, of the companies named
        Every, // every month of the companies named: the job truly spans them all
        Rows, // the vouchers the run is about to touch: rows (company, month), read before its turn
        Entered, // named by the run within its work, before it touches them (BatchJob::EnterVouchers)
    };
    VoucherUse use = VoucherUse::None;
    QString first, last; // Given: the months as stored ("YYYYMM"; the ROC "YYYMM", a date's first six)
    QString job; // Rewrites: the program a half-made period names (the run's PRID when empty)
    QString companies; // Given, Every: the companies, comma-separated; empty for every company
    Months months = Months::Unsaid;
    // Rows: a SELECT whose first two columns are the company (MC001) and month (MC002) of
    // each voucher the run is about to touch, and its parameters.
    QString rows;
    QVariantList rowTerms;
    bool uses() const { return use != VoucherUse::None && use != VoucherUse::Unsaid; }
    bool alone() const { return use == VoucherUse::Writes || use == VoucherUse::Rewrites; }

    // The months of the run's conditions (MonthSpan::ofConditions: a blank end open).
    static VoucherPeriod over(
        VoucherUse xUse, QString xFirst, QString xLast, QString xCompanies = {}, QString xJob = {});
    static VoucherPeriod everyMonth(VoucherUse xUse, QString xCompanies = {});
    static VoucherPeriod ofRows(VoucherUse xUse, QString xSelect, QVariantList xTerms = {});
    static VoucherPeriod entered(VoucherUse xUse);
};

// Months as numbers (year * 12 + month - 1), first to last.
struct QN_CORE_EXPORT MonthSpan {
    qint64 first = -1, last = -1;
    bool isEmpty() const { return first < 0; }
    bool meets(const MonthSpan &xOther) const
    {
        return !isEmpty() && !xOther.isEmpty() && first <= xOther.last && xOther.first <= last;
    }
    // The stored months, reversed ends swapped; empty when an end does not read as a month.
    static MonthSpan of(const QString &xFirst, const QString &xLast);
    // The months of a run's conditions: a blank end is open (its SELECT bounds the months
    // on the other side only; both blank: every month); empty when a given end does not read.
    static MonthSpan ofConditions(const QString &xFirst, const QString &xLast);
    // Every month a stored text can name.
    static MonthSpan every();
    bool isEvery() const;
    // A stored month ("YYYYMM", the ROC "YYYMM", or a date's first six) as a month number;
    // -1 when it is none.
    static qint64 monthNumber(const QString &xStored);
    // The smallest span holding both (either may be empty).
    MonthSpan united(const MonthSpan &xOther) const;
    // "202612", "202611～202612" or "所有年月".
    QString text() const;
    static QString monthText(qint64 xMonth);
};

// The companies and months a run touches: each company with its months (a company
// '' stands for every company, where the database has no companies' table).
struct QN_CORE_EXPORT VoucherScope {
    struct Part {
        QString company;
        MonthSpan months;
    };
    QList<Part> parts;
    bool isEmpty() const { return parts.isEmpty(); }
    // Each company's months, month by month, in runs of consecutive months.
    static VoucherScope ofMonths(const QList<std::pair<QString, qint64>> &xCompanyMonths);
    MonthSpan months() const;
    QStringList companies() const;
    // "202612 申報公司 DEMO", "202611～202612 申報公司 DEMO,S001": the months and companies.
    QString text() const;
};

class QN_CORE_EXPORT PeriodTurn {
public:
    PeriodTurn(plat::db::Connection &xConnection, QString xDatabase);
    ~PeriodTurn();
    PeriodTurn(const PeriodTurn &) = delete;
    PeriodTurn &operator=(const PeriodTurn &) = delete;

    // What a declaration of Given or Every months touches (the companies read from
    // TAXMA); throws when its months do not read. Rows and Entered give none: their
    // caller reads the rows (scopeOfRows).
    VoucherScope scope(const VoucherPeriod &xVouchers);
    // The scope of rows of (company, month): the companies as TAXMA holds them.
    VoucherScope scopeOfRows(const QList<std::pair<QString, QString>> &xRows);

    // One try at the turn of the run xRun under xName over xMonths and at its vouchers'
    // scope in the mode of xUse. xCallers: the runs this one was called from (its chain,
    // nearest first; empty for a run of its own). True when everything is held;
    // otherwise nothing is held and InTheWay() names the job in the way. Throws when a
    // lock cannot be asked for, or when the chain holds the run's months in a weaker
    // mode (it would wait for its own caller).
    bool tryTake(const void *xRun, const QList<const void *> &xCallers, const QString &xName,
        const MonthSpan &xMonths, VoucherUse xUse, const VoucherScope &xScope);
    // The same for a run of its own over what its declaration (Given or Every) touches.
    bool tryTake(
        const void *xRun, const QString &xName, const MonthSpan &xMonths, const VoucherPeriod &xVouchers);
    // One try at the vouchers' part alone, the run's own turn kept: what it held of
    // them is given up first.
    bool tryTakeVouchers(const void *xRun, const QList<const void *> &xCallers, const QString &xName,
        VoucherUse xUse, const VoucherScope &xScope);
    const QString &InTheWay() const { return m_inTheWay; }
    // Everything taken is still held (a lock file removed or replaced holds nothing).
    bool held() const;
    void release();

    // Rewrites: marks each company's months before the run rewrites them (xJob: the
    // program the marks name).
    void markRewriting(const VoucherScope &xScope, const QString &xJob, const QString &xHost);
    // Rewrites: the run reached its end: its job's marks over its companies and months
    // go (a mark of several companies split first); another job's stay.
    void markEnded(const VoucherScope &xScope, const QString &xJob);
    // The refusal of a run of xJob (its use xUse) over months of its companies that
    // another job (nor one of xRunAgain) left half made, naming the months, the
    // companies and the program to run again; or empty.
    QString halfMade(
        const VoucherScope &xScope, VoucherUse xUse, const QString &xJob, const QStringList &xRunAgain = {});

    // Whether the table stands in the connection's database.
    static bool tableStands(plat::db::Connection &xConnection, const QString &xTable);
    // Makes the table (xColumns: its column and constraint list) unless it stands: one
    // statement that checks and creates on a server; a creation another process made
    // meanwhile is taken as made.
    static void makeTable(plat::db::Connection &xConnection, const QString &xTable, const QString &xColumns);

    // The table of the serials' renumbering journal, and the job that keeps it.
    static constexpr const char *kRenumberingJournal = "TAXPB03RENUM";
    static constexpr const char *kRenumberingJob = "TAXPB03";

    // The turn names probed to name the job in the way: every program the registry runs.
    static const QStringList &voucherTurnNames();

private:
    plat::db::Connection &m_connection;
    QString m_database;
    std::unique_ptr<plat::db::DocumentLock> m_own;
    std::vector<std::unique_ptr<plat::db::DocumentLock>> m_vouchers, m_named;
    QString m_inTheWay;
    // The job whose run holds the vouchers' months in the way (its own turn over them).
    QString whoHolds(const QString &xName, const VoucherScope &xScope, bool xAlone);
    // The companies of TAXMA (read once), and a company's code as TAXMA holds it.
    QStringList everyCompany();
    QString companyCode(const QString &xTyped);
    std::optional<QStringList> m_everyCompany;
    std::optional<bool> m_companiesTable; // TAXMA stands
    // The marks' table, added to a company database made before it (by a run that marks).
    void marksTable();
    bool m_marksTable = false;
    // An earlier version's marks of several companies (or '' for all) of xJob over
    // xMonths, split into one per company.
    void splitMarks(const QString &xJob, const MonthSpan &xMonths);
    void insertMarks(const QString &xJob, const QString &xCompany, const MonthSpan &xMonths,
        const QString &xStarted, const QString &xHost);
};
