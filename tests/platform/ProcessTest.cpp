/*
 * Exercises the process layer with real children, /bin/sh scripts and a program path that does not
 * exist, so it needs a Unix system. The pure text functions, which split, quote or mask, are
 * checked through tables whose failure messages show the input. Cases that touch files work in a
 * temporary folder, where a child leaves its findings for the test to read back after the child
 * ends. One case swaps the shell service that the whole process shares, and puts the earlier one
 * back so that later tests are not affected.
 */
#include "platform/Process.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace plat;

namespace {

// The ASSERT needs a void function and returns only from this helper: after a failed open the
// calling test goes on without a script.
void writeScript(const QString &path, const QByteArray &body)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n" + body);
    f.close();
    // The execute bits are added to the permissions the new file got; a file created through QFile
    // has none, and the script could not be started as a program.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
}

// A file that cannot be opened gives a marker, not an empty text, so a check for an empty file
// still fails when the child never made it.
QString textOrMissing(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : u"<missing>"_s;
}

} // namespace

TEST(Process, SplitCommandLineFollowsTheWindowsRules)
{
    // Backslashes are special only before a quote: in "a\\" the pair gives one backslash and the
    // quote closes the word, while a\\b keeps both. A doubled quote inside quotes gives one quote,
    // an empty pair gives an empty word, and quotes in mid-word join their text to it, so a"b c"d
    // is ab cd.
    struct Case {
        QString line;
        QStringList words;
    } cases[] = {
        { u"prog a  b"_s, { u"prog"_s, u"a"_s, u"b"_s } },
        { u"\"C:\\Program Files\\x.exe\" /A:db,u,p \"/R:a b\""_s,
            { u"C:\\Program Files\\x.exe"_s, u"/A:db,u,p"_s, u"/R:a b"_s } },
        { u"p \"a \"\"b\"\" c\""_s, { u"p"_s, u"a \"b\" c"_s } },
        { u"p a\\\"b"_s, { u"p"_s, u"a\"b"_s } },
        { u"p \"a\\\\\" b"_s, { u"p"_s, u"a\\"_s, u"b"_s } },
        { u"p a\\\\b C:\\dir\\ x"_s, { u"p"_s, u"a\\\\b"_s, u"C:\\dir\\"_s, u"x"_s } },
        { u"p \"\" x"_s, { u"p"_s, QString(), u"x"_s } },
        { u"p a\"b c\"d"_s, { u"p"_s, u"ab cd"_s } },
        { u"C:\\a\\b.exe"_s, { u"C:\\a\\b.exe"_s } },
        { u"   "_s, {} },
    };
    for (const Case &c : cases)
        EXPECT_EQ(splitCommandLine(c.line), c.words) << "splitCommandLine(" << c.line.toStdString() << ")";
}

TEST(Process, RunAndWaitReportsExitCodeStartFailureAndCrash)
{
    ProcessResult ok = runAndWait(u"/bin/sh"_s, { u"-c"_s, u"exit 0"_s });
    EXPECT_TRUE(ok.started);
    EXPECT_EQ(ok.exitCode, 0);

    ProcessResult three = runAndWait(u"/bin/sh"_s, { u"-c"_s, u"exit 3"_s });
    EXPECT_TRUE(three.started);
    EXPECT_EQ(three.exitCode, 3);

    ProcessResult missing = runAndWait(u"/no/such/program"_s, {});
    EXPECT_FALSE(missing.started);
    EXPECT_FALSE(missing.error.isEmpty());

    // The shell kills itself ($$ is its own process id), so it ends by a signal with no exit
    // status of its own. The code must still not be 0, or a caller that looks only at exitCode
    // would take the crash for success.
    ProcessResult killed = runAndWait(u"/bin/sh"_s, { u"-c"_s, u"kill -9 $$"_s });
    EXPECT_TRUE(killed.started);
    EXPECT_TRUE(killed.crashed);
    EXPECT_NE(killed.exitCode, 0);
}

TEST(Process, RunAndWaitGivesAnEmptyInputAndTheWorkingFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A child that reads its input must not wait forever.
    ProcessResult r = runAndWait(u"/bin/sh"_s, { u"-c"_s, u"cat > input.txt; pwd > here.txt"_s }, dir.path());
    EXPECT_EQ(r.exitCode, 0);
    // The shell creates input.txt before cat runs, so an empty file means that cat met the end of
    // its input at once. A null QString equals an empty one.
    EXPECT_EQ(textOrMissing(dir.filePath(u"input.txt"_s)), QString());
    EXPECT_EQ(textOrMissing(dir.filePath(u"here.txt"_s)).trimmed(), QDir(dir.path()).canonicalPath());
}

TEST(Process, StartDetachedReportsAFailedStart)
{
    QString error;
    EXPECT_FALSE(startDetached(u"/no/such/program"_s, {}, error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(Process, ShellOpenAndWaitRunsAnExecutableWithItsArguments)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString script = dir.filePath(u"job.sh"_s);
    // The sleep delays the output, so a call that returned before the script ended would find no
    // args.txt. printf repeats its format for each argument, which shows where one ends: a split
    // at the blank would give a|b|, and a shell reading the semicolon would cut c;d.
    writeScript(script, "sleep 0.2; printf '%s|' \"$@\" > \"$(dirname \"$0\")/args.txt\"\n");
    XdgShellService shellService;
    QString error;
    EXPECT_TRUE(shellService.openAndWait(script, { u"a b"_s, u"c;d"_s }, error)) << error.toStdString();
    EXPECT_EQ(textOrMissing(dir.filePath(u"args.txt"_s)), u"a b|c;d|"_s);
}

TEST(Process, InstallShellServiceReplacesAndRestores)
{
    struct Fake : ShellService {
        bool open(const QString &, const QStringList &, QString &) override { return true; }
        bool openAndWait(const QString &, const QStringList &, QString &) override { return true; }
        bool showProperties(const QString &, QString &) override { return true; }
        bool showOnScreenKeyboard(QString &) override { return true; }
    };
    auto fake = std::make_shared<Fake>();
    std::shared_ptr<ShellService> previous = installShellService(fake);
    EXPECT_EQ(&shell(), fake.get());
    // Installing null brings back the built-in service. The test holds no pointer to that one, so
    // it checks the type instead of the address.
    installShellService(nullptr);
    EXPECT_NE(dynamic_cast<XdgShellService *>(&shell()), nullptr);
    installShellService(previous);
}

TEST(Process, DesktopExecArgumentQuotesReservedCharacters)
{
    // Two layers of escaping meet here: quoting puts a backslash before $ or a quote, and the
    // desktop file's own string rules double that backslash, so a$b gets two. A percent sign
    // starts a field code in Exec and is doubled, but needs no quotes.
    struct Case {
        QString argument;
        QString expected;
    } cases[] = {
        { u"/opt/qn/vazedadazoV2"_s, u"/opt/qn/vazedadazoV2"_s },
        { u"/opt/my app/x"_s, u"\"/opt/my app/x\""_s },
        { u"/opt/a$b"_s, u"\"/opt/a\\\\$b\""_s },
        { u"/opt/a\"b"_s, u"\"/opt/a\\\\\"b\""_s },
        { u"/opt/100%"_s, u"/opt/100%%"_s },
    };
    for (const Case &c : cases)
        EXPECT_EQ(desktopExecArgument(c.argument), c.expected)
            << "desktopExecArgument(" << c.argument.toStdString() << ")";
}

TEST(Process, WriteDesktopEntryWritesALauncher)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString error;
    ASSERT_TRUE(writeDesktopEntry(dir.path(), u"/opt/my qn/vazedadazoV2"_s, u"營業稅系統"_s, error));
    const QString path = dir.filePath(u"營業稅系統.desktop"_s);
    // Only Exec is quoted for the blank in the folder name; Path takes the rest of its line as it
    // is.
    EXPECT_EQ(textOrMissing(path),
        u"[Desktop Entry]\nType=Application\nName=營業稅系統\nComment=營業稅系統\n"
        u"Exec=\"/opt/my qn/vazedadazoV2\"\nPath=/opt/my qn\nTerminal=false\n"_s);
    EXPECT_TRUE(QFile::permissions(path).testFlag(QFileDevice::ExeOwner));
    // Hidden files are listed too, so a temporary file left beside the launcher would fail this.
    EXPECT_EQ(
        QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { u"營業稅系統.desktop"_s });

    // A folder that does not exist is an error; it is not created.
    EXPECT_FALSE(writeDesktopEntry(dir.filePath(u"missing"_s), u"/opt/x"_s, u"T"_s, error));
    EXPECT_FALSE(error.isEmpty());
}

// Fields are counted from 0 after the prefix and parted by commas: in /A:DEMO,ADMIN,Secret field 2
// is Secret, and its six bytes become six stars. The length never changes, a later field such as
// M1 stays, and the prefix matches in either case but only with its colon, so /ADMIN is left
// alone.
TEST(Process, MaskArgumentFieldOverwritesOnlyThatFieldInPlace)
{
    struct Case {
        QByteArray in, out;
    } cases[] = {
        { "/A:DEMO,ADMIN,Secret", "/A:DEMO,ADMIN,******" },
        { "/a:DEMO,ADMIN,Pw,M1", "/a:DEMO,ADMIN,**,M1" },
        { "/A:DEMO,ADMIN,密", "/A:DEMO,ADMIN,***" }, // every byte of a UTF-8 character
        { "/A:DEMO,ADMIN,", "/A:DEMO,ADMIN," },
        { "/A:DEMO,ADMIN", "/A:DEMO,ADMIN" },
        { "/R:TAXPB88,EXECUTE,Secret", "/R:TAXPB88,EXECUTE,Secret" },
        { "/ADMIN,x,Secret", "/ADMIN,x,Secret" },
    };
    for (const Case &c : cases) {
        QByteArray program("vazedadazoV2"), argument(c.in);
        char *argv[] = { program.data(), argument.data(), nullptr };
        maskArgumentField(2, argv, "/A:", 2);
        EXPECT_EQ(QByteArray(argv[1]), c.out) << c.in.constData();
        EXPECT_EQ(argv[1], argument.data()); // the same bytes, not a copy
    }
    // The program's own name is never an argument to mask.
    QByteArray program("/A:x,y,z");
    char *argv[] = { program.data(), nullptr };
    EXPECT_EQ(maskArgumentField(1, argv, "/A:", 2), 0);
}
