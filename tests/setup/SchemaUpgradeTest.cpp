// An installation of an earlier layout brought to this version's scripts by the
// setup program, and the T-SQL script it writes for a SQL Server site.
#include "setup/EmbeddedSetup.h"

#include "data/dmBase.h"
#include "platform/Clock.h"
#include "platform/db/Connection.h"
#include "platform/db/ScriptBatches.h"
#include "platform/db/Types.h"
#include "platform/db/tsql/Translator.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Installs into a temporary folder with the setup program, makes the installation look older, runs
// the setup again and compares the changes and problems it reports with the tables, rows and
// indexes found afterwards. The tests share the fixture's folder, so a later run() upgrades what
// an earlier one left there, and company() opens the DEMO database of that same installation. The
// last test reads the generated T-SQL scripts as text and counts their batches instead of
// executing them.
class SchemaUpgradeTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(root.isValid()); }

    QString install() const { return root.path() + u"/install"_s; }

    // A second call with the same folder is the upgrade. The object is returned after its run so
    // that the caller can read changes() and problems() for that run alone.
    setup::EmbeddedSetup run(const QString &sql = qntest::sourcePath(u"sql"_s))
    {
        setup::EmbeddedSetup installation(install(), sql);
        installation.run();
        return installation;
    }
    // This object is never run; it serves only to work out the connection string, which is why its
    // script folder can be empty.
    QString company() const { return setup::EmbeddedSetup(install(), QString()).connectionString(u"DEMO"_s); }
    // Each row becomes one string, such as "A001|~" for a key and a null. Trimming keeps padding
    // out of the comparisons, and the bar lets a caller split the row into its values again.
    QStringList rowsOf(plat::db::Connection &connection, const QString &sql)
    {
        QStringList out;
        for (const QVariantList &row : connection.select(sql).rows) {
            QStringList values;
            for (const QVariant &value : row)
                values << (value.isNull() ? u"~"_s : value.toString().trimmed());
            out << values.join(u'|');
        }
        return out;
    }

    QTemporaryDir root;
    plat::ScopedFixedClock clock { QDateTime(QDate(2025, 3, 14), QTime(9, 30)) };
};

// The first batch of a script without the lines naming a column: the table as an earlier version made it.
QString earlierTable(const QString &script, const QString &droppedColumn)
{
    QStringList lines;
    for (const QString &line : plat::db::splitScriptBatches(script).first().split(u'\n'))
        if (!line.contains(u'[' + droppedColumn + u']'))
            lines << line;
    return lines.join(u'\n');
}

// Truncating matters because the upgrade cases write the same file twice, first the earlier table
// and then the later one.
void writeShellScript(const QString &file, const QString &text)
{
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate)) << file.toStdString();
    out.write(text.toUtf8());
}

} // namespace

TEST_F(SchemaUpgradeTest, AnEarlierInstallationGetsTheMissingTableColumnAndIndexes)
{
    run();
    {
        // The inner block closes this connection before the setup opens the database again.
        plat::db::Connection demo(company());
        const QStringList items = rowsOf(demo, u"SELECT MB001,MB002,MB013 FROM INVMB ORDER BY MB001"_s);
        ASSERT_EQ(items.size(), 3);
        // INVMB without MB080 and without its indexes, holding the items; no POSMQ at all.
        demo.execute(u"DROP TABLE INVMB"_s);
        demo.execute(earlierTable(qntest::fileText(qntest::sourcePath(u"sql/erp/INVMB.SQL"_s)), u"MB080"_s));
        for (const QString &item : items) {
            const QStringList v = item.split(u'|');
            demo.execute(u"INSERT INTO INVMB (MB001,MB002,MB013) VALUES (?,?,?)"_s,
                { { plat::db::FieldType::String, 0, v[0] }, { plat::db::FieldType::WideString, 0, v[1] },
                    { plat::db::FieldType::String, 0, v[2] } });
        }
        demo.execute(u"DROP TABLE POSMQ"_s);
        ASSERT_FALSE(demo.tableColumns(u"INVMB"_s).contains(u"MB080"_s));
        // The index left is the one SQLite makes itself for a key constraint. This confirms the
        // starting point: without it, the upgrade could pass with nothing to add.
        ASSERT_EQ(demo.tableIndexes(u"INVMB"_s), QStringList({ u"sqlite_autoindex_INVMB_1"_s }));
    }

    const setup::EmbeddedSetup upgrade = run();
    // The whole list is compared, so order counts and an unexpected change fails. There is no
    // "wrote" entry for the upgrade script, as both runs used the same SQL scripts.
    EXPECT_EQ(upgrade.changes(),
        QStringList({ u"added table DEMO..POSMQ"_s, u"added column DEMO..INVMB.MB080"_s,
            u"added index IX_INVMB_MB013 on DEMO..INVMB"_s,
            u"added index IX_INVMB_MB080 on DEMO..INVMB"_s }));
    EXPECT_EQ(upgrade.problems(), QStringList());
    {
        plat::db::Connection demo(company());
        // The rows stay; the new column is empty and takes values; the lookup by barcode uses its index.
        EXPECT_EQ(rowsOf(demo, u"SELECT MB001,MB080 FROM INVMB ORDER BY MB001"_s),
            QStringList({ u"A001|~"_s, u"A002|~"_s, u"A003|~"_s }));
        demo.execute(u"UPDATE INVMB SET MB080='X-1' WHERE MB001='A002'"_s);
        EXPECT_EQ(rowsOf(demo, u"SELECT MB001 FROM INVMB WHERE MB080='X-1'"_s), QStringList({ u"A002"_s }));
        EXPECT_EQ(demo.tableIndexes(u"INVMB"_s),
            QStringList({ u"IX_INVMB_MB013"_s, u"IX_INVMB_MB080"_s, u"sqlite_autoindex_INVMB_1"_s }));
        EXPECT_FALSE(demo.tableColumns(u"POSMQ"_s).isEmpty());
    }
    // A third run on the upgraded installation must find nothing left to do.
    EXPECT_EQ(run().changes(), QStringList());
}

TEST_F(SchemaUpgradeTest, ColumnsComeAsTheScriptDeclaresThemOrAreReported)
{
    // A private script folder with the install scripts and a single company table keeps other
    // tables out of the reported changes. The folders are made first because QFile::copy does not
    // create them.
    const QString sql = root.path() + u"/sql"_s;
    QDir().mkpath(sql + u"/install"_s);
    QDir().mkpath(sql + u"/erp"_s);
    for (const QString &name : QDir(qntest::sourcePath(u"sql/install"_s)).entryList({ u"*.SQL"_s }))
        QFile::copy(qntest::sourcePath(u"sql/install/"_s + name), sql + u"/install/"_s + name);
    const QString earlier
        = u"CREATE TABLE [dbo].[QNUPG] (\n\t[K] [varchar](10) NOT NULL,\n\t[A] [varchar](10) NULL,\n"
          u"\tCONSTRAINT [PK_QNUPG] PRIMARY KEY CLUSTERED ([K]) ON [PRIMARY]\n) ON [PRIMARY]\nGO\n"_s;
    // Three kinds of new column: B is NOT NULL with a default, C allows null and has a default, D
    // is NOT NULL without one. Only D cannot be given a value for rows already stored.
    const QString later
        = u"CREATE TABLE [dbo].[QNUPG] (\n\t[K] [varchar](10) NOT NULL,\n\t[A] [varchar](10) NULL,\n"
          u"\t[B] [char](1) NOT NULL DEFAULT ('N'),\n\t[C] [numeric](16, 3) NULL DEFAULT (0),\n"
          u"\t[D] [varchar](10) NOT NULL,\n"
          u"\tCONSTRAINT [PK_QNUPG] PRIMARY KEY CLUSTERED ([K]) ON [PRIMARY]\n) ON [PRIMARY]\nGO\n"
          u"CREATE INDEX [IX_QNUPG_A] ON [dbo].[QNUPG] ([A], [K])\nGO\n"_s;
    // The field stored is the first row as K, A, B and C after the upgrade, or empty when the
    // table has no rows.
    struct Case {
        const char *name;
        bool rows;
        QStringList added, problems;
        QString stored;
    };
    const QString upgradeScript = install() + u"/Install/UPGRADE.SQL"_s;
    // With the row K1|a present, B and C take their defaults and the row reads K1|a|N|0, while D
    // is refused. The refusal does not stop the index or the script from following. Without rows,
    // D is added as well.
    const QList<Case> cases {
        { "a table with rows", true,
            { u"added column DEMO..QNUPG.B"_s, u"added column DEMO..QNUPG.C"_s,
                u"added index IX_QNUPG_A on DEMO..QNUPG"_s, u"wrote "_s + upgradeScript },
            { u"cannot add column DEMO..QNUPG.D: NOT NULL without a default, and the table has rows; add it "
              u"by "
              u"hand"_s },
            u"K1|a|N|0"_s },
        { "an empty table", false,
            { u"added column DEMO..QNUPG.B"_s, u"added column DEMO..QNUPG.C"_s,
                u"added column DEMO..QNUPG.D"_s, u"added index IX_QNUPG_A on DEMO..QNUPG"_s,
                u"wrote "_s + upgradeScript },
            {}, QString() },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a new installation; otherwise the second would find the columns added by
        // the first and report fewer changes.
        QDir(install()).removeRecursively();
        writeShellScript(sql + u"/erp/QNUPG.SQL"_s, earlier);
        run(sql);
        if (c.rows) {
            plat::db::Connection demo(company());
            demo.execute(u"INSERT INTO QNUPG (K,A) VALUES ('K1','a')"_s);
        }
        writeShellScript(sql + u"/erp/QNUPG.SQL"_s, later);
        const setup::EmbeddedSetup upgrade = run(sql);
        EXPECT_EQ(upgrade.changes(), c.added);
        EXPECT_EQ(upgrade.problems(), c.problems);
        plat::db::Connection demo(company());
        // D is not selected because it does not exist in the first case. value(0) gives an empty
        // string when there is no row, which matches the empty case.
        EXPECT_EQ(rowsOf(demo, u"SELECT K,A,B,C FROM QNUPG"_s).value(0), c.stored);
        // Again: nothing more to add, the same column still refused.
        const setup::EmbeddedSetup again = run(sql);
        EXPECT_EQ(again.changes(), QStringList());
        EXPECT_EQ(again.problems(), c.problems);
    }
}

TEST_F(SchemaUpgradeTest, TheSqlServerScriptGuardsEveryTableColumnAndIndex)
{
    run();
    const QString script = qntest::fileText(install() + u"/Install/UPGRADE.SQL"_s);
    const QStringList batches = plat::db::splitScriptBatches(script);
    // One batch per table, one for its columns, one per index; each asks the catalog first.
    int tables = 0, indexes = 0;
    // A batch is recognised by the catalog view it asks. Those for columns use sys.columns and are
    // counted by neither line, so they show up only in the total below.
    for (const QString &batch : batches) {
        tables += batch.contains(u"FROM sys.tables"_s) ? 1 : 0;
        indexes += batch.contains(u"FROM sys.indexes"_s) ? 1 : 0;
    }
    // The expected number is taken from the script folders and the install table list, so a new
    // script file raises it without a change here. The 2 subtracted is fixed.
    const int companyScripts = int(QDir(qntest::sourcePath(u"sql/erp"_s)).entryList({ u"*.SQL"_s }).size()
        + QDir(qntest::sourcePath(u"sql/schema/company"_s)).entryList({ u"*.SQL"_s }).size() - 2
        + TdmBase::CompanyInstallTables().size());
    EXPECT_EQ(tables, companyScripts);
    // INVMB, for example, gives one batch for the table, one for its columns and two for its
    // indexes: 2 * 1 + 2 = 4.
    EXPECT_EQ(batches.size(), 2 * tables + indexes);
    EXPECT_FALSE(script.contains(u"TURNKEY_"_s)) << "Turnkey's tables live in its own database";
    // These are exact pieces of the script, line breaks and indentation included, so a change in
    // its layout fails here too. The CMSMQ piece stops before the length and leaves that open.
    for (const QString &expected : {
             u"IF NOT EXISTS (SELECT * FROM sys.tables WHERE name = N'INVMB' AND schema_id = "
             u"SCHEMA_ID(N'dbo'))\n"
             u"BEGIN\nCREATE TABLE [dbo].[INVMB] ("_s,
             u"IF NOT EXISTS (SELECT * FROM sys.columns WHERE object_id = OBJECT_ID(N'dbo.INVMB') AND name = "
             u"N'MB080')\n    ALTER TABLE [dbo].[INVMB] ADD [MB080] [varchar](20) NULL\n"_s,
             u"IF NOT EXISTS (SELECT * FROM sys.indexes WHERE object_id = OBJECT_ID(N'dbo.INVMB') AND name = "
             u"N'IX_INVMB_MB013')\n    CREATE INDEX [IX_INVMB_MB013] ON [dbo].[INVMB] ([MB013])\nGO\n"_s,
             // the installation's own scripts as the program runs them on a database that is not Unicode
             u"ALTER TABLE [dbo].[CMSMQ] ADD [MQ002] [varchar]("_s,
         })
        EXPECT_TRUE(script.contains(expected)) << expected.toStdString();
    // The embedded database does not run it: the setup upgrades it itself.
    for (const QString &batch : batches) {
        try {
            plat::db::tsql::translate(batch, plat::db::tsql::Context { u"DEMO"_s });
            // Reached only if the translator accepted the batch.
            ADD_FAILURE() << "translated: " << batch.left(200).toStdString();
        } catch (const plat::db::DbError &e) {
            // The message names IF, so this also shows that each batch begins with its guard: a
            // bare CREATE TABLE would not be refused for that word.
            EXPECT_EQ(e.message(), u"T-SQL not supported yet: IF"_s);
        }
    }

    // The system database's script: its installation tables and sql/schema/system, no company table.
    const QString system = qntest::fileText(install() + u"/Install/UPGRADE_SYS.SQL"_s);
    int systemTables = 0;
    for (const QString &batch : plat::db::splitScriptBatches(system))
        systemTables += batch.contains(u"FROM sys.tables"_s) ? 1 : 0;
    // Here the two sources add up directly, with nothing subtracted as in the company count.
    EXPECT_EQ(systemTables,
        int(QDir(qntest::sourcePath(u"sql/schema/system"_s)).entryList({ u"*.SQL"_s }).size()
            + TdmBase::SystemInstallTables().size()));
    EXPECT_TRUE(system.contains(u"CREATE TABLE [dbo].[DSCMB]"_s));
    EXPECT_FALSE(system.contains(u"[dbo].[INVMB]"_s));
}
