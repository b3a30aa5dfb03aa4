// Writers of one settings file at the same moment (the program, the dispatcher
// and the accounts of a group sharing an installation): every value a write
// answered as saved is in the file, which keeps its group and its mode, and a
// file a writer cannot read is never written over.
#include "platform/DurableFile.h"
#include "platform/Ini.h"
#include "platform/SettingsStore.h"
#include "support/GroupAccounts.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// How a writer saves its keys.
enum class Writer { Single, Batch, Store };

QString writerName(Writer xWriter)
{
    switch (xWriter) {
    case Writer::Single:
        return u"single"_s;
    case Writer::Batch:
        return u"batch"_s;
    case Writer::Store:
        return u"store"_s;
    }
    return QString();
}

// The keys a writer saves: <prefix>000 ... with the value v<prefix><n>.
QString keyOf(const QString &xPrefix, int n)
{
    return xPrefix + u"%1"_s.arg(n, 3, 10, QLatin1Char('0'));
}

// One writer of the file: this test binary again, as an account or as this one.
struct WriterRun {
    Writer writer;
    QString prefix;
    int count;
    int account = -1; // of the accounts given; -1: this process's
};

std::unique_ptr<QProcess> startWriter(
    const WriterRun &xRun, const QString &xFile, const QString &xGo, const qntest::GroupAccounts *xAccounts)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QN_WRITE_FILE"_s, xFile);
    environment.insert(u"QN_WRITE_GO"_s, xGo);
    environment.insert(u"QN_WRITE_PREFIX"_s, xRun.prefix);
    environment.insert(u"QN_WRITE_COUNT"_s, QString::number(xRun.count));
    environment.insert(u"QN_WRITE_WAY"_s, writerName(xRun.writer));
    process->setProcessEnvironment(environment);
    process->setProcessChannelMode(QProcess::MergedChannels);
    const QStringList command { QCoreApplication::applicationFilePath(),
        u"--gtest_filter=SettingsWriterChild.DISABLED_WritesKeys"_s, u"--gtest_also_run_disabled_tests"_s };
    if (xRun.account >= 0) {
        const auto [program, arguments] = xAccounts->as(xRun.account, command);
        process->start(program, arguments);
    } else {
        process->start(command.first(), command.mid(1));
    }
    return process;
}

// The writers started together on the file: each waits for the others to
// start, then all begin at once. Each ends having every write answered true.
void writeTogether(
    const QList<WriterRun> &xRuns, const QString &xFile, const qntest::GroupAccounts *xAccounts = nullptr)
{
    const QString go = QFileInfo(xFile).absolutePath() + u"/go"_s;
    QFile::remove(go);
    std::vector<std::unique_ptr<QProcess>> writers;
    for (const WriterRun &run : xRuns) {
        writers.push_back(startWriter(run, xFile, go, xAccounts));
        ASSERT_TRUE(writers.back()->waitForStarted(10000));
    }
    QFile started(go);
    ASSERT_TRUE(started.open(QIODevice::WriteOnly));
    started.close();
    for (std::unique_ptr<QProcess> &writer : writers) {
        ASSERT_TRUE(writer->waitForFinished(120000));
        EXPECT_EQ(writer->exitCode(), 0) << writer->readAll().constData();
    }
}

// The keys of the writers missing from the file or with another value.
QStringList missingKeys(const QList<WriterRun> &xRuns, const QString &xFile)
{
    QStringList missing;
    for (const WriterRun &run : xRuns)
        for (int n = 0; n < run.count; ++n) {
            const QString key = keyOf(run.prefix, n);
            const QString value = run.writer == Writer::Store
                ? QSettings(xFile, QSettings::IniFormat).value(u"Keys/"_s + key).toString()
                : plat::ini::readString(xFile, u"Keys"_s, key, QString());
            if (value != u'v' + key)
                missing << key;
        }
    return missing;
}

std::pair<gid_t, mode_t> groupAndMode(const QString &xFile)
{
    struct stat st { };
    EXPECT_EQ(::stat(QFile::encodeName(xFile).constData(), &st), 0);
    return { st.st_gid, mode_t(st.st_mode & 07777) };
}

} // namespace

// Saves QN_WRITE_COUNT keys <QN_WRITE_PREFIX>NNN to QN_WRITE_FILE once the
// file QN_WRITE_GO stands: one write each, all in one batch, or through the
// settings store (QN_WRITE_WAY). Every write must answer true.
TEST(SettingsWriterChild, DISABLED_WritesKeys)
{
    const QString file = qEnvironmentVariable("QN_WRITE_FILE");
    const QString prefix = qEnvironmentVariable("QN_WRITE_PREFIX");
    const int count = qEnvironmentVariableIntValue("QN_WRITE_COUNT");
    const QString way = qEnvironmentVariable("QN_WRITE_WAY");
    const QDeadlineTimer deadline(60000);
    while (!QFile::exists(qEnvironmentVariable("QN_WRITE_GO")) && !deadline.hasExpired())
        QThread::usleep(200);
    plat::settings::setFile(file);
    if (way == u"batch"_s) {
        plat::ini::Batch batch;
        for (int n = 0; n < count; ++n)
            ASSERT_TRUE(plat::ini::writeString(file, u"Keys"_s, keyOf(prefix, n), u'v' + keyOf(prefix, n)));
        EXPECT_TRUE(batch.save()) << plat::ini::lastError().toStdString();
        return;
    }
    for (int n = 0; n < count; ++n) {
        const QString key = keyOf(prefix, n);
        if (way == u"store"_s)
            ASSERT_TRUE(plat::settings::write(u"Keys"_s, key, QString(u'v' + key)));
        else
            ASSERT_TRUE(plat::ini::writeString(file, u"Keys"_s, key, u'v' + key))
                << plat::ini::lastError().toStdString();
    }
}

// Two processes saving keys into one file at the same moment keep every key:
// single writes beside single writes, a batch beside single writes, and the
// settings store's writes beside each other.
TEST(SettingsWriters, TwoProcessesSavingAtOnceKeepEveryKey)
{
    const struct Case {
        const char *what;
        QList<WriterRun> runs;
        QString file;
    } cases[] = {
        { "single writes", { { Writer::Single, u"a"_s, 200 }, { Writer::Single, u"b"_s, 200 } },
            u"vazedadazoV2.INI"_s },
        { "a batch beside single writes", { { Writer::Batch, u"a"_s, 100 }, { Writer::Single, u"b"_s, 100 } },
            u"vazedadazoV2.INI"_s },
        { "the settings store", { { Writer::Store, u"a"_s, 100 }, { Writer::Store, u"b"_s, 100 } },
            u"registry.ini"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString file = dir.path() + u'/' + c.file;
        writeTogether(c.runs, file);
        EXPECT_EQ(missingKeys(c.runs, file), QStringList {});
    }
}

// Two accounts of the group sharing an installation (folder 2770, file 0660,
// one of them a member by a supplementary group) save at the same moment: the
// file keeps every key, its group and its mode, through the INI writer and the
// settings store.
TEST(SettingsWriters, TwoAccountsOfAGroupKeepEveryKeyTheGroupAndTheMode)
{
    qntest::GroupAccounts accounts;
    if (const QString why = accounts.make(u"qninishare"_s, { u"qnini1"_s, u"qnini2"_s }, { u"qnini2"_s });
        !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    for (const Writer writer : { Writer::Single, Writer::Store }) {
        SCOPED_TRACE(writerName(writer).toStdString());
        QTemporaryDir dir;
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        const QString folder = dir.path() + u"/BIN"_s;
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString file = folder + u"/settings.ini"_s;
        if (writer == Writer::Store) {
            plat::settings::setFile(file);
            ASSERT_TRUE(plat::settings::write(u"Keys"_s, u"first"_s, u"vfirst"_s));
            plat::settings::setFile(QString());
        } else {
            ASSERT_TRUE(plat::ini::writeString(file, u"Keys"_s, u"first"_s, u"vfirst"_s));
        }
        ASSERT_TRUE(accounts.share(folder));
        const QList<WriterRun> runs { { writer, u"a"_s, 60, 0 }, { writer, u"b"_s, 60, 1 } };
        writeTogether(runs, file, &accounts);
        EXPECT_EQ(missingKeys(runs, file), QStringList {});
        EXPECT_EQ(plat::ini::readString(file, u"Keys"_s, u"first"_s, QString()), u"vfirst"_s);
        EXPECT_EQ(groupAndMode(file), std::make_pair(accounts.gid, mode_t(0660)));
    }
}

// Writes to QN_WRITE_FILE (an INI) and QN_STORE_FILE (a settings store) that
// this account cannot read: every write is refused, in a batch too, and a
// later batch of another file is not refused for it.
TEST(SettingsWriterChild, DISABLED_IsRefusedEveryWrite)
{
    const QString file = qEnvironmentVariable("QN_WRITE_FILE");
    EXPECT_TRUE(plat::ini::readFailure(file).contains(u"Permission denied"_s))
        << plat::ini::readFailure(file).toStdString();
    EXPECT_FALSE(plat::ini::writeString(file, u"Client"_s, u"DBName"_s, u"OTHER"_s));
    EXPECT_FALSE(plat::ini::deleteKey(file, u"Client"_s, u"DBName"_s));
    EXPECT_FALSE(plat::ini::eraseSection(file, u"Client"_s));
    {
        plat::ini::Batch batch;
        EXPECT_FALSE(plat::ini::writeString(file, u"Client"_s, u"UserID"_s, u"X"_s));
        EXPECT_FALSE(batch.save());
        EXPECT_TRUE(plat::ini::lastError().contains(file)) << plat::ini::lastError().toStdString();
    }
    const QString own = QDir::tempPath() + u"/qn-own-%1.INI"_s.arg(::getpid());
    {
        plat::ini::Batch batch;
        EXPECT_TRUE(plat::ini::writeString(own, u"Client"_s, u"UserID"_s, u"X"_s));
        EXPECT_TRUE(batch.save()) << plat::ini::lastError().toStdString();
    }
    QFile::remove(own);
    plat::settings::setFile(qEnvironmentVariable("QN_STORE_FILE"));
    EXPECT_FALSE(plat::settings::write(u"QN"_s, u"Company"_s, u"OTHER"_s));
    QString error;
    EXPECT_FALSE(plat::settings::setSecret(u"AdminPassword"_s, u"Other-1"_s, error));
}

// A settings file this account cannot read, wherever the program writes it and
// whenever: every write is refused and the file stays as it was.
TEST(SettingsWriters, AFileThisAccountCannotReadIsNeverWritten)
{
    qntest::GroupAccounts accounts;
    if (const QString why = accounts.make(u"qnreadshare"_s, {}); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    const int outsider = accounts.makeOutsider(u"qnreadout"_s);
    ASSERT_GE(outsider, 0);
    QTemporaryDir dir;
    // The folder lets the account make files: only the file's own mode keeps it out.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    const QString ini = dir.path() + u"/vazedadazoV2.INI"_s;
    const QString store = dir.path() + u"/registry.ini"_s;
    ASSERT_TRUE(plat::ini::writeString(ini, u"Client"_s, u"DBName"_s, u"DEMO"_s));
    plat::settings::setFile(store);
    ASSERT_TRUE(plat::settings::write(u"QN"_s, u"Company"_s, u"DEMO"_s));
    plat::settings::setFile(QString());
    struct Kept {
        QByteArray bytes;
        ino_t inode;
    };
    const auto state = [](const QString &xFile) {
        struct stat st { };
        EXPECT_EQ(::stat(QFile::encodeName(xFile).constData(), &st), 0);
        return Kept { qntest::fileBytes(xFile), st.st_ino };
    };
    for (const QString &file : { ini, store })
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0600), 0);
    const Kept iniBefore = state(ini), storeBefore = state(store);
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QN_WRITE_FILE"_s, ini);
    environment.insert(u"QN_STORE_FILE"_s, store);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    const auto [program, arguments] = accounts.as(outsider,
        { QCoreApplication::applicationFilePath(),
            u"--gtest_filter=SettingsWriterChild.DISABLED_IsRefused*"_s,
            u"--gtest_also_run_disabled_tests"_s });
    child.start(program, arguments);
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitCode(), 0) << child.readAll().constData();
    for (const auto &[file, before] :
        { std::make_pair(ini, iniBefore), std::make_pair(store, storeBefore) }) {
        SCOPED_TRACE(file.toStdString());
        const Kept after = state(file);
        EXPECT_EQ(after.bytes, before.bytes);
        EXPECT_EQ(after.inode, before.inode);
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
        (QStringList { u"registry.ini"_s, u"vazedadazoV2.INI"_s }));
}

// An administrator's settings file (root's, 0644) in the group's BIN folder
// (2770): an account of the group rewrites it as its own, which it cannot give
// root's group, so the folder's group gets what the old file gave everyone:
// 0640 of the group, no wider. Every account of the group reads and writes it
// after that.
TEST(SettingsWriters, AnAdministratorsFileStaysReadableByTheGroupAfterAnAccountsWrite)
{
    qntest::GroupAccounts accounts;
    if (const QString why = accounts.make(u"qnadmshare"_s, { u"qnadm1"_s, u"qnadm2"_s }, { u"qnadm2"_s });
        !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    QTemporaryDir dir;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const QString folder = dir.path() + u"/BIN"_s;
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + u"/vazedadazoV2.INI"_s;
    ASSERT_TRUE(plat::ini::writeString(file, u"Keys"_s, u"first"_s, u"vfirst"_s));
    ASSERT_TRUE(accounts.share(folder));
    ASSERT_EQ(::chown(QFile::encodeName(file).constData(), 0, 0), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0644), 0);
    QList<WriterRun> runs;
    for (int account = 0; account < 2; ++account) {
        SCOPED_TRACE(QStringLiteral("account %1").arg(account).toStdString());
        runs << WriterRun { Writer::Single, u"k%1"_s.arg(account), 3, account };
        writeTogether({ runs.last() }, file, &accounts);
        EXPECT_EQ(missingKeys(runs, file), QStringList {});
        EXPECT_EQ(plat::ini::readString(file, u"Keys"_s, u"first"_s, QString()), u"vfirst"_s);
        EXPECT_EQ(groupAndMode(file), std::make_pair(accounts.gid, mode_t(0640)));
    }
}

// The settings store's rewrite keeps the file's group and mode: a file shared
// with a group (secrets inside) stays the group's, never open to others.
TEST(SettingsWriters, TheSettingsStoreKeepsTheFilesGroupAndMode)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file another group needs root";
    const gid_t group = 4321; // no account's: only root may give it
    const struct Case {
        const char *name;
        mode_t before, after;
    } cases[] = {
        { "shared with a group", 0660, 0660 },
        { "group read only", 0640, 0640 },
        { "owner only", 0600, 0600 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString file = dir.path() + u"/registry.ini"_s;
        plat::settings::setFile(file);
        const auto restore = qScopeGuard([] { plat::settings::setFile(QString()); });
        QString error;
        ASSERT_TRUE(plat::settings::setSecret(u"AdminPassword"_s, u"Tools-9"_s, error))
            << error.toStdString();
        const QByteArray name = QFile::encodeName(file);
        ASSERT_EQ(::chown(name.constData(), uid_t(-1), group), 0);
        ASSERT_EQ(::chmod(name.constData(), c.before), 0);
        ASSERT_TRUE(plat::settings::write(u"QN"_s, u"Company"_s, u"DEMO"_s));
        EXPECT_EQ(groupAndMode(file), std::make_pair(group, c.after));
        EXPECT_EQ(plat::settings::secret(u"AdminPassword"_s), u"Tools-9"_s);
        EXPECT_EQ(plat::settings::read(u"QN"_s, u"Company"_s).toString(), u"DEMO"_s);
    }
}

// A write that waits out another writer's hold on the file (a writer's wait
// shortened to 300 ms) fails naming the file, the hold and its time, not as a
// file that could not be read; single writes, a batch and the settings store
// alike. The file stays as it was, and the next write once the hold is gone saves.
TEST(SettingsWriters, AWriteHeldOffByAnotherWriterSaysSo)
{
    QTemporaryDir dir;
    const QString file = dir.path() + u"/HELD.INI"_s;
    const QString store = dir.path() + u"/registry.ini"_s;
    ASSERT_TRUE(plat::ini::writeString(file, u"Client"_s, u"DBName"_s, u"DEMO"_s));
    plat::settings::setFile(store);
    QString error;
    ASSERT_TRUE(plat::settings::setSecret(u"AdminPassword"_s, u"Tools-9"_s, error)) << error.toStdString();
    const QByteArray before = qntest::fileBytes(file);
    const int wait = plat::ReplaceLock::setWritersWait(300);
    const auto restore = qScopeGuard([wait] {
        plat::ReplaceLock::setWritersWait(wait);
        plat::settings::setFile(QString());
    });
    {
        const plat::ReplaceLock other(file);
        ASSERT_TRUE(other.held()) << other.error().toStdString();
        const QString told = file + u": held by another writer for 300 ms (not written)"_s;
        EXPECT_FALSE(plat::ini::writeString(file, u"Client"_s, u"DBName"_s, u"OTHER"_s));
        EXPECT_EQ(plat::ini::lastError(), told);
        EXPECT_FALSE(plat::ini::deleteKey(file, u"Client"_s, u"DBName"_s));
        EXPECT_EQ(plat::ini::lastError(), told);
        {
            plat::ini::Batch batch;
            EXPECT_TRUE(plat::ini::writeString(file, u"Client"_s, u"UserID"_s, u"DS"_s));
            EXPECT_FALSE(batch.save());
            EXPECT_EQ(plat::ini::lastError(), told);
        }
        const plat::ReplaceLock otherStore(store);
        ASSERT_TRUE(otherStore.held()) << otherStore.error().toStdString();
        EXPECT_FALSE(plat::settings::setSecret(u"AdminPassword"_s, u"Other-1"_s, error));
        EXPECT_EQ(error,
            QString(u"cannot write the settings file "_s + store + u": held by another writer for 300 ms"_s));
    }
    EXPECT_EQ(qntest::fileBytes(file), before);
    EXPECT_EQ(plat::settings::secret(u"AdminPassword"_s), u"Tools-9"_s);
    EXPECT_TRUE(plat::ini::writeString(file, u"Client"_s, u"DBName"_s, u"OTHER"_s))
        << plat::ini::lastError().toStdString();
}
