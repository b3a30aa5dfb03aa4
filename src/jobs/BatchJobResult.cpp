// BatchJob: the result lines and their counts, the run's closing lines, the call
// record, the job's own queue row and the message log.
#include "jobs/BatchJob.h"

#include "core/CallWork.h"
#include "core/Global.h"
#include "core/Messages.h"
#include "core/TextUtils.h"
#include "data/dmBase.h"
#include "platform/Clock.h"
#include "platform/MessageService.h"
#include "platform/Process.h"
#include "platform/TerminationSignals.h"
#include "platform/TrimText.h"
#include "platform/db/Connection.h"

#include <QScopeGuard>

using namespace Qt::StringLiterals;

// ----- the run's end

void BatchJob::finishRun()
{
    m_finishing = true;
    m_recordWait.reset();
    const auto finished = qScopeGuard([this] { m_finishing = false; });
    // A job's own loop that ended on a signal (or a wait ended on a stop) says so here if
    // it did not.
    if (plat::terminationSignal() != 0 || m_stopTaken)
        sayStopped();
    const QString conditions = ConditionText();
    if (!conditions.isEmpty())
        addResult(conditions);
    // Error lines whose log rows could not be written are not lost silently.
    const QString lost = dm->FlushLogWrites();
    if (!lost.isEmpty())
        addResult(u"XXX "_s + lost);
    copyToCallWork(false);
    const QString endTime = plat::now().toString(u"hh:mm:ss"_s);
    addResult(FStartTime.toString(u"hh:mm:ss"_s) + u'~' + endTime + u" 處理結果 成功(Commits): "_s
        + QString::number(FCommits) + u" 筆, 失敗(RollBacks): "_s + QString::number(FRollBacks)
        + u" 筆,錯誤:"_s + QString::number(FErrors) + u"個,警告:"_s + QString::number(FWarnings) + u"個"_s);
    addResult(u"========["_s + u"批次完成:"_s + Caption + u']' + QString(30, u'='));
    copyToCallWork(false);
    if (!QueueKey.isEmpty())
        FinishOwnQueueRow(
            *dm, QueueKey, PRID, u"批次"_s, resultText(), FErrors, FWarnings, FCommits, FRollBacks);
    // The text goes to the log as the lines are held, without a string of it; the
    // call record's string is made after, so that the two are never held at once.
    // The reading is done: the pages it kept go back before the text (megabytes for a
    // run of many documents) is made and written.
    BatchConnect.releaseMemory();
    plat::returnFreedMemory();
    QByteArray text = m_lines.utf8Text();
    const bool logged = !SaveLog || dm->SetSysmsgUtf8(PRID, FCompanyID, FUserID, Glb->ComputerName, text);
    if (TextToCallWork) {
        text = QByteArray();
        if (CallWork)
            CallWork->batchMessage = resultText();
    }
    if (!logged)
        addResult(u"寫入訊息檔有誤(SYS.SYSMSG)"_s);
    else if (!TextToCallWork)
        m_endText = std::move(text); // what a headless run hands back, not read again
}

// The errors and warnings of the lines so far, and the counts (and the text) into the
// call record.
void BatchJob::copyToCallWork(bool xWithText)
{
    FErrors = m_errorMarks;
    FWarnings = m_warningMarks;
    if (!CallWork)
        return;
    CallWork->commits = FCommits;
    CallWork->rollbacks = FRollBacks;
    CallWork->errors = FErrors;
    CallWork->warnings = FWarnings;
    if (xWithText && TextToCallWork)
        CallWork->batchMessage = resultText();
}

void FinishOwnQueueRow(TdmBase &xDm, const QString &xQueueKey, const QString &xPRID, const QString &xKind,
    const QString &xText, int xErrors, int xWarnings, int xCommits, int xRollBacks)
{
    QString date, time;
    for (const QString &part : xQueueKey.split(u',')) {
        const QString item = plat::trim(part);
        if (item.startsWith(u"KA001=", Qt::CaseInsensitive))
            date = item.mid(6);
        else if (item.startsWith(u"KA002=", Qt::CaseInsensitive))
            time = item.mid(6);
    }
    if (date.isEmpty())
        return;
    xDm.ScheduleLog(date, time, xPRID, xKind, xText, 9, xErrors, xWarnings);
    TADOQuery update(&xDm.ADOConnection1);
    xDm.JustDoSQL(&update,
        u" UPDATE ##SYSKA SET KA017=:KA017,KA018=:KA018 WHERE KA001=:KA001 AND KA002=:KA002 AND KA003=:KA003 "
        u"AND KA004=:KA004 "_s,
        QVariantList { xCommits, xRollBacks, date, time, xDm.DBName, xPRID }, 0, false, false);
}

// ----- result lines and messages

void BatchJob::clearResult()
{
    m_lines.clear();
    m_endText = QByteArray();
    m_errorMarks = m_warningMarks = 0;
    if (OnResultCleared)
        OnResultCleared();
}

void BatchJob::addResult(const QString &xMsg)
{
    // A result line is laid out whole by the result window: a line holding a
    // huge value (a received file's, a statement's) is cut to a bound.
    constexpr qsizetype kResultLineChars = 2000;
    const QString line = BoundedText(xMsg, kResultLineChars);
    m_lines.append(line);
    m_endText = QByteArray();
    m_errorMarks += int(line.count(u"XXX"_s));
    m_warningMarks += int(line.count(u"WWW"_s));
    if (line.contains(u"XXX"_s))
        ++m_errorLines;
    if (OnResultLine)
        OnResultLine(line);
}

void BatchJob::addResultError(const QString &xMsg)
{
    QStringList lines;
    dm->addResultError(&lines, xMsg, PRID, DispatcherRun);
    for (const QString &line : lines)
        addResult(line);
}

void BatchJob::addResultWarning(const QString &xMsg, bool isSYSKD)
{
    QStringList lines;
    dm->addResultWarning(&lines, xMsg, PRID, DispatcherRun, isSYSKD);
    for (const QString &line : lines)
        addResult(line);
}

void BatchJob::addResultInfo(const QString &xMsg, bool isSYSKD)
{
    QStringList lines;
    dm->addResultInfo(&lines, xMsg, PRID, DispatcherRun, isSYSKD);
    for (const QString &line : lines)
        addResult(line);
}

void BatchJob::ShowMessage(const QString &xMsg)
{
    plat::messages().setWaitCursor(false);
    if (dm)
        dm->ShowMessage(xMsg);
    else
        MessageByKind(QString(), xMsg);
}
