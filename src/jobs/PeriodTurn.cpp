/*
 * Decides whether a run may work on the vouchers of given companies and months, by two means:
 * locks kept while this object holds them, and rows of a marks table that stay behind when a run
 * breaks off. scope turns a declaration into companies with month spans, and tryTake asks for the
 * locks over them. markRewriting writes the marks and markEnded clears them, so a mark still
 * standing lets halfMade tell another job that the months are unfinished. Months are counted as
 * year * 12 + month - 1, which lets spans be compared and joined as integers.
 */
#include "jobs/PeriodTurn.h"

#include "core/Messages.h"
#include "jobs/JobRegistry.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/TrimText.h"
#include "platform/db/Connection.h"
#include "platform/db/DocumentLock.h"

#include <QDateTime>
#include <algorithm>
#include <map>

using namespace Qt::StringLiterals;
using plat::db::BoundValue;
using plat::db::DocumentLock;
using plat::db::FieldType;

namespace {

const QString kMarks = u"TAXMCRUN"_s;
const QString kCompanies = u"TAXMA"_s;

// The last month a stored text can name ("999912").
constexpr qint64 kLastMonth = 9999 * 12 + 11;

QString ownKey(const QString &xName)
{
    // Upper case gives one key to every spelling of a name, and the prefix keeps a run's own
    // months apart from the vouchers' keys.
    return u"run "_s + xName.toUpper();
}

// The vouchers' months of a company, one key for every job ('': of every company).
QString vouchersKey(const QString &xCompany)
{
    return xCompany.isEmpty() ? u"vouchers TAXMC"_s : u"vouchers TAXMC of "_s + xCompany.toUpper();
}

// Held (shared) by every run of the name over its vouchers' months of a company, by
// whether it has them alone: it names the run in the way of another.
QString namedKey(const QString &xName, bool xAlone, const QString &xCompany)
{
    return (xAlone ? u"vouchers alone of "_s : u"vouchers read by "_s) + xName.toUpper()
        + (xCompany.isEmpty() ? QString() : u" in "_s + xCompany.toUpper());
}

// Months a mark holds row by row; a longer span is one row.
constexpr qint64 kMarkedMonthsApart = 36;

QStringList companyList(const QString &xCompanies)
{
    // Order is kept, blanks and exact repeats are dropped: "A, B,,A" gives A and B. The comparison
    // minds case, so "a,A" stays two entries here; scope folds them when companyCode finds one
    // stored code for both.
    QStringList list;
    for (const QString &company : xCompanies.split(u',', Qt::SkipEmptyParts))
        if (const QString c = plat::trim(company); !c.isEmpty() && !list.contains(c))
            list << c;
    return list;
}

// A company of a scope meets a company of a record ('' is every company).
bool companyMeets(const QString &xOne, const QString &xOther)
{
    return xOne.isEmpty() || xOther.isEmpty() || xOne.compare(xOther, Qt::CaseInsensitive) == 0;
}

BoundValue text(const QString &xValue, int xSize)
{
    return { FieldType::String, xSize, xValue };
}

} // namespace

// ----- the declarations

VoucherPeriod VoucherPeriod::over(
    VoucherUse xUse, QString xFirst, QString xLast, QString xCompanies, QString xJob)
{
    VoucherPeriod p { xUse, std::move(xFirst), std::move(xLast), std::move(xJob), std::move(xCompanies) };
    p.months = Months::Given;
    return p;
}

VoucherPeriod VoucherPeriod::everyMonth(VoucherUse xUse, QString xCompanies)
{
    VoucherPeriod p { xUse, {}, {}, {}, std::move(xCompanies) };
    p.months = Months::Every;
    return p;
}

VoucherPeriod VoucherPeriod::ofRows(VoucherUse xUse, QString xSelect, QVariantList xTerms)
{
    VoucherPeriod p { xUse };
    p.months = Months::Rows;
    p.rows = std::move(xSelect);
    p.rowTerms = std::move(xTerms);
    return p;
}

VoucherPeriod VoucherPeriod::entered(VoucherUse xUse)
{
    VoucherPeriod p { xUse };
    p.months = Months::Entered;
    return p;
}

// ----- months

qint64 MonthSpan::monthNumber(const QString &xStored)
{
    // Six characters are a four-digit year and a month, five a three-digit year to which 1911 is
    // added. "20240315" is cut to "202403" and gives 2024 * 12 + 2 = 24290; "10801" gives 2019 *
    // 12 + 0 = 24228. A text that is no number, or whose month is not 1 to 12, gives -1.
    const QString text = plat::trim(xStored).left(6);
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    if (!ok || n <= 0 || n % 100 < 1 || n % 100 > 12 || (text.size() != 5 && text.size() != 6))
        return -1;
    const qint64 year = n / 100 + (text.size() == 5 ? 1911 : 0);
    return year * 12 + n % 100 - 1;
}

MonthSpan MonthSpan::of(const QString &xFirst, const QString &xLast)
{
    const qint64 first = monthNumber(xFirst), last = monthNumber(xLast);
    if (first < 0 || last < 0)
        return {};
    // Ends given in the wrong order are swapped; one unreadable end makes the whole span empty.
    return { std::min(first, last), std::max(first, last) };
}

MonthSpan MonthSpan::ofConditions(const QString &xFirst, const QString &xLast)
{
    // A blank end is open: blank to "202403" is 0 to 24290, and two blanks are every month. A text
    // that is typed but unreadable gives the empty span instead, which scope turns into an error.
    const QString first = plat::trim(xFirst), last = plat::trim(xLast);
    const qint64 from = first.isEmpty() ? 0 : monthNumber(first);
    const qint64 to = last.isEmpty() ? kLastMonth : monthNumber(last);
    if (from < 0 || to < 0)
        return {};
    return { std::min(from, to), std::max(from, to) };
}

MonthSpan MonthSpan::every()
{
    return { 0, kLastMonth };
}

bool MonthSpan::isEvery() const
{
    return first == 0 && last == kLastMonth;
}

MonthSpan MonthSpan::united(const MonthSpan &xOther) const
{
    if (isEmpty())
        return xOther;
    if (xOther.isEmpty())
        return *this;
    // The smallest span over both, gaps included: 202401 united with 202405 also covers the three
    // months between. Whoever needs the exact months has to look at the parts of the scope.
    return { std::min(first, xOther.first), std::max(last, xOther.last) };
}

QString MonthSpan::monthText(qint64 xMonth)
{
    // The reverse of monthNumber: 24290 is 2024 with remainder 2, so "202403". The leading zeros
    // make text order the same as month order, which the SQL comparisons of FIRSTM and LASTM
    // depend on. The ends of every month become "000001" and "999912" and read back as the same
    // numbers.
    return QString::number(xMonth / 12).rightJustified(4, u'0')
        + QString::number(xMonth % 12 + 1).rightJustified(2, u'0');
}

QString MonthSpan::text() const
{
    if (isEvery())
        return LangText(u"所有年月"_s, u"every month"_s);
    return first == last ? monthText(first) : monthText(first) + u'～' + monthText(last);
}

// ----- a run's scope

VoucherScope VoucherScope::ofMonths(const QList<std::pair<QString, qint64>> &xCompanyMonths)
{
    // Grouped by company first, because the joining below compares a month just with the last part
    // made. Months of -1, from texts that are no month, are left out.
    std::map<QString, QList<qint64>> byCompany;
    for (const auto &[company, month] : xCompanyMonths)
        if (month >= 0)
            byCompany[company] << month;
    VoucherScope scope;
    for (auto &[company, months] : byCompany) {
        std::sort(months.begin(), months.end());
        for (const qint64 month : std::as_const(months)) {
            // A repeated or directly following month extends the last part; a gap opens a new one.
            // The months 202401, 202402, 202402 and 202404 of one company become 202401～202402 and
            // 202404.
            if (!scope.parts.isEmpty() && scope.parts.last().company == company
                && month <= scope.parts.last().months.last + 1)
                scope.parts.last().months.last = std::max(scope.parts.last().months.last, month);
            else
                scope.parts << Part { company, { month, month } };
        }
    }
    return scope;
}

MonthSpan VoucherScope::months() const
{
    MonthSpan all;
    for (const Part &part : parts)
        all = all.united(part.months);
    return all;
}

QStringList VoucherScope::companies() const
{
    QStringList list;
    for (const Part &part : parts)
        if (!list.contains(part.company))
            list << part.company;
    return list;
}

QString VoucherScope::text() const
{
    const QStringList named = companies();
    // A part of company '' covers all companies, so naming the others beside it would narrow the
    // text wrongly.
    const bool every = named.isEmpty() || named.contains(QString());
    return months().text()
        + (every ? QString() : LangText(u" 申報公司 %1"_s, u" companies %1"_s).arg(named.join(u',')));
}

// ----- the turn

PeriodTurn::PeriodTurn(plat::db::Connection &xConnection, QString xDatabase)
    : m_connection(xConnection), m_database(std::move(xDatabase))
{
}

PeriodTurn::~PeriodTurn()
{
    release();
}

const QStringList &PeriodTurn::voucherTurnNames()
{
    // Every program the registry runs (a shared turn name is one of them).
    static const QStringList names = [] {
        // Collected once, at the first call; a code registered after that is not in the list.
        QStringList codes = JobRegistry::codes();
        codes.sort();
        return codes;
    }();
    return names;
}

QStringList PeriodTurn::everyCompany()
{
    // Read once for the life of this object. The list is empty when the table is missing or holds
    // no codes, and scope then works with the single company ''.
    if (!m_everyCompany) {
        m_everyCompany.emplace();
        if (tableStands(m_connection, kCompanies))
            for (const QVariantList &row :
                m_connection.select(u"SELECT MA001 FROM "_s + kCompanies + u" ORDER BY MA001"_s).rows)
                if (const QString c = plat::trim(row.value(0).toString());
                    !c.isEmpty() && !m_everyCompany->contains(c))
                    *m_everyCompany << c;
    }
    return *m_everyCompany;
}

QString PeriodTurn::companyCode(const QString &xTyped)
{
    if (!m_companiesTable)
        m_companiesTable = tableStands(m_connection, kCompanies);
    if (!*m_companiesTable)
        return xTyped;
    // Compared as the database compares codes ("demo" is DEMO where it ignores case).
    const plat::db::Rows rows = m_connection.select(
        u"SELECT MA001 FROM "_s + kCompanies + u" WHERE MA001=?"_s, { text(xTyped, 10) });
    // The table's spelling replaces the typed one, so that locks, marks and the duplicate check in
    // scope work with one form of the code. A code the table does not hold goes on as typed.
    const QString held = rows.rows.isEmpty() ? QString() : plat::trim(rows.rows.first().value(0).toString());
    return held.isEmpty() ? xTyped : held;
}

VoucherScope PeriodTurn::scope(const VoucherPeriod &xVouchers)
{
    if (!xVouchers.uses())
        return {};
    MonthSpan months;
    switch (xVouchers.months) {
    // These two kinds give no months at this point. The scope is empty, and tryTakeVouchers
    // answers true for an empty scope without locking anything.
    case VoucherPeriod::Months::Rows:
    case VoucherPeriod::Months::Entered:
        return {};
    case VoucherPeriod::Months::Every:
        months = MonthSpan::every();
        break;
    case VoucherPeriod::Months::Unsaid:
    case VoucherPeriod::Months::Given:
        // Blank ends give every month, so a declaration without months is taken at its widest.
        months = MonthSpan::ofConditions(xVouchers.first, xVouchers.last);
        if (months.isEmpty())
            throw plat::Error(LangText(u"期間 %1～%2 不是年月"_s, u"%1 to %2 are no months"_s)
                                  .arg(plat::trim(xVouchers.first), plat::trim(xVouchers.last)));
        break;
    }
    QStringList companies;
    for (const QString &typed : companyList(xVouchers.companies))
        if (const QString code = companyCode(typed); !companies.contains(code))
            companies << code;
    // A run that names no company is spelled out into one part for each company. The lock key of
    // '' differs from the key of a single company, so a run over '' would not meet a run over one
    // of them. Only when there are no codes to list does '' stand for all.
    if (companies.isEmpty())
        companies = everyCompany();
    if (companies.isEmpty())
        companies << QString();
    VoucherScope scope;
    for (const QString &company : std::as_const(companies))
        scope.parts << VoucherScope::Part { company, months };
    return scope;
}

VoucherScope PeriodTurn::scopeOfRows(const QList<std::pair<QString, QString>> &xRows)
{
    QList<std::pair<QString, qint64>> months;
    for (const auto &[company, month] : xRows) {
        // A text that is no month gives -1 here, and ofMonths drops the pair.
        const qint64 number = MonthSpan::monthNumber(month);
        // A voucher of no company: every company's month.
        if (const QString c = plat::trim(company); !c.isEmpty() || everyCompany().isEmpty())
            months << std::pair { c, number };
        else
            for (const QString &each : everyCompany())
                months << std::pair { each, number };
    }
    return VoucherScope::ofMonths(months);
}

bool PeriodTurn::tryTake(
    const void *xRun, const QString &xName, const MonthSpan &xMonths, const VoucherPeriod &xVouchers)
{
    return tryTake(xRun, {}, xName, xMonths, xVouchers.use, scope(xVouchers));
}

namespace {

// The chain's weaker hold said in the run's words.
[[noreturn]] void refusedWithinCaller(const QString &xName, const VoucherScope::Part &xPart)
{
    throw plat::Error(LangText(u"%1 由其他作業呼叫, 該作業只讀取期間 %2 之憑證, %1 不能在其中寫入"_s,
        u"%1 is called by a run that only reads the vouchers of %2: it cannot write them within it"_s)
                          .arg(xName, VoucherScope { { xPart } }.text()));
}

} // namespace

bool PeriodTurn::tryTake(const void *xRun, const QList<const void *> &xCallers, const QString &xName,
    const MonthSpan &xMonths, VoucherUse xUse, const VoucherScope &xScope)
{
    // What this object held goes first, so a second call asks for a new turn; a call that answers
    // false leaves nothing held.
    release();
    m_inTheWay.clear();
    // The run's own months are asked for before the vouchers. An empty span skips this lock, and
    // the vouchers alone decide.
    if (!xMonths.isEmpty()) {
        try {
            m_own = DocumentLock::tryAcquireSpan(m_connection, m_database, ownKey(xName), xMonths.first,
                xMonths.last, DocumentLock::Mode::Exclusive, QList<const void *> { xRun } + xCallers);
        } catch (const DocumentLock::WithinWeaker &) {
            throw plat::Error(LangText(u"%1 由其他作業呼叫, 不能在其期間 %2 之內執行"_s,
                u"%1 is called by a run of its months %2: it cannot run within it"_s)
                                  .arg(xName, xMonths.text()));
        }
        if (!m_own) {
            // The key carries the run's own name, so what is in the way is another run of the same
            // name.
            m_inTheWay = xName;
            return false;
        }
    }
    if (!tryTakeVouchers(xRun, xCallers, xName, xUse, xScope)) {
        // The own months were granted but the vouchers were not. Kept, they would hold up other
        // runs of this name for a turn that did not come about.
        m_own.reset();
        return false;
    }
    return true;
}

bool PeriodTurn::tryTakeVouchers(const void *xRun, const QList<const void *> &xCallers, const QString &xName,
    VoucherUse xUse, const VoucherScope &xScope)
{
    // m_own is left alone, so the vouchers can be taken anew while the run keeps its own months.
    m_named.clear();
    m_vouchers.clear();
    m_inTheWay.clear();
    // A run that does not touch vouchers, does not say so or has an empty scope counts as having
    // its turn, with no lock taken.
    if (xUse == VoucherUse::None || xUse == VoucherUse::Unsaid || xScope.isEmpty())
        return true;
    // Writing and rewriting runs ask for the months alone; other uses share them, so that readers
    // can run side by side.
    const bool alone = xUse == VoucherUse::Writes || xUse == VoucherUse::Rewrites;
    // A chained run works within its callers' turn where that covers its months.
    const QList<const void *> runs = QList<const void *> { xRun } + xCallers;
    for (const VoucherScope::Part &part : xScope.parts) {
        std::unique_ptr<DocumentLock> lock;
        try {
            lock = DocumentLock::tryAcquireSpan(m_connection, m_database, vouchersKey(part.company),
                part.months.first, part.months.last,
                alone ? DocumentLock::Mode::Exclusive : DocumentLock::Mode::Shared, runs);
        } catch (const DocumentLock::WithinWeaker &) {
            // refusedWithinCaller does not return, so the parts locked before this one have to be
            // given back first.
            m_vouchers.clear();
            refusedWithinCaller(xName, part);
        }
        if (!lock) {
            // All parts or none: with company A locked and B refused, A is given back, so that a
            // refused run does not block others.
            m_vouchers.clear();
            m_inTheWay = whoHolds(xName, xScope, alone);
            return false;
        }
        m_vouchers.push_back(std::move(lock));
    }
    // These locks just tell others who is at work, so they come after the real ones and a refusal
    // is ignored. The turn still holds; whoHolds may then have no name to give. They are shared,
    // which lets several runs of one name stand side by side.
    for (const VoucherScope::Part &part : xScope.parts)
        if (auto named
            = DocumentLock::tryAcquireSpan(m_connection, m_database, namedKey(xName, alone, part.company),
                part.months.first, part.months.last, DocumentLock::Mode::Shared))
            m_named.push_back(std::move(named));
    return true;
}

QString PeriodTurn::whoHolds(const QString &xName, const VoucherScope &xScope, bool xAlone)
{
    // The job whose runs hold the months; a reader's is in the way only of a run that
    // wants them alone.
    for (const bool alone : { true, false }) {
        if (!alone && !xAlone)
            break;
        for (const QString &name : voucherTurnNames()) {
            // The asking run's own name is passed over, so another run of the same name that holds
            // the vouchers is told by the general word at the end.
            if (name.compare(xName, Qt::CaseInsensitive) == 0)
                continue;
            for (const VoucherScope::Part &part : xScope.parts) {
                // A run over every company ('') is named under each company it touched.
                const QStringList companies = part.company.isEmpty()
                    ? everyCompany() + QStringList { QString() }
                    : QStringList { part.company };
                // The named keys are held shared, so asking for them exclusively is refused when a
                // run of that name is at work on these months. The first name refused is the
                // answer.
                for (const QString &company : companies)
                    if (DocumentLock::spanRefused(m_connection, m_database, namedKey(name, alone, company),
                            part.months.first, part.months.last, DocumentLock::Mode::Exclusive))
                        return name;
            }
        }
    }
    // No name was found: the holder may have ended since the refusal, or may hold no named lock.
    return LangText(u"作業"_s, u"job"_s);
}

bool PeriodTurn::held() const
{
    const auto live = [](const std::vector<std::unique_ptr<DocumentLock>> &xLocks) {
        return std::all_of(xLocks.begin(), xLocks.end(), [](const auto &l) { return l->held(); });
    };
    // Tells that no lock was lost, not that one was taken: an object holding nothing also answers
    // true, since a null m_own and empty lists pass.
    return (!m_own || m_own->held()) && live(m_vouchers) && live(m_named);
}

void PeriodTurn::release()
{
    // The reverse of the order of taking. A second call finds nothing left to free, so the
    // destructor may follow an explicit release.
    m_named.clear();
    m_vouchers.clear();
    m_own.reset();
}

// ----- tables

bool PeriodTurn::tableStands(plat::db::Connection &xConnection, const QString &xTable)
{
    // value(0) gives a default when there is no row, so an empty answer reads as 0 and the table
    // counts as missing.
    return xConnection
               .select(u"SELECT COUNT(*) FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_NAME=?"_s,
                   { text(xTable, 128) })
               .rows.value(0)
               .value(0)
               .toInt()
        > 0;
}

void PeriodTurn::makeTable(plat::db::Connection &xConnection, const QString &xTable, const QString &xColumns)
{
    const QString create = u"CREATE TABLE "_s + xTable + u" ("_s + xColumns + u')';
    try {
        // SQLite has no IF OBJECT_ID statement, so there the look is a query of its own; on the
        // other servers look and creation go in one statement text.
        if (xConnection.serverKind() == plat::db::ServerKind::SQLite) {
            if (!tableStands(xConnection, xTable))
                xConnection.execute(create);
        } else {
            xConnection.execute(u"IF OBJECT_ID(N'"_s + xTable + u"', N'U') IS NULL "_s + create);
        }
    } catch (const std::exception &) {
        // Another process made it between the look and the creation: it stands, go on.
        if (!tableStands(xConnection, xTable))
            throw;
    }
}

void PeriodTurn::marksTable()
{
    // The flag is set after makeTable has returned, so a creation that failed is tried again at
    // the next call.
    if (m_marksTable)
        return;
    // A company database made by an earlier version lacks it.
    makeTable(m_connection, kMarks,
        u"JOB varchar(10) NOT NULL, MC001 varchar(400) NOT NULL, FIRSTM varchar(6) NOT NULL, "
        u"LASTM varchar(6) NOT NULL, STARTED varchar(19) NULL, HOSTNAME varchar(40) NULL, "
        u"CONSTRAINT PK_TAXMCRUN PRIMARY KEY (JOB, MC001, FIRSTM, LASTM)"_s);
    m_marksTable = true;
}

// ----- marks

void PeriodTurn::insertMarks(const QString &xJob, const QString &xCompany, const MonthSpan &xMonths,
    const QString &xStarted, const QString &xHost)
{
    // A company's month a row, so that runs over the companies and months in any order
    // and grouping clear them.
    QList<MonthSpan> spans;
    // A difference below 36 means at most 36 months: 202401 to 202612 differ by 35 and give 36
    // rows, while 202401 to 202701 differ by 36 and give one row for the whole span.
    if (xMonths.last - xMonths.first < kMarkedMonthsApart)
        for (qint64 m = xMonths.first; m <= xMonths.last; ++m)
            spans << MonthSpan { m, m };
    else
        spans << xMonths;
    for (const MonthSpan &span : std::as_const(spans)) {
        const QList<BoundValue> key { text(xJob, 10), text(xCompany, 400),
            text(MonthSpan::monthText(span.first), 6), text(MonthSpan::monthText(span.last), 6) };
        // The primary key allows one row for a job, company and span. Deleting first lets a
        // repeated run replace its old mark with the new start and host instead of failing on the
        // key.
        m_connection.execute(
            u"DELETE FROM "_s + kMarks + u" WHERE JOB=? AND MC001=? AND FIRSTM=? AND LASTM=?"_s, key);
        m_connection.execute(
            u"INSERT INTO "_s + kMarks + u" (JOB,MC001,FIRSTM,LASTM,STARTED,HOSTNAME) VALUES (?,?,?,?,?,?)"_s,
            key + QList<BoundValue> { text(xStarted, 19), text(xHost.left(40), 40) });
    }
}

void PeriodTurn::markRewriting(const VoucherScope &xScope, const QString &xJob, const QString &xHost)
{
    marksTable();
    // Taken once, so that the rows of one run carry the same start.
    const QString started = plat::now().toString(u"yyyy-MM-dd hh:mm:ss"_s);
    for (const VoucherScope::Part &part : xScope.parts)
        insertMarks(xJob, part.company, part.months, started, xHost);
}

void PeriodTurn::splitMarks(const QString &xJob, const MonthSpan &xMonths)
{
    // Picks the marks over all companies ('') or over a comma list that overlap the span: they
    // begin no later than its end and end no earlier than its start. A mark of "A,B" over 202401
    // to 202403 becomes six rows, so that ending A's 202402 removes one and leaves five.
    const plat::db::Rows rows = m_connection.select(u"SELECT MC001,FIRSTM,LASTM,STARTED,HOSTNAME FROM "_s
            + kMarks + u" WHERE JOB=? AND (MC001='' OR MC001 LIKE '%,%') AND FIRSTM<=? AND LASTM>=?"_s,
        { text(xJob, 10), text(MonthSpan::monthText(xMonths.last), 6),
            text(MonthSpan::monthText(xMonths.first), 6) });
    for (const QVariantList &row : rows.rows) {
        const QString named = row.value(0).toString();
        QStringList companies = companyList(named);
        if (companies.isEmpty())
            companies = everyCompany();
        if (companies.isEmpty())
            continue; // no companies' table: the mark of all stays whole
        const MonthSpan months = MonthSpan::of(row.value(1).toString(), row.value(2).toString());
        // A mark whose months cannot be read is left as it is.
        if (months.isEmpty())
            continue;
        // The start and host of the old mark go over to the new rows. They are written before the
        // old row is deleted, so the months are not without a mark in between.
        for (const QString &company : std::as_const(companies))
            insertMarks(xJob, companyCode(company), months, row.value(3).toString(), row.value(4).toString());
        // The values go back as they were read, not trimmed or rebuilt, to hit exactly the row
        // that was split.
        m_connection.execute(
            u"DELETE FROM "_s + kMarks + u" WHERE JOB=? AND MC001=? AND FIRSTM=? AND LASTM=?"_s,
            { text(xJob, 10), text(named, 400), text(row.value(1).toString(), 6),
                text(row.value(2).toString(), 6) });
    }
}

void PeriodTurn::markEnded(const VoucherScope &xScope, const QString &xJob)
{
    marksTable();
    // Has to come before the deletes: those with a company match a single code and would pass over
    // a mark of a list or of all companies.
    splitMarks(xJob, xScope.months());
    // A mark goes when it lies wholly within the part. Rows of one month fall one by one, while
    // the single row of a longer span stays until one part covers all of it.
    const QString within = u"DELETE FROM "_s + kMarks + u" WHERE JOB=? AND FIRSTM>=? AND LASTM<=?"_s;
    for (const VoucherScope::Part &part : xScope.parts) {
        const QList<BoundValue> span { text(xJob, 10), text(MonthSpan::monthText(part.months.first), 6),
            text(MonthSpan::monthText(part.months.last), 6) };
        // Every company's (a database without companies' table): all of the job's.
        if (part.company.isEmpty())
            m_connection.execute(within, span);
        else
            m_connection.execute(
                within + u" AND MC001=?"_s, span + QList<BoundValue> { text(part.company, 400) });
    }
}

QString PeriodTurn::halfMade(
    const VoucherScope &xScope, VoucherUse xUse, const QString &xJob, const QStringList &xRunAgain)
{
    // An empty answer means nothing stands in the way. The uses left out here are those that
    // tryTakeVouchers lets through without a lock.
    if (xScope.isEmpty() || xUse == VoucherUse::None || xUse == VoucherUse::Unsaid)
        return {};
    struct Found {
        QString job;
        QStringList companies;
        MonthSpan months;
    } found;
    // A record over a company (a mark's list of them: '' for all) and months.
    const auto take = [&](const QString &xRecordJob, const QString &xCompanies, const MonthSpan &xMonths) {
        // Marks of the job itself do not stop it, since running it again is what the message would
        // ask for. Jobs in xRunAgain are passed over in the same way.
        if (xRecordJob.compare(xJob, Qt::CaseInsensitive) == 0
            || xRunAgain.contains(xRecordJob, Qt::CaseInsensitive))
            return;
        // The message names one job. The first that meets the scope is kept, and further records
        // count only when they are of that job, adding their companies and months.
        if (!found.job.isEmpty() && found.job.compare(xRecordJob, Qt::CaseInsensitive) != 0)
            return;
        QStringList recorded = companyList(xCompanies);
        if (recorded.isEmpty())
            recorded << QString();
        for (const QString &company : std::as_const(recorded))
            for (const VoucherScope::Part &part : xScope.parts) {
                // The exact check. The marks were selected by the span over all parts, which can
                // be too wide: with A in 202401 and B in 202405, a mark of A in 202403 is read but
                // meets no part.
                if (!companyMeets(part.company, company) || !part.months.meets(xMonths))
                    continue;
                found.job = xRecordJob;
                found.months = found.months.united(xMonths);
                if (!found.companies.contains(company))
                    found.companies << company;
            }
    };
    const MonthSpan all = xScope.months();
    // A renumbering of the serials in hand comes first: every job over its months waits on it.
    const QString journal = QString::fromLatin1(kRenumberingJournal);
    // The journal is asked about for rewriting runs too, unlike the marks further down; something
    // found here leaves the marks unread.
    if (tableStands(m_connection, journal)) {
        try {
            const plat::db::Rows rows
                = m_connection.select(u"SELECT DISTINCT C,M FROM "_s + journal + u" ORDER BY M,C"_s);
            for (const QVariantList &row : rows.rows) {
                const qint64 month = MonthSpan::monthNumber(row.value(1).toString());
                if (month >= 0)
                    take(QString::fromLatin1(kRenumberingJob), row.value(0).toString(), { month, month });
            }
        } catch (const std::exception &) {
            // Its renumbering ended between the look and the reading: nothing stands.
            if (tableStands(m_connection, journal))
                throw;
        }
    }
    // A reader creates nothing: without the marks' table no month is marked.
    if (found.job.isEmpty() && xUse != VoucherUse::Rewrites
        && (m_marksTable || tableStands(m_connection, kMarks))) {
        // Sorted by job, so the job reported is the first by name whose mark meets the scope. The
        // dates are compared as text, with the same overlap test as in splitMarks.
        const plat::db::Rows rows = m_connection.select(u"SELECT JOB,MC001,FIRSTM,LASTM FROM "_s + kMarks
                + u" WHERE FIRSTM<=? AND LASTM>=? ORDER BY JOB,FIRSTM"_s,
            { text(MonthSpan::monthText(all.last), 6), text(MonthSpan::monthText(all.first), 6) });
        for (const QVariantList &row : rows.rows) {
            const MonthSpan months = MonthSpan::of(row.value(2).toString(), row.value(3).toString());
            // A mark whose months cannot be read counts as every month, so it stops the run
            // instead of being passed over.
            take(plat::trim(row.value(0).toString()), row.value(1).toString(),
                months.isEmpty() ? MonthSpan::every() : months);
        }
    }
    if (found.job.isEmpty())
        return {};
    found.companies.sort();
    // One record over all companies ('') is enough for the message to say every company; the
    // single codes found beside it are then not listed.
    const bool every = found.companies.contains(QString());
    // The job, the companies and the months to run again.
    return LangText(u"期間 %1 (%2) 之憑證尚未產生完成(%3 未執行完畢), 請先重新執行 %3 該期間後再執行"_s,
        u"the vouchers of %1 (%2) are half made (a run of %3 did not end): run %3 over them again first"_s)
        .arg(found.months.text(),
            every ? LangText(u"所有申報公司"_s, u"every company"_s)
                  : LangText(u"申報公司 %1"_s, u"companies %1"_s).arg(found.companies.join(u',')),
            found.job);
}
