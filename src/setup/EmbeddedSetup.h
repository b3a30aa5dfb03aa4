// The embedded installation beside the built program: the installation folder
// with BIN (program, INI file, SYS.UDL), Install (the creation scripts and the
// MIG schemas in mig-xsd) and
// MyData/db (the SQLite files of the system database and the demo company),
// the tables of the creation scripts, the installation data and the demo data.
//
// Every step only adds what is missing, so a second run changes nothing. Rows
// come from the scripts of sql/seed and sql/demo, each filling one table:
// "<TABLE>.SQL", or "<TABLE>_<part>.SQL" when several fill the same table; a
// row is added when the table holds no row with its key.
#pragma once
#include "setup/SchemaUpgrade.h"

#include <QMap>
#include <QString>
#include <QStringList>

namespace plat::db {
class Connection;
}

namespace setup {

// The system database (the name every route takes by default) and the demo company.
inline const QString SystemDatabase = QStringLiteral("DSCSYS");
inline const QString DemoDatabase = QStringLiteral("DEMO");

class EmbeddedSetup {
public:
    // installFolder: the installation folder (its BIN folder holds the program);
    // sqlFolder: the source's sql folder.
    EmbeddedSetup(const QString &installFolder, const QString &sqlFolder);

    // The password of the first administrator; empty: a generated one, reported
    // once, as the last line of changes(), when ADMIN is created.
    void setAdminPassword(const QString &password) { m_adminPassword = password; }
    // The folder of the report layouts copied into REPORT (default: "reports"
    // beside the sql folder; a missing folder copies nothing).
    void setReportFolder(const QString &folder) { m_reports = folder; }
    // The folder of the MIG schemas copied into Install/mig-xsd (default:
    // "src/mig/xsd" beside the sql folder; a missing folder copies nothing).
    void setSchemaFolder(const QString &folder) { m_schemas = folder; }

    // Runs every step; raises plat::Error naming the file or statement that failed.
    void run();
    // One line per thing the run made or wrote, one per table for its added rows
    // ("added DEMO..COPTG: 3 rows"), the creation of ADMIN last; empty when nothing changed.
    // In a database that was there before the run, what the scripts declare and it
    // lacks is added: "added table DEMO..POSMQ", "added column DEMO..INVMB.MB080",
    // "added index IX_INVMB_MB013 on DEMO..INVMB".
    const QStringList &changes() const { return m_changes; }
    // What the run could not add (a NOT NULL column without a default on a table
    // with rows), one line each; the rest of the run went on.
    const QStringList &problems() const { return m_problems; }
    // The T-SQL scripts a SQL Server site runs on each company database and on the
    // system database for the same upgrade (see sqlServerUpgradeScript in SchemaUpgrade.h).
    QString upgradeScriptFile() const { return m_install + QStringLiteral("/Install/UPGRADE.SQL"); }
    QString systemUpgradeScriptFile() const { return m_install + QStringLiteral("/Install/UPGRADE_SYS.SQL"); }
    // The line of the creation of ADMIN (with a generated password); empty when none was created.
    const QString &adminLine() const { return m_adminLine; }

    QString dataFolder() const;
    QString connectionString(const QString &database) const;

private:
    void copyInstallScripts();
    // The MIG schemas into Install/mig-xsd, keeping their sub-folders.
    void copySchemas();
    // The layouts of the report folder that REPORT lacks (an edited one stays).
    void copyReports();
    void createDatabases();
    // Creates the missing tables of the scripts and adds the missing columns and
    // indexes of the others; remembers each table's script (and collects it in read).
    void createTables(plat::db::Connection &connection, const QStringList &scripts, bool installScripts,
        QList<CreationScript> *read = nullptr);
    void writeUpgradeScript(const QList<CreationScript> &scripts, const QString &xFile);
    // Adds the rows of every <TABLE>.SQL of a folder that the table does not hold yet.
    void loadRows(plat::db::Connection &connection, const QString &folder);
    // The number of rows added.
    int mergeRows(plat::db::Connection &connection, plat::db::Connection &scratch, const QString &table,
        const QString &rowsFile);
    void writeUdl();
    void writeIni();
    // BIN/vazedadazoV2_SCH (and its INI file) linked to the program.
    void linkDispatcher();
    void createAdmin(plat::db::Connection &system);
    // The Turnkey receive folders (RecvTarget and its BAK) the company's site
    // parameters name, as the Turnkey program lays out its tree; missing ones are made.
    void createReceiveFolders(plat::db::Connection &company);

    QString m_install, m_sql, m_reports, m_schemas;
    QString m_scratchFolder;
    QMap<QString, QString> m_creationScripts; // upper-cased table name -> script text
    QStringList m_changes, m_problems;
    QStringList m_newDatabases; // made by this run
    QString m_adminPassword;
    QString m_adminLine; // reported after every other change
};

// The demo scripts' date marks: {TODAY} "YYYYMMDD", {MONTH} "YYYYMM", and the
// current two-month invoice period, {PERIOD_FIRST} its first and {PERIOD} its
// second (even) month.
QString expandDateMarks(const QString &script);

} // namespace setup
