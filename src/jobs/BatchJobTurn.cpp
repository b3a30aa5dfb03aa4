// BatchJob: a run's turn over its months (PeriodTurn.h), waited for before the route
// and looked at between documents.
#include "jobs/BatchJob.h"

#include "core/Global.h"
#include "core/Messages.h"
#include "data/dmBase.h"
#include "platform/Errors.h"
#include "platform/TerminationSignals.h"
#include "platform/TrimText.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QThread>

using namespace Qt::StringLiterals;

namespace {

// How often a run looks whether its turn is still held (a lock file removed).
constexpr qint64 kTurnCheckMs = 200;

} // namespace

// The function lives in a local static and is handed out by reference, so a caller installs its
// output by assigning to the result. It starts empty, and a caller must test it before calling it,
// as Wait::goesOn does.
std::function<void(const QString &)> &BatchJob::UnattendedOutput()
{
    static std::function<void(const QString &)> output;
    return output;
}

// A text that is no whole number, or a negative one, falls back to 1800, while 0 is kept as a
// value of its own: blank gives 1800, "-5" gives 1800, "0" gives 0.
int BatchJob::UnattendedWaitSeconds()
{
    bool ok = false;
    const int seconds = plat::trim(dm->DoGetCMSKB(u"_UNATTENDED_WAIT_SEC"_s, QString(), u"N"_s,
                                       u"無人看管之批次等待其他作業結束最多幾秒(空白:1800)"_s))
                            .toInt(&ok);
    return ok && seconds >= 0 ? seconds : 1800;
}

// Works out which companies and months of vouchers the run touches. Unless the months come from
// rows, the turn derives them itself; otherwise the job's own query is run and its first two
// columns are read as company and month. True with an empty scope means there is nothing to lock;
// false means the scope is unknown, and the run must not go on.
bool BatchJob::readScope(PeriodTurn &xTurn, const VoucherPeriod &xVouchers, VoucherScope &xScope)
{
    xScope = {};
    try {
        if (xVouchers.months != VoucherPeriod::Months::Rows) {
            xScope = xTurn.scope(xVouchers);
            return true;
        }
        if (!xVouchers.uses())
            return true;
        // The company and month of each voucher the run is about to touch.
        TADOQuery rows;
        rows.connection = &BatchConnect;
        // Without terms of its own the query is run with FqryTemp, the run's conditions.
        if (!PrepareSQL(&rows, xVouchers.rows)
            || !RunSQL(
                &rows, xVouchers.rowTerms.isEmpty() ? FqryTemp : QVariant(xVouchers.rowTerms), 0, false))
            return false; // its error line said
        QList<std::pair<QString, QString>> touched;
        for (rows.first(); !rows.eof(); rows.next())
            touched << std::pair { rows.field(0)->asString(), rows.field(1)->asString() };
        rows.close();
        xScope = xTurn.scopeOfRows(touched);
        return true;
    } catch (const std::exception &e) {
        addResultError(
            LangText(u"無法取得執行期間鎖定: "_s, u"the period cannot be locked: "_s) + plat::errorText(e));
        return false;
    }
}

// Tries for the turn again and again without blocking, until it is taken, the wait is stopped or
// past its limit, or a try throws. With xVouchersOnly the months are left out, as EnterVouchers
// calls this for a run that already has its turn. A run with neither months nor vouchers gets true
// and holds nothing.
bool BatchJob::takePeriodTurn(PeriodTurn &xTurn, bool xVouchersOnly)
{
    const auto [from, to] = xVouchersOnly ? std::pair<QString, QString> {} : PeriodMonths();
    MonthSpan months;
    // One given end is enough to make a span. Two empty ends mean a job without months, but ends
    // that give no months are refused, since the run would otherwise work without the lock it
    // asked for.
    if (!from.isEmpty() || !to.isEmpty()) {
        months = MonthSpan::ofConditions(from, to);
        if (months.isEmpty()) {
            addResultError(LangText(u"無法取得執行期間鎖定: 期間 %1～%2 不是年月"_s,
                u"the period cannot be locked: %1 to %2 are no months"_s)
                               .arg(plat::trim(from), plat::trim(to)));
            return false;
        }
    }
    const bool uses = m_vouchers.uses() && !m_scope.isEmpty();
    if (months.isEmpty() && !uses)
        return true;
    const QString name = FPeriodName.isEmpty() ? PRID : FPeriodName;
    // The waiting line names the months and companies the run waits over.
    const QString period = uses ? m_scope.text() : months.text();
    std::unique_ptr<Wait> wait;
    // Each way out takes back the waiting state shown by the form, but only if a wait was begun.
    const auto waitEnds = qScopeGuard([this, &wait] {
        if (wait && OnWaitingTurn)
            OnWaitingTurn(false);
    });
    for (;;) {
        try {
            const bool taken = xVouchersOnly
                ? xTurn.tryTakeVouchers(this, m_turnCallers, name, m_vouchers.use, m_scope)
                : xTurn.tryTake(
                    this, m_turnCallers, name, months, uses ? m_vouchers.use : VoucherUse::None, m_scope);
            if (taken) {
                if (wait)
                    addResult(LangText(u"等待 %1 秒後開始執行"_s, u"started after waiting %1 s"_s)
                                  .arg(wait->waitedMs() / 1000));
                return true;
            }
        } catch (const std::exception &e) {
            addResultError(LangText(u"無法取得執行期間鎖定: "_s, u"the period cannot be locked: "_s)
                + plat::errorText(e));
            return false;
        }
        // The wait is made at the first failed try only, so its clock covers the whole waiting and
        // its line is said once.
        if (!wait) {
            QString line = LangText(u"另一個 %1 正在執行同期間(%2)的資料, 等待其結束後再執行..."_s,
                u"another run of %1 is working on the same months (%2): waiting for it to end..."_s)
                               .arg(xTurn.InTheWay(), period);
            if (m_unattendedLimitMs >= 0)
                line += LangText(u"(最多等待 %1 秒)"_s, u" (at most %1 s)"_s).arg(m_unattendedLimitMs / 1000);
            wait = std::make_unique<Wait>(*this, Wait::Kind::Turn, line);
            // The seconds are not known yet, so "%1" is put in the place of %2 for Wait::goesOn to
            // fill. With ABC in the way the text becomes "waited %1 s for the run of ABC to end:
            // not run!", and after 1800000 ms it reads "waited 1800 s".
            wait->limitLine = LangText(
                u"等待 %1 結束已 %2 秒, 放棄執行!"_s, u"waited %2 s for the run of %1 to end: not run!"_s)
                                  .arg(xTurn.InTheWay(), u"%1"_s);
            if (OnWaitingTurn)
                OnWaitingTurn(true);
            // The result is looked at only after the log is written, so a wait that ends at its
            // first look still leaves its line there.
            const bool goesOn = wait->goesOn();
            // Nobody watches: the message log holds the wait meanwhile.
            if (Unattended && SaveLog)
                dm->SetSysmsgUtf8(PRID, FCompanyID, FUserID, Glb->ComputerName, line.toUtf8());
            if (!goesOn)
                return false;
        } else if (!wait->goesOn()) {
            return false;
        }
        // This thread sleeps between two tries; the form is served by OnIdle, which goesOn calls
        // on each round.
        QThread::msleep(100);
    }
}

// The order matters: the scope decides what the turn covers, half-made periods are looked for once
// the turn is held, and the run's own mark is written last, after that check has let it through.
bool BatchJob::enterPeriod(PeriodTurn &xTurn, const VoucherPeriod &xVouchers)
{
    m_vouchers = xVouchers;
    if (!readScope(xTurn, xVouchers, m_scope) || !takePeriodTurn(xTurn))
        return false;
    // From here on turnHeld watches this turn, and EnterVouchers and HalfMadeRefused, which do
    // nothing without it, can work.
    m_turn = &xTurn;
    m_turnChecked.start();
    if (!FChecksPeriodItself && HalfMadeRefused())
        return false;
    // The mark is written before any document is touched, so a run that breaks off leaves it
    // behind. Only turnEnded takes it away.
    if (xVouchers.use == VoucherUse::Rewrites && !m_scope.isEmpty()) {
        try {
            xTurn.markRewriting(m_scope, xVouchers.job.isEmpty() ? PRID : xVouchers.job, Glb->ComputerName);
        } catch (const std::exception &e) {
            // A wait for another's lock given up on a stop is the stop's, said as such.
            if (!stopsHere())
                addResultError(LangText(u"無法標示重新產生中之期間: "_s, u"the period cannot be marked: "_s)
                    + FailureText(e));
            return false;
        }
    }
    return true;
}

// Widens a run that already has its turn to vouchers found later. The scope is read into a local
// first, so a failed read leaves the earlier one in place. Only the use is taken over from
// xVouchers; the job name given to enterPeriod stays.
bool BatchJob::EnterVouchers(const VoucherPeriod &xVouchers)
{
    if (!m_turn)
        return false;
    VoucherScope scope;
    if (!readScope(*m_turn, xVouchers, scope))
        return false;
    m_vouchers.use = xVouchers.use;
    m_scope = scope;
    return takePeriodTurn(*m_turn, true) && !HalfMadeRefused() && !stopsHere();
}

// True means the run must not go on, and the reason has been both added to the result and shown. A
// run without a turn or without vouchers has nothing to check.
bool BatchJob::HalfMadeRefused(const QStringList &xRunAgain)
{
    if (!m_turn || !m_vouchers.uses())
        return false;
    QString refusal;
    try {
        refusal = m_turn->halfMade(
            m_scope, m_vouchers.use, m_vouchers.job.isEmpty() ? PRID : m_vouchers.job, xRunAgain);
    } catch (const std::exception &e) {
        // Marks that cannot be read refuse the run too, as it is unknown whether the period is
        // whole.
        refusal = LangText(u"無法讀取重新產生中之期間: "_s, u"the marked periods cannot be read: "_s)
            + plat::errorText(e);
    }
    if (refusal.isEmpty())
        return false;
    addResult(u"XXX "_s + refusal);
    ShowMessage(refusal);
    return true;
}

// Called before each document through mayGoOn, so the lock is looked at only once per
// kTurnCheckMs: with documents of 10 ms each, about one in twenty pays for the look.
bool BatchJob::turnHeld()
{
    // A turn whose lock file was removed or replaced keeps nobody out any more.
    if (m_turn && m_turnChecked.isValid() && m_turnChecked.elapsed() >= kTurnCheckMs) {
        m_turnChecked.start();
        if (!m_turn->held()) {
            if (!m_stopSaid)
                addResultError(LangText(u"執行期間鎖定已失效(鎖定檔被移除或取代), 中斷執行!"_s,
                    u"the run's turn is lost (its lock file was removed or replaced): stopped!"_s));
            // Set without sayStopped, so no line about the user follows. runStopped is true from
            // now on, and turnEnded leaves the months marked.
            m_stopSaid = true;
            return false;
        }
    }
    return true;
}

void BatchJob::turnEnded(PeriodTurn &xTurn, const VoucherPeriod &xVouchers, bool xOk)
{
    // A run stopped, signalled, ended early (its walk or its work in steps) or failed whole
    // (before its first document, or every document) leaves its months marked.
    const bool failedWhole = FCommits == 0 && (FRollBacks > 0 || ErrorLineCount() > 0);
    // Some failed documents do not keep the mark: 5 commits with 3 rollbacks clear it, 0 commits
    // with 3 rollbacks leave it. The job name falls back to PRID just as it did when the mark was
    // written.
    if (xVouchers.use == VoucherUse::Rewrites && xOk && !runStopped() && !m_endedEarly && !failedWhole
        && !m_scope.isEmpty()) {
        try {
            xTurn.markEnded(m_scope, xVouchers.job.isEmpty() ? PRID : xVouchers.job);
        } catch (const std::exception &e) {
            addResultError(
                LangText(u"無法清除重新產生中之期間標示: "_s, u"the period's mark cannot be cleared: "_s)
                + plat::errorText(e));
        }
    }
}
