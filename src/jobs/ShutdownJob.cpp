/*
 * Translates a Windows-style shutdown command line into the desktop's own shutdown or loginctl
 * call and runs it as a batch job. ExtractOption takes the line from the run's options, SelfBatch
 * hands it to RunCommandLine, and DesktopShutdownCommand parses it before anything starts. The
 * typed text is not executed itself: the program and its arguments are built from the switches
 * recognised here.
 */
#include "jobs/ShutdownJob.h"

#include "jobs/JobRegistry.h"
#include "platform/TrimText.h"

using namespace Qt::StringLiterals;

namespace {

// The longest delay the command takes (ten years).
constexpr qint64 kMaxShutdownDelay = 315360000;

QString refusedShutdown(const QString &commandLine)
{
    return u"只能執行本畫面提供的關機命令:"_s + commandLine;
}

} // namespace

bool DesktopShutdownCommand(const QString &commandLine, TDesktopCommand &command, QString &error)
{
    // Cleared first: a line without a work switch returns true with an empty program, which
    // RunCommandLine takes as nothing to run.
    command = TDesktopCommand();
    const QStringList words = commandLine.simplified().split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty() || words.first().compare(u"shutdown"_s, Qt::CaseInsensitive) != 0) {
        error = refusedShutdown(commandLine);
        return false;
    }
    QChar work;
    qint64 delay = 30;
    for (qsizetype i = 1; i < words.size(); ++i) {
        const QString word = words.at(i).toLower();
        if (word.size() != 2 || (word.at(0) != u'/' && word.at(0) != u'-')) {
            error = refusedShutdown(commandLine);
            return false;
        }
        const QChar letter = word.at(1);
        if (letter == u't') {
            bool ok = false;
            delay = i + 1 < words.size() ? words.at(i + 1).toLongLong(&ok) : -1;
            // A missing number leaves ok false, so the index past the end is not reached; the
            // digit test refuses "+30", which toLongLong accepts.
            if (!ok || delay < 0 || delay > kMaxShutdownDelay || !words.at(i + 1).front().isDigit()) {
                error = refusedShutdown(commandLine);
                return false;
            }
            // Steps over the seconds just read, which the loop would otherwise refuse as a
            // malformed switch.
            ++i;
        } else if (QStringView(u"srila").contains(letter) && work.isNull()) {
            // Reached only while no work is set, so a second one, as in "/s /r", is refused below.
            work = letter;
        } else {
            error = refusedShutdown(commandLine);
            return false;
        }
    }
    // The command counts in minutes, so seconds are rounded up: 30 gives +1, 90 gives +2, and only
    // 0 gives now.
    const QString when = delay == 0 ? u"now"_s : u'+' + QString::number((delay + 59) / 60);
    if (work == u's') {
        command = { u"shutdown"_s, { u"-P"_s, when } };
    } else if (work == u'r') {
        command = { u"shutdown"_s, { u"-r"_s, when } };
    } else if (work == u'a') {
        command = { u"shutdown"_s, { u"-c"_s } };
    } else if (work == u'l') {
        const QString session = qEnvironmentVariable("XDG_SESSION_ID");
        if (session.isEmpty()) {
            error = u"找不到登入的工作階段,無法登出."_s;
            return false;
        }
        command = { u"loginctl"_s, { u"terminate-session"_s, session } };
    } else if (work == u'i') {
        error = u"本系統沒有關機的圖形界面(/i)."_s;
        return false;
    }
    return true;
}

ShutdownJob::ShutdownJob(TdmBase *xDm) : BatchJob(xDm)
{
    PRID = u"SHUTDOWN"_s;
    Caption = u"關機/重新啟動(Shutdown)"_s;
    RunCommand = [](const QString &program, const QStringList &arguments) {
        return plat::runAndWait(program, arguments);
    };
}

// Item 0 with "60" gives "shutdown  /s /t 60"; the doubled blanks vanish in parsing. An item out
// of range gives the bare word, which runs nothing.
QString ShutdownJob::AsmCommand(int xWork, const QString &xSeconds)
{
    // The switches of the work list's items; a timed work takes the seconds.
    static const QStringList works { u" /s /t "_s, u" /r /t "_s, u" /i  "_s, u" /l /t "_s, u" /a  "_s };
    if (xWork < 0 || xWork >= works.size())
        return u"shutdown "_s;
    const QString &work = works.at(xWork);
    return u"shutdown "_s + work + (work.endsWith(u"/t "_s) ? xSeconds : QString());
}

bool ShutdownJob::RunCommandLine(const QString &xCommandLine, QString &xError)
{
    TDesktopCommand command;
    if (!DesktopShutdownCommand(xCommandLine, command, xError))
        return false;
    if (command.program.isEmpty())
        return true;
    const plat::ProcessResult result = RunCommand(command.program, command.arguments);
    const QString line = command.program + u' ' + command.arguments.join(u' ');
    if (!result.started) {
        xError = u"無法執行:"_s + line + u' ' + result.error;
        return false;
    }
    // Having started is not enough: a crash or a nonzero exit code also fails the job.
    if (result.crashed || result.exitCode != 0) {
        xError = u"命令未完成(不允許或失敗):"_s + line + u" CMD ERROR CODE:"_s
            + QString::number(result.exitCode);
        return false;
    }
    return true;
}

bool ShutdownJob::ExtractOption()
{
    // A blank option leaves Command as it was.
    const QString given = plat::trim(Option(u"edCommand"_s));
    if (!given.isEmpty())
        Command = given;
    return BatchJob::ExtractOption();
}

void ShutdownJob::SelfBatch()
{
    QString error;
    if (RunCommandLine(Command, error))
        addResult(Command);
    else
        addResultError(error);
}

QN_REGISTER_JOB(ShutdownJob, "SHUTDOWN")
