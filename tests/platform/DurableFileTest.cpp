#include "platform/DurableFile.h"
#include "platform/Ini.h"
#include "platform/SettingsStore.h"
#include "support/GroupAccounts.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QByteArray bytesOf(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A folder on a small file system of its own, unmounted at the end.
class SmallDisk : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = dir.path() + u"/disk"_s;
        QDir().mkpath(folder);
        mounted = QProcess::execute(
                      u"mount"_s, { u"-t"_s, u"tmpfs"_s, u"-o"_s, u"size=16k"_s, u"tmpfs"_s, folder })
            == 0;
    }
    void TearDown() override
    {
        if (mounted)
            QProcess::execute(u"umount"_s, { folder });
    }
    QTemporaryDir dir;
    QString folder;
    bool mounted = false;
};

} // namespace

TEST(DurableFile, WritesPlacesAndReplacesWholeFiles)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"a.txt"_s);
    QString error;
    ASSERT_TRUE(plat::writeFileDurably(file, "first", error)) << error.toStdString();
    EXPECT_EQ(bytesOf(file), QByteArray("first"));
    ASSERT_TRUE(plat::saveFileAtomically(file, "second", error)) << error.toStdString();
    EXPECT_EQ(bytesOf(file), QByteArray("second"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { u"a.txt"_s });

    EXPECT_FALSE(plat::writeFileDurably(dir.filePath(u"no/such/folder.txt"_s), "x", error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(plat::placeFileDurably(dir.filePath(u"missing"_s), file, error));
    EXPECT_EQ(bytesOf(file), QByteArray("second"));
}

// A file placed whole takes away the temporaries of its name that killed
// writers of this host left beside it, and a file written in parts before it
// writes; a live writer's, another host's (a shared folder, where its process id
// means nothing here), one without a host (an earlier version's) and other
// files' (also of a name that starts with its name) stay.
TEST(DurableFile, APlacedFileTakesAwayWhatKilledWritersOfItLeft)
{
    QTemporaryDir dir;
    QProcess gone;
    gone.start(u"true"_s, {});
    ASSERT_TRUE(gone.waitForStarted());
    const qint64 deadPid = gone.processId();
    const QString dead = QString::number(deadPid);
    ASSERT_TRUE(gone.waitForFinished());
    const auto nameOf = [](const QString &path) { return QFileInfo(path).fileName(); };
    const QString target = dir.filePath(u"a.txt"_s);
    const QString ours = nameOf(qntest::temporaryOfWriter(target, deadPid));
    const QString host = ours.section(u'.', -3, -3);
    ASSERT_FALSE(host.isEmpty());
    ASSERT_EQ(ours, u".a.txt."_s + host + u'.' + dead + u".tmp"_s);
    QStringList kept { nameOf(qntest::temporaryOfWriter(target, ::getppid())),
        u".a.txt."_s + host + u"-2."_s + dead + u".tmp"_s, u".a.txt."_s + dead + u".tmp"_s, u".a.txt.x.tmp"_s,
        nameOf(qntest::temporaryOfWriter(dir.filePath(u"a.txt.x"_s), deadPid)),
        nameOf(qntest::temporaryOfWriter(dir.filePath(u"b.txt"_s), deadPid)) };
    const QStringList left = QStringList { ours } + kept;
    const auto plant = [&] {
        for (const QString &name : left) {
            QFile f(dir.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
    };
    const auto stays = [&](const QString &xWritten) {
        QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        files.removeAll(xWritten);
        files.sort();
        QStringList want = kept;
        want.sort();
        return files == want;
    };
    QString error;
    plant();
    ASSERT_TRUE(plat::saveFileAtomically(dir.filePath(u"a.txt"_s), "whole", error)) << error.toStdString();
    EXPECT_TRUE(stays(u"a.txt"_s))
        << QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).join(u' ').toStdString();
    QFile::remove(dir.filePath(u"a.txt"_s));
    plant();
    QFile source(dir.filePath(u"source"_s));
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    source.write("copied");
    source.close();
    ASSERT_TRUE(plat::copyFileDurably(source.fileName(), dir.filePath(u"a.txt"_s), error))
        << error.toStdString();
    QFile::remove(source.fileName());
    EXPECT_TRUE(stays(u"a.txt"_s))
        << QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).join(u' ').toStdString();

    // A file written in parts: before its first part, and when it is not placed.
    QFile::remove(dir.filePath(u"a.txt"_s));
    plant();
    {
        plat::FileInParts parts(dir.filePath(u"a.txt"_s));
        EXPECT_TRUE(stays(nameOf(plat::temporaryNameBeside(dir.filePath(u"a.txt"_s)))))
            << QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).join(u' ').toStdString();
    }
    EXPECT_TRUE(stays(QString()))
        << QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).join(u' ').toStdString();

    // A folder swept whole: every killed writer of this host, of any file.
    plant();
    plat::removeStaleTemporaries(dir.path());
    kept.removeLast();
    kept.removeLast();
    EXPECT_TRUE(stays(QString()))
        << QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).join(u' ').toStdString();
}

TEST_F(SmallDisk, AFullDiskIsAnErrorAndLeavesTheOldFile)
{
    if (!mounted)
        GTEST_SKIP() << "no small file system can be mounted here (mount needs root)";
    const QString ini = folder + u"/PROGRAM.INI"_s;
    ASSERT_TRUE(plat::ini::writeString(ini, u"Client"_s, u"DBName"_s, u"DEMO"_s));
    const QByteArray before = bytesOf(ini);

    // Fill the disk, leaving less room than the next writes need.
    QString error;
    const QByteArray big(12 * 1024, 'x');
    ASSERT_TRUE(plat::writeFileDurably(folder + u"/filler"_s, big, error)) << error.toStdString();

    EXPECT_FALSE(plat::writeFileDurably(folder + u"/out.xml"_s, QByteArray(8 * 1024, 'y'), error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(folder + u"/out.xml"_s));

    // A settings file that cannot be rewritten keeps what it held.
    EXPECT_FALSE(plat::ini::writeString(ini, u"Client"_s, u"Note"_s, QString(8 * 1024, u'z')));
    EXPECT_EQ(bytesOf(ini), before);
    EXPECT_EQ(plat::ini::readString(ini, u"Client"_s, u"DBName"_s, QString()), u"DEMO"_s);
}

// The settings store on a full disk: the change is refused with its reason, the
// file keeps every other entry, and no temporary file is left behind.
TEST_F(SmallDisk, SettingsOnAFullDiskAreRefusedAndKeepTheirFile)
{
    if (!mounted)
        GTEST_SKIP() << "no small file system can be mounted here (mount needs root)";
    const QString file = folder + u"/registry.ini"_s;
    plat::settings::setFile(file);
    const auto reset = qScopeGuard([] { plat::settings::setFile(QString()); });
    ASSERT_TRUE(plat::settings::write(u"Paths"_s, u"Drives"_s, u"/srv/drives"_s));
    QString error;
    ASSERT_TRUE(plat::settings::setSecret(u"AdminPassword"_s, u"Tools-9"_s, error)) << error.toStdString();
    EXPECT_EQ(QFile::permissions(file) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    const QByteArray before = bytesOf(file);

    // A page of room is left: the old file stays until its replacement is whole.
    const qint64 room = QStorageInfo(folder).bytesAvailable();
    ASSERT_TRUE(plat::writeFileDurably(folder + u"/filler"_s, QByteArray(room - 4096, 'x'), error))
        << error.toStdString();
    EXPECT_FALSE(plat::settings::setSecret(u"UpdatePassword"_s, QString(6000, u'p'), error));
    EXPECT_TRUE(error.contains(u"registry.ini"_s)) << error.toStdString();
    EXPECT_EQ(bytesOf(file), before);
    EXPECT_FALSE(plat::settings::write(u"Paths"_s, u"Note"_s, QString(6000, u'n')));
    EXPECT_EQ(bytesOf(file), before);
    EXPECT_EQ(plat::settings::secret(u"AdminPassword"_s), u"Tools-9"_s);
    EXPECT_EQ(
        QDir(folder).entryList(QDir::Files | QDir::Hidden), (QStringList { u"filler"_s, u"registry.ini"_s }));
}

// Replaces the file QN_SAVE_FILE names, as the account the parent runs it as.
TEST(DurableFileChild, DISABLED_ReplacesTheFile)
{
    QString error;
    EXPECT_TRUE(plat::saveFileAtomically(qEnvironmentVariable("QN_SAVE_FILE"), "new", error))
        << error.toStdString();
}

// A file replaced by another account keeps its group and mode where that
// account may give the group (a member of it); an outsider's replacement
// gives its own group only what the old file gave everyone.
TEST(DurableFile, AReplacedFileKeepsItsGroupOrElseLosesTheGroupsAccess)
{
    qntest::GroupAccounts accounts;
    if (const QString why = accounts.make(u"qnsaveshare"_s, { u"qnsave1"_s }); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    const int outsider = accounts.makeOutsider(u"qnsaveout"_s);
    ASSERT_GE(outsider, 0);
    QTemporaryDir dir;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    const QString file = dir.path() + u"/shared.txt"_s;
    const QByteArray name = QFile::encodeName(file);
    for (const int account : { 0, outsider }) {
        SCOPED_TRACE(account == 0 ? "a member of the group" : "an outsider");
        QString error;
        ASSERT_TRUE(plat::saveFileAtomically(file, "old", error));
        ASSERT_EQ(::chown(name.constData(), 0, accounts.gid), 0);
        ASSERT_EQ(::chmod(name.constData(), 0664), 0);
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"QN_SAVE_FILE"_s, file);
        child.setProcessEnvironment(environment);
        const auto [program, arguments] = accounts.as(account,
            { QCoreApplication::applicationFilePath(), u"--gtest_filter=DurableFileChild.*"_s,
                u"--gtest_also_run_disabled_tests"_s });
        child.start(program, arguments);
        ASSERT_TRUE(child.waitForFinished(30000));
        EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().constData();
        EXPECT_EQ(bytesOf(file), QByteArray("new"));
        struct stat st { };
        ASSERT_EQ(::stat(name.constData(), &st), 0);
        EXPECT_EQ(st.st_uid, accounts.uids.at(account));
        EXPECT_EQ(st.st_gid, account == 0 ? accounts.gid : accounts.primaryGids.at(outsider));
        EXPECT_EQ(st.st_mode & 07777, account == 0 ? 0664u : 0644u);
    }
}

// A writer's hold on a file it replaces, whether the file stands or not (then
// its folder is held, and nothing is made at the name): a second holder waits
// for the first, and is refused once it has waited its time; a pipe is refused
// without blocking.
TEST(DurableFile, AReplacingWritersHoldKeepsTheNextWaiting)
{
    QTemporaryDir dir;
    const QString file = dir.path() + u"/settings.ini"_s;
    for (const bool stands : { false, true }) {
        SCOPED_TRACE(stands ? "a file" : "no file");
        if (stands) {
            QString error;
            ASSERT_TRUE(plat::saveFileAtomically(file, "[A]\r\n", error));
        }
        {
            plat::ReplaceLock first(file);
            ASSERT_TRUE(first.held()) << first.error().toStdString();
            EXPECT_EQ(first.missing(), !stands);
            EXPECT_EQ(QFileInfo::exists(file), stands);
            const plat::ReplaceLock second(file, 200);
            EXPECT_FALSE(second.held());
            EXPECT_EQ(second.error(), QString(file + u": held by another writer for 200 ms"_s));
            EXPECT_TRUE(second.busy());
            QByteArray bytes;
            EXPECT_TRUE(first.read(bytes));
            EXPECT_EQ(bytes, stands ? QByteArray("[A]\r\n") : QByteArray());
        }
        const plat::ReplaceLock after(file, 200);
        EXPECT_TRUE(after.held()) << after.error().toStdString();
    }
    const QString pipe = dir.path() + u"/pipe.ini"_s;
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const plat::ReplaceLock onPipe(pipe);
    EXPECT_FALSE(onPipe.held());
    EXPECT_EQ(onPipe.error(), pipe + u": not a regular file"_s);
    EXPECT_FALSE(onPipe.busy());
}
