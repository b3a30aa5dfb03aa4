// A data module connected to a temporary embedded installation: the system
// database SYS and the company database DEMO with the installation tables,
// the module switched to DEMO as after a login.
#pragma once
#include "data/dmBase.h"

#include "counters/ModiCounter.h"
#include "platform/MessageService.h"
#include "platform/SettingsStore.h"
#include "platform/db/Connection.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/ScriptBatches.h"
#include "platform/db/SqliteSession.h"
#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace qntest {

// Runs sql/<relative> (a creation script) on a connection.
inline void runScript(plat::db::Connection &connection, const QString &relative)
{
    QFile file(sourcePath(u"sql/"_s + relative));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    for (const QString &batch : plat::db::splitScriptBatches(QString::fromUtf8(file.readAll())))
        connection.execute(batch);
}

// The creation script of a company table under sql/: the installation's own,
// the company schema's, else the ERP's.
inline QString companyScript(const QString &table)
{
    const QStringList scripts { u"install/CREATE_"_s + table + u".SQL"_s,
        u"schema/company/"_s + table + u".SQL"_s };
    for (const QString &script : scripts)
        if (QFile::exists(sourcePath(u"sql/"_s + script)))
            return script;
    return u"erp/"_s + table + u".SQL"_s;
}

// Databases made by creation scripts, kept once per process under the scripts
// that made them: a later fixture that makes the same ones gets a copy of their
// files (the bytes the scripts wrote; the scripts read no clock) instead of
// running the scripts again, which took most of a short test's time.
class MadeDatabases {
public:
    // Copies the files of xDatabases kept under xScripts into xFolder; false when none are kept.
    static bool copy(const QString &xScripts, const QString &xFolder, const QStringList &xDatabases)
    {
        const QString kept = folderOf(xScripts);
        return QFileInfo::exists(kept + u"/made"_s) && copyFiles(kept, xFolder, xDatabases);
    }
    // Keeps the files of xDatabases in xFolder under xScripts.
    static void keep(const QString &xScripts, const QString &xFolder, const QStringList &xDatabases)
    {
        const QString kept = folderOf(xScripts);
        if (kept.isEmpty() || !QDir().mkpath(kept) || !copyFiles(xFolder, kept, xDatabases))
            return;
        QFile made(kept + u"/made"_s);
        if (made.open(QIODevice::WriteOnly))
            made.close();
    }

private:
    static QString folderOf(const QString &xScripts)
    {
        static QTemporaryDir root;
        if (!root.isValid())
            return QString();
        return root.path() + u'/'
            + QString::fromLatin1(
                QCryptographicHash::hash(xScripts.toUtf8(), QCryptographicHash::Sha1).toHex());
    }
    static bool copyFiles(const QString &xFrom, const QString &xTo, const QStringList &xDatabases)
    {
        for (const QString &database : xDatabases)
            for (const QString &suffix : { QString(), u"-wal"_s }) {
                const QString from = plat::db::sqliteDatabaseFile(xFrom, database) + suffix;
                if (QFileInfo::exists(from)
                    && !QFile::copy(from, plat::db::sqliteDatabaseFile(xTo, database) + suffix))
                    return false;
            }
        return true;
    }
};

// The data module of the tests: the installation checks and the common
// parameters are kept out of the way until their own steps build them.
class FixtureModule : public TdmMIS {
public:
    bool InitSYSDB() override { return true; }
    bool InitDB() override { return true; }
    bool GetCMSMA() override { return true; }
};

// Signals between two test processes: an empty file, and waiting for one.
inline void touchFile(const QString &file)
{
    QFile f(file);
    if (f.open(QIODevice::WriteOnly))
        f.close();
}

inline bool waitForFile(const QString &file, int milliseconds)
{
    for (int waited = 0; !QFile::exists(file) && waited < milliseconds; waited += 10)
        QThread::msleep(10);
    return QFile::exists(file);
}

// A second process's data module, over the installation a fixture made in root,
// switched to DEMO (the tests that draw numbers from two processes use it).
class ChildDataModule {
public:
    explicit ChildDataModule(const QString &root)
    {
        glb.glb.ExePath = root + u"/install/BIN/"_s;
        glb.glb.InstallPath = root + u"/install/"_s;
        glb.glb.MyDataPath = root + u"/install/MyData/"_s;
        glb.glb.ExeFile = u"VAZEDADAZOV2"_s;
        TdmBase::programEnd = [] {};
        dm.Arguments = {};
        dm.DataModuleCreate();
        dm.DoSetDBName(u"DEMO"_s);
    }
    ScopedGlb glb;
    plat::ScopedHeadlessMessages messages;
    FixtureModule dm;
};

class DataModuleFixture : public ::testing::Test {
protected:
    // The system tables and the company tables the fixture creates.
    virtual QStringList systemTables() const { return { u"OpenWin"_s, u"SYSMSG"_s, u"SYSKD"_s, u"DSCMB"_s }; }
    virtual QStringList companyTables() const { return { u"CMSMA"_s, u"CMSML"_s, u"CMSKB"_s }; }
    // Scripts under sql/ run on the system database after its tables' own.
    virtual QStringList moreSystemScripts() const { return {}; }

    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        exePath = root.path() + u"/install/BIN/"_s;
        dataFolder = root.path() + u"/install/MyData/db"_s;
        QDir().mkpath(exePath);
        QDir().mkpath(dataFolder);
        plat::settings::setFile(root.path() + u"/registry.ini"_s);
        glb.glb.ExePath = exePath;
        glb.glb.InstallPath = root.path() + u"/install/"_s;
        glb.glb.MyDataPath = root.path() + u"/install/MyData/"_s;
        glb.glb.ExeFile = u"VAZEDADAZOV2"_s;
        QStringList systemScripts;
        for (const QString &table : systemTables())
            systemScripts << u"install/CREATE_"_s + table + u".SQL"_s;
        systemScripts << moreSystemScripts();
        QStringList companyScripts;
        for (const QString &table : companyTables())
            companyScripts << companyScript(table);
        const QString scripts = systemScripts.join(u',') + u'|' + companyScripts.join(u',');
        if (!MadeDatabases::copy(scripts, dataFolder, { u"SYS"_s, u"DEMO"_s })) {
            ASSERT_TRUE(plat::db::createSqliteDatabase(dataFolder, u"SYS"_s));
            ASSERT_TRUE(plat::db::createSqliteDatabase(dataFolder, u"DEMO"_s));
            {
                plat::db::Connection system(connectionString(u"SYS"_s));
                for (const QString &script : systemScripts)
                    runScript(system, script);
                plat::db::Connection company(connectionString(u"DEMO"_s));
                for (const QString &script : companyScripts)
                    runScript(company, script);
                company.execute(u"INSERT INTO CMSML (ML001,ML002) VALUES ('C01','DEMO')"_s);
            }
            ASSERT_FALSE(HasFatalFailure());
            MadeDatabases::keep(scripts, dataFolder, { u"SYS"_s, u"DEMO"_s });
        }
        ASSERT_TRUE(plat::db::writeUdl(exePath + u"SYS.UDL"_s, connectionString(u"SYS"_s)));
        savedProgramEnd = TdmBase::programEnd;
        TdmBase::programEnd = [] {};
        dm = std::make_unique<Module>();
        dm->Arguments = {};
        dm->DataModuleCreate();
        ASSERT_TRUE(dm->SysConnection.isOpen());
        dm->DoSetDBName(u"DEMO"_s);
        ASSERT_EQ(dm->DBName, u"DEMO"_s);
    }

    void TearDown() override
    {
        dm.reset();
        FreeModiCounter();
        TdmBase::programEnd = savedProgramEnd;
        plat::settings::setFile(QString());
    }

    // A statement run on the company database file itself (SQLite text, not T-SQL).
    void rawSql(const char *sql)
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(plat::db::sqliteDatabaseFile(dataFolder, u"DEMO"_s).toUtf8().constData(), &db),
            SQLITE_OK);
        char *error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
    }
    void rawSql(const QString &sql) { rawSql(sql.toUtf8().constData()); }

    QString connectionString(const QString &database) const
    {
        return u"Provider=SQLite;Data Source="_s + dataFolder + u";Initial Catalog="_s + database;
    }

    // The rows of a statement on the company connection, columns joined by "|".
    QStringList rows(const QString &sql)
    {
        QStringList values;
        EXPECT_TRUE(dm->JustDoSQL(&dm->Query1, sql, QVariantList {}, 0, false, false)) << sql.toStdString();
        for (dm->Query1.first(); !dm->Query1.eof(); dm->Query1.next()) {
            QStringList row;
            for (int i = 0; i < dm->Query1.fieldCount(); ++i)
                row << dm->Query1.field(i)->asString();
            values << row.join(u'|');
        }
        dm->Query1.close();
        return values;
    }

    QStringList texts()
    {
        QStringList result;
        for (const plat::RecordedMessage &m : messages->recorded())
            result.append(m.request.text);
        return result;
    }

    using Module = FixtureModule;

    QTemporaryDir root;
    QString exePath, dataFolder;
    ScopedGlb glb;
    plat::ScopedHeadlessMessages messages;
    std::function<void()> savedProgramEnd;
    std::unique_ptr<Module> dm;
};

} // namespace qntest
