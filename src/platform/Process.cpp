/*
 * Runs other programs, splits Windows-style command lines into words, and handles desktop tasks
 * such as opening, printing and writing launchers. Children are either waited for, with or without
 * the program's events running meanwhile, or started detached and left alone. Desktop requests go
 * through one replaceable ShellService, created on first use. The program's arguments can be kept
 * in a process-wide copy, which takes precedence over what Qt reports. Neither the service nor
 * that copy is guarded by a lock.
 */
#include "platform/Process.h"

#include "platform/DurableFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <cctype>
#include <cstring>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

using namespace Qt::StringLiterals;

namespace plat {
namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// Child processes read an empty input and write to the program's own output,
// as a child with a console of its own would not block on either.
void prepare(QProcess &process, const QString &program, const QStringList &arguments)
{
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::ForwardedChannels);
}

// Expects a process that has already ended. A crash yields a nonzero code in any case, -1 when Qt
// reports 0, so a check of exitCode alone notices it.
ProcessResult finish(QProcess &process)
{
    ProcessResult r;
    r.started = true;
    if (process.exitStatus() == QProcess::CrashExit) {
        r.crashed = true;
        r.exitCode = process.exitCode() != 0 ? process.exitCode() : -1;
        r.error = process.errorString();
    } else {
        r.exitCode = process.exitCode();
    }
    return r;
}

// Waits in steps of 50 ms and lets the program's events run in between.
void waitProcessingEvents(QProcess &process)
{
    // The child may also end while events are processed, which the state check catches. Event
    // handlers run inside this wait, so they can call back into the code that is waiting.
    while (process.state() != QProcess::NotRunning) {
        if (process.waitForFinished(50))
            break;
        QCoreApplication::processEvents();
    }
}

bool startAndWaitProcessingEvents(const QString &program, const QStringList &arguments, ProcessResult &r)
{
    QProcess process;
    prepare(process, program, arguments);
    process.start();
    // Waits without a time limit; false means that the program could not be started.
    if (!process.waitForStarted(-1)) {
        r.started = false;
        r.error = process.errorString();
        return false;
    }
    waitProcessingEvents(process);
    r = finish(process);
    return true;
}

// Folders usually carry the execute permission too, so isFile is needed to tell them from
// programs.
bool isProgramFile(const QString &target)
{
    const QFileInfo info(target);
    return info.isFile() && info.isExecutable();
}

// Returns a reference to the pointer itself, so that installShellService can replace the service.
std::shared_ptr<ShellService> &currentShell()
{
    static std::shared_ptr<ShellService> service = std::make_shared<XdgShellService>();
    return service;
}

// Escapes of a launcher's string values.
QString desktopString(const QString &value)
{
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == u'\\')
            out += u"\\\\";
        else if (c == u'\n')
            out += u"\\n";
        else if (c == u'\t')
            out += u"\\t";
        else if (c == u'\r')
            out += u"\\r";
        else if (c == u' ' && i == 0)
            out += u"\\s";
        else
            out += c;
    }
    return out;
}

} // namespace

ProcessResult runAndWait(const QString &program, const QStringList &arguments, const QString &workingFolder)
{
    QProcess process;
    prepare(process, program, arguments);
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    process.start();
    if (!process.waitForStarted(-1)) {
        ProcessResult r;
        r.error = process.errorString();
        return r;
    }
    // Blocks without a time limit and without running the program's events, unlike
    // startAndWaitProcessingEvents.
    process.waitForFinished(-1);
    return finish(process);
}

// Quotes group blanks into a word and are dropped, so "" gives an empty word. A quote left open
// runs to the end of the text.
QStringList splitArguments(const QString &text)
{
    QStringList words;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (true) {
        while (i < n && isBlank(text.at(i)))
            ++i;
        if (i >= n)
            break;
        QString word;
        bool quoted = false;
        while (i < n) {
            const QChar c = text.at(i);
            if (isBlank(c) && !quoted)
                break;
            // Backslashes are special only in front of a quote: each pair gives one backslash, and
            // an odd one left over makes the quote literal. So \" is a quote character, \\" is one
            // backslash and then a grouping quote, and C:\dir stays unchanged.
            if (c == u'\\') {
                qsizetype count = 0;
                while (i < n && text.at(i) == u'\\') {
                    ++count;
                    ++i;
                }
                if (i < n && text.at(i) == u'"') {
                    word += QString(count / 2, u'\\');
                    if (count % 2 == 1) {
                        word += u'"';
                        ++i;
                    }
                } else {
                    word += QString(count, u'\\');
                }
                // After an even count the quote has not been consumed; the next round treats it as
                // a grouping quote.
                continue;
            }
            if (c == u'"') {
                // A doubled quote inside quoted text stands for one quote and leaves the quoting
                // on: "a""b" gives a"b.
                if (quoted && i + 1 < n && text.at(i + 1) == u'"') {
                    word += u'"';
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
                continue;
            }
            word += c;
            ++i;
        }
        words.append(word);
    }
    return words;
}

QStringList splitCommandLine(const QString &commandLine)
{
    const qsizetype n = commandLine.size();
    qsizetype i = 0;
    while (i < n && isBlank(commandLine.at(i)))
        ++i;
    if (i >= n)
        return {};
    // The program: up to the next blank; a quoted part may hold blanks.
    QString program;
    if (commandLine.at(i) == u'"') {
        ++i;
        while (i < n && commandLine.at(i) != u'"')
            program += commandLine.at(i++);
        if (i < n)
            ++i;
    }
    // Text directly after the closing quote still belongs to the program: "a b"c gives a bc.
    while (i < n && !isBlank(commandLine.at(i)))
        program += commandLine.at(i++);
    QStringList words { program };
    words.append(splitArguments(commandLine.mid(i)));
    return words;
}

QString unquoteProgram(const QString &program)
{
    const QString t = program.trimmed();
    // Takes off one pair at most; the size check keeps a single quote character from counting as
    // both ends.
    if (t.size() >= 2 && t.startsWith(u'"') && t.endsWith(u'"'))
        return t.mid(1, t.size() - 2);
    return t;
}

namespace {
QStringList &keptArguments()
{
    static QStringList arguments;
    return arguments;
}
} // namespace

QStringList programArguments()
{
    // An empty kept list means that nothing was kept.
    if (!keptArguments().isEmpty())
        return keptArguments();
    return QCoreApplication::instance() ? QCoreApplication::arguments() : QStringList();
}

void keepProgramArguments(const QStringList &arguments)
{
    keptArguments() = arguments;
}

// Overwrites one comma-separated field with stars in every argument that begins with switchText,
// ignoring case, and returns the number of characters replaced. Field 0 starts right after the
// switch. With switch "/u" and field 1, "/Uann,pw,1" becomes "/Uann,**,1" and 2 is returned. The
// text in argv is lost, so values still needed must be copied beforehand.
int maskArgumentField(int argc, char **argv, const char *switchText, int field)
{
    const size_t length = std::strlen(switchText);
    int masked = 0;
    for (int i = 1; i < argc; ++i) {
        char *p = argv[i];
        if (!p || std::strlen(p) < length)
            continue;
        bool matches = true;
        // tolower is undefined for negative values, which a plain char can hold; hence the casts.
        for (size_t k = 0; k < length && matches; ++k)
            matches = std::tolower(static_cast<unsigned char>(p[k]))
                == std::tolower(static_cast<unsigned char>(switchText[k]));
        if (!matches)
            continue;
        p += length;
        // With too few commas p becomes null and the argument stays unmasked.
        for (int f = 0; f < field && p; ++f) {
            p = std::strchr(p, ',');
            if (p)
                ++p;
        }
        for (; p && *p && *p != ','; ++p, ++masked)
            *p = '*';
    }
    return masked;
}

// True says only that the program was started; how it ends is not reported. error is written only
// on failure.
bool startDetached(const QString &program, const QStringList &arguments, QString &error)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    if (process.startDetached())
        return true;
    error = process.errorString();
    return false;
}

// The arguments reach only an executable file; for a document or folder they are dropped.
bool XdgShellService::open(const QString &target, const QStringList &arguments, QString &error)
{
    if (isProgramFile(target))
        return startDetached(target, arguments, error);
    return startDetached(u"xdg-open"_s, { target }, error);
}

bool XdgShellService::openAndWait(const QString &target, const QStringList &arguments, QString &error)
{
    ProcessResult r;
    if (isProgramFile(target)) {
        if (!startAndWaitProcessingEvents(target, arguments, r)) {
            error = r.error;
            return false;
        }
        // The program ran, and that is enough: its exit code, and even a crash, is not reported to
        // the caller.
        return true;
    }
    // xdg-open hands the document over and may end at once: then nothing is left to wait for.
    if (!startAndWaitProcessingEvents(u"xdg-open"_s, { target }, r)) {
        error = r.error;
        return false;
    }
    // Here the exit code does count, because it tells whether xdg-open could hand the target over.
    if (r.crashed || r.exitCode != 0) {
        error = u"xdg-open " + target + u": exit code " + QString::number(r.exitCode);
        return false;
    }
    return true;
}

bool XdgShellService::showProperties(const QString &file, QString &error)
{
    QString uri = QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toString(QUrl::FullyEncoded);
    // dbus-send separates array elements at commas, so a comma in the file name would split the
    // URI in two.
    uri.replace(u',', u"%2C"_s);
    return startDetached(u"dbus-send"_s,
        { u"--session"_s, u"--type=method_call"_s, u"--dest=org.freedesktop.FileManager1"_s,
            u"/org/freedesktop/FileManager1"_s, u"org.freedesktop.FileManager1.ShowItemProperties"_s,
            u"array:string:" + uri, u"string:"_s },
        error);
}

// Returns once soffice has started, so an error while printing does not show up here.
bool ShellService::print(const QString &file, QString &error)
{
    return startDetached(u"soffice"_s, { u"--headless"_s, u"-p"_s, file }, error);
}

bool XdgShellService::showOnScreenKeyboard(QString &error)
{
    return startDetached(u"onboard"_s, {}, error);
}

// The reference is good only while this service stays installed or somebody else holds it; fetch
// it anew rather than storing it.
ShellService &shell()
{
    return *currentShell();
}

// Hands back the replaced service so that the caller can install it again later. Null brings back
// the default service.
std::shared_ptr<ShellService> installShellService(std::shared_ptr<ShellService> service)
{
    std::shared_ptr<ShellService> previous = currentShell();
    currentShell() = service ? std::move(service) : std::make_shared<XdgShellService>();
    return previous;
}

QString desktopFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

QString applicationsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
}

// Applies the layers in the reverse of the order in which a launcher's reader removes them. For
// /a$b the quoting gives "/a\$b" and the string escape then "/a\\$b"; a single backslash ends up
// as four.
QString desktopExecArgument(const QString &argument)
{
    static const QString reserved = u" \t\n\"'\\><~|&;$*?#()`"_s;
    // An empty argument needs quotes, or it would vanish from the command line.
    bool needsQuotes = argument.isEmpty();
    for (const QChar c : argument)
        if (reserved.contains(c))
            needsQuotes = true;
    QString word;
    if (needsQuotes) {
        word += u'"';
        for (const QChar c : argument) {
            if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
                word += u'\\';
            word += c;
        }
        word += u'"';
    } else {
        word = argument;
    }
    // A single percent sign would start a field code such as %f.
    word.replace(u'%', u"%%"_s);
    // The string escape applies on top of the quoting.
    word.replace(u'\\', u"\\\\"_s);
    return word;
}

bool writeDesktopEntry(const QString &folder, const QString &program, const QString &title, QString &error)
{
    const QFileInfo programInfo(program);
    const QString path = QDir(folder).filePath(title + u".desktop");
    if (!QDir(folder).exists()) {
        error = u"folder does not exist: " + folder;
        return false;
    }
    // desktopExecArgument already includes the string escape, so its result must not pass through
    // desktopString as the other values do. The absolute paths keep the launcher independent of
    // the folder it is started from.
    const QString text = u"[Desktop Entry]\n"
                         u"Type=Application\n"
                         u"Name="
        + desktopString(title) + u"\nComment=" + desktopString(title) + u"\nExec="
        + desktopExecArgument(programInfo.absoluteFilePath()) + u"\nPath="
        + desktopString(programInfo.absolutePath()) + u"\nTerminal=false\n";
    if (!saveFileAtomically(path, text.toUtf8(), error))
        return false;
    // Desktops start only launchers that are marked executable.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    return true;
}

// glibc holds on to freed memory for later allocations; this asks it to give unused pages back to
// the system. With other C libraries the call does nothing.
void returnFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace plat
