/*
 * Wraps the platform layer's process, shell, file, network and INI calls in free functions with
 * plain results. RunAndWait splits its parameter text and hands over to RunArgsAndWait; that
 * routine and RunInFolderAndWait share one private helper, which runs the child under a wait
 * cursor and words the error. RunCommandWait bypasses the helper and returns the bare exit code.
 * Failures surface in different ways (an error text, a bool, a logged warning, a message box or a
 * thrown plat::Error), so a caller must know which one its routine uses.
 */
#include "core/SystemServices.h"
#include "core/TextUtils.h"

#include "platform/DurableFile.h"
#include "platform/Errors.h"
#include "platform/Ini.h"
#include "platform/MessageService.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/net/Sockets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QSysInfo>
#include <QTimeZone>
#include <QVariant>
#include <exception>

using namespace Qt::StringLiterals;

namespace {

const int MaxParameterLength = 512;

// Shows the hourglass for its lifetime.
// Steps 2 to 5 of the waiting runs: the result and the error text of one run.
bool runWaiting(const QString &program, const QStringList &arguments, const QString &folder, QString &error)
{
    // A scoped object, so the cursor is restored on each way out, also when the run throws.
    WaitCursor cursor;
    error.clear();
    const plat::ProcessResult r = plat::runAndWait(program, arguments, folder);
    if (!r.started) {
        error = u"無法執行:" + program + u" " + r.error;
        return false;
    }
    // A crashed child counts as failed even with exit code 0; the error then reads "CMD ERROR
    // CODE:0".
    if (r.exitCode == 0 && !r.crashed)
        return true;
    error = u"CMD ERROR CODE:" + QString::number(r.exitCode);
    return false;
}

} // namespace

bool RunAndWait(const QString &program, const QString &parameters, QString &error, bool show)
{
    // Counts the raw text before it is split: 512 characters pass, 513 are refused. RunArgsAndWait
    // then applies the limit again to the joined arguments.
    if (parameters.size() > MaxParameterLength) {
        error = u" 參數太長.大於512 "_s;
        return false;
    }
    return RunArgsAndWait(program, plat::splitArguments(parameters), error, show);
}

bool RunArgsAndWait(const QString &program, const QStringList &arguments, QString &error, bool show)
{
    (void)show;
    // The joining blanks count too: two arguments of 256 characters make 513 and are refused.
    if (arguments.join(u' ').size() > MaxParameterLength) {
        error = u" 參數太長.大於512 "_s;
        return false;
    }
    return runWaiting(plat::unquoteProgram(program), arguments, QString(), error);
}

bool RunInFolderAndWait(const QString &commandLine, const QString &folder, QString &error)
{
    QStringList words = plat::splitCommandLine(commandLine);
    // takeFirst needs a non-empty list, hence the test. An empty command line goes on as an empty
    // program name, whereas RunCommandWait stops there with -1.
    const QString program = words.isEmpty() ? QString() : words.takeFirst();
    // A folder that cannot be used is ignored: the run takes the current folder.
    const QString workingFolder = !folder.isEmpty() && QDir(folder).exists() ? folder : QString();
    return runWaiting(program, words, workingFolder, error);
}

int RunCommandWait(const QString &commandLine, int showWindow)
{
    (void)showWindow;
    QStringList words = plat::splitCommandLine(commandLine);
    if (words.isEmpty())
        return -1;
    const QString program = words.takeFirst();
    const plat::ProcessResult r = plat::runAndWait(program, words);
    return r.started ? r.exitCode : -1;
}

bool ShellOpenAndWait(const QString &file, const QString &parameters, QString &error)
{
    return plat::shell().openAndWait(file, plat::splitArguments(parameters), error);
}

void ShellOpen(const QString &file)
{
    QString error;
    plat::shell().open(file, {}, error);
}

void ShowFileProperties(const QString &file)
{
    QString error;
    plat::shell().showProperties(file, error);
}

void ShowTouchKeyboard(QObject *window, QObject *control)
{
    (void)window;
    // Properties and setFocus are reached by name, so a plain QObject pointer is enough. A
    // property the object lacks reads as false or 0 and skips the focus step; focusPolicy 0 is
    // Qt::NoFocus. The keyboard is started either way.
    if (control && control->property("enabled").toBool() && control->property("visible").toBool()
        && control->property("focusPolicy").toInt() != 0)
        QMetaObject::invokeMethod(control, "setFocus");
    QString error;
    plat::shell().showOnScreenKeyboard(error);
}

bool CopyFileOverwrite(const QString &source, const QString &target)
{
    QString error;
    return plat::copyFileDurably(plat::paths::toLocal(source), plat::paths::toLocal(target), error);
}

bool MoveFileByCopy(const QString &source, const QString &target, QString &error)
{
    error.clear();
    // Exceptions from the platform layer become an error text and false, so the caller handles
    // them like an ordinary copy failure.
    try {
        QString reason;
        if (!plat::copyFileDurably(plat::paths::toLocal(source), plat::paths::toLocal(target), reason)) {
            // The system's reason (a read-only folder, a full disk) goes with the names.
            error = u"複製錯誤:" + source + u"->" + target + u" (" + reason + u')';
            return false;
        }
    } catch (const plat::Error &e) {
        error = u"複製錯誤:" + e.message();
        return false;
    } catch (const std::exception &e) {
        error = u"複製錯誤:" + plat::errorText(e);
        return false;
    }
    // Reached only after a successful copy; each failure above returns first and leaves the source
    // in place.
    QFile::remove(plat::paths::toLocal(source));
    return true;
}

bool CreateShortcut(const QString &program, const QString &title, const QString &startMenuFolder)
{
    QString error;
    // A failed desktop launcher does not stop the menu one: ok starts with the first result and
    // can afterwards only drop to false.
    bool ok = plat::writeDesktopEntry(plat::desktopFolder(), program, title, error);
    if (!ok)
        qWarning("CreateShortcut: %s", qUtf8Printable(error));
    if (!startMenuFolder.isEmpty()) {
        QString sub = startMenuFolder;
        // A Windows-style subfolder such as "Tools\Reports" becomes "Tools/Reports", which mkpath
        // then creates level by level.
        sub.replace(u'\\', u'/');
        const QString folder = QDir(plat::applicationsFolder()).filePath(sub);
        QDir().mkpath(folder);
        if (!plat::writeDesktopEntry(folder, program, title, error)) {
            qWarning("CreateShortcut: %s", qUtf8Printable(error));
            ok = false;
        }
    }
    return ok;
}

QString GetTempFolder()
{
    return QDir::tempPath() + u'/';
}

QString GetComputerNameText()
{
    return QSysInfo::machineHostName();
}

bool IsInternetConnected(unsigned &flags)
{
    // Cleared first, so the paths that return false, the exception included, leave 0 behind.
    flags = 0;
    try {
        for (const plat::net::NetworkInterface &i : plat::net::networkInterfaces()) {
            if (i.up && i.running && !i.loopback && i.hasAddress) {
                flags = 2;
                return true;
            }
        }
        return false;
    } catch (const std::exception &e) {
        plat::MessageRequest box;
        box.type = plat::DialogType::Error;
        const QString className = dynamic_cast<const plat::Error *>(&e) ? u"Error"_s : u"exception"_s;
        box.text = u"ERROR:" + className + u", " + plat::errorText(e);
        plat::messages().show(box);
        return false;
    }
}

QDateTime SystemClockUtc(const QDateTime &local)
{
    // Only the date and clock reading are taken and relabelled as UTC; the time zone stored in
    // local is ignored. Subtracting 28800 seconds turns 07:30 into 23:30 of the previous day.
    return QDateTime(local.date(), local.time(), QTimeZone::utc()).addSecs(-480 * 60);
}

bool SetSystemClock(const QDateTime &local)
{
    const QDateTime utc = SystemClockUtc(local);
    qWarning("SetSystemClock: the system clock is not set to %s UTC: it belongs to the operating system "
             "(time synchronisation), not to this program",
        qUtf8Printable(utc.toString(u"yyyy-MM-dd HH:mm:ss.zzz"_s)));
    return false;
}

QString ReadIniString(const QString &file, const QString &section, const QString &key, const QString &def)
{
    return plat::ini::readString(file, section, key, def);
}

bool SaveIniBatch(plat::ini::Batch &batch)
{
    if (batch.save())
        return true;
    plat::showText(u"無法寫入 " + plat::ini::lastError());
    return false;
}

bool WriteIniString(const QString &file, const QString &section, const QString &key, const QString &value)
{
    // Failure is thrown here, not returned: the result is true whenever the call returns at all.
    // SaveIniBatch instead shows a message and returns false.
    if (!plat::ini::writeString(file, section, key, value))
        throw plat::Error(u"無法寫入 " + file + u": [" + section + u"] " + key);
    return true;
}
