// The program's start-up as a user meets it: the real program in an embedded
// installation made by the setup program, run without a screen. Every run must
// end (no dialog nobody can see) with its reason on standard error and an exit
// code that tells failure from success; the second-instance key of an installation.
#include "jobs/PeriodTurn.h"
#include "platform/db/Connection.h"
#include "platform/db/ConnectionString.h"
#include "shell/SingleInstance.h"
#include "support/DemoScale.h"
#include "support/SmallFileSystem.h"
#include "support/TestSupport.h"
#include "support/WaitBound.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QPair>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

const QString kPassword = u"Start-Pw1"_s;

struct ProgramRun {
    bool finished = false;
    int exitCode = -1;
    QString out, err;
};

class ProgramStart : public ::testing::Test {
protected:
    // An installation made by the setup program, with the program copied into
    // its BIN folder (the program finds its installation beside itself). The setup
    // runs once in the process; each test gets a copy of what it made, its system
    // database's link (the only text naming the folder) pointed at the copy.
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        const auto &[made, failed] = madeInstallation();
        ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
        QProcess copy;
        copy.setProcessChannelMode(QProcess::MergedChannels);
        copy.start(u"cp"_s, { u"-a"_s, made + u"/."_s, install() });
        ASSERT_TRUE(copy.waitForFinished(60000) && copy.exitCode() == 0) << copy.readAll().toStdString();
        const QString udl = install() + u"/BIN/SYS.UDL"_s;
        const QString link = plat::db::readUdl(udl);
        ASSERT_TRUE(link.contains(made)) << link.toStdString();
        ASSERT_TRUE(plat::db::writeUdl(udl, QString(link).replace(made, install())));
        ASSERT_TRUE(QFile::copy(QString::fromUtf8(QN_PROGRAM), install() + u"/BIN/vazedadazoV2"_s));
    }

    // The folder the setup program made its installation in, or why it could not.
    static const QPair<QString, QString> &madeInstallation()
    {
        static QTemporaryDir folder;
        static const QPair<QString, QString> made = []() -> QPair<QString, QString> {
            const QString install = folder.path() + u"/install"_s;
            QProcess setup;
            setup.setProcessEnvironment(environmentIn(folder.path(), false));
            setup.setProcessChannelMode(QProcess::MergedChannels);
            setup.start(QString::fromUtf8(QN_SETUP_PROGRAM), { install, qntest::sourcePath(u"sql"_s) });
            if (!folder.isValid() || !setup.waitForFinished(120000) || setup.exitCode() != 0)
                return { install, u"the setup program failed: "_s + QString::fromUtf8(setup.readAll()) };
            return { install, QString() };
        }();
        return made;
    }

    QProcessEnvironment environment() const { return environmentIn(root.path(), withoutDisplay); }
    static QProcessEnvironment environmentIn(const QString &xRoot, bool xWithoutDisplay)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QN_ADMIN_PASSWORD"_s, kPassword);
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        env.insert(u"XDG_CONFIG_HOME"_s, xRoot + u"/config"_s);
        if (xWithoutDisplay)
            for (const QString &name : { u"QT_QPA_PLATFORM"_s, u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s })
                env.remove(name);
        return env;
    }

    QString install() const { return root.path() + u"/install"_s; }
    // Waits (up to a minute) for a started program to be logged in: the after-login
    // step has registered the site parameters. False when it ended first.
    bool waitLoggedIn(const QProcess &process) const
    {
        plat::db::Connection company(
            u"Provider=SQLite;Data Source="_s + install() + u"/MyData/db;Initial Catalog=DEMO"_s);
        for (int waited = 0; waited < 60000 && process.state() == QProcess::Running; waited += 100) {
            QThread::msleep(100);
            if (company.select(u"SELECT COUNT(*) FROM CMSKB WHERE KB001='_QNSTK'"_s).rows[0][0].toInt() > 0)
                return true;
        }
        return false;
    }
    QString databaseFile(const QString &name) const { return install() + u"/MyData/db/"_s + name + u".db"_s; }
    // The count a query of one column gives, read on its own connection beside the program's.
    int countIn(const QString &xDatabase, const QString &xSql) const
    {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(databaseFile(xDatabase).toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_busy_timeout(db, 5000);
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db, xSql.toUtf8().constData(), -1, &stmt, nullptr);
        const int n = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : -1;
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        return n;
    }
    void execute(const QString &database, const QString &sql)
    {
        plat::db::Connection connection(
            u"Provider=SQLite;Data Source="_s + install() + u"/MyData/db;Initial Catalog="_s + database);
        connection.execute(sql);
    }

    // The program without a screen; a run that has not ended after a minute hangs.
    ProgramRun run(const QStringList &arguments, int waitMs = 60000)
    {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.start(install() + u"/BIN/vazedadazoV2"_s, arguments);
        ProgramRun result;
        result.finished = process.waitForFinished(waitMs);
        if (!result.finished) {
            process.kill();
            process.waitForFinished();
        }
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.out = QString::fromUtf8(process.readAllStandardOutput());
        result.err = QString::fromUtf8(process.readAllStandardError());
        return result;
    }

    // Runs the program; it must end with the code and the text on standard error.
    ProgramRun expectEnds(const QStringList &arguments, int code, const QString &errorText)
    {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        const ProgramRun result = run(arguments);
        EXPECT_TRUE(result.finished) << "still waiting after a minute";
        EXPECT_EQ(result.exitCode, code) << result.err.toStdString();
        EXPECT_TRUE(result.err.contains(errorText)) << result.err.toStdString();
        return result;
    }

    QTemporaryDir root;
    bool withoutDisplay = false; // no display and no platform chosen
};

// Whether the process catches xSignal (its handlers installed).
bool catchesSignal(pid_t xPid, int xSignal)
{
    const QByteArray status = qntest::fileBytes(u"/proc/"_s + QString::number(xPid) + u"/status"_s);
    const qsizetype at = status.indexOf("SigCgt:");
    return at >= 0
        && (status.mid(at + 7, status.indexOf('\n', at) - at - 7).trimmed().toULongLong(nullptr, 16)
               >> (xSignal - 1))
        & 1;
}

} // namespace

TEST_F(ProgramStart, WithoutAScreenNothingWaitsForAnAnswer)
{
    // The login dialog cannot be shown: the program says so and ends.
    expectEnds({}, 1, u"no screen for the login dialog"_s);

    // No display at all: the same.
    withoutDisplay = true;
    expectEnds({}, 1, u"no screen for the login dialog"_s);
    withoutDisplay = false;

    // "/?" needs neither a screen nor a login: the switches on standard output.
    const ProgramRun help = expectEnds({ u"/?"_s }, 0, QString());
    EXPECT_TRUE(help.out.contains(u"/R:prid,action,subaction,defaultvalue,\"sqlwhere\"\n"_s))
        << help.out.toStdString();
    EXPECT_TRUE(help.out.contains(u"/A : xDbname,xUserID,xUserPassword,menuid"_s)) << help.out.toStdString();

    // A failed automatic login.
    expectEnds({ u"/A:DEMO,ADMIN,wrong"_s }, 1, u"無法登入系統,可能是密碼或帳號錯誤!"_s);
    expectEnds({ u"/A:NOPE,ADMIN,"_s + kPassword }, 1, u"警告:找不到預設公司代號:NOPE"_s);

    // Logged in, but only the main window is left, which nobody can use without a screen.
    expectEnds({ u"/A:DEMO,ADMIN,"_s + kPassword }, 2, u"no screen for the main window"_s);

    // A called form that waits for its user is closed; given its action it runs and ends.
    expectEnds({ u"/A:DEMO,ADMIN,"_s + kPassword, u"/R:TAXPB82"_s }, 3,
        u"waits for a user and there is no screen"_s);
    // A run refused for a missing option ends with exit code 4, so a script can tell: the
    // refusal on standard error, the counts on standard output.
    const ProgramRun refused = expectEnds({ u"/A:DEMO,ADMIN,"_s + kPassword, u"/R:TAXPB82,EXECUTE"_s }, 4,
        u"TAXPB82: XXX 選擇發票日期 不可空白"_s);
    EXPECT_TRUE(refused.out.endsWith(u"TAXPB82: 成功 0 筆, 失敗 0 筆, 錯誤 1 個, 警告 0 個\n"_s))
        << refused.out.toStdString();
    // A run says what it did on standard output, its result lines and its counts last.
    const QString today = QDate::currentDate().toString(u"yyyyMMdd"_s);
    const ProgramRun executed = expectEnds(
        { u"/A:DEMO,ADMIN,"_s + kPassword, u"/R:TAXPB82,EXECUTE,,sp01="_s + today + u"～"_s + today }, 0,
        QString());
    EXPECT_FALSE(executed.err.contains(u"waits for a user"_s)) << executed.err.toStdString();
    EXPECT_TRUE(executed.out.contains(u"TAXPB82: 條件:"_s)) << executed.out.toStdString();
    EXPECT_TRUE(executed.out.endsWith(u"TAXPB82: 成功 1 筆, 失敗 0 筆, 錯誤 0 個, 警告 0 個\n"_s))
        << executed.out.toStdString();
}

// Another workstation registered a newer program file: a run nobody answers says so
// on standard error and in the message log, runs its job and ends by itself; no
// update starts.
TEST_F(ProgramStart, ANewerRegisteredProgramNeitherHoldsNorUpdatesAnUnattendedRun)
{
    execute(u"DEMO"_s, u"DELETE FROM CMSKB WHERE KB001='VAZEDADAZOV2'"_s);
    execute(u"DEMO"_s,
        u"INSERT INTO CMSKB (KB001,KB002,KB003,KB004) "
        u"VALUES ('VAZEDADAZOV2','2099/01/01 00:00:00','C','執行檔最新版本日期')"_s);
    const QString today = QDate::currentDate().toString(u"yyyyMMdd"_s);
    const ProgramRun executed = run(
        { u"/A:DEMO,ADMIN,"_s + kPassword, u"/R:TAXPB82,EXECUTE,,sp01="_s + today + u"～"_s + today }, 20000);
    EXPECT_TRUE(executed.finished) << "still running 20 s on: " << executed.err.toStdString();
    EXPECT_EQ(executed.exitCode, 0) << executed.err.toStdString();
    EXPECT_TRUE(executed.err.contains(u"執行檔最新版本日期:2099/01/01 00:00:00 比你電腦的還新"_s))
        << executed.err.toStdString();
    EXPECT_FALSE(executed.err.contains(u"確定要立刻"_s)) << executed.err.toStdString();
    EXPECT_TRUE(executed.out.endsWith(u"TAXPB82: 成功 1 筆, 失敗 0 筆, 錯誤 0 個, 警告 0 個\n"_s))
        << executed.out.toStdString();
    EXPECT_FALSE(QFile::exists(install() + u"/UPDATE.sh"_s));
    plat::db::Connection system(
        u"Provider=SQLite;Data Source="_s + install() + u"/MyData/db;Initial Catalog=DSCSYS"_s);
    EXPECT_EQ(system
                  .select(u"SELECT COUNT(*) FROM SYSMSG WHERE PROGID='MAINMENU' "
                          u"AND MESSAGE LIKE '%2099/01/01 00:00:00 比你電腦的還新%'"_s)
                  .rows[0][0]
                  .toInt(),
        1);
}

TEST_F(ProgramStart, CalledProgramThatIsNotBuiltEndsTheProgram)
{
    expectEnds({ u"/A:DEMO,ADMIN,"_s + kPassword, u"/R:POSPI09"_s }, 1, u"程式 POSPI09 尚未提供!"_s);
    expectEnds({ u"/A:DEMO,ADMIN,"_s + kPassword, u"/R:nosuch,EXECUTE"_s }, 1, u"程式 nosuch 尚未提供!"_s);
}

TEST_F(ProgramStart, MissingCompanyDatabaseStopsTheLogin)
{
    ASSERT_TRUE(QFile::remove(databaseFile(u"DEMO"_s)));
    const ProgramRun login = expectEnds({ u"/A:DEMO,ADMIN,"_s + kPassword }, 1,
        u"XXX 公司別資料庫連結失敗:DEMO ("_s + databaseFile(u"DEMO"_s) + u')');
    EXPECT_FALSE(login.err.contains(u"ADMMF"_s)) << login.err.toStdString();
}

TEST_F(ProgramStart, UserOutsideTheAllowedListIsToldAndTheProgramEnds)
{
    execute(u"DSCSYS"_s,
        u"INSERT INTO SYSUser (UserID,UserName,Password) VALUES ('U01','一號','pw1'),('U02','二號','pw2')"_s);
    execute(u"DEMO"_s, u"DELETE FROM CMSKB WHERE KB001='_LIMIT_VAZEDADAZOV2'"_s);
    execute(u"DEMO"_s,
        u"INSERT INTO CMSKB (KB001,KB002,KB003,KB004) VALUES ('_LIMIT_VAZEDADAZOV2','U02','C','')"_s);
    expectEnds({ u"/A:DEMO,U01,pw1"_s }, 1, u"使用者代碼:U01 未授權進入!請系統管理員設定."_s);
    // A user on the list gets in.
    expectEnds({ u"/A:DEMO,U02,pw2"_s }, 2, u"no screen for the main window"_s);
}

// A job run from the command line writes into the whole folder of its options,
// however long (264 characters), and counts what it wrote.
TEST_F(ProgramStart, AJobFromTheCommandLineWritesIntoTheWholeFolder)
{
    QString folder = root.path() + u"/a0401"_s;
    while (folder.size() < 264)
        folder += u'/' + QString(std::min<qsizetype>(60, 263 - folder.size()), u'd');
    ASSERT_EQ(folder.size(), 264);
    const QString today = QDate::currentDate().toString(u"yyyyMMdd"_s);
    const ProgramRun upload = run({ u"/A:DEMO,ADMIN,"_s + kPassword,
        u"/R:TAXPB88,EXECUTE,,sp01="_s + today + u"～"_s + today + u"||edPathXML="_s + folder });
    EXPECT_EQ(upload.exitCode, 0) << upload.err.toStdString();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 1) << upload.err.toStdString();
    // Nothing in a folder cut short on the way.
    QStringList all;
    QDirIterator it(root.path() + u"/a0401"_s, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        all << it.next();
    EXPECT_EQ(all.size(), 1);
    EXPECT_TRUE(all.value(0).startsWith(folder + u'/')) << all.value(0).toStdString();
}

// A job whose folder makes its result lines longer than their bound ends by itself:
// the lines are cut once, the upload is marked only where its file was written.
TEST_F(ProgramStart, AJobWhoseLinesPassTheirBoundEndsByItself)
{
    const auto uploaded = [this] {
        plat::db::Connection company(
            u"Provider=SQLite;Data Source="_s + install() + u"/MyData/db;Initial Catalog=DEMO"_s);
        return company.select(u"SELECT COUNT(*) FROM COPTG WHERE TG259='Y'"_s).rows[0][0].toInt();
    };
    const QString today = QDate::currentDate().toString(u"yyyyMMdd"_s);
    const auto longFolder = [this](int part) {
        QString folder = root.path() + u"/long"_s;
        while (folder.size() < 2600)
            folder += u'/' + QString(std::min<qsizetype>(part, 2599 - folder.size()), u'd');
        return folder;
    };
    struct Case {
        const char *name;
        QString folder;
        int exitCode;
        bool written;
    };
    const Case cases[] = { { "a folder that can be made", longFolder(200), 0, true },
        { "a folder whose name is too long to be made", longFolder(300), 4, false } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        execute(u"DEMO"_s, u"UPDATE COPTG SET TG259='N'"_s);
        const ProgramRun upload = run({ u"/A:DEMO,ADMIN,"_s + kPassword,
            u"/R:TAXPB88,EXECUTE,,sp01="_s + today + u"～"_s + today + u"||edPathXML="_s + c.folder });
        ASSERT_TRUE(upload.finished);
        EXPECT_EQ(upload.exitCode, c.exitCode) << upload.err.toStdString() << upload.out.toStdString();
        for (const QString &line : upload.out.split(u'\n'))
            EXPECT_LE(line.size(), 2100) << line.left(100).toStdString();
        const int files = QDir(c.folder).entryList(QDir::Files).size();
        EXPECT_EQ(files, c.written ? 1 : 0);
        EXPECT_EQ(uploaded() > 0, c.written) << upload.out.right(3000).toStdString();
        if (!c.written) {
            EXPECT_TRUE(upload.err.contains(u"XXX"_s)) << upload.err.right(3000).toStdString();
        }
    }
}

// An exception that leaves an event of a form is the program's handler's: the form's
// opening query failing (a column its condition names dropped) shows its box, writes
// its line in the error log, and the program goes on as without the failure: the form,
// which waits for a user, is closed for want of a screen and the run ends with code 3.
TEST_F(ProgramStart, AFormsFailingActionShowsItsBoxAndTheProgramGoesOn)
{
    // Straight through SQLite: the program's own statements are T-SQL, which cannot drop a column.
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(databaseFile(u"DEMO"_s)).constData(), &db), SQLITE_OK);
    const int dropped = sqlite3_exec(db, "ALTER TABLE TAXMC DROP COLUMN MC264", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    ASSERT_EQ(dropped, SQLITE_OK);
    const ProgramRun run = expectEnds(
        { u"/A:DEMO,ADMIN,"_s + kPassword, u"/R:TAXPI101"_s }, 3, u"vazedadazoV2: no such column: MC264\n"_s);
    EXPECT_TRUE(run.err.contains(u"折讓單作廢(TAXPI101): waits for a user and there is no screen"_s))
        << run.err.toStdString();
    QFile log(install() + u"/MyData/ERROR.TXT"_s);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().endsWith("==>no such column: MC264\r\n"));
}

// A user disabled from WA012 on ends the run at its "/A:" login with the reason.
TEST_F(ProgramStart, DisabledUserIsRefusedFromItsDateOn)
{
    execute(u"DSCSYS"_s, u"INSERT INTO SYSUser (UserID,UserName,Password) VALUES ('U01','一號','pw1')"_s);
    const QDate today = QDate::currentDate();
    for (const auto &[day, refused] :
        { std::pair { today.addDays(-1), true }, { today, true }, { today.addDays(1), false } }) {
        const QString wa012 = day.toString(u"yyyyMMdd"_s);
        execute(u"DSCSYS"_s, u"UPDATE SYSUser SET WA012='"_s + wa012 + u"' WHERE UserID='U01'"_s);
        if (refused)
            expectEnds({ u"/A:DEMO,U01,pw1"_s }, 1, u"此帳號已停用(停用日期:"_s + wa012 + u"),無法登入!"_s);
        else
            expectEnds({ u"/A:DEMO,U01,pw1"_s }, 2, u"no screen for the main window"_s);
    }
}

// The backup copies every user's password: a user without the right to it is
// refused, also from the command line; the administrator's copy is made.
TEST_F(ProgramStart, BackupNeedsItsRight)
{
    execute(u"DSCSYS"_s, u"INSERT INTO SYSUser (UserID,UserName,Password) VALUES ('U01','一號','pw1')"_s);
    const QString folder = root.path() + u"/copies"_s;
    const QString job = u"/R:UTYJB12,EXECUTE,,edPath="_s + folder;
    expectEnds({ u"/A:DEMO,U01,pw1"_s, job }, 4, u"無此程式權限:UTYJB12"_s);
    EXPECT_FALSE(QFileInfo::exists(folder));
    const ProgramRun admin = run({ u"/A:DEMO,ADMIN,"_s + kPassword, job });
    EXPECT_EQ(admin.exitCode, 0) << admin.err.toStdString();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 2);
}

// A settings file that stands but cannot be read (a pipe) stops every start at
// its refusal: the run ends at once with exit code 1 and says nothing after the
// refusal; nothing after it ran (no login, no database opened, no job, no log):
// every entry below the test's folder (the installation, its databases, the
// user's settings) stands as it was, its size and times unchanged, and none is new.
TEST_F(ProgramStart, AnUnreadableSettingsFileEndsTheRunAtItsRefusal)
{
    const QString ini = install() + u"/BIN/vazedadazoV2.INI"_s;
    ASSERT_TRUE(QFile::remove(ini));
    ASSERT_EQ(::mkfifo(QFile::encodeName(ini).constData(), 0600), 0);
    // Each entry's type, size, and change and modification times (nanoseconds).
    const auto entries = [this] {
        QMap<QString, QString> states;
        QDirIterator it(root.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
            QDirIterator::Subdirectories);
        for (QString path = root.path(); !path.isEmpty(); path = it.hasNext() ? it.next() : QString()) {
            struct stat st { };
            EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
            states.insert(path,
                u"%1 %2 bytes, modified %3.%4, changed %5.%6"_s.arg(st.st_mode, 0, 8)
                    .arg(st.st_size)
                    .arg(st.st_mtim.tv_sec)
                    .arg(st.st_mtim.tv_nsec, 9, 10, QLatin1Char('0'))
                    .arg(st.st_ctim.tv_sec)
                    .arg(st.st_ctim.tv_nsec, 9, 10, QLatin1Char('0')));
        }
        return states;
    };
    const QString today = QDate::currentDate().toString(u"yyyyMMdd"_s);
    const QString refusal = u"vazedadazoV2: 錯誤:無法讀取設定檔 "_s + ini + u": not a regular file\n"_s;
    for (const QStringList &arguments : { QStringList {}, QStringList { u"/A:DEMO,ADMIN,"_s + kPassword },
             QStringList { u"/A:DEMO,ADMIN,"_s + kPassword,
                 u"/R:TAXPB88,EXECUTE,,sp01="_s + today + u"～"_s + today + u"||edPathXML="_s + root.path()
                     + u"/a0401"_s } }) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        const QMap<QString, QString> before = entries();
        const ProgramRun refused = run(arguments, 15000); // a refusal, not a wait on the pipe
        EXPECT_TRUE(refused.finished);
        EXPECT_EQ(refused.exitCode, 1) << refused.err.toStdString();
        EXPECT_TRUE(refused.err.endsWith(refusal)) << refused.err.toStdString();
        EXPECT_EQ(refused.err.count(u"vazedadazoV2: "_s), 1) << refused.err.toStdString();
        EXPECT_EQ(refused.out, QString());
        const QMap<QString, QString> after = entries();
        QStringList changed;
        for (auto at = after.cbegin(); at != after.cend(); ++at)
            if (before.value(at.key()) != at.value())
                changed << at.key() + u": "_s + before.value(at.key(), u"(new)"_s) + u" -> "_s + at.value();
        for (auto at = before.cbegin(); at != before.cend(); ++at)
            if (!after.contains(at.key()))
                changed << at.key() + u": gone"_s;
        EXPECT_TRUE(changed.isEmpty()) << changed.join(u'\n').toStdString();
    }
}

// The password of "/A:" is gone from the process's own argument list, which
// every local account reads, while the program runs on after its login.
TEST_F(ProgramStart, PasswordLeavesTheProcessList)
{
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(
        install() + u"/BIN/vazedadazoV2_SCH"_s, { u"/A:DEMO,ADMIN,"_s + kPassword, u"/R:VARIVOVAZODE"_s });
    ASSERT_TRUE(process.waitForStarted(10000));
    const bool loggedIn = waitLoggedIn(process);
    ASSERT_TRUE(loggedIn) << process.readAllStandardError().constData();
    ASSERT_EQ(process.state(), QProcess::Running);
    const QByteArray commandLine
        = qntest::fileBytes(u"/proc/"_s + QString::number(process.processId()) + u"/cmdline"_s);
    process.kill();
    process.waitForFinished(5000);
    EXPECT_TRUE(commandLine.contains("/A:DEMO,ADMIN,")) << commandLine.constData();
    EXPECT_FALSE(commandLine.contains(kPassword.toUtf8())) << commandLine.constData();
}

// The dispatcher's program, idle in its form (a modal loop before the program's own): one
// scheduler's stop (SIGTERM), a closed terminal (SIGHUP) or Ctrl+C ends it within seconds,
// with 128 plus the signal. Past the bound the test kills it.
TEST_F(ProgramStart, TheIdleDispatcherEndsOnOneSignal)
{
    for (const int signal : { SIGTERM, SIGHUP, SIGINT }) {
        SCOPED_TRACE(signal);
        QProcess process;
        process.setProcessEnvironment(environment());
        process.start(install() + u"/BIN/vazedadazoV2_SCH"_s,
            { u"/A:DEMO,ADMIN,"_s + kPassword, u"/R:VARIVOVAZODE"_s });
        ASSERT_TRUE(process.waitForStarted(10000));
        const pid_t pid = pid_t(process.processId());
        // Once it catches the signal (its handlers installed), and a moment on into its form.
        const auto catches = [pid, signal] { return catchesSignal(pid, signal); };
        for (int waited = 0; waited < 30000 && process.state() == QProcess::Running && !catches();
             waited += 20)
            QThread::msleep(20);
        ASSERT_TRUE(catches()) << process.readAllStandardError().constData();
        const bool loggedIn = waitLoggedIn(process);
        ASSERT_TRUE(loggedIn) << process.readAllStandardError().constData();
        QThread::msleep(1000);
        ::kill(pid, signal);
        qntest::WaitBound bound("the dispatcher's end after one signal", 20, [pid] { ::kill(pid, SIGKILL); });
        process.waitForFinished(-1);
        bound.done();
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 128 + signal) << process.readAllStandardError().constData();
    }
}

namespace {

// A screen of its own for the program (Xvfb): the program shows its windows and boxes
// as on a workstation.
class VirtualScreen {
public:
    VirtualScreen()
    {
        m_server.start(u"Xvfb"_s,
            { u"-displayfd"_s, u"1"_s, u"-nolisten"_s, u"tcp"_s, u"-screen"_s, u"0"_s, u"1024x768x24"_s });
        QString error;
        const QByteArray number = qntest::helperFirstLine(m_server, &error);
        EXPECT_FALSE(number.isEmpty())
            << "Xvfb gave no display: " << error.toStdString() << m_server.readAllStandardError().constData();
        m_display = u':' + QString::fromLatin1(number);
    }
    ~VirtualScreen()
    {
        m_server.terminate();
        if (!m_server.waitForFinished(10000)) {
            m_server.kill();
            m_server.waitForFinished();
        }
    }
    VirtualScreen(const VirtualScreen &) = delete;
    VirtualScreen &operator=(const VirtualScreen &) = delete;
    // xEnvironment with the program on this screen.
    QProcessEnvironment on(QProcessEnvironment xEnvironment) const
    {
        xEnvironment.remove(u"QT_QPA_PLATFORM"_s);
        xEnvironment.remove(u"WAYLAND_DISPLAY"_s);
        xEnvironment.insert(u"DISPLAY"_s, m_display);
        return xEnvironment;
    }

private:
    QProcess m_server;
    QString m_display;
};

// Whether the process stands stopped (SIGSTOP).
bool standsStopped(pid_t xPid)
{
    const QByteArray stat = qntest::fileBytes(u"/proc/"_s + QString::number(xPid) + u"/stat"_s);
    const qsizetype after = stat.lastIndexOf(')');
    return after >= 0 && stat.mid(after + 2, 1) == "T";
}

} // namespace

// The exit code tells a scheduler what happened. A run of "/R:" that ended well keeps its
// 0 when a SIGTERM lands before the program has ended (the program held there by the
// test); a signal at the login dialog (on a screen of its own) ends the program with 128
// plus the signal.
TEST_F(ProgramStart, ASignalAfterTheRunKeepsItsCodeAndOneAtTheLoginGives128PlusIt)
{
    {
        const QString today = QDate::currentDate().toString(u"yyyyMMdd"_s);
        QProcess process;
        QProcessEnvironment env = environment();
        env.insert(u"QN_STOP_AFTER_RUN"_s, u"1"_s);
        process.setProcessEnvironment(env);
        process.start(install() + u"/BIN/vazedadazoV2"_s,
            { u"/A:DEMO,ADMIN,"_s + kPassword,
                u"/R:TAXPB88,EXECUTE,,sp01="_s + today + u"～"_s + today + u"||edPathXML="_s + root.path()
                    + u"/a0401"_s });
        ASSERT_TRUE(process.waitForStarted(10000));
        const pid_t pid = pid_t(process.processId());
        qntest::WaitBound bound(
            "the run's end and the program's after the signal", 60, [pid] { ::kill(pid, SIGKILL); });
        while (process.state() == QProcess::Running && !standsStopped(pid) && !bound.passed())
            QThread::msleep(20);
        ASSERT_TRUE(standsStopped(pid)) << process.readAllStandardError().constData();
        ::kill(pid, SIGTERM);
        ::kill(pid, SIGCONT);
        process.waitForFinished(-1);
        bound.done();
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        EXPECT_TRUE(out.contains(u"TAXPB88: 成功 1 筆, 失敗 0 筆, 錯誤 0 個"_s)) << out.toStdString();
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
    }
    const VirtualScreen screen;
    for (const int signal : { SIGTERM, SIGINT }) {
        SCOPED_TRACE(signal);
        QProcess process;
        process.setProcessEnvironment(screen.on(environment()));
        process.start(install() + u"/BIN/vazedadazoV2"_s, {});
        ASSERT_TRUE(process.waitForStarted(10000));
        const pid_t pid = pid_t(process.processId());
        qntest::WaitBound bound(
            "the program's end after one signal at its login", 60, [pid] { ::kill(pid, SIGKILL); });
        while (process.state() == QProcess::Running && !catchesSignal(pid, signal) && !bound.passed())
            QThread::msleep(20);
        ASSERT_TRUE(catchesSignal(pid, signal)) << process.readAllStandardError().constData();
        // A moment on into its login dialog.
        process.waitForFinished(1500);
        ASSERT_EQ(process.state(), QProcess::Running) << process.readAllStandardError().constData();
        ::kill(pid, signal);
        process.waitForFinished(-1);
        bound.done();
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 128 + signal) << process.readAllStandardError().constData();
    }
}

// A "/R:" run on a screen of its own shows its refusal box over a month marked
// half made: one SIGTERM closes the box as its cancel would, the run ends refused and the
// program ends within seconds with the run's own code. Past the bound the test kills it.
TEST_F(ProgramStart, ASignalClosesABoxShownWithinARunAndTheProgramEnds)
{
    const QDate today = QDate::currentDate();
    const QString month = today.toString(u"yyyyMM"_s);
    const QString shown = QString::number(today.year() - 1911) + u'/' + today.toString(u"MM"_s);
    execute(u"DEMO"_s,
        u"INSERT INTO TAXMCRUN (JOB,MC001,FIRSTM,LASTM,STARTED,HOSTNAME) VALUES ('TAXPB02','DEMO','"_s + month
            + u"','"_s + month + u"','2024-01-01 00:00:00','other')"_s);
    const VirtualScreen screen;
    QProcess process;
    process.setProcessEnvironment(screen.on(environment()));
    process.start(install() + u"/BIN/vazedadazoV2"_s,
        { u"/A:DEMO,ADMIN,"_s + kPassword,
            u"/R:TAXPB03,EXECUTE,,ed13=DEMO||sp02="_s + shown + u"～"_s + shown });
    ASSERT_TRUE(process.waitForStarted(10000));
    const pid_t pid = pid_t(process.processId());
    ASSERT_TRUE(waitLoggedIn(process)) << process.readAllStandardError().constData();
    // A moment on into the run's box.
    process.waitForFinished(2000);
    ASSERT_EQ(process.state(), QProcess::Running) << process.readAllStandardError().constData();
    QElapsedTimer sinceSignal;
    sinceSignal.start();
    ::kill(pid, SIGTERM);
    qntest::WaitBound bound(
        "the program's end after one signal with a box open", 20, [pid] { ::kill(pid, SIGKILL); });
    process.waitForFinished(-1);
    bound.done();
    std::printf("the program ended %lld ms after the signal\n", sinceSignal.elapsed());
    const QString told = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 4) << told.toStdString();
    EXPECT_TRUE(told.contains(u"請先重新執行 TAXPB02"_s)) << told.toStdString();
}

// The dispatcher's program running a row of TAXPB02 over a month of many documents, told to
// end by one SIGTERM midway (the process held as the test finds the row midway): the row
// ends as stopped, its result naming the signal and its month left marked, and the program
// ends within seconds with 128 plus the signal. Past the bound the test kills it.
TEST_F(ProgramStart, TheDispatcherEndsOnOneSignalMidRow)
{
    const QString month = qntest::multiply(databaseFile(u"DEMO"_s), 1, 1);
    const QDate first = QDate::fromString(month + u"01"_s, u"yyyyMMdd"_s);
    const QString shown = QString::number(first.year() - 1911) + u'/' + first.toString(u"MM"_s);
    plat::db::Connection system(
        u"Provider=SQLite;Data Source="_s + install() + u"/MyData/db;Initial Catalog=DSCSYS"_s);
    system.execute(
        u"INSERT INTO SYSKA (KA001,KA002,KA003,KA004,KA005,KA006,KA007,KA008,KA011,KA012,KA013,KA014,"
        u"KA017,KA018) VALUES ('"_s
        + QDate::currentDate().toString(u"yyyyMMdd"_s)
        + u"','0000','DEMO','TAXPB02','等待中',0,'批次','ADMIN','',0,0,'sp02="_s + shown + u"～"_s + shown
        + u"||ed03=DEMO',0,0)"_s);
    const auto count
        = [this](const QString &xDatabase, const QString &xSql) { return countIn(xDatabase, xSql); };
    const QString marked = u"SELECT COUNT(DISTINCT FIRSTM) FROM TAXMCRUN WHERE JOB='TAXPB02'"_s;
    const QString written = u"SELECT COUNT(*) FROM TAXMC WHERE MC002='"_s + month
        + u"' AND MC003 IS NULL AND MC004 LIKE '3%'"_s;
    const QString running = u"SELECT COUNT(*) FROM SYSKA WHERE KA004='TAXPB02' AND KA006=1"_s;
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(
        install() + u"/BIN/vazedadazoV2_SCH"_s, { u"/A:DEMO,ADMIN,"_s + kPassword, u"/R:VARIVOVAZODE"_s });
    ASSERT_TRUE(process.waitForStarted(10000));
    const pid_t pid = pid_t(process.processId());
    // The row runs at the dispatcher's first tick (10 s): held once it has written some documents.
    QElapsedTimer waited;
    waited.start();
    while ((count(u"DEMO"_s, marked) < 1 || count(u"DEMO"_s, written) < 300)
        && process.state() == QProcess::Running && waited.elapsed() < 60000)
        QThread::msleep(20);
    ::kill(pid, SIGSTOP);
    const bool midway = process.state() == QProcess::Running && count(u"DEMO"_s, marked) == 1
        && count(u"DSCSYS"_s, running) == 1;
    ::kill(pid, midway ? SIGTERM : SIGKILL);
    ::kill(pid, SIGCONT);
    ASSERT_TRUE(midway) << "the row was not found running midway";
    qntest::WaitBound bound(
        "the dispatcher's end after one signal midway through a row", 30, [pid] { ::kill(pid, SIGKILL); });
    process.waitForFinished(-1);
    bound.done();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 128 + SIGTERM) << process.readAllStandardError().constData();
    const plat::db::Rows row = system.select(u"SELECT KA006,KA011 FROM SYSKA WHERE KA004='TAXPB02'"_s);
    ASSERT_EQ(row.rows.size(), 1);
    EXPECT_EQ(row.rows[0][0].toInt(), 9);
    EXPECT_TRUE(row.rows[0][1].toString().contains(u"收到 SIGTERM 信號, 中斷執行!"_s))
        << row.rows[0][1].toString().toStdString();
    EXPECT_EQ(count(u"DEMO"_s, marked), 1);
}

// A "/R:" run kept waiting for another run's turn over its month says so on its output as the
// wait begins, once (the closing print of its result leaves the line out), and gives up at the
// site's limit with exit code 4.
TEST_F(ProgramStart, AnUnattendedWaitIsToldOnceAndEndsAtItsLimit)
{
    execute(u"DEMO"_s, u"INSERT INTO CMSKB (KB001,KB002,KB003) VALUES ('_UNATTENDED_WAIT_SEC','1','N')"_s);
    const QDate today = QDate::currentDate();
    plat::db::Connection company(
        u"Provider=SQLite;Data Source="_s + install() + u"/MyData/db;Initial Catalog=DEMO"_s);
    PeriodTurn other(company, u"DEMO"_s);
    int otherRun = 0;
    const QString month = today.toString(u"yyyyMM"_s);
    ASSERT_TRUE(
        other.tryTake(&otherRun, u"TAXPB02"_s, {}, VoucherPeriod::over(VoucherUse::Rewrites, month, month)));
    const QString shown = QString::number(today.year() - 1911) + u'/' + today.toString(u"MM"_s);
    const ProgramRun waited = run({ u"/A:DEMO,ADMIN,"_s + kPassword,
                                      u"/R:TAXPB03,EXECUTE,,ed13=DEMO||sp02="_s + shown + u"～"_s + shown },
        30000);
    ASSERT_TRUE(waited.finished) << "the wait did not end at its limit";
    EXPECT_EQ(waited.exitCode, 4) << waited.err.toStdString();
    const QString line = u"TAXPB03: 另一個 TAXPB02 正在執行同期間("_s + month
        + u" 申報公司 DEMO)的資料, 等待其結束後再執行...(最多等待 1 秒)"_s;
    EXPECT_EQ(waited.out.count(line), 1) << waited.out.toStdString();
    EXPECT_TRUE(waited.err.contains(u"等待 TAXPB02 結束已 1 秒, 放棄執行!"_s)) << waited.err.toStdString();
}

// A mark another company's run left years ago holds none of this company's jobs of this
// month: the cashier and sales returns' allowances and an allowance upload end as they do
// without it.
TEST_F(ProgramStart, AStaleMarkOfAnotherCompanyHoldsNoJobOfThisMonth)
{
    execute(u"DEMO"_s,
        u"INSERT INTO TAXMCRUN (JOB,MC001,FIRSTM,LASTM) VALUES ('TAXPB02','S001','201901','201901')"_s);
    const QString today = QDate::currentDate().toString(u"yyyyMMdd"_s);
    const QString days = today + u"～"_s + today;
    const QStringList jobs { u"TAXPB111,EXECUTE,,sp01="_s + days, u"TAXPB115,EXECUTE,,sp01="_s + days,
        u"TAXPB100,EXECUTE,,rgMC007="_s + days + u"||edPathXML="_s + root.path() + u"/b0401"_s };
    for (const QString &job : jobs) {
        SCOPED_TRACE(job.toStdString());
        const ProgramRun ran = run({ u"/A:DEMO,ADMIN,"_s + kPassword, u"/R:"_s + job });
        ASSERT_TRUE(ran.finished);
        EXPECT_EQ(ran.exitCode, 0) << ran.err.toStdString() << ran.out.toStdString();
        EXPECT_FALSE(QString(ran.out + ran.err).contains(u"尚未產生完成"_s)) << ran.err.toStdString();
    }
}

// Nor is it readable at the start: stopped at its first step, the program's
// argument list shows no password, and the login still takes it.
TEST_F(ProgramStart, PasswordIsBlankedFirstThing)
{
    QProcess process;
    QProcessEnvironment env = environment();
    env.insert(u"QN_STOP_AFTER_ARGUMENTS"_s, u"1"_s);
    process.setProcessEnvironment(env);
    process.start(
        install() + u"/BIN/vazedadazoV2_SCH"_s, { u"/A:DEMO,ADMIN,"_s + kPassword, u"/R:VARIVOVAZODE"_s });
    ASSERT_TRUE(process.waitForStarted(10000));
    const QString proc = u"/proc/"_s + QString::number(process.processId());
    // "T": stopped by its own signal.
    bool stopped = false;
    for (int waited = 0; waited < 30000 && !stopped; waited += 10) {
        const QByteArray stat = qntest::fileBytes(proc + u"/stat"_s);
        stopped = stat.mid(stat.lastIndexOf(')') + 2, 1) == "T";
        if (!stopped)
            QThread::msleep(10);
    }
    ASSERT_TRUE(stopped);
    const QByteArray commandLine = qntest::fileBytes(proc + u"/cmdline"_s);
    ::kill(pid_t(process.processId()), SIGCONT);
    EXPECT_TRUE(commandLine.contains("/A:DEMO,ADMIN,*")) << commandLine.constData();
    EXPECT_FALSE(commandLine.contains(kPassword.toUtf8())) << commandLine.constData();
    // The program's own copy logs in.
    const bool loggedIn = waitLoggedIn(process);
    process.kill();
    process.waitForFinished(5000);
    EXPECT_TRUE(loggedIn) << process.readAllStandardError().constData();
}

// The installation on a small file system of its own: a full disk ends a run with
// a non-zero exit code and the database's reason, never a crash.
using ProgramStartOnAFullDisk = qntest::OnSmallFileSystem<ProgramStart>;

TEST_F(ProgramStartOnAFullDisk, AJobEndsNonZeroWithTheReason)
{
    const QString today = QDate::currentDate().toString(u"yyyyMMdd"_s);
    const QStringList upload { u"/A:DEMO,ADMIN,"_s + kPassword,
        u"/R:TAXPB88,EXECUTE,,sp01="_s + today + u"～"_s + today + u"||edPathXML="_s + root.path()
            + u"/a0401"_s };
    // Room for the login, not for what it and the job write.
    disk->fill(128);
    const ProgramRun nearlyFull = run(upload);
    EXPECT_TRUE(nearlyFull.finished);
    EXPECT_GT(nearlyFull.exitCode, 0) << nearlyFull.err.toStdString();
    EXPECT_TRUE(nearlyFull.err.contains(u"database or disk is full"_s)) << nearlyFull.err.toStdString();
    // No room at all: the database does not open, and the message says so.
    disk->makeRoom();
    disk->fill();
    const ProgramRun full = run(upload);
    EXPECT_TRUE(full.finished);
    EXPECT_GT(full.exitCode, 0) << full.err.toStdString();
    disk->makeRoom();
    const ProgramRun room = run(upload);
    EXPECT_EQ(room.exitCode, 0) << room.err.toStdString();
    EXPECT_EQ(QDir(root.path() + u"/a0401"_s).entryList(QDir::Files).size(), 1);
}

TEST(SingleInstanceKey, OnePerUserAndInstallation)
{
    QTemporaryDir root;
    ASSERT_TRUE(QDir().mkpath(root.path() + u"/a/BIN"_s) && QDir().mkpath(root.path() + u"/b/BIN"_s));
    const QString a = SingleInstance::InstallationKey(u"vazedadazoV2"_s, root.path() + u"/a"_s);
    const QString b = SingleInstance::InstallationKey(u"vazedadazoV2"_s, root.path() + u"/b"_s);
    // The same installation however its folder is written.
    EXPECT_EQ(SingleInstance::InstallationKey(u"vazedadazoV2"_s, root.path() + u"/a/BIN/../"_s), a);

    SingleInstance first(a);
    ASSERT_TRUE(first.listen([] {}));
    EXPECT_TRUE(SingleInstance(a).otherRunning());
    EXPECT_FALSE(SingleInstance(b).otherRunning());

    // The login name's variable does not decide who the user is.
    const QByteArray saved = qgetenv("USER");
    qputenv("USER", "");
    const QString emptyUser = SingleInstance(a).serverName();
    qputenv("USER", "someone-else");
    const QString otherUser = SingleInstance(a).serverName();
    qputenv("USER", saved);
    EXPECT_EQ(emptyUser, first.serverName());
    EXPECT_EQ(otherUser, first.serverName());
}

// A "/R:" run of TAXPB02 killed midway over a month of many documents leaves the month
// marked: TAXPB03 over it is refused. A scheduler's stop (SIGTERM) to the next: the run ends as a stop
// between two documents, its result naming the signal (on its output and in the message log) and exit code 4;
// no document is half written. The month stands marked: TAXPB03's media file and TAXPB06's return over it are
// refused naming the month, the company and TAXPB02, and write nothing; the reruns of TAXPB02 company by
// company clear each company's mark, and TAXPB03 then makes DEMO's file.
TEST_F(ProgramStart, ASignalledRunStopsWithItsRecordAndItsMonthRefusesOutputsUntilTheRerun)
{
    const QString month = qntest::multiply(databaseFile(u"DEMO"_s), 1, 1);
    const QDate first = QDate::fromString(month + u"01"_s, u"yyyyMMdd"_s);
    // As the demo's date style shows months (the Republic's years).
    const auto shown = [](const QDate &date) -> QString {
        return QString::number(date.year() - 1911) + u'/' + date.toString(u"MM"_s);
    };
    const QString login = u"/A:DEMO,ADMIN,"_s + kPassword;
    const QString pb02
        = u"/R:TAXPB02,EXECUTE,,sp02="_s + shown(first) + u"～"_s + shown(first) + u"||ed03=DEMO"_s;
    const QString pb03 = u"/R:TAXPB03,EXECUTE,,ed13=DEMO||sp02="_s + shown(first) + u"～"_s + shown(first);
    const QDate start = first.month() % 2 ? first : first.addMonths(-1);
    const QString pb06 = u"/R:TAXPB06,EXECUTE,,me02="_s + shown(start) + u"||ed04=DEMO||ed08=SIGNAL.TET"_s;
    const auto count = [this](const QString &xSql) { return countIn(u"DEMO"_s, xSql); };
    // TAXPB02's own vouchers of the month (the demo's earlier ones are a few).
    const QString written = u"SELECT COUNT(*) FROM TAXMC WHERE MC002='"_s + month
        + u"' AND MC003 IS NULL AND MC004 LIKE '3%'"_s;
    const QString marked
        = u"SELECT COUNT(DISTINCT FIRSTM) FROM TAXMCRUN WHERE JOB='TAXPB02' AND FIRSTM='"_s + month + u"'"_s;

    // The vouchers of a whole run.
    const ProgramRun clean = run({ login, pb02 });
    ASSERT_EQ(clean.exitCode, 0) << clean.err.toStdString();
    const int whole = count(written);
    ASSERT_GT(whole, 1000);

    // TAXPB02 started, ended by xSignal once some groups of documents are written, not all:
    // the run is held (SIGSTOP) as the test finds them, so it cannot reach its end before the
    // signal; one held too late (far on, a busy machine) is killed and started again.
    const auto endMidway = [&](QProcess &xRun, int xSignal) {
        for (int attempt = 1;; ++attempt) {
            xRun.setProcessEnvironment(environment());
            xRun.start(install() + u"/BIN/vazedadazoV2"_s, { login, pb02 });
            ASSERT_TRUE(xRun.waitForStarted());
            QElapsedTimer waited;
            waited.start();
            // After a killed run: its vouchers go first.
            bool deleted = count(written) < 300;
            while ((!deleted || count(marked) < 1 || count(written) < 300)
                && xRun.state() == QProcess::Running && waited.elapsed() < 60000) {
                QThread::msleep(20);
                deleted = deleted || count(written) < 300;
            }
            ::kill(pid_t(xRun.processId()), SIGSTOP);
            const bool midway
                = xRun.state() == QProcess::Running && count(marked) == 1 && count(written) < whole - 50;
            if (midway || attempt == 3) {
                ::kill(pid_t(xRun.processId()), midway ? xSignal : SIGKILL);
                ::kill(pid_t(xRun.processId()), SIGCONT);
                ASSERT_TRUE(midway) << "the run reached its end before it was held, three times";
                return;
            }
            ::kill(pid_t(xRun.processId()), SIGKILL);
            ::kill(pid_t(xRun.processId()), SIGCONT);
            ASSERT_TRUE(xRun.waitForFinished(30000));
        }
    };
    // Killed: the month stays marked and refuses TAXPB03.
    {
        QProcess killed;
        endMidway(killed, SIGKILL);
        ASSERT_TRUE(killed.waitForFinished(30000));
        EXPECT_EQ(count(marked), 1);
        const ProgramRun refused = run({ login, pb03 });
        EXPECT_EQ(refused.exitCode, 4) << refused.err.toStdString();
        EXPECT_TRUE(refused.err.contains(u"請先重新執行 TAXPB02"_s)) << refused.err.toStdString();
    }
    QProcess stopped;
    endMidway(stopped, SIGTERM);
    ASSERT_TRUE(stopped.waitForFinished(30000)) << "the signal did not end the run";
    EXPECT_EQ(stopped.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(stopped.exitCode(), 4);
    const QString told = QString::fromUtf8(stopped.readAllStandardOutput() + stopped.readAllStandardError());
    EXPECT_TRUE(told.contains(u"收到 SIGTERM 信號, 中斷執行!"_s)) << told.right(2000).toStdString();
    plat::db::Connection system(
        u"Provider=SQLite;Data Source="_s + install() + u"/MyData/db;Initial Catalog=DSCSYS"_s);
    // (A run started again by endMidway may have reached its end first: its row says nothing of a signal.)
    const plat::db::Rows log
        = system.select(u"SELECT MESSAGE FROM SYSMSG WHERE PROGID='TAXPB02' ORDER BY MSGTIME"_s);
    ASSERT_GE(log.rows.size(), 1);
    EXPECT_TRUE(log.rows.last()[0].toString().contains(u"收到 SIGTERM 信號, 中斷執行!"_s));
    const int atTheStop = count(written);
    // Every document written whole: each slip's voucher once, no serial twice.
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM (SELECT MC006 FROM TAXMC WHERE MC002='"_s + month
                  + u"' GROUP BY MC001,MC006 HAVING COUNT(*)>1)"_s),
        0);
    EXPECT_EQ(count(marked), 1);

    for (const QString &output : { pb03, pb06 }) {
        SCOPED_TRACE(output.toStdString());
        const ProgramRun refused = run({ login, output });
        ASSERT_TRUE(refused.finished);
        EXPECT_EQ(refused.exitCode, 4) << refused.err.toStdString();
        EXPECT_TRUE(refused.err.contains(u"期間 "_s + month + u" (申報公司 DEMO) "_s)
            && refused.err.contains(u"請先重新執行 TAXPB02"_s))
            << refused.err.toStdString() << refused.out.toStdString();
    }
    EXPECT_FALSE(QFile::exists(install() + u"/MyData/SIGNAL.TET"_s));

    // The run over every company marked each company's month: the rerun company by company
    // makes each whole again, DEMO's media file made before S001 is rerun.
    const QString marksOf = u"SELECT COUNT(*) FROM TAXMCRUN WHERE MC001='%1'"_s;
    EXPECT_EQ(count(marksOf.arg(u"S001"_s)), 1);
    const ProgramRun demo = run({ login, pb02 + u"||sp01=DEMO"_s });
    EXPECT_EQ(demo.exitCode, 0) << demo.err.toStdString();
    EXPECT_EQ(count(marksOf.arg(u"DEMO"_s)), 0);
    EXPECT_EQ(count(marksOf.arg(u"S001"_s)), 1);
    const ProgramRun made = run({ login, pb03 });
    EXPECT_EQ(made.exitCode, 0) << made.err.toStdString() << made.out.toStdString();
    const ProgramRun store = run({ login, pb02 + u"||sp01=S001"_s });
    EXPECT_EQ(store.exitCode, 0) << store.err.toStdString();
    EXPECT_GT(count(written), atTheStop);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM TAXMCRUN"_s), 0);
}

// TAXPB02 rewriting a month of many documents and TAXPB03 making its media file of the
// same month, run by two programs at once, or the second started midway through the
// first: the file and the vouchers end as in one of the two orders run one after the
// other.
TEST_F(ProgramStart, TAXPB02AndTAXPB03OverOneMonthEndAsOneOfTheirOrders)
{
    const QString month = qntest::multiply(databaseFile(u"DEMO"_s), 1, 1);
    const QDate first = QDate::fromString(month + u"01"_s, u"yyyyMMdd"_s);
    const QString shown = QString::number(first.year() - 1911) + u'/' + first.toString(u"MM"_s);
    const QString login = u"/A:DEMO,ADMIN,"_s + kPassword;
    const QStringList pb02 { login,
        u"/R:TAXPB02,EXECUTE,,sp02="_s + shown + u"～"_s + shown + u"||ed03=DEMO"_s };
    const QStringList pb03 { login, u"/R:TAXPB03,EXECUTE,,ed13=DEMO||sp02="_s + shown + u"～"_s + shown };
    const QString demo = databaseFile(u"DEMO"_s);
    const auto query = [&demo](const QString &xSql) {
        sqlite3 *db = nullptr;
        sqlite3_open(demo.toUtf8().constData(), &db);
        sqlite3_busy_timeout(db, 10000);
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db, xSql.toUtf8().constData(), -1, &stmt, nullptr);
        QString text;
        if (sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_text(stmt, 0))
            text = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        return text;
    };
    // The month before the runs, to start each case from.
    query(u"PRAGMA wal_checkpoint(TRUNCATE)"_s);
    const QString saved = root.path() + u"/DEMO.saved"_s;
    ASSERT_TRUE(QFile::copy(demo, saved));
    const QString folder = install() + u"/MyData/"_s + month;
    const auto restore = [&] {
        for (const QString &suffix : { u""_s, u"-wal"_s, u"-shm"_s })
            QFile::remove(demo + suffix);
        ASSERT_TRUE(QFile::copy(saved, demo));
        QDir(folder).removeRecursively();
    };
    // The media file and every voucher of the month.
    const auto outcome = [&]() -> QString {
        QString file;
        for (const QFileInfo &made : QDir(folder).entryInfoList({ u"*.TXT"_s }, QDir::Files)) {
            QFile in(made.filePath());
            if (in.open(QIODevice::ReadOnly))
                file += QString::fromLatin1(in.readAll().toHex());
        }
        return file + u'\n'
            + query(
                u"SELECT group_concat(V, ';') FROM (SELECT MC001||'|'||MC006||'|'||IFNULL(MC003,'')||'|'||"
                u"MC004||'|'||IFNULL(MC010,'')||'|'||IFNULL(MC016,'') AS V FROM TAXMC WHERE MC002='"_s
                + month + u"' ORDER BY MC001,MC006)"_s);
    };
    const auto inTurn = [&](const QStringList &xFirst, const QStringList &xSecond) {
        restore();
        EXPECT_EQ(run(xFirst).exitCode, 0);
        EXPECT_EQ(run(xSecond).exitCode, 0);
        return outcome();
    };
    const QString pb02First = inTurn(pb02, pb03), pb03First = inTurn(pb03, pb02);
    ASSERT_NE(pb02First, pb03First);

    const struct {
        const char *name;
        bool pb03Started;
        bool midway;
    } cases[] = { { "together", false, false }, { "TAXPB03 midway through TAXPB02", false, true },
        { "TAXPB02 midway through TAXPB03", true, true } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        restore();
        QProcess earlier, later;
        for (QProcess *program : { &earlier, &later })
            program->setProcessEnvironment(environment());
        const QStringList &one = c.pb03Started ? pb03 : pb02, &two = c.pb03Started ? pb02 : pb03;
        earlier.start(install() + u"/BIN/vazedadazoV2"_s, one);
        ASSERT_TRUE(earlier.waitForStarted());
        if (c.midway) {
            // The earlier run has taken its turn (its lock file's bytes are held).
            QElapsedTimer waited;
            waited.start();
            const QString started = c.pb03Started
                ? u"SELECT COUNT(*) FROM TAXMC WHERE MC002='"_s + month + u"' AND MC006>='A'"_s
                : u"SELECT COUNT(*) FROM TAXMCRUN"_s;
            while (query(started).toInt() == 0 && earlier.state() == QProcess::Running
                && waited.elapsed() < 60000)
                QThread::msleep(10);
        }
        later.start(install() + u"/BIN/vazedadazoV2"_s, two);
        ASSERT_TRUE(later.waitForStarted());
        ASSERT_TRUE(earlier.waitForFinished(120000) && later.waitForFinished(120000)) << "a run did not end";
        EXPECT_EQ(earlier.exitCode(), 0) << earlier.readAllStandardError().toStdString();
        EXPECT_EQ(later.exitCode(), 0) << later.readAllStandardError().toStdString();
        // (Whether the later waited depends on how far the earlier got while it started:
        // the wait and its line are the period turns' own tests'.)
        const QString result = outcome();
        EXPECT_TRUE(result == pb02First || result == pb03First) << result.left(300).toStdString();
    }
}
