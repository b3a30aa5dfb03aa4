// The embedded installation: created into a temporary folder from the source's
// sql folder, run again without changes, and its files and rows.
#include "setup/EmbeddedSetup.h"

#include "core/JobOptions.h"
#include "counters/ModiCounter.h"
#include "data/dmBase.h"
#include "exchange/TAXPB82Job.h"
#include "jobs/JobRegistry.h"
#include "jobs/UTYJB12Job.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/Ini.h"
#include "platform/MessageService.h"
#include "platform/Paths.h"
#include "platform/SettingsStore.h"
#include "platform/db/Connection.h"
#include "platform/db/ConnectionString.h"
#include "posting/framework/ConfirmM.h"
#include "support/GroupAccounts.h"
#include "support/TestSupport.h"
#include "support/WaitBound.h"
#include "upload/TAXPB106Job.h"
#include "upload/TAXPB107Job.h"
#include "upload/TAXPB80Job.h"
#include "upload/TAXPB88Job.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class EmbeddedSetupTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(root.isValid()); }

    QString install() const { return root.path() + u"/install"_s; }

    QStringList runSetup(const QString &sql = qntest::sourcePath(u"sql"_s))
    {
        setup::EmbeddedSetup installation(install(), sql);
        installation.run();
        return installation.changes();
    }

    // "table=count" for each table of a database.
    QStringList counts(const QString &database, const QStringList &tables)
    {
        plat::db::Connection connection(
            setup::EmbeddedSetup(install(), QString()).connectionString(database));
        QStringList result;
        for (const QString &table : tables)
            result.append(table + u'='
                + connection.select(u"SELECT COUNT(*) FROM "_s + table).rows.value(0).value(0).toString());
        return result;
    }

    QString value(const QString &database, const QString &sql)
    {
        plat::db::Connection connection(
            setup::EmbeddedSetup(install(), QString()).connectionString(database));
        QStringList values;
        for (const QVariant &v : connection.select(sql).rows.value(0))
            values.append(v.toString().trimmed());
        return values.join(u',');
    }

    QTemporaryDir root;
    plat::ScopedFixedClock clock { QDateTime(QDate(2025, 3, 14), QTime(9, 30)) };
};

const QStringList demoTables = { u"CMSMA"_s, u"CMSML"_s, u"CMSMF"_s, u"TAXMA"_s, u"TAXWA"_s, u"TAXMB"_s,
    u"POSMC"_s, u"POSMD"_s, u"COPMA"_s, u"INVMB"_s, u"COPTG"_s, u"COPTH"_s, u"CMSKB"_s };
const QStringList demoCounts
    = { u"CMSMA=1"_s, u"CMSML=1"_s, u"CMSMF=2"_s, u"TAXMA=2"_s, u"TAXWA=4"_s, u"TAXMB=2"_s, u"POSMC=1"_s,
          u"POSMD=1"_s, u"COPMA=3"_s, u"INVMB=3"_s, u"COPTG=3"_s, u"COPTH=4"_s, u"CMSKB=27"_s };

// Waits, at most a minute and while the dispatcher runs, for its row (the
// condition on SYSKA) to be done, then ends the dispatcher; the row's state.
QString stateOnceRun(QProcess &xDispatcher, plat::db::Connection &xSystem, const QString &xWhere)
{
    QString state;
    for (int waited = 0; waited < 60000 && state != u"9" && xDispatcher.state() == QProcess::Running;
         waited += 250) {
        QThread::msleep(250);
        state
            = xSystem.select(u"SELECT KA006 FROM SYSKA WHERE "_s + xWhere).rows.value(0).value(0).toString();
    }
    xDispatcher.kill();
    xDispatcher.waitForFinished(5000);
    return state;
}

} // namespace

TEST_F(EmbeddedSetupTest, CreatesTheInstallationOnceAndChangesNothingAfterwards)
{
    const QStringList first = runSetup();
    EXPECT_TRUE(first.contains(u"created database DSCSYS"_s)) << first.join(u'\n').toStdString();
    EXPECT_TRUE(first.contains(u"created table DEMO..COPTG"_s));
    EXPECT_TRUE(QFile::exists(install() + u"/MyData/db/DSCSYS.db"_s));
    EXPECT_TRUE(QFile::exists(install() + u"/MyData/db/DEMO.db"_s));

    // The creation scripts of sql/install, as the installation folder's Install\, beside the
    // upgrade script of a SQL Server site.
    const QStringList scripts = QDir(qntest::sourcePath(u"sql/install"_s)).entryList({ u"*.SQL"_s });
    EXPECT_EQ(QDir(install() + u"/Install"_s).entryList({ u"CREATE_*.SQL"_s }), scripts);
    EXPECT_TRUE(first.contains(u"wrote "_s + install() + u"/Install/UPGRADE.SQL"_s));
    EXPECT_EQ(qntest::fileBytes(install() + u"/Install/CREATE_CMSML.SQL"_s),
        qntest::fileBytes(qntest::sourcePath(u"sql/install/CREATE_CMSML.SQL"_s)));
    // The MIG schemas, with their sub-folders, as Install\mig-xsd.
    EXPECT_EQ(qntest::fileBytes(install() + u"/Install/mig-xsd/v41/E0401.xsd"_s),
        qntest::fileBytes(qntest::sourcePath(u"src/mig/xsd/v41/E0401.xsd"_s)));
    EXPECT_TRUE(QFile::exists(install() + u"/Install/mig-xsd/common/GenericType_4.0.xsd"_s));

    EXPECT_EQ(counts(u"DSCSYS"_s, { u"DSCMB"_s }), QStringList({ u"DSCMB=1"_s }));
    // The first administrator, with a generated password shown once.
    EXPECT_EQ(value(u"DSCSYS"_s, u"SELECT COUNT(*) FROM SYSUser WHERE UserID='ADMIN'"_s), u"1"_s);
    const QStringList admin = first.filter(u"user ADMIN created; its password (shown once): "_s);
    ASSERT_EQ(admin.size(), 1);
    EXPECT_EQ(first.last(), admin.first()) << "the password comes last";
    const QString password = admin.first().section(u": "_s, 1);
    EXPECT_EQ(password.size(), 12);
    EXPECT_EQ(value(u"DSCSYS"_s,
                  u"SELECT COUNT(*) FROM SYSUser WHERE UserID='ADMIN' AND Password='"_s + password + u"'"_s),
        u"1"_s);
    {
        plat::db::Connection system(setup::EmbeddedSetup(install(), QString()).connectionString(u"DSCSYS"_s));
        EXPECT_FALSE(system.tableColumns(u"MSGCHT"_s).isEmpty()); // sql/schema/system
        EXPECT_TRUE(system.tableColumns(u"CMSMA"_s).isEmpty()); // a company table
    }
    EXPECT_EQ(counts(u"DEMO"_s, demoTables), demoCounts);
    // The added rows: one line per table with its count.
    const QStringList added = first.filter(u"added "_s);
    EXPECT_TRUE(added.contains(u"added DEMO..COPTG: 3 rows"_s)) << added.join(u'\n').toStdString();
    EXPECT_TRUE(added.contains(u"added DEMO..CMSMA: 1 row"_s));
    QStringList tables;
    for (const QString &line : added)
        tables.append(line.section(u':', 0, 0));
    tables.removeDuplicates();
    EXPECT_EQ(tables.size(), added.size()) << added.join(u'\n').toStdString();
    EXPECT_EQ(value(u"DSCSYS"_s, u"SELECT MB001,MB002,MB003 FROM DSCMB"_s), u"DEMO,示範公司,DEMO"_s);
    EXPECT_EQ(value(u"DEMO"_s, u"SELECT MA001,MA002 FROM CMSMA"_s), u"5,/"_s);
    EXPECT_EQ(value(u"DEMO"_s, u"SELECT ML001 FROM CMSML"_s), u"DEMO"_s);
    // Tracks and ranges of the current two-month period; slips of today.
    EXPECT_EQ(value(u"DEMO"_s, u"SELECT MIN(WA001),MAX(WA001) FROM TAXWA"_s), u"202503,202504"_s);
    EXPECT_EQ(value(u"DEMO"_s, u"SELECT MB002,MB003,MB006,MB007 FROM TAXMB"_s),
        u"202503,202504,AB00000000,AB00000499"_s);
    EXPECT_EQ(
        value(u"DEMO"_s, u"SELECT TG014,TG021,TG038,TG023,TG259 FROM COPTG WHERE TG002='00000000001'"_s),
        u"AB00000001,20250314,202503,Y,N"_s);
    // The demo's application server is the in-process one.
    EXPECT_EQ(value(u"DEMO"_s, u"SELECT KB002 FROM CMSKB WHERE KB001='_AppServer'"_s), u"(in-process)"_s);
    // The report layouts, as the installation's REPORT folder.
    EXPECT_EQ(QDir(install() + u"/REPORT"_s).entryList(QDir::Files),
        QDir(qntest::sourcePath(u"reports"_s)).entryList(QDir::Files));
    EXPECT_EQ(qntest::fileBytes(install() + u"/REPORT/GENERIC_LIST.FR3"_s),
        qntest::fileBytes(qntest::sourcePath(u"reports/GENERIC_LIST.FR3"_s)));

    // The program's files: the UDL of the SQLite driver and the seeded INI file.
    QString error;
    EXPECT_EQ(plat::db::readUdl(install() + u"/BIN/SYS.UDL"_s, &error),
        u"Provider=SQLite;Data Source="_s + install() + u"/MyData/db;Initial Catalog=DSCSYS"_s);
    EXPECT_EQ(error, QString());
    const QString ini = install() + u"/BIN/vazedadazoV2.INI"_s;
    QStringList client;
    for (const QString &key :
        { u"DBName"_s, u"CompanyID"_s, u"UserID"_s, u"IsERPLogin"_s, u"LanguageID"_s, u"SYSDBName"_s })
        client.append(key + u'=' + plat::ini::readString(ini, u"Client"_s, key, u"?"_s));
    EXPECT_EQ(client,
        QStringList({ u"DBName=DEMO"_s, u"CompanyID=DEMO"_s, u"UserID=ADMIN"_s, u"IsERPLogin=0"_s,
            u"LanguageID=1"_s, u"SYSDBName=DSCSYS"_s }));
    EXPECT_EQ(plat::ini::readInteger(ini, u"Language"_s, u"LanguageID"_s, 0), 1);
    // The dispatcher's name for the program, with the same settings.
    EXPECT_EQ(QFileInfo(install() + u"/BIN/vazedadazoV2_SCH"_s).symLinkTarget(),
        install() + u"/BIN/vazedadazoV2"_s);
    EXPECT_EQ(qntest::fileBytes(install() + u"/BIN/vazedadazoV2_SCH.INI"_s), qntest::fileBytes(ini));

    // Again: nothing to do, every file as it was.
    QMap<QString, QByteArray> files;
    for (QDirIterator it(install(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString file = it.next();
        if (!file.endsWith(u".db-wal"_s) && !file.endsWith(u".db-shm"_s) && !file.endsWith(u".db"_s))
            files.insert(file, qntest::fileBytes(file));
    }
    EXPECT_EQ(runSetup(), QStringList());
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        EXPECT_EQ(qntest::fileBytes(it.key()), it.value()) << it.key().toStdString();
    EXPECT_EQ(counts(u"DEMO"_s, demoTables), demoCounts);
}

TEST_F(EmbeddedSetupTest, TheProgramStartsOnTheInstallation)
{
    runSetup();
    plat::settings::setFile(root.path() + u"/registry.ini"_s);
    plat::ScopedHeadlessMessages messages;
    VADGlb *savedGlb = Glb;
    VADGlb glb(install() + u"/BIN/vazedadazoV2"_s);
    Glb = &glb;
    const auto savedProgramEnd = TdmBase::programEnd;
    TdmBase::programEnd = [] {};
    {
        TdmMIS module;
        module.DataModuleCreate();
        EXPECT_EQ(Glb->InstallPath, install() + u'/');
        EXPECT_EQ(Glb->SYSDBName, u"DSCSYS"_s);
        EXPECT_EQ(Glb->DBName, u"DEMO"_s); // the INI's default company
        EXPECT_TRUE(module.DoSetDBName(Glb->DBName));
        EXPECT_EQ(module.CompanyInfo.value(1), u"DEMO"_s);
        EXPECT_EQ(Glb->DateKind, 5);
        EXPECT_EQ(Glb->DateSymbol, u"/"_s);
        QStringList shown;
        for (const plat::RecordedMessage &m : messages->recorded())
            shown.append(m.request.text);
        EXPECT_EQ(shown, QStringList());
    }
    FreeModiCounter();
    TdmBase::programEnd = savedProgramEnd;
    Glb = savedGlb;
    plat::settings::setFile(QString());
}

// The program's data module on the installation, logged in to the demo company as
// ADMIN; drive letters mapped below a folder that does not exist yet.
class DemoCompanyTest : public EmbeddedSetupTest {
protected:
    void SetUp() override
    {
        EmbeddedSetupTest::SetUp();
        // The setup makes the Turnkey receive folders below the drives root.
        plat::paths::setDrivesRoot(drives());
        runSetup();
        plat::settings::setFile(root.path() + u"/registry.ini"_s);
        savedGlb = Glb;
        glb = std::make_unique<VADGlb>(install() + u"/BIN/vazedadazoV2"_s);
        Glb = glb.get();
        savedProgramEnd = TdmBase::programEnd;
        TdmBase::programEnd = [] {};
        module = std::make_unique<TdmMIS>();
        savedMIS = dmMIS;
        dmMIS = module.get(); // the program's data module, as the posting engines reach it
        module->Arguments = {};
        module->DataModuleCreate();
        ASSERT_TRUE(module->DoSetDBName(u"DEMO"_s));
        module->DoSetUserID(u"ADMIN"_s);
    }
    void TearDown() override
    {
        dmMIS = savedMIS;
        module.reset();
        FreeModiCounter();
        TdmBase::programEnd = savedProgramEnd;
        Glb = savedGlb;
        plat::paths::setDrivesRoot(QString());
        plat::settings::setFile(QString());
    }
    QString drives() const { return root.path() + u"/drives"_s; }
    // The job of the class with its defaults, run with the options.
    template<class T> std::unique_ptr<T> run(const QString &options)
    {
        auto job = std::make_unique<T>(module.get());
        EXPECT_TRUE(job->Prepare());
        job->Options = JobOptions::parse(options);
        job->Execute();
        return job;
    }
    QStringList shown()
    {
        QStringList texts;
        for (const plat::RecordedMessage &m : messages->recorded())
            texts.append(m.request.text);
        return texts;
    }

    plat::ScopedHeadlessMessages messages;
    VADGlb *savedGlb = nullptr;
    std::unique_ptr<VADGlb> glb;
    std::function<void()> savedProgramEnd;
    TdmMIS *savedMIS = nullptr;
    std::unique_ptr<TdmMIS> module;
};

TEST_F(DemoCompanyTest, BothTurnkeyJobsWriteAFileToTheDefaultFolder)
{
    // "D:\", the default folder of both jobs, below the drives root.
    auto exchange = run<TAXPB82Job>(u"sp01=20250314,20250314"_s);
    auto upload = run<TAXPB88Job>(u"sp01=20250314,20250314"_s);
    EXPECT_TRUE(QFile::exists(drives() + u"/D/A0101-AB00000001-202503.XML"_s))
        << exchange->resultText().toStdString();
    EXPECT_TRUE(QFile::exists(drives() + u"/D/A0401-AB00000003-202503.XML"_s))
        << upload->resultText().toStdString();
    EXPECT_EQ(exchange->FErrors + upload->FErrors, 0) << shown().join(u'|').toStdString();
    // The closing bill of the uploaded slip shares its e-invoice: sent with it, its proof still to print.
    EXPECT_EQ(value(u"DEMO"_s,
                  u"SELECT TA015,TA259,TA257,TB006 FROM ACRTA JOIN ACRTB ON TB001=TA001 AND TB002=TA002"_s
                  u" JOIN COPTH ON TH027=TA001 AND TH028=TA002 WHERE TA011='7' AND TA025='Y'"_s),
        u"AB00000003,Y,N,00000000003"_s);
    // The store's two cashier bills of the day, each its C0401.
    auto bills = run<TAXPB80Job>(u"sp01=20250314,20250314"_s);
    for (const QString &number : { u"AC00000000"_s, u"AC00000001"_s })
        EXPECT_TRUE(QFile::exists(drives() + u"/D/C0401-"_s + number + u"-202503.XML"_s))
            << bills->resultText().toStdString();
    EXPECT_EQ(bills->FErrors, 0) << bills->resultText().toStdString();
    // The voided bill: its void and its cancellation.
    auto voids = run<TAXPB106Job>(u"rgTG260=20250314,20250314"_s);
    auto cancels = run<TAXPB107Job>(u"sp01=20250314,20250314||sp03=AC00000002"_s);
    for (const QString &type : { u"C0501"_s, u"C0701"_s })
        EXPECT_TRUE(QFile::exists(drives() + u"/D/"_s + type + u"-AC00000002-202503.XML"_s))
            << voids->resultText().toStdString() << cancels->resultText().toStdString();
    EXPECT_EQ(voids->FErrors + cancels->FErrors, 0);
    EXPECT_EQ(QDir(drives() + u"/D"_s).entryList(QDir::Files).size(), 6);
}

// The B2B receive jobs read the Turnkey tree's receive folders, which the setup made,
// not the folder the send and upload jobs write: on the fresh demo a run finds
// nothing and ends without an error; a file the send wrote stays where it is.
TEST_F(DemoCompanyTest, ReceiveJobsReadTheirOwnTurnkeyFolders)
{
    auto exchange = run<TAXPB82Job>(u"sp01=20250314,20250314"_s);
    ASSERT_TRUE(QFile::exists(drives() + u"/D/A0101-AB00000001-202503.XML"_s))
        << exchange->resultText().toStdString();
    const struct {
        const char16_t *code, *type;
    } jobs[] = { { u"TAXPB83", u"A0102" }, { u"TAXPB85", u"A0202" }, { u"TAXPB86", u"A0301" },
        { u"TAXPB92", u"B0102" }, { u"TAXPB119", u"A0101" }, { u"TAXPB125", u"A0302" },
        { u"TAXPB126", u"A0201" }, { u"TAXPB127", u"B0101" }, { u"TAXPB128", u"B0101" },
        { u"TAXPB129", u"B0201" }, { u"TAXPB130", u"B0202" }, { u"TAXPB134", u"B0102" } };
    for (const auto &job : jobs) {
        const QString code = QString::fromUtf16(job.code), type = QString::fromUtf16(job.type);
        SCOPED_TRACE(code.toStdString());
        const HeadlessRun receive = RunJobHeadless(code, module.get(), QString());
        EXPECT_TRUE(receive.ran && receive.ok) << receive.result().toStdString();
        EXPECT_EQ(receive.errors, 0) << receive.result().toStdString();
        EXPECT_TRUE(receive.result().contains(u"D:\\EINVTurnkey\\RecvTarget\\"_s + type))
            << receive.result().toStdString();
        EXPECT_TRUE(QFileInfo(drives() + u"/D/EINVTurnkey/RecvTarget/BAK/"_s + type).isDir());
    }
    EXPECT_TRUE(QFile::exists(drives() + u"/D/A0101-AB00000001-202503.XML"_s));
    EXPECT_EQ(shown(), QStringList());
}

TEST_F(DemoCompanyTest, ConfirmingANewSlipDrawsItsInvoiceNumberAndMovesTheStock)
{
    // A new slip as the sales slip form saves it: type 230, five pens from W01.
    module->ADOConnection1.execute(
        u"INSERT INTO COPTG (TG001,TG002,TG003,TG004,TG005,TG010,TG011,TG012,TG013,TG014,TG016,TG017,TG023,TG025,"_s
        u"TG042,TG044,TG045,TG046,TG034,TG036,TG037,TG056,TG059,COMPANY,CREATOR,CREATE_DATE,FLAG) VALUES ('230',"_s
        u"'00000000004','20250314','C001','D01','01','NTD',1,500,'','7','2','N',25,'20250314',0.05,500,25,'N',"_s
        u"'N','N','N','N','DEMO','ADMIN','20250314',1)"_s);
    module->ADOConnection1.execute(
        u"INSERT INTO COPTH (TH001,TH002,TH003,TH004,TH005,TH007,TH008,TH009,TH012,TH013,TH020,TH021,TH024,"_s
        u"TH026,TH031,TH035,TH036,TH037,TH038,COMPANY,CREATOR,CREATE_DATE,FLAG) VALUES ('230','00000000004',"_s
        u"'0001','A001','原子筆','W01',5,'支',100,500,'N','N',0,'N','1',500,25,500,25,'DEMO','ADMIN',"_s
        u"'20250314',1)"_s);
    const auto confirm = [this](bool xDo) {
        const QVariantList inner { QString(), u"N"_s, xDo ? u"DO"_s : u"UNDO"_s, u"230"_s, u"00000000004"_s,
            value(u"DEMO"_s, u"SELECT FLAG FROM COPTG WHERE TG002='00000000004'"_s).toInt(), u"20250314"_s,
            u"20250314"_s, u"COPPI80"_s };
        TPostingFactoryHost host([this] { return static_cast<TdmBase *>(module.get()); });
        QString error, description;
        const bool done = host.ConfirmByTxnCode(
            { u"TXNCOPI08"_s, u"DEMO"_s, u"S"_s, u"ADMIN"_s, u"COPPI80"_s, QVariant(inner) }, nullptr, error,
            nullptr, description);
        EXPECT_TRUE(done) << error.toStdString() << description.toStdString();
    };
    const QString slip = u"SELECT TG023,TG014 FROM COPTG WHERE TG002='00000000004'"_s;
    const QString stock = u"SELECT MC007,MB064 FROM INVMC JOIN INVMB ON MB001=MC001 WHERE MC001='A001'"_s
                          u" AND MC002='W01'"_s;
    EXPECT_EQ(value(u"DEMO"_s, stock), u"100,100"_s);
    confirm(true);
    // The company's range of the period hands out its next number.
    EXPECT_EQ(value(u"DEMO"_s, slip), u"Y,AB00000004"_s);
    EXPECT_EQ(value(u"DEMO"_s, u"SELECT MB008 FROM TAXMB WHERE MB001='DEMO'"_s), u"AB00000004"_s);
    EXPECT_EQ(value(u"DEMO"_s, stock), u"95,95"_s);
    confirm(false);
    EXPECT_EQ(value(u"DEMO"_s, slip).left(1), u"N"_s);
    EXPECT_EQ(value(u"DEMO"_s, stock), u"100,100"_s);
}

TEST_F(DemoCompanyTest, BackupMakesItsDefaultFolder)
{
    auto backup = run<UTYJB12Job>(QString());
    EXPECT_EQ(backup->FErrors, 0) << backup->resultText().toStdString() << shown().join(u'|').toStdString();
    EXPECT_EQ(QDir(drives() + u"/C"_s).entryList(QDir::Files),
        (QStringList { u"DEMO_20250314_0930.BAK"_s, u"DSCSYS_SYS_20250314_0930.BAK"_s }));
}

// A backup holds the users' passwords: its files and the folders it makes are
// the owner's only, and ".." in its folder stays on the drive.
TEST_F(DemoCompanyTest, BackupsAreTheOwnersOnly)
{
    qntest::ScopedUmask mask(022);
    ASSERT_TRUE(QDir().mkpath(drives() + u"/C/old"_s));
    QFile stale(drives() + u"/C/old/DEMO_20250314_0930.BAK"_s);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    ASSERT_EQ(qntest::fileMode(stale.fileName()), 0644);
    for (const QString &folder : { u"C:\\old"_s, u"C:\\..\\..\\..\\escape4\\new"_s }) {
        SCOPED_TRACE(folder.toStdString());
        auto backup = run<UTYJB12Job>(u"edPath="_s + folder);
        EXPECT_EQ(backup->FErrors, 0)
            << backup->resultText().toStdString() << shown().join(u'|').toStdString();
    }
    // A file the backup writes over becomes the owner's only as well.
    for (const QString &file : { u"/C/old/DEMO_20250314_0930.BAK"_s, u"/C/old/DSCSYS_SYS_20250314_0930.BAK"_s,
             u"/C/escape4/new/DEMO_20250314_0930.BAK"_s, u"/C/escape4/new/DSCSYS_SYS_20250314_0930.BAK"_s })
        EXPECT_EQ(qntest::fileMode(drives() + file), 0600) << file.toStdString();
    EXPECT_EQ(qntest::fileMode(drives() + u"/C/escape4"_s), 0700);
    EXPECT_EQ(qntest::fileMode(drives() + u"/C/escape4/new"_s), 0700);
    EXPECT_EQ(qntest::fileMode(drives() + u"/C"_s), 0755); // the drive as other programs find it
    EXPECT_FALSE(QFileInfo::exists(root.path() + u"/escape4"_s));
}

TEST_F(DemoCompanyTest, RefusedBackupShowsTheReasonWithoutTheStatement)
{
    // A file where the folder should be: the folder cannot be made.
    ASSERT_TRUE(QDir().mkpath(drives()));
    QFile blocker(drives() + u"/C"_s);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto backup = run<UTYJB12Job>(u"chkSYSDB=N"_s);
    EXPECT_EQ(backup->FErrors, 1);
    const QStringList texts = shown();
    ASSERT_EQ(texts.size(), 1) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.first().startsWith(u"備份失敗:C:\\DEMO_20250314_0930.BAK Cannot open backup device"_s))
        << texts.first().toStdString();
    EXPECT_FALSE(texts.first().contains(u"TO DISK"_s)) << texts.first().toStdString();
    EXPECT_FALSE(texts.first().contains(u"SQL:"_s)) << texts.first().toStdString();
}

// The databases hold the users' passwords: they, the journals SQLite gives their
// mode and their folders are the owner's only, whatever the creation mask; the
// setup makes each one's document lock file beside it, of the same mode.
TEST_F(EmbeddedSetupTest, DatabasesAndTheirJournalsAreTheOwnersOnly)
{
    qntest::ScopedUmask mask(022);
    runSetup();
    EXPECT_EQ(qntest::fileMode(install() + u"/MyData"_s), 0700);
    EXPECT_EQ(qntest::fileMode(install() + u"/MyData/db"_s), 0700);
    EXPECT_EQ(qntest::fileMode(install() + u"/BIN"_s), 0755);
    plat::db::Connection company(setup::EmbeddedSetup(install(), QString()).connectionString(u"DEMO"_s));
    company.execute(u"CREATE DATABASE NEWCO"_s);
    plat::db::Transaction open(company);
    company.execute(u"UPDATE CMSMA SET MA001=MA001"_s);
    const QString folder = install() + u"/MyData/db/"_s;
    for (const QString &file : { u"DSCSYS.db"_s, u"DEMO.db"_s, u"DEMO.db-wal"_s, u"DEMO.db-shm"_s,
             u"NEWCO.db"_s, u"DSCSYS.db-locks"_s, u"DEMO.db-locks"_s })
        EXPECT_EQ(qntest::fileMode(folder + file), 0600) << file.toStdString();
}

TEST_F(EmbeddedSetupTest, AddsOnlyTheRowsThatAreMissing)
{
    runSetup();
    {
        plat::db::Connection company(setup::EmbeddedSetup(install(), QString()).connectionString(u"DEMO"_s));
        company.execute(u"UPDATE COPMA SET MA002='改過的' WHERE MA001='C001'"_s);
        company.execute(u"DELETE FROM INVMB WHERE MB001='A002'"_s);
    }
    // A user's change stays; a missing row comes back.
    EXPECT_EQ(runSetup(), QStringList({ u"added DEMO..INVMB: 1 row"_s }));
    EXPECT_EQ(value(u"DEMO"_s, u"SELECT MA002 FROM COPMA WHERE MA001='C001'"_s), u"改過的"_s);

    // In the next invoice period its tracks and ranges are added beside the old ones.
    clock.clock().set(QDateTime(QDate(2025, 5, 2), QTime(8, 0)));
    const QStringList added = runSetup();
    EXPECT_EQ(added,
        (QStringList {
            u"added DEMO..POSMD: 1 row"_s, u"added DEMO..TAXMB: 2 rows"_s, u"added DEMO..TAXWA: 4 rows"_s }));
    EXPECT_EQ(counts(u"DEMO"_s, { u"TAXWA"_s, u"TAXMB"_s, u"COPTG"_s }),
        QStringList({ u"TAXWA=8"_s, u"TAXMB=4"_s, u"COPTG=3"_s }));
}

TEST_F(EmbeddedSetupTest, KeptFilesAreNotRewritten)
{
    runSetup();
    const QString ini = install() + u"/BIN/vazedadazoV2.INI"_s;
    ASSERT_TRUE(plat::ini::writeString(ini, u"Client"_s, u"DBName"_s, u"OTHER"_s));
    QFile::remove(install() + u"/Install/CREATE_SYSKD.SQL"_s);
    // A layout edited at the site stays; a missing one comes back.
    const QString layout = install() + u"/REPORT/GENERIC_LIST.FR3"_s;
    QFile edited(layout);
    ASSERT_TRUE(edited.open(QIODevice::WriteOnly | QIODevice::Truncate));
    edited.write("<report/>");
    edited.close();

    EXPECT_EQ(runSetup(), QStringList({ u"copied "_s + install() + u"/Install/CREATE_SYSKD.SQL"_s }));
    EXPECT_EQ(plat::ini::readString(ini, u"Client"_s, u"DBName"_s, QString()), u"OTHER"_s);
    EXPECT_EQ(qntest::fileBytes(layout), QByteArray("<report/>"));
    QFile::remove(layout);
    EXPECT_EQ(runSetup(), QStringList({ u"copied "_s + layout }));
}

TEST_F(EmbeddedSetupTest, RowScriptsAndTheirFailures)
{
    const QString sql = root.path() + u"/sql"_s;
    QDir().mkpath(sql + u"/install"_s);
    QDir().mkpath(sql + u"/seed/company"_s);
    for (const QString &name : QDir(qntest::sourcePath(u"sql/install"_s)).entryList({ u"*.SQL"_s }))
        QFile::copy(qntest::sourcePath(u"sql/install/"_s + name), sql + u"/install/"_s + name);
    auto write = [&](const QString &name, const QByteArray &text) {
        QFile file(sql + u"/seed/company/"_s + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    };
    // Two scripts fill one table.
    write(u"CMSML.SQL"_s, "INSERT INTO CMSML (ML001) VALUES ('A')\nGO\n");
    write(u"CMSML_more.SQL"_s, "INSERT INTO CMSML (ML001) VALUES ('B'),('C')\nGO\n");
    EXPECT_EQ(runSetup(sql).filter(u"added"_s), QStringList({ u"added DEMO..CMSML: 3 rows"_s }));

    write(u"CMSML.SQL"_s, "INSERT INTO CMSML (ML001,NOSUCH) VALUES ('A','B')\nGO\n");
    try {
        runSetup(sql);
        ADD_FAILURE() << "no failure";
    } catch (const plat::Error &e) {
        EXPECT_TRUE(e.message().startsWith(sql + u"/seed/company/CMSML.SQL: "_s))
            << e.message().toStdString();
    }
    try {
        runSetup(root.path() + u"/nowhere"_s);
        ADD_FAILURE() << "no failure";
    } catch (const plat::Error &e) {
        EXPECT_EQ(e.message(), u"No creation scripts in "_s + root.path() + u"/nowhere/install"_s);
    }
}

TEST(EmbeddedSetupText, DateMarks)
{
    struct Case {
        QDate today;
        QString expanded;
    };
    const QString marks = u"{TODAY} {MONTH} {PERIOD_FIRST} {PERIOD}"_s;
    for (const Case &c : { Case { QDate(2025, 1, 31), u"20250131 202501 202501 202502"_s },
             Case { QDate(2025, 2, 1), u"20250201 202502 202501 202502"_s },
             Case { QDate(2025, 12, 31), u"20251231 202512 202511 202512"_s } }) {
        plat::ScopedFixedClock clock(QDateTime(c.today, QTime(12, 0)));
        EXPECT_EQ(setup::expandDateMarks(marks), c.expanded)
            << "expandDateMarks(" << c.today.toString(Qt::ISODate).toStdString() << ")";
    }
}

TEST(EmbeddedSetupProgram, RunsFromTheCommandLine)
{
    QTemporaryDir root;
    auto run = [&](const QStringList &arguments, QString &output) {
        QProcess process;
        process.start(QString::fromUtf8(QN_SETUP_PROGRAM), arguments);
        EXPECT_TRUE(process.waitForFinished(60000));
        output = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
        return process.exitCode();
    };
    QString output;
    EXPECT_EQ(run({ root.path() }, output), 2);
    EXPECT_TRUE(output.startsWith(u"usage: vazedadazoV2-setup"_s)) << output.toStdString();

    const QStringList arguments = { root.path() + u"/install"_s, qntest::sourcePath(u"sql"_s) };
    EXPECT_EQ(run(arguments, output), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(u"created database DEMO"_s)) << output.toStdString();
    // The generated password last, set apart by an empty line; no line names a row.
    const QStringList lines = output.split(u'\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines.at(lines.size() - 3), QString()) << output.toStdString();
    EXPECT_TRUE(lines.at(lines.size() - 2).startsWith(u"user ADMIN created; its password (shown once): "_s));
    EXPECT_EQ(lines.last(), QString());
    EXPECT_EQ(output.count(u"ADMIN"_s), 1) << output.toStdString();
    EXPECT_EQ(run(arguments, output), 0);
    EXPECT_EQ(output, QString());

    EXPECT_EQ(run({ root.path() + u"/install"_s, root.path() + u"/nowhere"_s }, output), 1);
    EXPECT_TRUE(output.startsWith(u"vazedadazoV2-setup: No creation scripts in "_s)) << output.toStdString();
}

// "xvfb-run scripts/run", as the README suggests without a display, works once scripts/run ran.
TEST(EmbeddedSetupProgram, TheScriptsInstallXvfbRun)
{
    QProcess shell;
    shell.start(u"bash"_s,
        { u"-c"_s, u"source \"$0\"; echo ${QN_PACKAGES[@]} ${QN_RUN_PACKAGES[@]}"_s,
            qntest::sourcePath(u"scripts/common.sh"_s) });
    ASSERT_TRUE(shell.waitForFinished(10000));
    const QStringList packages = QString::fromUtf8(shell.readAllStandardOutput()).simplified().split(u' ');
    EXPECT_TRUE(packages.contains(u"xvfb"_s)) << packages.join(u' ').toStdString();
    EXPECT_TRUE(packages.contains(u"xauth"_s)) << "xvfb-run calls xauth";
}

// The README's command lines of a job with its options, run as written on a new installation.
TEST(EmbeddedSetupProgram, TheReadmeCommandLinesRunAsWritten)
{
    QTemporaryDir root;
    const QString install = root.path() + u"/install"_s;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QN_SETTINGS_FILE"_s, root.path() + u"/settings/registry.ini"_s);
    environment.insert(u"QN_DRIVES_ROOT"_s, root.path() + u"/drives"_s);
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    QProcess setupRun;
    setupRun.setProcessEnvironment(environment);
    setupRun.start(QString::fromUtf8(QN_SETUP_PROGRAM),
        { u"--admin-password"_s, u"Secret123"_s, install, qntest::sourcePath(u"sql"_s) });
    ASSERT_TRUE(setupRun.waitForFinished(60000));
    ASSERT_EQ(setupRun.exitCode(), 0) << setupRun.readAllStandardError().constData();
    ASSERT_TRUE(QFile::copy(QString::fromUtf8(QN_PROGRAM), install + u"/BIN/vazedadazoV2"_s));

    // "    scripts/run /A:DEMO,ADMIN,<password> <arguments>   # what it shows"
    const QString today = QDate::currentDate().toString(u"yyyyMMdd"_s);
    static const QRegularExpression line(u"^ {4}scripts/run (/A:\\S+) (.*,EXECUTE,.*?)\\s+#"_s);
    int examples = 0;
    for (const QString &text : qntest::fileText(qntest::sourcePath(u"README.md"_s)).split(u'\n')) {
        const QRegularExpressionMatch match = line.match(text);
        if (!match.hasMatch())
            continue;
        ++examples;
        QString argument = match.captured(2).trimmed();
        if (argument.startsWith(u'"') && argument.endsWith(u'"'))
            argument = argument.mid(1, argument.size() - 2);
        argument.replace(u"20261214"_s, today).replace(u"/tmp/qn-a0401"_s, root.path() + u"/a0401"_s);
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(install + u"/BIN/vazedadazoV2"_s,
            { match.captured(1).replace(u"<password>"_s, u"Secret123"_s), argument });
        ASSERT_TRUE(program.waitForFinished(60000)) << argument.toStdString();
        EXPECT_EQ(program.exitCode(), 0) << argument.toStdString() << "\n"
                                         << program.readAllStandardError().constData();
    }
    EXPECT_GE(examples, 6) << "the README's examples of the option kinds";
    // The first run sent the demo's printed slip to the default folder "D:\\".
    EXPECT_FALSE(QDir(root.path() + u"/drives/D"_s).entryList({ u"A0401-*.XML"_s }).isEmpty());
}

// The real program started under the dispatcher's link works off a queued job by itself.
TEST(EmbeddedSetupProgram, TheUnattendedDispatcherWorksOffTheQueue)
{
    QTemporaryDir root;
    const QString install = root.path() + u"/install"_s;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QN_SETTINGS_FILE"_s, root.path() + u"/settings/registry.ini"_s);
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    environment.insert(u"QN_DISPATCHER_PASSWORD"_s, u"Secret123"_s);
    auto run = [&](const QString &program, const QStringList &arguments) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
    };
    run(QString::fromUtf8(QN_SETUP_PROGRAM),
        { u"--admin-password"_s, u"Secret123"_s, install, qntest::sourcePath(u"sql"_s) });
    run(QString::fromUtf8(QN_SETUP_PROGRAM), { u"--dispatcher-login"_s, u"ADMIN"_s });
    ASSERT_TRUE(QFile::copy(QString::fromUtf8(QN_PROGRAM), install + u"/BIN/vazedadazoV2"_s));
    plat::ini::writeBool(install + u"/BIN/vazedadazoV2.INI"_s, u"Client"_s, u"DispatcherAutoLogin"_s, true);

    plat::db::Connection system(setup::EmbeddedSetup(install, QString()).connectionString(u"DSCSYS"_s));
    const QString today = QDate::currentDate().toString(u"yyyyMMdd"_s);
    system.execute(
        u"INSERT INTO SYSKA (KA001,KA002,KA003,KA004,KA005,KA006,KA007,KA008,KA011,KA012,KA013,KA014,"
        u"KA017,KA018) VALUES ('"_s
        + today + u"','0000','DEMO','TAXPB82','等待中',0,'批次','ADMIN','',0,0,'',0,0)"_s);

    QProcess dispatcher;
    dispatcher.setProcessEnvironment(environment);
    dispatcher.start(install + u"/BIN/vazedadazoV2_SCH"_s, { u"/R:VARIVOVAZODE"_s });
    ASSERT_TRUE(dispatcher.waitForStarted(10000));
    EXPECT_EQ(stateOnceRun(dispatcher, system, u"KA004='TAXPB82'"_s), u"9"_s)
        << dispatcher.readAllStandardError().constData();
}

namespace {

// Each section's "key=value" lines of an INI file, as read.
QStringList iniEntries(const QString &file)
{
    QStringList entries;
    for (const QString &section : plat::ini::readSections(file))
        for (const QString &key : plat::ini::readSection(file, section))
            entries << section + u'.' + key + u'=' + plat::ini::readString(file, section, key, QString());
    return entries;
}

} // namespace

// An installation a group shares as a site shares it (folders 2770 of the
// group, files 0660), three accounts of the group, the third of a private
// primary group with the shared one as a supplementary group: the dispatcher
// each starts in turn works off its queued row, and the settings file keeps
// every value, its group and its mode. A settings file an account cannot read
// stops its start with the reason and stays as it was.
TEST(EmbeddedSetupProgram, EveryAccountOfASharingGroupDispatchesWithTheSettingsKept)
{
    qntest::GroupAccounts accounts;
    if (const QString why = accounts.makeThree(u"qnsite"_s); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    QTemporaryDir root;
    const QString install = root.path() + u"/install"_s;
    const QString ini = install + u"/BIN/vazedadazoV2.INI"_s;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QN_SETTINGS_FILE"_s, root.path() + u"/settings/registry.ini"_s);
    environment.insert(u"QN_DRIVES_ROOT"_s, root.path() + u"/drives"_s);
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    environment.insert(u"QN_DISPATCHER_PASSWORD"_s, u"Secret123"_s);
    // An account's environment: its own home and settings store (-1: this process's).
    const auto environmentOf = [&](int xAccount) {
        QProcessEnvironment own = environment;
        if (xAccount >= 0) {
            const QString home = root.path() + u"/home%1"_s.arg(xAccount);
            own.insert(u"HOME"_s, home);
            own.insert(u"QN_SETTINGS_FILE"_s, home + u"/registry.ini"_s);
        }
        return own;
    };
    // The program or command run as the account (-1: this process's), its exit code and standard error.
    const auto run = [&](int xAccount, const QString &xProgram, const QStringList &xArguments) {
        QProcess process;
        process.setProcessEnvironment(environmentOf(xAccount));
        const auto [program, arguments] = xAccount >= 0
            ? accounts.as(xAccount, QStringList { xProgram } + xArguments)
            : std::make_pair(xProgram, xArguments);
        process.start(program, arguments);
        EXPECT_TRUE(process.waitForFinished(60000));
        return std::make_pair(process.exitCode(), QString::fromLocal8Bit(process.readAllStandardError()));
    };
    ASSERT_EQ(run(-1, QString::fromUtf8(QN_SETUP_PROGRAM),
                  { u"--admin-password"_s, u"Secret123"_s, install, qntest::sourcePath(u"sql"_s) })
                  .first,
        0);
    ASSERT_TRUE(QFile::copy(QString::fromUtf8(QN_PROGRAM), install + u"/BIN/vazedadazoV2"_s));
    ASSERT_TRUE(plat::ini::writeBool(ini, u"Client"_s, u"DispatcherAutoLogin"_s, true));
    ASSERT_TRUE(QDir().mkpath(root.path() + u"/drives/D"_s));
    for (int account = 0; account < 3; ++account)
        ASSERT_TRUE(QDir().mkpath(root.path() + u"/home%1"_s.arg(account)));
    ASSERT_TRUE(accounts.share(root.path()));
    ASSERT_EQ(::chmod(QFile::encodeName(install + u"/BIN/vazedadazoV2"_s).constData(), 0750), 0);
    for (int account = 0; account < 3; ++account) {
        const QByteArray home = QFile::encodeName(root.path() + u"/home%1"_s.arg(account));
        ASSERT_EQ(::chown(home.constData(), accounts.uids.at(account), accounts.primaryGids.at(account)), 0);
        ASSERT_EQ(::chmod(home.constData(), 0700), 0);
        const auto saved
            = run(account, QString::fromUtf8(QN_SETUP_PROGRAM), { u"--dispatcher-login"_s, u"ADMIN"_s });
        ASSERT_EQ(saved.first, 0) << saved.second.toStdString();
    }
    const QStringList settings = iniEntries(ini);
    for (const QString &key : { u"Client.DBName="_s, u"Client.CompanyID="_s, u"Client.UserID="_s,
             u"Client.SYSDBName="_s, u"Language.LanguageID="_s })
        ASSERT_FALSE(settings.filter(key).isEmpty()) << key.toStdString();

    plat::db::Connection system(setup::EmbeddedSetup(install, QString()).connectionString(u"DSCSYS"_s));
    // Queued for yesterday: due at any time of today (a time of today after now is not due yet).
    const QString today = QDate::currentDate().addDays(-1).toString(u"yyyyMMdd"_s);
    // The account's dispatcher works off a row queued for it; the settings file keeps every value.
    const auto dispatchAs = [&](int xAccount, const QString &xTime) {
        system.execute(
            u"INSERT INTO SYSKA (KA001,KA002,KA003,KA004,KA005,KA006,KA007,KA008,KA011,KA012,KA013,"
            u"KA014,KA017,KA018) VALUES ('"_s
            + today + u"','"_s + xTime + u"','DEMO','TAXPB82','等待中',0,'批次','ADMIN','',0,0,'',0,0)"_s);
        const auto [program, arguments]
            = accounts.as(xAccount, { install + u"/BIN/vazedadazoV2_SCH"_s, u"/R:VARIVOVAZODE"_s });
        QProcess dispatcher;
        dispatcher.setProcessEnvironment(environmentOf(xAccount));
        dispatcher.start(program, arguments);
        ASSERT_TRUE(dispatcher.waitForStarted(10000));
        EXPECT_EQ(stateOnceRun(dispatcher, system, u"KA002='"_s + xTime + u'\''), u"9"_s)
            << dispatcher.readAllStandardError().constData();
        const QStringList kept = iniEntries(ini);
        for (const QString &entry : settings)
            EXPECT_TRUE(kept.contains(entry)) << entry.toStdString();
    };
    const auto groupAndMode = [&ini] {
        struct stat st { };
        EXPECT_EQ(::stat(QFile::encodeName(ini).constData(), &st), 0);
        return std::make_pair(st.st_gid, mode_t(st.st_mode & 07777));
    };
    for (int account = 0; account < 3; ++account) {
        SCOPED_TRACE(QStringLiteral("account %1").arg(account).toStdString());
        dispatchAs(account, u"000%1"_s.arg(account));
        EXPECT_EQ(groupAndMode(), std::make_pair(accounts.gid, mode_t(0660)));
    }

    // An administrator's settings file (root's, 0644): an account's run rewrites it
    // as its own, which cannot have root's group; the folder's group reads it as
    // everyone did (0640), and the next account runs after it.
    ASSERT_FALSE(plat::ini::readString(ini, u"IME"_s, u"IsNewIme"_s, QString()).isEmpty());
    for (int account = 0; account < 2; ++account) {
        SCOPED_TRACE(QStringLiteral("after root's file, account %1").arg(account).toStdString());
        // A value the run writes back, so that it rewrites the file.
        ASSERT_TRUE(plat::ini::deleteKey(ini, u"IME"_s, u"IsNewIme"_s));
        if (account == 0) {
            ASSERT_EQ(::chown(QFile::encodeName(ini).constData(), 0, 0), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(ini).constData(), 0644), 0);
        }
        dispatchAs(account, u"001%1"_s.arg(account));
        EXPECT_FALSE(plat::ini::readString(ini, u"IME"_s, u"IsNewIme"_s, QString()).isEmpty());
        EXPECT_EQ(groupAndMode(), std::make_pair(accounts.gid, mode_t(0640)));
    }
    ASSERT_EQ(::chmod(QFile::encodeName(ini).constData(), 0660), 0);

    // A settings file that is a pipe: the program and the dispatcher stop at once with the reason.
    const QString kept = ini + u".kept"_s;
    ASSERT_TRUE(QFile::rename(ini, kept));
    ASSERT_EQ(::mkfifo(QFile::encodeName(ini).constData(), 0660), 0);
    for (const QStringList &arguments : { QStringList { u"/R:VARIVOVAZODE"_s },
             QStringList { u"/A:DEMO,ADMIN,Secret123"_s, u"/R:TAXPB82"_s } }) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        // An open that waits for the pipe's writer hangs the start: past the bound a writer
        // comes and goes, which ends that wait.
        qntest::WaitBound bound("the start to stop at once on a settings file that is a pipe", 30, [&ini] {
            const int fd = ::open(QFile::encodeName(ini).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
        });
        const auto [code, errors]
            = run(-1, install + (arguments.size() == 1 ? u"/BIN/vazedadazoV2_SCH"_s : u"/BIN/vazedadazoV2"_s),
                arguments);
        bound.done();
        EXPECT_NE(code, 0);
        EXPECT_TRUE(errors.contains(u"無法讀取設定檔 "_s + install + u"/BIN/vazedadazoV2"_s)
            && errors.contains(u".INI: not a regular file"_s))
            << errors.toStdString();
    }
    ASSERT_TRUE(QFile::remove(ini));
    ASSERT_TRUE(QFile::rename(kept, ini));

    // Closed to the group: the next account's start says why and writes nothing.
    ASSERT_EQ(::chmod(QFile::encodeName(ini).constData(), 0600), 0);
    const QByteArray before = qntest::fileBytes(ini);
    struct stat closed { };
    ASSERT_EQ(::stat(QFile::encodeName(ini).constData(), &closed), 0);
    const int another = accounts.uids.indexOf(closed.st_uid) == 0 ? 1 : 0;
    for (const QStringList &arguments : { QStringList { u"/R:VARIVOVAZODE"_s },
             QStringList { u"/A:DEMO,ADMIN,Secret123"_s, u"/R:TAXPB82"_s } }) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        const auto [code, errors] = run(another,
            install + (arguments.size() == 1 ? u"/BIN/vazedadazoV2_SCH"_s : u"/BIN/vazedadazoV2"_s),
            arguments);
        EXPECT_NE(code, 0);
        EXPECT_TRUE(errors.contains(u"無法讀取設定檔 "_s + install + u"/BIN/vazedadazoV2"_s)
            && errors.contains(u".INI: Permission denied"_s))
            << errors.toStdString();
        // Stopped there: nothing after it (its login, its settings) was tried.
        EXPECT_EQ(errors.count(u"錯誤:"_s), 1) << errors.toStdString();
        EXPECT_EQ(qntest::fileBytes(ini), before);
        struct stat after { };
        ASSERT_EQ(::stat(QFile::encodeName(ini).constData(), &after), 0);
        EXPECT_EQ(after.st_mode & 07777, 0600u);
        EXPECT_EQ(after.st_ino, closed.st_ino);
    }
}
