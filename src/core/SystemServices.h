// Programs, files and system services: running and waiting for programs, the
// shell, file copies, the desktop shortcut, machine facts, the system clock and
// single INI values. The run routines report through their result and error
// text only and never show a message.
#pragma once
#include "qn_export.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

class QObject;
namespace plat::ini {
class Batch;
}

// Runs program with parameters (a Windows-style argument text) and waits for it.
// True on exit code 0; otherwise error is "CMD ERROR CODE:" + the code, or
// "無法執行:" + program + the system's text when it could not be started, or
// " 參數太長.大於512 " when the parameters exceed 512 characters (nothing started).
// The show flag has no meaning here: the child writes to the program's own output.
QN_CORE_EXPORT bool RunAndWait(const QString &program, const QString &parameters, QString &error, bool show);
// RunAndWait with the parameters already split into arguments (no quoting is read
// from them); the length limit applies to the arguments joined by blanks.
QN_CORE_EXPORT bool RunArgsAndWait(
    const QString &program, const QStringList &arguments, QString &error, bool show);
// Runs the command line (program first) in folder and waits for it, as RunAndWait
// without the length limit. The folder is the child's working folder; the
// program's own current folder stays as it is. An empty folder keeps the current one.
QN_CORE_EXPORT bool RunInFolderAndWait(const QString &commandLine, const QString &folder, QString &error);
// Runs the command line and waits; the exit code, or -1 when no process started.
QN_CORE_EXPORT int RunCommandWait(const QString &commandLine, int showWindow);

// Opens file with the shell and waits for what it started to end, processing
// events meanwhile; false with the system's text when nothing was started.
QN_CORE_EXPORT bool ShellOpenAndWait(const QString &file, const QString &parameters, QString &error);
// Opens a file or web address with the shell; the outcome is not looked at.
QN_CORE_EXPORT void ShellOpen(const QString &file);
QN_CORE_EXPORT void ShowFileProperties(const QString &file);
// Focuses control when given and able to take the focus, then starts the
// on-screen keyboard. window is the caller's window (unused here).
QN_CORE_EXPORT void ShowTouchKeyboard(QObject *window, QObject *control = nullptr);

// Copies source over target (Windows-style or local paths): written to a temporary name in the target's
// folder and renamed into place, keeping the source's time stamp.
QN_CORE_EXPORT bool CopyFileOverwrite(const QString &source, const QString &target);
// Copies source to target, then deletes source (a source that cannot be deleted
// stays). False with "複製錯誤:" + source + "->" + target + " (reason)" when the copy fails.
QN_CORE_EXPORT bool MoveFileByCopy(const QString &source, const QString &target, QString &error);
// A launcher for program on the desktop and, when startMenuFolder is not empty,
// in that subfolder of the menu's applications folder. False when a launcher
// could not be written.
QN_CORE_EXPORT bool CreateShortcut(
    const QString &program, const QString &title, const QString &startMenuFolder);

// The temporary folder with a final "/".
QN_CORE_EXPORT QString GetTempFolder();
QN_CORE_EXPORT QString GetComputerNameText();
// True when a network interface other than the loopback is up, running and has
// an address; flags then holds 2 (a LAN connection), else 0.
QN_CORE_EXPORT bool IsInternetConnected(unsigned &flags);

// The universal time of a local time taken to be UTC+8 (480 minutes earlier).
QN_CORE_EXPORT QDateTime SystemClockUtc(const QDateTime &local);
// Always false: the clock belongs to the operating system and a user program
// does not set it; the reason is written to the program's warning output.
QN_CORE_EXPORT bool SetSystemClock(const QDateTime &local);

QN_CORE_EXPORT QString ReadIniString(
    const QString &file, const QString &section, const QString &key, const QString &def);
// Saves the INI writes of the batch; false when a file could not be saved, the
// failure told to the user.
QN_CORE_EXPORT bool SaveIniBatch(plat::ini::Batch &batch);
// Raises plat::Error when the file cannot be written.
QN_CORE_EXPORT bool WriteIniString(
    const QString &file, const QString &section, const QString &key, const QString &value);
