#include "jobs/PeriodTurn.h"

#include "core/Messages.h"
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

// Held (shared) by every run of the name over its vouchers' months: it names the run
// in the way of another.
QString namedKey(const QString &xName)
{
    return u"vouchers of "_s + xName.toUpper();
}

// A stored month ("YYYYMM", or the ROC "YYYMM") as a month number; -1 when it is none.
qint64 monthNumber(const QString &xStored)
{
    const QString text = plat::trim(xStored).left(6);
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    if (!ok || n <= 0 || n % 100 < 1 || n % 100 > 12 || (text.size() != 5 && text.size() != 6))
        return -1;
    const qint64 year = n / 100 + (text.size() == 5 ? 1911 : 0);
    return year * 12 + n % 100 - 1;
}

BoundValue text(const QString &xValue, int xSize)
{
    return { FieldType::String, xSize, xValue };
}

// The voucher turns this process holds, by run: a chained run shares its caller's.
struct HeldVouchers {
    const void *run = nullptr;
    MonthSpan months;
    bool alone = false;
    std::weak_ptr<int> alive;
};

QList<HeldVouchers> &heldHere()
{
    static QList<HeldVouchers> held;
    return held;
}

} // namespace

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
    // The turn names of every job whose VoucherPeriod is not None; those that only
    // read (beside each other) last.
    static const QStringList names { u"TAXPB02"_s, u"TAXPB114"_s, u"TAXPB104"_s, u"TAXPB03"_s, u"TAXPB123"_s,
        u"TAXPB06"_s, u"TAXPB07"_s };
    return names;
}

bool PeriodTurn::tryTake(const void *xRun, const void *xCaller, const QString &xName,
    const MonthSpan &xMonths, const VoucherPeriod &xVouchers)
{
    release();
    m_inTheWay.clear();
    m_run = xRun;
    const bool uses = xVouchers.use != VoucherUse::None;
    const MonthSpan voucherMonths = uses ? MonthSpan::of(xVouchers.first, xVouchers.last) : MonthSpan();
    const bool alone = xVouchers.use == VoucherUse::ReadsAlone || xVouchers.use == VoucherUse::Rewrites;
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
    const auto &held = heldHere();
    const bool shared = xCaller && std::any_of(held.begin(), held.end(), [&](const HeldVouchers &h) {
        return h.run == xCaller && !h.alive.expired() && (h.alone || !alone)
            && h.months.first <= voucherMonths.first && h.months.last >= voucherMonths.last;
    });
    if (!shared) {
        m_vouchers = DocumentLock::tryAcquireSpan(m_connection, m_database, kVouchersKey, voucherMonths.first,
            voucherMonths.last, alone ? DocumentLock::Mode::Exclusive : DocumentLock::Mode::Shared);
        if (!m_vouchers) {
            m_own.reset();
            m_inTheWay = whoHolds(xName, voucherMonths, alone);
            return false;
        }
        m_named = DocumentLock::tryAcquireSpan(m_connection, m_database, namedKey(xName), voucherMonths.first,
            voucherMonths.last, DocumentLock::Mode::Shared);
        auto alive = std::make_shared<int>(0);
        heldHere().removeIf([](const HeldVouchers &h) { return h.alive.expired(); });
        heldHere().append({ xRun, voucherMonths, alone, alive });
        m_alive = alive;
    }
    return true;
}

QString PeriodTurn::whoHolds(const QString &xName, const MonthSpan &xVoucherMonths, bool xAlone)
{
    // The job whose runs hold the months; a reader's is in the way only of a run that
    // wants them alone.
    static const QStringList readers { u"TAXPB06"_s, u"TAXPB07"_s };
    for (const QString &name : voucherTurnNames()) {
        if (name.compare(xName, Qt::CaseInsensitive) == 0 || (!xAlone && readers.contains(name)))
            continue;
        if (DocumentLock::spanRefused(m_connection, m_database, namedKey(name), xVoucherMonths.first,
                xVoucherMonths.last, DocumentLock::Mode::Exclusive))
            return name;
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
    m_alive.reset();
}

void PeriodTurn::markRewriting(const VoucherPeriod &xVouchers, const QString &xPRID, const QString &xHost)
{
    const MonthSpan months = MonthSpan::of(xVouchers.first, xVouchers.last);
    const QString job = xVouchers.job.isEmpty() ? xPRID : xVouchers.job;
    const QList<BoundValue> key { text(job, 10), text(xVouchers.companies, 400),
        text(MonthSpan::monthText(months.first), 6), text(MonthSpan::monthText(months.last), 6) };
    m_connection.execute(
        u"DELETE FROM "_s + kMarks + u" WHERE JOB=? AND MC001=? AND FIRSTM=? AND LASTM=?"_s, key);
    m_connection.execute(
        u"INSERT INTO "_s + kMarks + u" (JOB,MC001,FIRSTM,LASTM,STARTED,HOSTNAME) VALUES (?,?,?,?,?,?)"_s,
        key
            + QList<BoundValue> {
                text(plat::now().toString(u"yyyy-MM-dd hh:mm:ss"_s), 19), text(xHost.left(40), 40) });
}

void PeriodTurn::markEnded(const VoucherPeriod &xVouchers, const QString &xPRID)
{
    const MonthSpan months = MonthSpan::of(xVouchers.first, xVouchers.last);
    const QString job = xVouchers.job.isEmpty() ? xPRID : xVouchers.job;
    m_connection.execute(
        u"DELETE FROM "_s + kMarks + u" WHERE JOB=? AND FIRSTM>=? AND LASTM<=? AND (MC001=? OR ?='')"_s,
        { text(job, 10), text(MonthSpan::monthText(months.first), 6),
            text(MonthSpan::monthText(months.last), 6), text(xVouchers.companies, 400),
            text(xVouchers.companies, 400) });
}

QString PeriodTurn::halfMade(const VoucherPeriod &xVouchers)
{
    const MonthSpan months = MonthSpan::of(xVouchers.first, xVouchers.last);
    const plat::db::Rows rows = m_connection.select(u"SELECT JOB,MC001,FIRSTM,LASTM FROM "_s + kMarks
            + u" WHERE FIRSTM<=? AND LASTM>=? ORDER BY FIRSTM,JOB"_s,
        { text(MonthSpan::monthText(months.last), 6), text(MonthSpan::monthText(months.first), 6) });
    if (rows.rows.isEmpty())
        return {};
    const QVariantList &row = rows.rows.first();
    const QString job = plat::trim(row.value(0).toString());
    const QString companies = plat::trim(row.value(1).toString());
    const QString period = MonthSpan::of(row.value(2).toString(), row.value(3).toString()).text();
    return LangText(u"期間 %1%2 之憑證尚未產生完成(%3 未執行完畢), 請先重新執行 %3 該期間後再執行"_s,
        u"the vouchers of %1%2 are half made (a run of %3 did not end): run %3 over them again first"_s)
        .arg(period,
            companies.isEmpty() ? QString()
                                : LangText(u" (申報公司 %1)"_s, u" (companies %1)"_s).arg(companies),
            job);
}
