#include "jobs/PeriodTurn.h"

#include "core/Messages.h"
#include "jobs/JobRegistry.h"
#include "platform/Clock.h"
#include "platform/TrimText.h"
#include "platform/db/Connection.h"
#include "platform/db/DocumentLock.h"

#include <QDateTime>
#include <algorithm>

using namespace Qt::StringLiterals;
using plat::db::BoundValue;
using plat::db::DocumentLock;
using plat::db::FieldType;

namespace {

// The vouchers' months, one key for every job.
const QString kVouchersKey = u"vouchers TAXMC"_s;
const QString kMarks = u"TAXMCRUN"_s;

// The last month a stored text can name ("999912").
constexpr qint64 kLastMonth = 9999 * 12 + 11;

QString ownKey(const QString &xName)
{
    return u"run "_s + xName.toUpper();
}

// Held (shared) by every run of the name over its vouchers' months, by whether it has
// them alone: it names the run in the way of another.
QString namedKey(const QString &xName, bool xAlone)
{
    return (xAlone ? u"vouchers alone of "_s : u"vouchers read by "_s) + xName.toUpper();
}

// Months a mark holds row by row; a longer span is one row.
constexpr qint64 kMarkedMonthsApart = 36;

QStringList companyList(const QString &xCompanies)
{
    QStringList list;
    for (const QString &company : xCompanies.split(u',', Qt::SkipEmptyParts))
        if (const QString c = plat::trim(company); !c.isEmpty() && !list.contains(c))
            list << c;
    return list;
}

// Two company lists meet: either is all of them, or they share one.
bool companiesMeet(const QStringList &xOne, const QStringList &xOther)
{
    if (xOne.isEmpty() || xOther.isEmpty())
        return true;
    return std::any_of(xOne.begin(), xOne.end(), [&](const QString &c) { return xOther.contains(c); });
}

BoundValue text(const QString &xValue, int xSize)
{
    return { FieldType::String, xSize, xValue };
}

} // namespace

qint64 MonthSpan::monthNumber(const QString &xStored)
{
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
    MonthSpan span { monthNumber(xFirst), monthNumber(xLast) };
    if (span.first < 0 || span.last < span.first)
        span = { 0, kLastMonth };
    return span;
}

MonthSpan MonthSpan::united(const MonthSpan &xOther) const
{
    if (isEmpty())
        return xOther;
    if (xOther.isEmpty())
        return *this;
    return { std::min(first, xOther.first), std::max(last, xOther.last) };
}

QString MonthSpan::monthText(qint64 xMonth)
{
    return QString::number(xMonth / 12).rightJustified(4, u'0')
        + QString::number(xMonth % 12 + 1).rightJustified(2, u'0');
}

QString MonthSpan::text() const
{
    if (first == 0 && last == kLastMonth)
        return LangText(u"所有年月"_s, u"every month"_s);
    return first == last ? monthText(first) : monthText(first) + u'～' + monthText(last);
}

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
        QStringList codes = JobRegistry::codes();
        codes.sort();
        return codes;
    }();
    return names;
}

bool PeriodTurn::tryTake(const void *xRun, const void *xCaller, const QString &xName,
    const MonthSpan &xMonths, const VoucherPeriod &xVouchers)
{
    release();
    m_inTheWay.clear();
    const bool uses = xVouchers.uses();
    const MonthSpan voucherMonths = uses ? MonthSpan::of(xVouchers.first, xVouchers.last) : MonthSpan();
    const bool alone = xVouchers.alone();
    if (!xMonths.isEmpty()) {
        m_own = DocumentLock::tryAcquireSpan(
            m_connection, m_database, ownKey(xName), xMonths.first, xMonths.last);
        if (!m_own) {
            m_inTheWay = xName;
            return false;
        }
    }
    if (!uses)
        return true;
    // A chained run works within its caller's turn where that covers its months.
    const QList<const void *> runs
        = xCaller ? QList<const void *> { xRun, xCaller } : QList<const void *> { xRun };
    m_vouchers = DocumentLock::tryAcquireSpan(m_connection, m_database, kVouchersKey, voucherMonths.first,
        voucherMonths.last, alone ? DocumentLock::Mode::Exclusive : DocumentLock::Mode::Shared, runs);
    if (!m_vouchers) {
        m_own.reset();
        m_inTheWay = whoHolds(xName, voucherMonths, alone);
        return false;
    }
    m_named = DocumentLock::tryAcquireSpan(m_connection, m_database, namedKey(xName, alone),
        voucherMonths.first, voucherMonths.last, DocumentLock::Mode::Shared);
    return true;
}

QString PeriodTurn::whoHolds(const QString &xName, const MonthSpan &xVoucherMonths, bool xAlone)
{
    // The job whose runs hold the months; a reader's is in the way only of a run that
    // wants them alone.
    for (const bool alone : { true, false }) {
        if (!alone && !xAlone)
            break;
        for (const QString &name : voucherTurnNames()) {
            if (name.compare(xName, Qt::CaseInsensitive) != 0
                && DocumentLock::spanRefused(m_connection, m_database, namedKey(name, alone),
                    xVoucherMonths.first, xVoucherMonths.last, DocumentLock::Mode::Exclusive))
                return name;
        }
    }
    return LangText(u"作業"_s, u"job"_s);
}

bool PeriodTurn::held() const
{
    return (!m_own || m_own->held()) && (!m_vouchers || m_vouchers->held()) && (!m_named || m_named->held());
}

void PeriodTurn::release()
{
    m_named.reset();
    m_vouchers.reset();
    m_own.reset();
}

bool PeriodTurn::tableStands(plat::db::Connection &xConnection, const QString &xTable)
{
    return xConnection
               .select(u"SELECT COUNT(*) FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_NAME=?"_s,
                   { text(xTable, 128) })
               .rows.value(0)
               .value(0)
               .toInt()
        > 0;
}

void PeriodTurn::marksTable()
{
    if (m_marksTable)
        return;
    // A company database made by an earlier version lacks it.
    if (!tableStands(m_connection, kMarks))
        m_connection.execute(u"CREATE TABLE "_s + kMarks
            + u" (JOB varchar(10) NOT NULL, MC001 varchar(400) NOT NULL, FIRSTM varchar(6) NOT NULL, "
              u"LASTM varchar(6) NOT NULL, STARTED varchar(19) NULL, HOSTNAME varchar(40) NULL, "
              u"CONSTRAINT PK_TAXMCRUN PRIMARY KEY (JOB, MC001, FIRSTM, LASTM))"_s);
    m_marksTable = true;
}

void PeriodTurn::markRewriting(const VoucherPeriod &xVouchers, const QString &xPRID, const QString &xHost)
{
    marksTable();
    const MonthSpan months = MonthSpan::of(xVouchers.first, xVouchers.last);
    const QString job = xVouchers.job.isEmpty() ? xPRID : xVouchers.job;
    QStringList companies = companyList(xVouchers.companies);
    if (companies.isEmpty())
        companies << QString();
    // A company's month a row, so that runs over the companies and months in any order
    // and grouping clear them.
    QList<MonthSpan> spans;
    if (months.last - months.first < kMarkedMonthsApart)
        for (qint64 m = months.first; m <= months.last; ++m)
            spans << MonthSpan { m, m };
    else
        spans << months;
    const BoundValue started = text(plat::now().toString(u"yyyy-MM-dd hh:mm:ss"_s), 19);
    for (const QString &company : std::as_const(companies))
        for (const MonthSpan &span : std::as_const(spans)) {
            const QList<BoundValue> key { text(job, 10), text(company, 400),
                text(MonthSpan::monthText(span.first), 6), text(MonthSpan::monthText(span.last), 6) };
            m_connection.execute(
                u"DELETE FROM "_s + kMarks + u" WHERE JOB=? AND MC001=? AND FIRSTM=? AND LASTM=?"_s, key);
            m_connection.execute(u"INSERT INTO "_s + kMarks
                    + u" (JOB,MC001,FIRSTM,LASTM,STARTED,HOSTNAME) VALUES (?,?,?,?,?,?)"_s,
                key + QList<BoundValue> { started, text(xHost.left(40), 40) });
        }
}

void PeriodTurn::markEnded(const VoucherPeriod &xVouchers, const QString &xPRID)
{
    marksTable();
    const MonthSpan months = MonthSpan::of(xVouchers.first, xVouchers.last);
    const QString job = xVouchers.job.isEmpty() ? xPRID : xVouchers.job;
    const QString within = u"DELETE FROM "_s + kMarks + u" WHERE JOB=? AND FIRSTM>=? AND LASTM<=?"_s;
    const QList<BoundValue> span { text(job, 10), text(MonthSpan::monthText(months.first), 6),
        text(MonthSpan::monthText(months.last), 6) };
    const QStringList companies = companyList(xVouchers.companies);
    if (companies.isEmpty()) {
        m_connection.execute(within, span);
        return;
    }
    // Each company's marks, and a mark of these companies named together as an earlier run did.
    for (const QString &company : companies + QStringList { xVouchers.companies })
        m_connection.execute(within + u" AND MC001=?"_s, span + QList<BoundValue> { text(company, 400) });
}

QString PeriodTurn::halfMade(
    const VoucherPeriod &xVouchers, const QString &xPRID, const QStringList &xRunAgain)
{
    const MonthSpan months = MonthSpan::of(xVouchers.first, xVouchers.last);
    const QStringList mine = companyList(xVouchers.companies);
    const QString self = xVouchers.job.isEmpty() ? xPRID : xVouchers.job;
    struct Found {
        QString job;
        QStringList companies;
        MonthSpan months;
    } found;
    const auto take = [&](const QString &xJob, const QString &xCompany, const MonthSpan &xMonths) {
        if (xJob.compare(self, Qt::CaseInsensitive) == 0 || xRunAgain.contains(xJob, Qt::CaseInsensitive)
            || xMonths.last < months.first || xMonths.first > months.last
            || !companiesMeet(mine, companyList(xCompany)))
            return;
        if (!found.job.isEmpty() && found.job != xJob)
            return;
        found.job = xJob;
        found.months = found.months.united(xMonths);
        if (!found.companies.contains(plat::trim(xCompany)))
            found.companies << plat::trim(xCompany);
    };
    // A renumbering of the serials in hand comes first: every job over its months waits on it.
    if (xVouchers.use != VoucherUse::None
        && tableStands(m_connection, QString::fromLatin1(kRenumberingJournal))) {
        const plat::db::Rows rows = m_connection.select(
            u"SELECT DISTINCT C,M FROM "_s + QString::fromLatin1(kRenumberingJournal) + u" ORDER BY M,C"_s);
        for (const QVariantList &row : rows.rows) {
            const qint64 month = MonthSpan::monthNumber(row.value(1).toString());
            if (month >= 0)
                take(QString::fromLatin1(kRenumberingJob), row.value(0).toString(), { month, month });
        }
    }
    if (found.job.isEmpty() && xVouchers.use != VoucherUse::Rewrites) {
        marksTable();
        const plat::db::Rows rows = m_connection.select(u"SELECT JOB,MC001,FIRSTM,LASTM FROM "_s + kMarks
                + u" WHERE FIRSTM<=? AND LASTM>=? ORDER BY JOB,FIRSTM"_s,
            { text(MonthSpan::monthText(months.last), 6), text(MonthSpan::monthText(months.first), 6) });
        for (const QVariantList &row : rows.rows)
            take(plat::trim(row.value(0).toString()), row.value(1).toString(),
                MonthSpan::of(row.value(2).toString(), row.value(3).toString()));
    }
    if (found.job.isEmpty())
        return {};
    const bool all = found.companies.contains(QString());
    return LangText(u"期間 %1%2 之憑證尚未產生完成(%3 未執行完畢), 請先重新執行 %3 該期間後再執行"_s,
        u"the vouchers of %1%2 are half made (a run of %3 did not end): run %3 over them again first"_s)
        .arg(found.months.text(),
            all ? QString()
                : LangText(u" (申報公司 %1)"_s, u" (companies %1)"_s).arg(found.companies.join(u',')),
            found.job);
}
