// Every creation script of sql/ loads into an empty embedded server, batch by
// batch (a batch ends at a line that reads "GO").
#include "platform/db/Connection.h"
#include "platform/db/DbTestSupport.h"
#include "platform/db/ScriptBatches.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace plat::db;

namespace {

// Runs every script of a folder; returns the failures as "file: message".
QStringList loadScriptsOf(Connection &c, const QString &folder, const QString &prefix = QString())
{
    QStringList failures;
    // An empty prefix leaves the pattern "*.SQL". Sorting by name makes the load order the same on
    // each run.
    const QStringList files = QDir(folder).entryList({ prefix + u"*.SQL"_s }, QDir::Files, QDir::Name);
    for (const QString &name : files)
        for (const QString &batch : qntest::fileBatches(folder + u'/' + name)) {
            // The try sits inside the batch loop, so a failing batch is recorded and the later
            // batches of the same script still run.
            try {
                c.execute(batch);
            } catch (const plat::Error &e) {
                failures.append(name + u": "_s + e.message());
            }
        }
    return failures;
}

} // namespace

TEST(SchemaScripts, AllLoadIntoAnEmptyServer)
{
    // Declared before the connections, so it is destroyed after them.
    qntest::SqliteServer server({ u"SYS"_s, u"DEMO"_s });
    Connection sys(server.connectionString(u"SYS"_s));
    Connection company(server.connectionString(u"DEMO"_s));
    const QString sql = qntest::sourcePath(u"sql"_s);

    // The installation scripts: the system tables into SYS, the company tables into DEMO.
    QStringList systemTables, companyTables;
    QFile manifest(sql + u"/tables.txt"_s);
    ASSERT_TRUE(manifest.open(QIODevice::ReadOnly));
    QStringList failures;
    for (const QString &line : QString::fromUtf8(manifest.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(u'\t');
        // A line "install<tab>SYSMSG" gives the table SYSMSG and so the script
        // install/CREATE_SYSMSG.SQL; lines with another first field or no tab are passed over.
        if (parts.size() < 2 || parts[0] != u"install")
            continue;
        const QString table = parts[1];
        // A table not named here goes to DEMO, so a new system table must be added to this list as
        // well as to the manifest.
        static const QStringList systemList
            = (u"OpenWin SYSKA SYSKD SYSSA SYSSB SYSSC SYSSD SYSSE SYSSH SYSMSG SYSUser "
               u"SYSHELP SYSIDNAME SYSZIPCODE SYSUSRHLP DRVSA DRVSB DRVSC DRVSD DRVSE DRVSF "
               u"DRVSG DRVSH DRVSI FSCHEMA ADMMA ADMMB ADMMC ADMMD DSCMA ADMSA DSCMB"_s)
                  .split(u' ');
        const bool system = systemList.contains(table);
        for (const QString &batch : qntest::fileBatches(sql + u"/install/CREATE_"_s + table + u".SQL"_s)) {
            try {
                (system ? sys : company).execute(batch);
            } catch (const plat::Error &e) {
                failures.append(table + u": "_s + e.message());
            }
        }
        (system ? systemTables : companyTables).append(table);
    }
    // These count the manifest's install lines, not successful loads: a table is appended even
    // when its batches failed. A table added to the manifest changes one of the two numbers.
    EXPECT_EQ(systemTables.size(), 32);
    EXPECT_EQ(companyTables.size(), 17);
    failures += loadScriptsOf(sys, sql + u"/schema/system"_s);
    failures += loadScriptsOf(company, sql + u"/schema/company"_s);
    if (QDir(sql + u"/erp"_s).exists())
        failures += loadScriptsOf(company, sql + u"/erp"_s);
    // Failures gathered from all the folders are reported together, so one run shows each batch
    // that was refused.
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u"\n"_s).toStdString();

    // Keys are named as the server names them.
    EXPECT_EQ(sys.primaryKey(u"SYSMSG"_s), QStringList { u"MSGTIME"_s });
    // Both rows share KB001 and differ in KB002, so the second is refused only if KB001 alone is
    // the key.
    company.execute(u"INSERT INTO CMSKB (KB001, KB002) VALUES ('_A', 'x')"_s);
    try {
        company.execute(u"INSERT INTO CMSKB (KB001, KB002) VALUES ('_A', 'y')"_s);
        // FAIL returns from the test rather than throwing, so the handler below does not see it.
        FAIL() << "no key violation";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains(u"PK_CMSKB"_s)) << e.message().toStdString();
    }
}
