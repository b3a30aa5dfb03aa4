// InstallService on its own: the missing tables created from the installation's
// scripts on their own database with their first row, a failing script
// reported, the SQL functions handed to the counter module, and the schema
// queries.
#include "data/ServiceFixture.h"

#include "core/CallWork.h"
#include "data/InstallService.h"
#include "data/OwnQuery.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/db/ScriptBatches.h"

#include <QScopeGuard>

using qntest::ServiceFixture;

namespace {

// Runs InstallService on a system and a company database that start with one table each. The
// script hook really executes the batches and the counter hook really executes its statement, so
// the tests look at the resulting tables, rows and functions as well as at the noted calls.
class InstallServiceTest : public ServiceFixture {
protected:
    // SYSKD and CMSMA exist from the start; the tests rely on that when they expect one script
    // fewer than there are tables.
    QStringList systemTables() const override { return { u"SYSKD"_s }; }
    QStringList companyTables() const override { return { u"CMSMA"_s }; }

    void SetUp() override
    {
        glb.glb.SYSDBName = u"SYS"_s;
        // The path ends in a slash, and the scripts lie in a folder Install below it.
        glb.glb.InstallPath = root.path() + u"/install/"_s;
        const QString scripts = root.path() + u"/install/Install/"_s;
        QDir().mkpath(scripts);
        // The scripts are copied, so that writeScript can replace one without touching the
        // sources.
        for (const QString &name : QDir(qntest::sourcePath(u"sql/install"_s)).entryList({ u"*.SQL"_s }))
            ASSERT_TRUE(QFile::copy(qntest::sourcePath(u"sql/install/"_s + name), scripts + name));
        ServiceFixture::SetUp();
        // Needed by the test that reads programLog().
        keepProgramLog();
        service = std::make_unique<InstallService>(*context,
            InstallService::Hooks {
                [this](TADOQuery &query, const QStringList &lines) {
                    // The connection tells which database a script is run on, which is noted once
                    // per script, not per batch.
                    batches.append(query.connection == system.get() ? u"SYS"_s : u"DEMO"_s);
                    QString failure;
                    // A failing batch does not stop the ones after it, and the last error text is
                    // returned. An empty text means that all batches went through.
                    for (const QString &batch : plat::db::splitScriptBatches(lines, u"\r\n"_s)) {
                        try {
                            query.setSQL(batch);
                            query.execSQL();
                        } catch (const std::exception &e) {
                            failure = plat::errorText(e);
                        }
                    }
                    return failure;
                },
                [this](const QString &msg, const QString &prid, bool schedule) {
                    errors.append(prid + u' ' + msg + (schedule ? u" (schedule)"_s : QString()));
                },
                [this](const QString &kind, const QVariant &para, const QVariant &data) {
                    // Only the second value of the parameters and the first of the data are noted,
                    // enough to see the database and company of the call.
                    counters.append(kind + u' ' + para.toList().value(1).toString() + u' '
                        + data.toList().value(0).toString());
                    // Runs the first statement of the call on the company database, so that a test
                    // can call the installed function afterwards.
                    company->execute(para.toList().value(0).toList().value(0).toString());
                    return QVariant(true);
                },
                [this](const QString &text) { shown.append(text); } });
    }

    // Replaces the copied script of a table, or adds one.
    void writeScript(const QString &table, const QByteArray &text)
    {
        QFile file(root.path() + u"/install/Install/CREATE_"_s + table + u".SQL"_s);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    static QStringList tablesOf(plat::db::Connection &connection)
    {
        QStringList names;
        for (const QVariantList &row :
            connection.select(u"SELECT TABLE_NAME FROM INFORMATION_SCHEMA.TABLES ORDER BY TABLE_NAME"_s).rows)
            names.append(row.value(0).toString());
        return names;
    }

    // Each row's values joined by commas.
    static QStringList rowsOf(plat::db::Connection &connection, const QString &sql)
    {
        QStringList result;
        for (const QVariantList &row : connection.select(sql).rows) {
            QStringList values;
            for (const QVariant &v : row)
                values.append(v.toString().trimmed());
            // Trimmed, so that the padding of fixed-width columns does not matter.
            result.append(values.join(u','));
        }
        return result;
    }

    static QStringList sorted(QStringList names)
    {
        names.sort(Qt::CaseSensitive);
        return names;
    }

    // Errors and messages are kept apart because a failed script has to arrive as an error; tests
    // that expect neither compare both lists joined.
    QStringList batches, errors, counters, shown;
    std::unique_ptr<InstallService> service;
};

} // namespace

TEST_F(InstallServiceTest, MissingTablesAreCreatedOnTheirDatabaseWithTheFirstRow)
{
    EXPECT_TRUE(service->InitSYSDB());
    EXPECT_TRUE(service->InitDB());
    // The table names are compared as a whole, so an extra table would fail as much as a missing
    // one.
    EXPECT_EQ(tablesOf(*system), sorted(InstallService::SystemInstallTables()));
    EXPECT_EQ(tablesOf(*company), sorted(InstallService::CompanyInstallTables()));
    // Every table but the ones already there, each script on its own database.
    EXPECT_EQ(batches.count(u"SYS"_s), InstallService::SystemInstallTables().size() - 1);
    EXPECT_EQ(batches.count(u"DEMO"_s), InstallService::CompanyInstallTables().size() - 1);
    // The first row is filled from the database name, SYS here and DEMO in the company database.
    EXPECT_EQ(
        rowsOf(*system, u"SELECT MB001,MB002,MB003,FLAG FROM DSCMB"_s), QStringList { u"SYS,SYS,SYS,1"_s });
    EXPECT_EQ(rowsOf(*company, u"SELECT ML001,ML002,ML003,FLAG FROM CMSML"_s),
        QStringList { u"DEMO,DEMO,DEMO,1"_s });

    // Complete databases: no script runs, no second first row.
    batches.clear();
    // A second start must change nothing, as every table is found.
    EXPECT_TRUE(service->InitSYSDB());
    EXPECT_TRUE(service->InitDB());
    EXPECT_EQ(batches, QStringList());
    EXPECT_EQ(column(u"SELECT COUNT(*) FROM CMSML"_s), QStringList { u"1"_s });
    EXPECT_EQ(rowsOf(*system, u"SELECT COUNT(*) FROM DSCMB"_s), QStringList { u"1"_s });
    EXPECT_EQ(errors + shown, QStringList());
}

TEST_F(InstallServiceTest, FailedScriptIsReportedAndGetsNoFirstRow)
{
    // The first batch creates the table and the second fails on a table that does not exist. DSCMB
    // is therefore there, but its script counts as failed.
    writeScript(u"DSCMB"_s,
        "CREATE TABLE DSCMB (MB001 varchar(10), MB002 varchar(20), MB003 varchar(50), FLAG int)\r\n"
        "GO\r\nCREATE INDEX X ON NOSUCHTABLE (A)\r\nGO\r\n");
    TCallWork dispatcher;
    dispatcher.ownerPrId = u"DISPATCHER"_s;
    TCallWork *saved = CallWork;
    // The dispatcher replaces the global CallWork for this test; the error is then expected with
    // the schedule mark.
    CallWork = &dispatcher;
    // Puts the global back even when an assertion leaves the test early, since later tests share
    // it.
    const auto restore = qScopeGuard([saved] { CallWork = saved; });

    // A failed script does not turn the answer to false; it is reported through the error hook.
    EXPECT_TRUE(service->InitSYSDB());
    EXPECT_EQ(errors,
        QStringList { u"DOBATCHSQL 建立資料表 DSCMB 失敗: "_s + root.path()
            + u"/install/Install/CREATE_DSCMB.SQL (schedule)"_s });
    // The count works because the table was created; it is 0 because the first row is not written
    // after a failure.
    EXPECT_EQ(rowsOf(*system, u"SELECT COUNT(*) FROM DSCMB"_s), QStringList { u"0"_s });
    // The remaining tables are still created after the failed one.
    EXPECT_TRUE(tablesOf(*system).contains(u"SYSZIPCODE"_s));

    // An existing table and a table without a script are not created.
    OwnQuery query = OwnQuery::system(*system, u"qrySys"_s);
    // False means that nothing was created, not that something failed, so the number of errors
    // stays at 1.
    EXPECT_FALSE(service->isCheckAndCreateTable(query, u"SYSZIPCODE"_s, true));
    EXPECT_FALSE(service->isCheckAndCreateTable(query, u"NOSCRIPT"_s, true));
    EXPECT_EQ(errors.size(), 1);
}

TEST_F(InstallServiceTest, FunctionsGoThroughTheCounterModule)
{
    // MA001 is the date kind and MA002 the separator that are built into the functions: 2025 -
    // 1911 = 114, hence 114/03/14.
    exec(u"INSERT INTO CMSMA (MA001,MA002) VALUES ('5','/')"_s);
    EXPECT_TRUE(service->InstallSQLFunction());
    const qsizetype functions = InstallService::SQLFunctionTexts(u"5"_s, u"/"_s).size();
    // One call for each function text, as there was nothing to drop yet.
    EXPECT_EQ(counters.size(), functions);
    EXPECT_EQ(counters.value(0), u"TransactionSQL DEMO C01"_s);
    EXPECT_EQ(column(u"SELECT dbo.MyDate('20250314')"_s), QStringList { u"114/03/14"_s });

    // Installed again: each function is dropped before it is created anew.
    exec(u"UPDATE CMSMA SET MA002='-'"_s);
    counters.clear();
    EXPECT_TRUE(service->InstallSQLFunction());
    // Now each function takes two calls, one to drop it and one to create it.
    EXPECT_EQ(counters.size(), 2 * functions);
    // Only the first value of the row is compared. myPercent with a 0 is there to show that the
    // call does not raise.
    EXPECT_EQ(
        column(u"SELECT dbo.MyDate('20250314'),dbo.myPercent(0.5,0)"_s), QStringList { u"114-03-14"_s });
}

TEST_F(InstallServiceTest, SchemaQueries)
{
    OwnQuery create = OwnQuery::system(*system, u"qrySys"_s);
    ASSERT_TRUE(service->isCheckAndCreateTable(create, u"DSCMB"_s, true));
    system->execute(u"INSERT INTO DSCMB (MB001) VALUES ('B'),('A')"_s);
    // The name is found in lower case too. The flag chooses the database: false the company's,
    // true the system's, where CMSMA does not exist.
    EXPECT_TRUE(service->isTableExist(u"cmsma"_s, false));
    EXPECT_FALSE(service->isTableExist(u"CMSMA"_s, true));
    EXPECT_TRUE(service->isTableExist(u"SYSKD"_s, true));

    // The old entry must be gone afterwards: the list is replaced, not added to.
    QStringList names { u"old"_s };
    EXPECT_TRUE(service->GetAllDatabaseName(names));
    EXPECT_EQ(names, QStringList({ u"DEMO"_s, u"SYS"_s }));
    // The blanks around the database name are ignored.
    EXPECT_TRUE(service->GetAllTableName(u" DEMO "_s, names));
    EXPECT_EQ(names, QStringList { u"CMSMA"_s });
    EXPECT_EQ(service->GetPrimaryKeyFields(u"CMSMA"_s), u"MA001"_s);

    system->execute(u"INSERT INTO SYSKD (KD001,KD002,KD003,KD008) VALUES ('20250101','0001','P','PC')"_s);
    // SYSKD exists only in the system database, so the name with ## in front has to lead there.
    EXPECT_TRUE(service->TruncateTable(u"##SYSKD"_s));
    EXPECT_EQ(rowsOf(*system, u"SELECT COUNT(*) FROM SYSKD"_s), QStringList { u"0"_s });

    // Names are only ever names.
    EXPECT_FALSE(service->DoDropTable(u"DEMO]; DROP TABLE DEMO..CMSMA; --"_s, u"CMSMA"_s));
    EXPECT_TRUE(service->GetAllTableName(u"DEMO]; DROP TABLE DEMO..CMSMA; --"_s, names));
    EXPECT_TRUE(service->DoDropTable(u"DEMO"_s, u"CMSMA"_s));
    // The table is gone by now, so the answer is false, yet without an error or a message.
    EXPECT_FALSE(service->DoDropTable(u"DEMO"_s, u"CMSMA"_s));
    EXPECT_EQ(tablesOf(*company), QStringList());
    EXPECT_EQ(errors + shown, QStringList());
}

TEST_F(InstallServiceTest, FieldSchemaAnswersEmptyAndLogsWithoutTheDictionary)
{
    // ADMMD does not exist yet. The failure gives an empty answer and a line in the program log,
    // and the user is shown nothing.
    EXPECT_EQ(service->GetFieldSchema(u"COPTG"_s, u"TG001"_s), QString());
    EXPECT_TRUE(programLog().contains(u"XXX GetFieldSchema: "_s)) << programLog().toStdString();
    EXPECT_EQ(shown, QStringList());

    OwnQuery create = OwnQuery::system(*system, u"qrySys"_s);
    ASSERT_TRUE(service->isCheckAndCreateTable(create, u"ADMMD"_s, true));
    // The second row has a quote in its table name, to be found by the lookup for O'K below.
    system->execute(u"INSERT INTO ADMMD (MD001,MD003,MD004,MD005,MD006,MD007) "
                    u"VALUES ('COPTG','TG001','單別','C','4','0'), ('O''K','A','x','y','z','w')"_s);
    // The answer is MD004 to MD007 joined by commas.
    EXPECT_EQ(service->GetFieldSchema(u"COPTG"_s, u"TG001"_s), u"單別,C,4,0"_s);
    EXPECT_EQ(service->GetFieldSchema(u"O'K"_s, u"A"_s), u"x,y,z,w"_s);
    // A field that is not in the dictionary also gives an empty text, so the answer alone does not
    // tell it from a failure.
    EXPECT_EQ(service->GetFieldSchema(u"COPTG"_s, u"TG002"_s), QString());
}

TEST_F(InstallServiceTest, ImportedRowsCarryTheAuditValuesOfTheLogin)
{
    plat::ScopedFixedClock clock(QDateTime(QDate(2025, 3, 14), QTime(9, 0)));
    userID = u"U7"_s;
    OwnQuery rows = OwnQuery::company(*company, u"Query1"_s);
    // The condition matches no row, so the query supplies the columns without any data.
    rows.setSQL(u"SELECT * FROM CMSMA WHERE 1=0"_s);
    rows.open();
    // Leaves the query on a new row with the audit columns set; the key is filled in after it and
    // the row posted.
    service->Insert_Init(&rows);
    rows.fieldByName(u"MA001"_s).setAsString(u"X"_s);
    rows.post();
    // COMPANY is the fixed text IMPORT, while the creator and the date come from the login and the
    // clock.
    EXPECT_EQ(rowsOf(*company, u"SELECT COMPANY,CREATOR,FLAG,CREATE_DATE FROM CMSMA"_s),
        QStringList { u"IMPORT,U7,1,20250314"_s });
}
