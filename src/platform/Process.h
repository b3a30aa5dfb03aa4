// Child processes and the shell: run a program and wait for its exit code, split
// a Windows-style command line, open documents and addresses, and write a
// desktop shortcut. Programs are started directly with an argument list, never
// through a command interpreter.
#pragma once
#include "qn_export.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace plat {

// Outcome of a run: started tells whether the program ran at all.
struct QN_CORE_EXPORT ProcessResult {
    bool started = false;
    bool crashed = false; // ended by a signal; exitCode is then not 0
    int exitCode = -1;
    QString error; // the operating system's text when not started or crashed
};

// Runs program with arguments and waits without time limit for it to end.
// An empty workingFolder keeps the caller's current folder.
QN_CORE_EXPORT ProcessResult runAndWait(
    const QString &program, const QStringList &arguments, const QString &workingFolder = QString());

// Splits Windows-style arguments by the C runtime's rules: blanks separate, double
// quotes group, a backslash escapes a double quote, "" in a quoted word is one quote.
QN_CORE_EXPORT QStringList splitArguments(const QString &text);
// Splits a Windows command line: the program is the first word (a double-quoted
// word may hold blanks, no escapes), the arguments follow as splitArguments.
QN_CORE_EXPORT QStringList splitCommandLine(const QString &commandLine);
// The first word of a command line as the program, double quotes removed.
QN_CORE_EXPORT QString unquoteProgram(const QString &program);

// Starts program with arguments and does not wait; false with the system's text.
QN_CORE_EXPORT bool startDetached(const QString &program, const QStringList &arguments, QString &error);

// Gives the memory the program has freed back to the system where the allocator keeps
// it (after a large piece of work); nothing where it cannot.
QN_CORE_EXPORT void returnFreedMemory();

// The program's arguments (the program first) as kept at its start, before any
// was masked; QCoreApplication's arguments while none were kept.
QN_CORE_EXPORT QStringList programArguments();
QN_CORE_EXPORT void keepProgramArguments(const QStringList &arguments);
// Overwrites with '*', in place in the process's own argument vector (what ps and
// /proc/<pid>/cmdline show to every local account), field n (from 0) of the
// comma-separated value of each argument from argv[1] on that begins with the
// switch (any case). Returns the number of bytes overwritten.
QN_CORE_EXPORT int maskArgumentField(int argc, char **argv, const char *switchText, int field);

// The shell: documents, folders and web addresses open with their associated
// program; an executable file is started with the arguments.
class QN_CORE_EXPORT ShellService {
public:
    virtual ~ShellService() = default;
    // Opens target and returns at once; false with a text when nothing was started.
    virtual bool open(const QString &target, const QStringList &arguments, QString &error) = 0;
    // Opens target and waits for what was started to end, processing events
    // meanwhile; false with a text when nothing was started.
    virtual bool openAndWait(const QString &target, const QStringList &arguments, QString &error) = 0;
    // Shows the file manager's properties of the file.
    virtual bool showProperties(const QString &file, QString &error) = 0;
    // Starts the on-screen keyboard.
    virtual bool showOnScreenKeyboard(QString &error) = 0;
    // Prints a document without a window (the office suite prints it headless);
    // false with a text when nothing was started.
    virtual bool print(const QString &file, QString &error);
};

// Opens with xdg-open, shows properties through the file manager's D-Bus
// interface and starts "onboard" as the on-screen keyboard.
class QN_CORE_EXPORT XdgShellService : public ShellService {
public:
    bool open(const QString &target, const QStringList &arguments, QString &error) override;
    bool openAndWait(const QString &target, const QStringList &arguments, QString &error) override;
    bool showProperties(const QString &file, QString &error) override;
    bool showOnScreenKeyboard(QString &error) override;
};

// The current shell service (an XdgShellService until another is installed).
QN_CORE_EXPORT ShellService &shell();
// Installs a service (nullptr restores the default one); returns the previous one.
QN_CORE_EXPORT std::shared_ptr<ShellService> installShellService(std::shared_ptr<ShellService> service);

// The user's desktop folder and the folder of the menu's application entries.
QN_CORE_EXPORT QString desktopFolder();
QN_CORE_EXPORT QString applicationsFolder();

// A freedesktop launcher "<title>.desktop" in folder for program (working folder:
// the program's folder; comment: the title). Written to a temporary name and
// renamed into place; false with a text when the file cannot be written.
QN_CORE_EXPORT bool writeDesktopEntry(
    const QString &folder, const QString &program, const QString &title, QString &error);
// One argument of a launcher's Exec key, quoted where the format asks for it.
QN_CORE_EXPORT QString desktopExecArgument(const QString &argument);

} // namespace plat
