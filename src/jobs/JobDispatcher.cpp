#include "jobs/JobDispatcher.h"

#include "core/CallWork.h"
#include "core/Global.h"
#include "core/Messages.h"
#include "core/NowTexts.h"
#include "data/Login.h"
#include "data/OwnQuery.h"
#include "data/dmBase.h"
#include "jobs/BatchJob.h"
#include "jobs/JobRegistry.h"
#include "platform/Clock.h"
#include "platform/DurableFile.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/SettingsStore.h"
#include "platform/SharedFolder.h"
#include "platform/TrimText.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <sys/file.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString kDispatcherCode = u"DISPATCHER"_s;
const QString kDispatcherSelectSYSKA
    = u" SELECT SYSKA.*,(CASE WHEN KA020<>'' THEN KA020 ELSE SYSUser.EMAIL END) AS MYEMAIL FROM ##SYSKA AS "
      u"SYSKA "
      u" LEFT JOIN ##SYSUser SYSUser ON KA015=UserID  WHERE KA001=:KA001 AND KA002=:KA002 AND KA003=:KA003 "
      u"AND KA004=:KA004 "_s;
// The claim: a row changes from waiting to running only while it is still waiting.
const QString kClaimSYSKA
    = u" UPDATE ##SYSKA SET KA006=1,KA005=:KA005,KA007=:KA007,KA009=:KA009 WHERE KA006=0 AND KA001=:KA001 "
      u"AND KA002=:KA002 AND KA003=:KA003 AND KA004=:KA004 "_s;
// The reason a waiting row could not be started, kept on the row.
const QString kHoldSYSKA
    = u" UPDATE ##SYSKA SET KA011=:KA011 WHERE KA006=0 AND KA001=:KA001 AND KA002=:KA002 "
      u"AND KA003=:KA003 AND KA004=:KA004 "_s;
// The outcome, only on a row still this run's: running, on this workstation, with
// the sign of life this run last wrote (another workstation may have taken it back).
const QString kWriteBackSYSKA
    = u" UPDATE ##SYSKA SET KA006=:KA006,KA005=:KA005,KA011=:KA011,KA012=:KA012,KA013=:KA013,KA017=:KA017,"
      u"KA018=:KA018,KA010=:KA010  WHERE KA006=1 AND KA007=:KA007 AND ISNULL(FLAG,0)=:FLAG "
      u"AND KA001=:KA001 AND KA002=:KA002 AND KA003=:KA003 AND KA004=:KA004 "_s;

// The status text of a queue row beside its code (KA006): the lists show the text.
QString statusText(int xStatus)
{
    switch (xStatus) {
    case 1:
        return LangText(u"進行中"_s, u"PROCESS"_s);
    case 5:
        return LangText(u"失敗"_s, u"FAIL"_s);
    case 9:
        return LangText(u"完成"_s, u"FINISH"_s);
    default:
        return LangText(u"等待中"_s, u"WAITING"_s);
    }
}

QString keyText(const JobDispatcher::Key &key)
{
    return key.date + u'-' + key.time + u'-' + key.company + u'-' + key.progID;
}

// A running row's sign of life: its version counter moved on.
const QString kBeatSYSKA
    = u" UPDATE SYSKA SET FLAG=(CASE WHEN FLAG IS NULL OR FLAG>=999 THEN 1 ELSE FLAG+1 END) "
      u"WHERE KA006=1 AND KA007=? AND KA001=? AND KA002=? AND KA003=? AND KA004=? "_s;
// The running rows of a company, with the workstation and the sign of life of each.
const QString kRunningSYSKA
    = u" SELECT KA001,KA002,KA003,KA004,KA007,ISNULL(FLAG,0) AS BEAT FROM ##SYSKA WHERE KA006=1 "
      u"AND KA003=:KA003 "_s;
// A running row back to waiting, only as it was seen (workstation and sign of life).
const QString kPutBackSYSKA
    = u" UPDATE ##SYSKA SET KA006=0,KA005=:KA005,KA011=:KA011 WHERE KA006=1 AND KA007=:KA007 "
      u"AND ISNULL(FLAG,0)=:FLAG AND KA001=:KA001 AND KA002=:KA002 AND KA003=:KA003 AND KA004=:KA004 "_s;

QVariantList keyTerms(const JobDispatcher::Key &key)
{
    return { key.date, key.time, key.company, key.progID };
}

} // namespace

// The row's lock of this workstation: a file of the data folder locked by the
// process that runs the row, from before its claim to after its write-back.
// The system releases it when the process ends, however it ends.
class JobDispatcher::RowLock {
public:
    explicit RowLock(const Key &xKey)
    {
        const QString data = QDir::cleanPath(plat::paths::toLocal(
            plat::paths::withSlash(Glb->MyDataPath.isEmpty() ? QDir::tempPath() : Glb->MyDataPath)));
        const QString folder = data + u"/DISPATCH"_s;
        // A data folder not made yet is made as before (its owner's only).
        plat::makeOwnerOnlyFolder(data);
        if (!plat::ownSubfolder(folder, data, m_error))
            return;
        QString name = keyText(xKey);
        for (QChar &c : name)
            if (!c.isLetterOrNumber() && c != u'-' && c != u'_')
                c = u'_';
        const QString file = folder + u'/' + name + u".LCK"_s;
        m_fd = plat::openOwnLockFile(file, folder, m_error);
        if (m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            // Held by another process is no error; any other failure is.
            if (errno != EWOULDBLOCK)
                m_error = file + u": "_s + QString::fromLocal8Bit(std::strerror(errno));
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~RowLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    RowLock(const RowLock &) = delete;
    RowLock &operator=(const RowLock &) = delete;
    // False when another process of this workstation holds the row, or the lock failed (error).
    bool held() const { return m_fd >= 0; }
    // Why the lock could not be taken, naming its file; empty when another process holds it.
    const QString &error() const { return m_error; }

private:
    int m_fd = -1;
    QString m_error;
};

JobDispatcher::~JobDispatcher() = default;

int JobDispatcher::recoverAbandoned(const QString &xCompany, int xSilentMinutes, SilentRows *xSeen)
{
    OwnQuery running = OwnQuery::company(*dm, u"qryRunning"_s);
    const auto onError = [this](const QString &line) { error(line); };
    if (!dm->PrepareSQL(&running, kRunningSYSKA, true)
        || !RunSQLWithErrorLine(*dm, &running, QVariantList { xCompany }, 0, false, onError))
        return 0;
    struct Gone {
        Key key;
        QString computer;
        int beat;
        QString line;
    };
    QList<Gone> gone;
    SilentRows seen;
    const QDateTime now = plat::now();
    for (running.first(); !running.eof(); running.next()) {
        const Key key { running.field(0)->asString(), running.field(1)->asString(),
            running.field(2)->asString(), running.field(3)->asString() };
        const QString computer = plat::trim(running.field(4)->asString());
        const int beat = running.field(5)->asInteger();
        if (computer == Glb->ComputerName) {
            // A live dispatcher of this workstation holds its row's lock; a lock
            // that cannot be taken at all tells nothing of the row.
            if (RowLock(key).held())
                gone.append({ key, computer, beat,
                    u"XXX "_s + keyText(key) + u" 執行中的派班程式已結束(工作電腦:"_s + computer
                        + u"),改回等待中,由下次派班重新執行"_s });
            continue;
        }
        if (xSilentMinutes <= 0 || !xSeen)
            continue;
        // Seen unchanged since: silent that long.
        const auto earlier = xSeen->constFind(keyText(key));
        const bool unchanged = earlier != xSeen->constEnd() && earlier->beat == beat;
        seen.insert(keyText(key), { beat, unchanged ? earlier->since : now });
        if (unchanged && earlier->since.secsTo(now) >= qint64(xSilentMinutes) * 60)
            gone.append({ key, computer, beat,
                u"XXX "_s + keyText(key) + u" 執行中的派班程式(工作電腦:"_s + computer + u")已 "_s
                    + QString::number(xSilentMinutes) + u" 分鐘無回應,改回等待中,由下次派班重新執行"_s });
    }
    running.close();
    // Without a time set, silence is counted anew once the site sets one.
    if (xSeen)
        *xSeen = seen;
    int recovered = 0;
    for (const Gone &row : std::as_const(gone)) {
        if (dm->PrepareSQL(&qryClaim, kPutBackSYSKA, true)
            && RunSQLWithErrorLine(*dm, &qryClaim,
                QVariantList { statusText(0), row.line, row.computer, row.beat } + keyTerms(row.key), 0,
                false, onError)
            && qryClaim.rowsAffected() == 1) {
            result(row.line);
            if (xSeen)
                xSeen->remove(keyText(row.key));
            ++recovered;
        }
    }
    return recovered;
}

void JobDispatcher::beat(const Key &xKey)
{
    static const int interval = plat::settings::read(u"Dispatcher"_s, u"BeatMilliseconds"_s, 10000).toInt();
    if (m_lastBeat.isValid() && m_lastBeat.elapsed() < interval)
        return;
    m_lastBeat.start();
    // On the system database's own connection: the job's transaction must not hold it back.
    try {
        QList<plat::db::BoundValue> terms;
        for (const QVariant &term : QVariantList { Glb->ComputerName } + keyTerms(xKey))
            terms.append({ plat::db::FieldType::String, 30, term });
        // The sign of life as the statement moved it on; a row no longer running here keeps its own.
        if (dm->SysConnection.execute(kBeatSYSKA, terms) == 1)
            m_beat = m_beat >= 999 ? 1 : m_beat + 1;
    } catch (const std::exception &) {
        // A sign of life that cannot be written is a silence: the run goes on.
    }
}

JobDispatcher::JobDispatcher(TdmBase *xDm)
    : dm(xDm), qrySYSKA(OwnQuery::company(*xDm, u"SelectSYSKA"_s)),
      qryClaim(OwnQuery::company(*xDm, u"qryClaim"_s))
{
}

void JobDispatcher::result(const QString &xLine)
{
    if (OnResult)
        OnResult(xLine);
}

void JobDispatcher::error(const QString &xLine)
{
    if (OnError)
        OnError(xLine);
    else
        dm->addResultError(nullptr, xLine, kDispatcherCode, true);
}

namespace {

// The user's disable date, the user found as the login finds it (trimmed, without
// regard to case); false when there is no such user.
bool disableDateOf(TdmBase &xDm, const QString &xUserID, QString &xWA012)
{
    const QString user = plat::trim(xUserID);
    const plat::db::Rows rows
        = xDm.SysConnection.select(u"SELECT UserID,WA012 FROM SYSUser ORDER BY UserID"_s);
    for (const QVariantList &row : rows.rows)
        if (plat::trim(row.value(0).toString()).compare(user, Qt::CaseInsensitive) == 0) {
            xWA012 = row.value(1).toString();
            return true;
        }
    return false;
}

} // namespace

QString DispatchUserDisabled(TdmBase &xDm, const QString &xUserID)
{
    QString disabledFrom;
    return disableDateOf(xDm, xUserID, disabledFrom) ? UserDisabledReason(disabledFrom, NowYMD()) : QString();
}

QString DispatchUserRefused(TdmBase &xDm, const QString &xUserID)
{
    QString disabledFrom;
    if (!disableDateOf(xDm, xUserID, disabledFrom))
        return LangText(u"此使用者代號不存在,不可執行!"_s, u"There is no such user: not run!"_s);
    return UserDisabledReason(disabledFrom, NowYMD());
}

bool JobDispatcher::claim(const Key &xKey)
{
    QString failure;
    try {
        if (dm->PrepareSQL(&qryClaim, kClaimSYSKA, true)
            && RunSQLWithErrorLine(*dm, &qryClaim,
                QVariantList { statusText(1), Glb->ComputerName, plat::now() } + keyTerms(xKey), 0, true,
                [&failure](const QString &line) { failure = line; }))
            return qryClaim.rowsAffected() == 1;
    } catch (const plat::Abort &) {
        // the statement's box was shown; the run of this row ends below
    }
    hold(xKey, failure);
    throw plat::Abort();
}

void JobDispatcher::hold(const Key &xKey, const QString &xReason)
{
    // The server's reason without the statement and its values.
    const qsizetype statement = xReason.indexOf(u" SQL:"_s);
    const QString reason = plat::trim(statement > 0 ? xReason.left(statement) : xReason);
    m_held = keyText(xKey) + u" 無法開始,保留等待中,下次重試: "_s + reason;
    error(m_held);
    // Shown on the row too where the database takes the write (it may not: the line above stays).
    TADOQuery note(&dm->ADOConnection1);
    dm->JustDoSQL(
        &note, kHoldSYSKA, QVariantList { QString(u"XXX "_s + m_held) } + keyTerms(xKey), 0, false, false);
}

bool JobDispatcher::run(const Key &xKey, const QString &xProgramName)
{
    m_ran = false;
    m_message.clear();
    m_held.clear();
    // Only one dispatcher turns the row from waiting to running; the row's lock is
    // taken first, so a row running here is never taken for abandoned.
    auto lock = std::make_unique<RowLock>(xKey);
    if (!lock->held() && !lock->error().isEmpty()) {
        // Not run, and not another's: the row stays waiting with the reason.
        hold(xKey, lock->error());
        return false;
    }
    if (!lock->held() || !claim(xKey)) {
        result(keyText(xKey) + u" 已執行"_s);
        return false;
    }
    const auto onError = [this](const QString &line) { error(line); };
    dm->PrepareSQL(&qrySYSKA, kDispatcherSelectSYSKA, true);
    RunSQLWithErrorLine(*dm, &qrySYSKA, keyTerms(xKey), 0, true, onError);
    m_beat = qrySYSKA.fieldByName(u"FLAG"_s).asInteger();
    m_taken = false;
    const QString kind = qrySYSKA.fieldByName(u"KA008"_s).asString();
    const QString options = qrySYSKA.fieldByName(u"KA014"_s).asString();
    const QString jobID = plat::trim(qrySYSKA.fieldByName(u"KA016"_s).asString());
    // A row queued in the name of a user disabled since, or of no user the login
    // knows, is not run: the reason stands on the row.
    const QString queuedBy = plat::trim(qrySYSKA.fieldByName(u"KA015"_s).asString());
    if (!queuedBy.isEmpty()) {
        const QString disabled = DispatchUserRefused(*dm, queuedBy);
        if (!disabled.isEmpty()) {
            m_message = u"XXX "_s + keyText(xKey) + u" 使用者代號:"_s + queuedBy + u' ' + disabled;
            error(m_message);
            if (!CallWork)
                CallWork = new TCallWork;
            CallWork->errors = 1;
            CallWork->warnings = CallWork->commits = CallWork->rollbacks = 0;
            writeBack(xKey, 5, m_message);
            ClearCallWork(CallWork);
            return true;
        }
    }

    int outcome = 5;
    std::exception_ptr failure;
    try {
        if (!CallWork)
            CallWork = new TCallWork;
        CallWork->prId.clear();
        CallWork->isCallOtherWork = false;
        CallWork->ownerPrId = kDispatcherCode;
        CallWork->batchMessage = u"KA001="_s + xKey.date + u",KA002="_s + xKey.time;
        // The counts of an earlier job must not be taken for this one's.
        CallWork->errors = CallWork->warnings = CallWork->commits = CallWork->rollbacks = 0;
        m_ran = runJob(kind, xKey, options, m_message);
        outcome = m_ran ? 9 : 5;
    } catch (const std::exception &e) {
        m_message = plat::errorText(e);
        failure = std::current_exception();
    } catch (...) {
        failure = std::current_exception();
    }

    try {
        bool written = true;
        if (CallWork->isCallOtherWork) {
            RunSQLWithErrorLine(*dm, &qrySYSKA, keyTerms(xKey), 0, false, onError);
            ClearCallWork(CallWork);
        } else {
            written = writeBack(xKey, outcome, m_message);
        }
        // The record must not make a later program think it runs for the dispatcher.
        ClearCallWork(CallWork);
        CallWork->isCallOtherWork = false;
        if (written)
            mailNotice(xProgramName);
    } catch (const std::exception &e) {
        error(plat::errorText(e));
    }
    // A row taken over is queued again by the run that finished it.
    if (!jobID.isEmpty() && !m_taken) {
        QString nextDate = xKey.date, nextTime = xKey.time;
        try {
            dm->DoNext_SYSSE(jobID, true, nextDate, nextTime);
        } catch (const std::exception &e) {
            error(plat::errorText(e));
        }
    }
    if (failure)
        std::rethrow_exception(failure);
    return true;
}

bool JobDispatcher::runJob(const QString &xKind, const Key &xKey, const QString &xOptions, QString &xMsg)
{
    const QString caption = u'(' + xKey.progID + u')';
    if (xKind == u"報表") {
        if (!RunReport) {
            xMsg = u"XXX 呼叫:"_s + caption + u" 錯誤!"_s;
            return false;
        }
        return RunReport(xKey.progID, caption, xOptions,
            xKey.date + u'-' + xKey.time + u'-' + xKey.progID + u".PDF"_s, xMsg);
    }
    // A batch row runs its job class; a code without one has nothing to run.
    // Each step of the job is a sign of life for the dispatchers of other workstations.
    const HeadlessRun run = JobRegistry::contains(xKey.progID) ? RunJobHeadless(
                                xKey.progID, dm, xOptions, true, [this, &xKey] { beat(xKey); }, OnJob)
                                                               : HeadlessRun();
    xMsg = run.ran ? run.result() : u"XXX 呼叫:"_s + caption + u" 錯誤!"_s;
    return run.ran;
}

bool JobDispatcher::writeBack(const Key &xKey, int xOutcome, const QString &xMsg)
{
    const auto onError = [this](const QString &line) { error(line); };
    const bool done = dm->PrepareSQL(&qryClaim, kWriteBackSYSKA, true)
        && RunSQLWithErrorLine(*dm, &qryClaim,
            QVariantList { xOutcome, statusText(xOutcome), xMsg, CallWork->errors, CallWork->warnings,
                CallWork->commits, CallWork->rollbacks, plat::now(), Glb->ComputerName, m_beat }
                + keyTerms(xKey),
            0, false, onError);
    if (done && qryClaim.rowsAffected() != 1) {
        m_taken = true;
        const QString line
            = u"XXX "_s + keyText(xKey) + u" 已由其他派班程式改回等待中或接手執行,本次結果未寫回: "_s + xMsg;
        error(line);
        // The job's own message log says it too: its result stands nowhere else.
        dm->addResultError(nullptr, line, xKey.progID, true);
        return false;
    }
    return done && RunSQLWithErrorLine(*dm, &qrySYSKA, keyTerms(xKey), 0, false, onError)
        && qrySYSKA.recordCount() == 1;
}

void JobDispatcher::mailNotice(const QString &xProgramName)
{
    const auto text
        = [this](const QString &name) { return plat::trim(qrySYSKA.fieldByName(name).asString()); };
    const QString mode = text(u"KA019"_s);
    const QString address = text(u"MYEMAIL"_s);
    const QString progID = text(u"KA004"_s);
    if (mode < u"1"_s)
        return;
    if (address.isEmpty()) {
        result(u"XXX 使用者代號:"_s + text(u"KA015"_s) + u" EMAIL未設定!程式代號:"_s + progID);
        return;
    }
    const int errors = qrySYSKA.fieldByName(u"KA012"_s).asInteger();
    const int warnings = qrySYSKA.fieldByName(u"KA013"_s).asInteger();
    const int failures = qrySYSKA.fieldByName(u"KA018"_s).asInteger();
    bool send = true;
    if (mode == u"1")
        send = errors > 0;
    else if (mode == u"2")
        send = errors > 0 || warnings > 0;
    else if (mode != u"3")
        result(u"XXX  MAIL通知方式 設定有誤!程式代號:"_s + progID);
    if (!send)
        return;
    QString subject = u"派班通知,"_s;
    if (errors != 0)
        subject += u"錯誤數:"_s + QString::number(errors);
    if (warnings != 0)
        subject += u"警告數:"_s + QString::number(warnings);
    if (failures != 0)
        subject += u"失敗數:"_s + QString::number(failures);
    subject += u"公司:"_s + text(u"KA003"_s) + u"程式名稱:"_s + xProgramName + u" 時間:"_s
        + plat::now().toString(u"yy-MM-dd hh:mm:ss"_s);
    const QString mailError = dm->DoMySendMail(Glb->AdminMail, Glb->AdminMail, address, QString(), QString(),
        subject, Glb->SendMainServer, QString(), qrySYSKA.fieldByName(u"KA011"_s).asString(), false);
    if (!mailError.isEmpty())
        result(u"XXX  發送EMAIL 有誤!程式代號:"_s + progID + u' ' + mailError);
}
