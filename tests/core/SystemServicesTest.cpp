/*
 * Runs the process, shell, file copy, shortcut, clock, INI and machine routines against the real
 * system and checks both the result and the error text handed back. Child processes are small
 * /bin/sh commands whose exit codes and output files give the evidence, and files live in
 * temporary directories that vanish with each test. The shell service and the environment
 * variables are process-wide, so the tests that change them put the old state back before they
 * end. Error strings are often preset to "old", which shows that a successful call empties them.
 */
#include "core/SystemServices.h"
#include "platform/Errors.h"
#include "platform/MessageService.h"
#include "platform/Process.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// The assertion returns from this helper only, not from the calling test, so after a failed open
// the test runs on with the failure recorded. The file is closed, and so flushed, when f goes out
// of scope.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Returns a marker text for a file that can't be opened, so a comparison tells a missing file from
// an empty one.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Sets environment variables for its lifetime.
class ScopedEnv {
public:
    void set(const char *name, const QString &value)
    {
        // The old value is read before it is overwritten. The flag is needed because qgetenv gives
        // an empty array both for an unset variable and for one set to nothing.
        m_saved.append({ name, qgetenv(name), qEnvironmentVariableIsSet(name) });
        qputenv(name, value.toLocal8Bit());
    }
    ~ScopedEnv()
    {
        // Restores from the last entry to the first. If one name was set twice, the list holds the
        // original value and then the first new one; walking backwards writes the original last,
        // so that is what remains.
        for (qsizetype i = m_saved.size() - 1; i >= 0; --i) {
            const Saved &s = m_saved.at(i);
            if (s.wasSet)
                qputenv(s.name, s.value);
            else
                qunsetenv(s.name);
        }
    }

private:
    struct Saved {
        // Only the pointer is kept, so the name must outlive this object. The callers pass string
        // literals.
        const char *name;
        QByteArray value;
        bool wasSet;
    };
    QList<Saved> m_saved;
};

// Records what the shell was asked to do.
struct RecordingShell : plat::ShellService {
    QStringList calls;
    // Arguments are joined with a bar, not a space, so that an argument holding a space can be
    // told from two arguments.
    bool open(const QString &target, const QStringList &arguments, QString &) override
    {
        calls.append(u"open " + target + u" [" + arguments.join(u'|') + u"]");
        return true;
    }
    bool openAndWait(const QString &target, const QStringList &arguments, QString &error) override
    {
        // Fails with a fixed text, which lets the test check that the service's error and result
        // reach the caller unchanged.
        calls.append(u"wait " + target + u" [" + arguments.join(u'|') + u"]");
        error = u"no such file"_s;
        return false;
    }
    bool showProperties(const QString &file, QString &) override
    {
        calls.append(u"properties " + file);
        return true;
    }
    bool showOnScreenKeyboard(QString &) override
    {
        calls.append(u"keyboard"_s);
        return true;
    }
};

} // namespace

TEST(SystemServices, RunAndWaitResultsAndErrorTexts)
{
    // The third command checks quoting twice over: the program name is itself in quotes, and the
    // escaped inner quotes must reach sh as real ones. If they were lost, test would get the wrong
    // words and exit with an error.
    struct Case {
        QString program;
        QString parameters;
        bool result;
        QString error;
    } cases[] = {
        { u"/bin/sh"_s, u"-c \"exit 0\""_s, true, QString() },
        { u"/bin/sh"_s, u"-c \"exit 3\""_s, false, u"CMD ERROR CODE:3"_s },
        { u"\"/bin/sh\""_s, u"-c \"test 'a b' = \\\"a b\\\"\""_s, true, QString() },
    };
    for (const Case &c : cases) {
        // A stale text would survive if a successful run left the string alone, so the cases with
        // an empty expected error also prove the clearing.
        QString error = u"old"_s;
        EXPECT_EQ(RunAndWait(c.program, c.parameters, error, false), c.result)
            << "RunAndWait(" << c.program.toStdString() << ", " << c.parameters.toStdString() << ")";
        EXPECT_EQ(error, c.error) << "RunAndWait(" << c.program.toStdString() << ", "
                                  << c.parameters.toStdString() << ")";
    }
}

TEST(SystemServices, RunAndWaitStartsNothingOverFiveHundredTwelveCharacters)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The limit is inclusive: 512 characters run, 513 are refused. Both lengths use the same
    // command, so only the length can make the difference.
    for (const int length : { 512, 513 }) {
        const QString marker = dir.filePath(QString::number(length));
        QString parameters = u"-c \"touch '" + marker + u"'\"";
        // Fills up with spaces behind the closing quote, which changes the length but not the
        // command that sh executes.
        parameters += QString(length - parameters.size(), u' ');
        ASSERT_EQ(parameters.size(), length);
        QString error;
        const bool ok = RunAndWait(u"/bin/sh"_s, parameters, error, true);
        EXPECT_EQ(ok, length == 512) << "RunAndWait(" << length << " characters)";
        // The return value alone could not show whether a process was started and then reported as
        // failed. The file made by touch does.
        EXPECT_EQ(QFile::exists(marker), length == 512) << "RunAndWait(" << length << " characters)";
        EXPECT_EQ(error, length == 512 ? QString() : u" 參數太長.大於512 "_s)
            << "RunAndWait(" << length << " characters)";
    }
}

TEST(SystemServices, AProgramThatDoesNotStartIsAFailure)
{
    QString error;
    EXPECT_FALSE(RunAndWait(u"/no/such/program"_s, u"x"_s, error, false));
    EXPECT_TRUE(error.startsWith(u"無法執行:/no/such/program "_s)) << error.toStdString();
    // The text must be longer than the prefix, meaning that a reason follows the program name.
    EXPECT_GT(error.size(), QString(u"無法執行:/no/such/program "_s).size());

    EXPECT_FALSE(RunInFolderAndWait(u"/no/such/program x"_s, QString(), error));
    EXPECT_TRUE(error.startsWith(u"無法執行:/no/such/program"_s)) << error.toStdString();

    // A failed start gives -1, while a program that ran gives its own exit code, here 3 and 0.
    // RunCommandWait thus returns a number where RunAndWait returns a flag and a text.
    EXPECT_EQ(RunCommandWait(u"/no/such/program x"_s, 1), -1);
    EXPECT_EQ(RunCommandWait(u"/bin/sh -c \"exit 3\""_s, 0), 3);
    EXPECT_EQ(RunCommandWait(u"/bin/sh -c \"exit 0\""_s, 0), 0);
}

TEST(SystemServices, RunInFolderAndWaitRunsInTheFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString before = QDir::currentPath();
    QString error = u"old"_s;
    // The output file has a relative name, so it turns up in the folder only if the child really
    // started there.
    EXPECT_TRUE(RunInFolderAndWait(u"/bin/sh -c \"pwd > here.txt; exit 0\""_s, dir.path(), error));
    EXPECT_EQ(error, QString());
    // The canonical path is compared because the temporary directory may be reached through a
    // symbolic link. Trimming removes the newline that pwd prints.
    EXPECT_EQ(QString::fromLocal8Bit(readFile(dir.filePath(u"here.txt"_s))).trimmed(),
        QDir(dir.path()).canonicalPath());
    // The folder must apply to the child alone; changing the directory of the whole process would
    // disturb relative paths elsewhere.
    EXPECT_EQ(QDir::currentPath(), before);

    EXPECT_FALSE(RunInFolderAndWait(u"/bin/sh -c \"exit 7\""_s, dir.path(), error));
    EXPECT_EQ(error, u"CMD ERROR CODE:7"_s);
}

TEST(SystemServices, ShellRoutinesHandTheirRequestsToTheShell)
{
    auto recorder = std::make_shared<RecordingShell>();
    // The recorder replaces the shell service for the whole process. Checks up to the restoring
    // call use EXPECT, since an ASSERT would leave the test early with the recorder still
    // installed.
    auto previous = plat::installShellService(recorder);
    QString error;
    // The parameter text is split before it reaches the service: the quoted part becomes one
    // argument without its quotes, giving "a b" and "c", recorded as "a b|c".
    EXPECT_FALSE(ShellOpenAndWait(u"/tmp/a.pdf"_s, u"\"a b\" c"_s, error));
    EXPECT_EQ(error, u"no such file"_s);
    ShellOpen(u"https://example.com/x?a=1"_s);
    ShowFileProperties(u"/tmp/a.pdf"_s);
    ShowTouchKeyboard(nullptr);
    // The recorder stays alive through the local shared pointer, so its list can still be read
    // after the previous service is back.
    plat::installShellService(previous);
    EXPECT_EQ(recorder->calls,
        (QStringList { u"wait /tmp/a.pdf [a b|c]"_s, u"open https://example.com/x?a=1 []"_s,
            u"properties /tmp/a.pdf"_s, u"keyboard"_s }));
}

TEST(SystemServices, CopyFileOverwriteReplacesTheTargetWhole)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString source = dir.filePath(u"src.txt"_s);
    const QString target = dir.filePath(u"out/target.txt"_s);
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"out"_s));
    writeFile(source, QByteArray(200000, 'n'));
    writeFile(target, "old contents that are longer than nothing");
    // A time well in the past, so a target stamped with the moment of copying would not match.
    const QDateTime stamp(QDate(2024, 3, 1), QTime(10, 20, 30));
    {
        // The inner scope closes the source before it is copied. The time is set after the last
        // write, which would otherwise change it again.
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(stamp, QFileDevice::FileModificationTime));
    }
    QFile::setPermissions(source, QFile::permissions(source) | QFileDevice::ExeOwner);

    EXPECT_TRUE(CopyFileOverwrite(source, target));
    EXPECT_EQ(readFile(target), QByteArray(200000, 'n'));
    EXPECT_EQ(QFileInfo(target).lastModified(), stamp);
    EXPECT_TRUE(QFile::permissions(target).testFlag(QFileDevice::ExeOwner));
    // Hidden files are listed too, so a temporary file left beside the target would show up.
    EXPECT_EQ(
        QDir(dir.filePath(u"out"_s)).entryList(QDir::Files | QDir::Hidden), QStringList { u"target.txt"_s });

    // A missing source must fail before the existing target is touched, which the next check
    // confirms. A missing target folder is a failure as well and isn't created.
    EXPECT_FALSE(CopyFileOverwrite(dir.filePath(u"missing.txt"_s), target));
    EXPECT_EQ(readFile(target), QByteArray(200000, 'n'));
    EXPECT_FALSE(CopyFileOverwrite(source, dir.filePath(u"no/folder.txt"_s)));
}

TEST(SystemServices, MoveFileByCopy)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString source = dir.filePath(u"media.txt"_s);
    const QString target = dir.filePath(u"done.txt"_s);
    writeFile(source, "new");
    // The old target is longer than the new text, so a copy that overwrote without truncating
    // would leave a tail behind.
    writeFile(target, "old and longer");
    QString error = u"old"_s;
    EXPECT_TRUE(MoveFileByCopy(source, target, error));
    EXPECT_EQ(error, QString());
    EXPECT_EQ(readFile(target), QByteArray("new"));
    EXPECT_FALSE(QFile::exists(source));

    // A failed copy names the files and gives the system's reason.
    EXPECT_FALSE(MoveFileByCopy(source, target, error));
    EXPECT_EQ(error,
        u"複製錯誤:" + source + u"->" + target + u" (cannot read " + source
            + u": No such file or directory)");
    EXPECT_EQ(readFile(target), QByteArray("new"));
}

TEST(SystemServices, CreateShortcutWritesTheStartMenuLauncherOnlyWhenAsked)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ScopedEnv env;
    env.set("HOME", dir.filePath(u"home"_s));
    env.set("XDG_CONFIG_HOME", dir.filePath(u"config"_s));
    env.set("XDG_DATA_HOME", dir.filePath(u"data"_s));
    const QString desktop = dir.filePath(u"home/Desktop"_s);
    const QString applications = dir.filePath(u"data/applications"_s);
    // These two must stop the test on failure, since the shortcuts would otherwise be written into
    // the real user's folders.
    ASSERT_EQ(plat::desktopFolder(), desktop);
    ASSERT_EQ(plat::applicationsFolder(), applications);
    ASSERT_TRUE(QDir().mkpath(desktop));

    EXPECT_TRUE(CreateShortcut(u"/opt/qn/vazedadazoV2"_s, u"營業稅"_s, QString()));
    EXPECT_EQ(QDir(desktop).entryList(QDir::Files), QStringList { u"營業稅.desktop"_s });
    EXPECT_FALSE(QFileInfo::exists(applications));

    // The backslash in the menu path separates folders: "QN\Tax" becomes QN/Tax under the
    // applications folder, which is created on the way. The desktop launcher from the first call
    // is already there and is no obstacle.
    EXPECT_TRUE(CreateShortcut(u"/opt/qn/vazedadazoV2"_s, u"營業稅"_s, u"QN\\Tax"_s));
    EXPECT_TRUE(QFileInfo::exists(applications + u"/QN/Tax/營業稅.desktop"));
    EXPECT_EQ(readFile(applications + u"/QN/Tax/營業稅.desktop"), readFile(desktop + u"/營業稅.desktop"));

    // Without a desktop folder the call fails; the folder isn't created for it.
    ASSERT_TRUE(QDir(desktop).removeRecursively());
    EXPECT_FALSE(CreateShortcut(u"/opt/qn/vazedadazoV2"_s, u"營業稅"_s, QString()));
}

TEST(SystemServices, SystemClockIsTakenAsUtcPlusEightAndNeverSet)
{
    // The wall-clock value is read as UTC+8 whatever zone the machine is in. Taking off eight
    // hours can cross a day, a year or a leap day: 2025-01-01 07:59 becomes 2024-12-31 23:59, and
    // 2024-03-01 02:30 becomes 02-29 18:30. Milliseconds are kept.
    struct Case {
        QDateTime local;
        QDateTime utc;
    } cases[] = {
        { QDateTime(QDate(2025, 1, 1), QTime(8, 0)),
            QDateTime(QDate(2025, 1, 1), QTime(0, 0), QTimeZone::utc()) },
        { QDateTime(QDate(2025, 1, 1), QTime(7, 59)),
            QDateTime(QDate(2024, 12, 31), QTime(23, 59), QTimeZone::utc()) },
        { QDateTime(QDate(2024, 3, 1), QTime(2, 30, 15, 250)),
            QDateTime(QDate(2024, 2, 29), QTime(18, 30, 15, 250), QTimeZone::utc()) },
    };
    for (const Case &c : cases)
        EXPECT_EQ(SystemClockUtc(c.local), c.utc)
            << "SystemClockUtc(" << c.local.toString().toStdString() << ")";
    EXPECT_FALSE(SetSystemClock(QDateTime(QDate(2025, 1, 1), QTime(8, 0))));
}

TEST(SystemServices, IniValuesAndAWriteErrorThatReachesTheCaller)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ini = dir.filePath(u"pos.ini"_s);
    EXPECT_EQ(ReadIniString(ini, u"POS"_s, u"PosID"_s, u"D"_s), u"D"_s);
    EXPECT_TRUE(WriteIniString(ini, u"POS"_s, u"PosID"_s, u"收銀01"_s));
    // Section and key are found in another letter case, and the Chinese text survives the round
    // trip through the file.
    EXPECT_EQ(ReadIniString(ini, u"pos"_s, u"posid"_s, u"D"_s), u"收銀01"_s);
    // A failed write is thrown, not returned as false, so callers have to be ready for the
    // exception.
    EXPECT_THROW(WriteIniString(dir.filePath(u"no/pos.ini"_s), u"POS"_s, u"PosID"_s, u"1"_s), plat::Error);
}

TEST(SystemServices, MachineFacts)
{
    EXPECT_EQ(GetTempFolder(), QDir::tempPath() + u'/');
    EXPECT_FALSE(GetComputerNameText().isEmpty());
    plat::ScopedHeadlessMessages boxes;
    // Starts at a value that is neither expected result, so the call must write the flags when
    // there is no connection too.
    unsigned flags = 99;
    const bool connected = IsInternetConnected(flags);
    EXPECT_EQ(flags, connected ? 2u : 0u);
    EXPECT_TRUE(boxes->recorded().isEmpty());
}
