#include "platform/Ini.h"
#include "platform/Codepage.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

using namespace plat;

TEST(Ini, ProfileSemantics)
{
    QTemporaryDir dir;
    const QString file = dir.path() + u"/X.INI";
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(codepage::toAnsi(
        u"; comment\r\n[Client]\r\nDBName =  MT  \r\nQuoted=\"a b\"\r\nName=發票\r\n\r\n[Path]\r\nX=1\r\n"_s));
    f.close();

    EXPECT_EQ(ini::readString(file, u"client"_s, u"dbname"_s, u"d"_s), u"MT"_s);
    EXPECT_EQ(ini::readString(file, u"Client"_s, u"Quoted"_s, QString()), u"a b"_s);
    EXPECT_EQ(ini::readString(file, u"Client"_s, u"Name"_s, QString()), u"發票"_s);
    EXPECT_EQ(ini::readString(file, u"Client"_s, u"X"_s, u"d"_s), u"d"_s);
    EXPECT_EQ(ini::readString(file, u"Nope"_s, u"X"_s, u"d"_s), u"d"_s);
    EXPECT_EQ(ini::readString(dir.path() + u"/missing.ini", u"A"_s, u"B"_s, u"d"_s), u"d"_s);
    EXPECT_EQ(ini::readInteger(file, u"PATH"_s, u"x"_s, 0), 1);
    EXPECT_EQ(ini::readString(file, u"Client"_s, u"DBName"_s, QString(), 2), u"M"_s);

    // A write keeps everything else, replaces in place and appends to the right section.
    ASSERT_TRUE(ini::writeString(file, u"CLIENT"_s, u"dbname"_s, u"ZZ"_s));
    ASSERT_TRUE(ini::writeString(file, u"Client"_s, u"UserID"_s, u"中文"_s));
    ASSERT_TRUE(ini::writeBool(file, u"New"_s, u"Flag"_s, true));
    EXPECT_EQ(qntest::fileBytes(file),
        codepage::toAnsi(
            u"; comment\r\n[Client]\r\ndbname=ZZ\r\nQuoted=\"a b\"\r\nName=發票\r\nUserID=中文\r\n\r\n"
            u"[Path]\r\nX=1\r\n\r\n[New]\r\nFlag=1\r\n"_s));
    EXPECT_EQ(ini::readSections(file), (QStringList { u"Client"_s, u"Path"_s, u"New"_s }));
    EXPECT_TRUE(ini::deleteKey(file, u"client"_s, u"quoted"_s));
    EXPECT_TRUE(ini::eraseSection(file, u"path"_s));
    EXPECT_EQ(ini::readSection(file, u"Client"_s), (QStringList { u"dbname"_s, u"Name"_s, u"UserID"_s }));
    EXPECT_FALSE(ini::sectionExists(file, u"Path"_s));
}

TEST(Ini, FirstWriteCreatesTheFileButNotItsFolder)
{
    QTemporaryDir dir;
    const QString file = dir.path() + u"/NEW.INI";
    EXPECT_TRUE(ini::writeString(file, u"Client"_s, u"IsERPLogin"_s, u"1"_s));
    EXPECT_EQ(qntest::fileBytes(file), QByteArray("[Client]\r\nIsERPLogin=1\r\n"));
    EXPECT_FALSE(ini::writeString(dir.path() + u"/no/such/X.INI", u"A"_s, u"B"_s, u"C"_s));
}

// A removal from a file that is not there removes nothing: it answers false and
// makes no file, alone or in a batch. From a file that stands it answers true,
// whether or not the key or section was in it; a file a batch has written but
// not yet saved stands.
TEST(Ini, RemovingFromAMissingFileAnswersFalseAndMakesNoFile)
{
    QTemporaryDir dir;
    const QString missing = dir.path() + u"/MISSING.INI";
    const QString standing = dir.path() + u"/STANDS.INI";
    ASSERT_TRUE(ini::writeString(standing, u"A"_s, u"K"_s, u"1"_s));
    const auto removeKey = [](const QString &file) { return ini::deleteKey(file, u"A"_s, u"Gone"_s); };
    const auto removeSection = [](const QString &file) { return ini::eraseSection(file, u"Gone"_s); };
    for (const bool inBatch : { false, true }) {
        SCOPED_TRACE(inBatch ? "in a batch" : "alone");
        std::optional<ini::Batch> batch;
        if (inBatch)
            batch.emplace();
        EXPECT_FALSE(removeKey(missing));
        EXPECT_FALSE(removeSection(missing));
        EXPECT_FALSE(ini::deleteKey(dir.path() + u"/no/such/X.INI", u"A"_s, u"K"_s));
        EXPECT_TRUE(removeKey(standing));
        EXPECT_TRUE(removeSection(standing));
        batch.reset();
        EXPECT_FALSE(QFileInfo::exists(missing));
        EXPECT_FALSE(QFileInfo::exists(dir.path() + u"/no"_s));
    }
    {
        ini::Batch batch;
        ASSERT_TRUE(ini::writeString(missing, u"A"_s, u"K"_s, u"1"_s));
        EXPECT_TRUE(ini::deleteKey(missing, u"A"_s, u"K"_s));
    }
    EXPECT_EQ(qntest::fileBytes(missing), QByteArray("[A]\r\n"));
    EXPECT_EQ(qntest::fileBytes(standing), QByteArray("[A]\r\nK=1\r\n"));
}

// The dispatcher's INI is a link to the program's: a write goes to the target and the link stays.
TEST(Ini, AWriteThroughALinkKeepsTheLink)
{
    QTemporaryDir dir;
    const QString target = dir.path() + u"/vazedadazoV2.INI";
    const QString link = dir.path() + u"/vazedadazoV2_SCH.INI";
    ASSERT_TRUE(ini::writeString(target, u"Client"_s, u"DBName"_s, u"DEMO"_s));
    ASSERT_TRUE(QFile::link(u"vazedadazoV2.INI"_s, link));
    EXPECT_TRUE(ini::writeString(link, u"SCH"_s, u"Last"_s, u"0930"_s));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(ini::readString(target, u"SCH"_s, u"Last"_s, QString()), u"0930"_s);
    EXPECT_EQ(ini::readString(target, u"Client"_s, u"DBName"_s, QString()), u"DEMO"_s);
}

TEST(Ini, BatchSavesEachFileOnceAndAlsoOnAnError)
{
    QTemporaryDir dir;
    const QString file = dir.path() + u"/B.INI";
    const quint64 before = ini::saveCount();
    {
        ini::Batch batch;
        ASSERT_TRUE(ini::writeString(file, u"Client"_s, u"DBName"_s, u"MT"_s));
        ASSERT_TRUE(ini::writeBool(file, u"Client"_s, u"useSysUdl"_s, true));
        ASSERT_TRUE(ini::writeString(file, u"IME"_s, u"IsNewIme"_s, u"0"_s));
        // Reads see the values; the file waits for the end of the batch.
        EXPECT_EQ(ini::readString(file, u"client"_s, u"dbname"_s, QString()), u"MT"_s);
        EXPECT_FALSE(QFile::exists(file));
        EXPECT_FALSE(ini::writeString(dir.path() + u"/no/such/X.INI", u"A"_s, u"B"_s, u"C"_s));
    }
    EXPECT_EQ(ini::saveCount() - before, 1u);
    EXPECT_EQ(qntest::fileBytes(file),
        QByteArray("[Client]\r\nDBName=MT\r\nuseSysUdl=1\r\n\r\n[IME]\r\nIsNewIme=0\r\n"));

    // A value written again as it stands saves nothing.
    EXPECT_TRUE(ini::writeString(file, u"Client"_s, u"DBName"_s, u"MT"_s));
    EXPECT_EQ(ini::saveCount() - before, 1u);

    // An exception ends the batch and still saves what was set.
    try {
        ini::Batch batch;
        ini::writeString(file, u"Client"_s, u"UserID"_s, u"DS"_s);
        throw std::runtime_error("failed");
    } catch (const std::runtime_error &) {
    }
    EXPECT_EQ(ini::readString(file, u"Client"_s, u"UserID"_s, QString()), u"DS"_s);
    EXPECT_EQ(ini::saveCount() - before, 2u);
}

// A file read before is taken from memory only while it stands as it was read: a
// change in place that keeps its size is read, whether the file was settled
// (changed long before it was read) or changed just before.
TEST(Ini, AFileChangedInPlaceIsReadAgain)
{
    QTemporaryDir dir;
    const QString file = dir.path() + u"/SITE.INI"_s;
    const auto rewrite = [&](const QByteArray &bytes) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite)); // in place: the same file, no truncation
        f.write(bytes);
    };
    const auto read = [&] { return ini::readString(file, u"A"_s, u"K"_s, u"gone"_s); };
    rewrite("[A]\r\nK=1\r\n");
    // Just written: read from the disk each time, its times may not show a change yet.
    quint64 loads = ini::loadCount();
    EXPECT_EQ(read(), u"1"_s);
    EXPECT_EQ(read(), u"1"_s);
    EXPECT_EQ(ini::loadCount() - loads, 2u) << "a file just written was taken from memory";
    // Settled (changed more than the file system's time step ago): read once, then from memory.
    QThread::msleep(2100);
    loads = ini::loadCount();
    EXPECT_EQ(read(), u"1"_s);
    EXPECT_EQ(read(), u"1"_s);
    EXPECT_EQ(ini::loadCount() - loads, 1u) << "a settled file was not kept";
    // The same size edited in place: read again.
    rewrite("[A]\r\nK=2\r\n");
    EXPECT_EQ(read(), u"2"_s);
    ASSERT_TRUE(QFile::remove(file));
    EXPECT_EQ(read(), u"gone"_s);
}

// A rewrite keeps who may read the file: the group and the mode it had, never
// open to others; a new file is its owner's only, whatever the process's mask.
TEST(Ini, ARewriteKeepsTheFilesGroupAndMode)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file another group needs root";
    const gid_t group = 4321; // no account's: only root may give it
    const struct Case {
        const char *name;
        int before; // -1: no file
        mode_t after;
        gid_t afterGroup;
    } cases[] = {
        { "shared with a group", 0660, 0660, group },
        { "group read only", 0640, 0640, group },
        { "open to others", 0644, 0640, group },
        { "owner only", 0600, 0600, group },
        { "new", -1, 0600, ::getegid() },
    };
    const mode_t mask = ::umask(0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString file = dir.path() + u"/SHARED.INI"_s;
        const QByteArray name = QFile::encodeName(file);
        if (c.before >= 0) {
            ASSERT_TRUE(ini::writeString(file, u"Client"_s, u"DBName"_s, u"DEMO"_s));
            ASSERT_EQ(::chown(name.constData(), uid_t(-1), group), 0);
            ASSERT_EQ(::chmod(name.constData(), mode_t(c.before)), 0);
        }
        ASSERT_TRUE(ini::writeString(file, u"Client"_s, u"DispatcherAutoLogin"_s, u"0"_s));
        struct stat st { };
        ASSERT_EQ(::stat(name.constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.after);
        EXPECT_EQ(st.st_gid, c.afterGroup);
        EXPECT_EQ(ini::readString(file, u"Client"_s, u"DBName"_s, QString()),
            c.before >= 0 ? u"DEMO"_s : QString());
    }
    ::umask(mask);
}

// A settings file that is not a regular file (a pipe) is refused at once, by
// reads and writes alike, and never blocks; a batch with a refused write fails
// its save, while the files it wrote are saved, and the next batch is not
// refused for it.
TEST(Ini, AFileThatIsNotARegularFileIsRefusedAndABatchTellsIt)
{
    QTemporaryDir dir;
    const QString pipe = dir.path() + u"/PIPE.INI"_s;
    const QString good = dir.path() + u"/GOOD.INI"_s;
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    EXPECT_EQ(ini::readFailure(pipe), pipe + u": not a regular file"_s);
    EXPECT_EQ(ini::readString(pipe, u"Client"_s, u"DBName"_s, u"d"_s), u"d"_s);
    EXPECT_FALSE(ini::writeString(pipe, u"Client"_s, u"DBName"_s, u"X"_s));
    EXPECT_TRUE(ini::lastError().startsWith(pipe + u": not a regular file"_s))
        << ini::lastError().toStdString();
    {
        ini::Batch batch;
        EXPECT_TRUE(ini::writeString(good, u"Client"_s, u"DBName"_s, u"MT"_s));
        EXPECT_FALSE(ini::writeString(pipe, u"Client"_s, u"DBName"_s, u"X"_s));
        EXPECT_FALSE(batch.save());
        EXPECT_TRUE(ini::lastError().startsWith(pipe)) << ini::lastError().toStdString();
    }
    EXPECT_EQ(ini::readString(good, u"Client"_s, u"DBName"_s, QString()), u"MT"_s);
    // Ended without a save: the refusal ends with it.
    {
        ini::Batch batch;
        EXPECT_FALSE(ini::deleteKey(pipe, u"Client"_s, u"DBName"_s));
    }
    {
        ini::Batch batch;
        EXPECT_TRUE(ini::writeString(good, u"Client"_s, u"UserID"_s, u"DS"_s));
        EXPECT_TRUE(batch.save()) << ini::lastError().toStdString();
    }
    EXPECT_EQ(ini::readString(good, u"Client"_s, u"UserID"_s, QString()), u"DS"_s);
    struct stat st { };
    ASSERT_EQ(::lstat(QFile::encodeName(pipe).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// A batch's changes (keys set, keys and sections removed) are made to the file
// as it stands when the batch ends: what another writer saved meanwhile stays.
TEST(Ini, ABatchAppliesItsChangesToTheFileAsItStandsAtItsEnd)
{
    QTemporaryDir dir;
    const QString file = dir.path() + u"/B.INI"_s;
    ASSERT_TRUE(ini::writeString(file, u"A"_s, u"Old"_s, u"1"_s));
    ASSERT_TRUE(ini::writeString(file, u"Gone"_s, u"K"_s, u"1"_s));
    {
        ini::Batch batch;
        EXPECT_TRUE(ini::writeString(file, u"A"_s, u"Mine"_s, u"2"_s));
        EXPECT_TRUE(ini::deleteKey(file, u"A"_s, u"Old"_s));
        EXPECT_TRUE(ini::eraseSection(file, u"Gone"_s));
        // Another writer (in place of another process) saves meanwhile.
        QFile other(file);
        ASSERT_TRUE(other.open(QIODevice::Append));
        other.write("\r\n[Theirs]\r\nK=3\r\n");
    }
    EXPECT_EQ(qntest::fileBytes(file), QByteArray("[A]\r\nMine=2\r\n\r\n[Theirs]\r\nK=3\r\n"));
}
