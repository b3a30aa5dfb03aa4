// The embedded installation: folders, databases, tables, rows, UDL and INI files.
#include "setup/EmbeddedSetup.h"

#include "data/Login.h"

#include <QRandomGenerator>

#include "data/dmBase.h"
#include "platform/Clock.h"
#include "platform/DurableFile.h"
#include "platform/Errors.h"
#include "platform/Ini.h"
#include "platform/Paths.h"
#include "platform/db/Connection.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/DocumentLock.h"
#include "platform/db/ScriptBatches.h"
#include "platform/db/SqliteSession.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace setup {

namespace {

// Scripts are read as UTF-8. A file that cannot be opened throws, so a listed table without its
// script stops the installation.
QString readText(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw plat::Error(u"Cannot read "_s + file);
    return QString::fromUtf8(f.readAll());
}

// The .SQL files of a folder, by name.
QStringList scriptFiles(const QString &folder, const QString &prefix = QString())
{
    QStringList files;
    const QDir dir(folder);
    // Sorting by name fixes the order in which scripts run. A folder that does not exist gives an
    // empty list, so such a folder simply adds nothing.
    for (const QString &name : dir.entryList({ prefix + u"*.SQL"_s }, QDir::Files, QDir::Name))
        files.append(dir.filePath(name));
    return files;
}

// The table a script is for: its file name without "CREATE_" and ".SQL".
QString tableOf(const QString &file)
{
    QString name = QFileInfo(file).completeBaseName();
    // "CREATE_CMSKB.SQL" and "CMSKB.SQL" both give "CMSKB".
    if (name.startsWith(u"CREATE_"_s))
        name = name.mid(7);
    return name;
}

// The first failing batch ends the script, and the error is passed on with the script's file name
// in front. Batches before it have already been executed.
void runScript(plat::db::Connection &connection, const QString &script, const QString &origin)
{
    for (const QString &batch : plat::db::splitScriptBatches(script)) {
        if (batch.trimmed().isEmpty())
            continue;
        try {
            connection.execute(batch);
        } catch (const plat::Error &e) {
            throw plat::Error(origin + u": "_s + e.message());
        }
    }
}

} // namespace

QString expandDateMarks(const QString &script)
{
    const QDate today = plat::today();
    // Periods are two months long and begin in an odd month. On 15 April 2025 the first month is
    // 202503 and {PERIOD} becomes 202504; on 15 March 2025 the results are the same. The day may
    // shift when a month is taken off, but only year and month are used.
    const QDate first = today.month() % 2 == 1 ? today : today.addMonths(-1);
    QString text = script;
    text.replace(u"{TODAY}"_s, today.toString(u"yyyyMMdd"_s));
    text.replace(u"{MONTH}"_s, today.toString(u"yyyyMM"_s));
    // The closing brace is part of each mark, so {PERIOD} cannot match inside {PERIOD_FIRST}.
    text.replace(u"{PERIOD_FIRST}"_s, first.toString(u"yyyyMM"_s));
    text.replace(u"{PERIOD}"_s, first.addMonths(1).toString(u"yyyyMM"_s));
    return text;
}

// Reports and schemas are found beside the SQL folder: for /app/sql they are /app/reports and
// /app/src/mig/xsd. Both are built from m_sql, so m_sql has to be declared before them in the
// class.
EmbeddedSetup::EmbeddedSetup(const QString &installFolder, const QString &sqlFolder)
    : m_install(QDir(installFolder).absolutePath()), m_sql(QDir(sqlFolder).absolutePath()),
      m_reports(QFileInfo(m_sql).dir().filePath(u"reports"_s)),
      m_schemas(QFileInfo(m_sql).dir().filePath(u"src/mig/xsd"_s))
{
}

QString EmbeddedSetup::dataFolder() const
{
    return m_install + u"/MyData/db"_s;
}

QString EmbeddedSetup::connectionString(const QString &database) const
{
    return u"Provider=SQLite;Data Source="_s + dataFolder() + u";Initial Catalog="_s + database;
}

void EmbeddedSetup::run()
{
    // Tested before anything is created, so a wrong SQL folder leaves the installation folder
    // untouched.
    if (!QFileInfo(m_sql + u"/install"_s).isDir())
        throw plat::Error(u"No creation scripts in "_s + m_sql + u"/install"_s);
    // A second run on the same object reports only its own changes and problems.
    m_changes.clear();
    m_problems.clear();
    m_newDatabases.clear();
    m_adminLine.clear();
    for (const QString &folder : { u"/BIN"_s, u"/Install"_s, u"/REPORT"_s })
        if (!QDir().mkpath(m_install + folder))
            throw plat::Error(u"Cannot create "_s + m_install + folder);
    // The databases hold the users' passwords: their folders are the owner's only.
    if (!plat::makeOwnerOnlyFolder(dataFolder()))
        throw plat::Error(u"Cannot create "_s + dataFolder());
    copyInstallScripts();
    copySchemas();
    copyReports();
    createDatabases();

    // The folder is deleted when run() ends, so m_scratchFolder is valid only until then. loadRows
    // keeps its scratch databases there.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        throw plat::Error(u"Cannot create a temporary folder"_s);
    m_scratchFolder = scratch.path();

    QStringList systemScripts, companyScripts;
    for (const QString &table : TdmBase::SystemInstallTables())
        systemScripts.append(m_sql + u"/install/CREATE_"_s + table + u".SQL"_s);
    for (const QString &table : TdmBase::CompanyInstallTables())
        companyScripts.append(m_sql + u"/install/CREATE_"_s + table + u".SQL"_s);
    // Collects each script read for the system database, whether its table is new or not, for the
    // upgrade script written below.
    QList<CreationScript> systemCreation;
    {
        plat::db::Connection system(connectionString(SystemDatabase));
        system.open();
        // Tables come before rows: mergeRows needs both the table and the creation script that
        // createTables remembers. The braces close the connection before the company database is
        // opened.
        createTables(system, systemScripts, true, &systemCreation);
        createTables(system, scriptFiles(m_sql + u"/schema/system"_s), false, &systemCreation);
        loadRows(system, m_sql + u"/seed/system"_s);
        loadRows(system, m_sql + u"/demo/system"_s);
        // Runs after the rows are loaded, so a user brought by them counts and no ADMIN is made.
        createAdmin(system);
    }
    // The remembered scripts are keyed by table name alone. Clearing them keeps the company's rows
    // from being read through a system table's script.
    m_creationScripts.clear();
    QList<CreationScript> companyCreation;
    {
        plat::db::Connection company(connectionString(DemoDatabase));
        company.open();
        createTables(company, companyScripts, true, &companyCreation);
        createTables(company, scriptFiles(m_sql + u"/schema/company"_s), false, &companyCreation);
        createTables(company, scriptFiles(m_sql + u"/erp"_s), false, &companyCreation);
        loadRows(company, m_sql + u"/seed/company"_s);
        loadRows(company, m_sql + u"/demo/company"_s);
        // The paths come from CMSKB, so its rows have to be loaded first.
        createReceiveFolders(company);
    }
    writeUpgradeScript(companyCreation, upgradeScriptFile());
    writeUpgradeScript(systemCreation, systemUpgradeScriptFile());
    writeUdl();
    writeIni();
    linkDispatcher();
    // Added last, so a generated password stands at the end of the report.
    if (!m_adminLine.isEmpty())
        m_changes.append(m_adminLine);
}

void EmbeddedSetup::createAdmin(plat::db::Connection &system)
{
    const plat::db::Rows users = system.select(u"SELECT COUNT(*) FROM SYSUser"_s);
    // One user of whatever name is enough to leave the table alone, so a rerun does not create or
    // change ADMIN.
    if (users.rows.value(0).value(0).toInt() > 0)
        return;
    QString password = m_adminPassword;
    const bool generated = password.isEmpty();
    if (generated) {
        // I, O, 0 and 1 are left out because they are easily misread. The 32 characters that
        // remain give 5 bits each, 60 bits for the twelve drawn from the operating system's
        // generator.
        static const QString letters = u"ABCDEFGHJKLMNPQRSTUVWXYZ23456789"_s;
        for (int i = 0; i < 12; ++i)
            password += letters.at(int(QRandomGenerator::system()->bounded(letters.size())));
    }
    QString error;
    if (!CreateAdminUser(system, password, error))
        throw plat::Error(u"Cannot create the user ADMIN: "_s + error);
    // Only a generated password is shown; a given one is not repeated in the report.
    m_adminLine = generated ? u"user ADMIN created; its password (shown once): "_s + password
                            : u"user ADMIN created"_s;
}

void EmbeddedSetup::createReceiveFolders(plat::db::Connection &company)
{
    // The doubled backslashes are single ones in the SQL text, and SQLite's LIKE takes them
    // literally because no ESCAPE is given. Only paths with a RecvTarget folder inside them are
    // created.
    const plat::db::Rows folders = company.select(
        u"SELECT KB002 FROM CMSKB WHERE (KB001 LIKE '%_XML_PATH' OR KB001 LIKE '%_XML_SPATH') "
        u"AND KB002 LIKE '%\\RecvTarget\\%'"_s);
    for (const QList<QVariant> &row : folders.rows) {
        // The stored path is written with backslashes, so it is turned into a local one before the
        // disk is asked.
        const QString folder = plat::paths::toLocal(row.value(0).toString().trimmed());
        if (QFileInfo(folder).isDir())
            continue;
        if (!QDir().mkpath(folder))
            throw plat::Error(u"Cannot create "_s + folder);
        m_changes.append(u"created folder "_s + folder);
    }
}

void EmbeddedSetup::copyInstallScripts()
{
    // The installation folder's "Install\" is a copy of sql/install.
    for (const QString &source : scriptFiles(m_sql + u"/install"_s, u"CREATE_"_s)) {
        const QString target = m_install + u"/Install/"_s + QFileInfo(source).fileName();
        QFile in(source), out(target);
        if (!in.open(QIODevice::ReadOnly))
            throw plat::Error(u"Cannot read "_s + source);
        const QByteArray content = in.readAll();
        // Equal content is skipped, so a rerun reports only real changes. A target that differs is
        // overwritten, including one edited at the site.
        if (out.open(QIODevice::ReadOnly) && out.readAll() == content)
            continue;
        // An open QFile cannot be opened again, so the reading has to end before the writing
        // starts.
        out.close();
        // A short write counts as a failure, just like a file that cannot be opened.
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(content) != content.size())
            throw plat::Error(u"Cannot write "_s + target);
        m_changes.append(u"copied "_s + target);
    }
}

void EmbeddedSetup::copySchemas()
{
    // A source tree without them (a trimmed one) installs none, as for the report layouts.
    const QDir source(m_schemas);
    // Without them the program refuses every MIG file ("no schema"): nothing is sent unchecked.
    if (!source.exists())
        return;
    QDirIterator files(m_schemas, { u"*.xsd"_s }, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        // The path below the schema folder is kept, so files of the same name in different
        // subfolders do not overwrite each other.
        const QString target = m_install + u"/Install/mig-xsd/"_s + source.relativeFilePath(file);
        QFile in(file), out(target);
        if (!in.open(QIODevice::ReadOnly))
            throw plat::Error(u"Cannot read "_s + file);
        const QByteArray content = in.readAll();
        if (out.open(QIODevice::ReadOnly) && out.readAll() == content)
            continue;
        out.close();
        if (!QDir().mkpath(QFileInfo(target).path()) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || out.write(content) != content.size())
            throw plat::Error(u"Cannot write "_s + target);
        m_changes.append(u"copied "_s + target);
    }
}

void EmbeddedSetup::copyReports()
{
    const QDir source(m_reports);
    if (!source.exists())
        return;
    for (const QString &name : source.entryList(QDir::Files, QDir::Name)) {
        const QString target = m_install + u"/REPORT/"_s + name;
        // Unlike the scripts and schemas, an existing layout is not compared or replaced, so one
        // changed at the site survives a rerun.
        if (QFileInfo::exists(target))
            continue;
        if (!QFile::copy(source.filePath(name), target))
            throw plat::Error(u"Cannot write "_s + target);
        m_changes.append(u"copied "_s + target);
    }
}

void EmbeddedSetup::createDatabases()
{
    for (const QString &database : { SystemDatabase, DemoDatabase }) {
        // An existing database file is kept as it is; its tables and rows are brought up to date
        // later by createTables and loadRows.
        if (QFileInfo::exists(plat::db::sqliteDatabaseFile(dataFolder(), database)))
            continue;
        if (!plat::db::createSqliteDatabase(dataFolder(), database))
            throw plat::Error(u"Cannot create the database "_s + database + u" in "_s + dataFolder());
        QString refused;
        if (!plat::db::makeDocumentLockFile(plat::db::sqliteDatabaseFile(dataFolder(), database), refused))
            throw plat::Error(u"Cannot create the document lock file: "_s + refused);
        m_changes.append(u"created database "_s + database);
        // createTables looks here to tell a table added to an older database from one created in a
        // new database.
        m_newDatabases.append(database);
    }
}

void EmbeddedSetup::createTables(plat::db::Connection &connection, const QStringList &scripts,
    bool installScripts, QList<CreationScript> *read)
{
    const QString database = connection.currentDatabase();
    const bool upgrade = !m_newDatabases.contains(database, Qt::CaseInsensitive);
    for (const QString &file : scripts) {
        const QString table = tableOf(file);
        QString script = readText(file);
        // The installation scripts run as the program runs them on a database that is not Unicode.
        if (installScripts)
            script = TdmBase::AdjustTextTypes(script, false) + u'\n';
        // Remembered even when the table already exists, because mergeRows builds its scratch copy
        // from this script. The key is in upper case, so lookups do not depend on the case of file
        // names.
        m_creationScripts.insert(table.toUpper(), script);
        const CreationScript creation = readCreationScript(file, script);
        if (read)
            read->append(creation);
        // A table without columns is one that does not exist. An existing one is compared with the
        // script and upgraded, so a table named by scripts in two folders is created by the first
        // and upgraded by the second.
        if (!connection.tableColumns(table).isEmpty()) {
            upgradeTables(connection, creation, m_changes, m_problems);
            continue;
        }
        runScript(connection, script, file);
        m_changes.append((upgrade ? u"added table "_s : u"created table "_s) + database + u".."_s + table);
    }
}

void EmbeddedSetup::writeUpgradeScript(const QList<CreationScript> &scripts, const QString &xFile)
{
    // Turnkey's tables live in its own database (sql/README.md): a site reaches them otherwise.
    QList<CreationScript> company;
    for (const CreationScript &script : scripts)
        if (!tableOf(script.file).startsWith(u"TURNKEY_"_s, Qt::CaseInsensitive))
            company.append(script);
    const QByteArray text = sqlServerUpgradeScript(company).toUtf8();
    const QString &file = xFile;
    QFile existing(file);
    // An unchanged script is not written again, so it does not appear among the changes.
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == text)
        return;
    QString error;
    if (!plat::saveFileAtomically(file, text, error))
        throw plat::Error(u"Cannot write "_s + file + u": "_s + error);
    m_changes.append(u"wrote "_s + file);
}

void EmbeddedSetup::loadRows(plat::db::Connection &connection, const QString &folder)
{
    const QStringList files = scriptFiles(folder);
    if (files.isEmpty())
        return;
    // The database name is part of the scratch name, so the system and company tables do not meet
    // in one scratch database.
    const QString scratchName = u"SCRATCH_"_s + connection.currentDatabase();
    plat::db::createSqliteDatabase(m_scratchFolder, scratchName);
    plat::db::Connection scratch(
        u"Provider=SQLite;Data Source="_s + m_scratchFolder + u";Initial Catalog="_s + scratchName);
    scratch.open();
    // The added rows are counted per table, in the order of the scripts.
    QStringList tables;
    QHash<QString, int> added;
    for (const QString &file : files) {
        // "<TABLE>.SQL", or "<TABLE>_<part>.SQL" when several scripts fill one table.
        QString table = tableOf(file);
        // The whole name is tried first, so a table with an underscore in its own name is found.
        // Otherwise the name is cut at the first underscore: "CMSKB_2.SQL" fills CMSKB. A table
        // like A_B therefore cannot be split, as "A_B_2" would give "A".
        if (!m_creationScripts.contains(table.toUpper()) && table.contains(u'_'))
            table = table.left(table.indexOf(u'_'));
        if (!tables.contains(table))
            tables.append(table);
        added[table] += mergeRows(connection, scratch, table, file);
    }
    // The hash has no fixed order, so the list gives the order of the report. Tables that gained
    // no row are left out.
    for (const QString &table : std::as_const(tables))
        if (const int count = added.value(table); count > 0)
            m_changes.append(u"added "_s + connection.currentDatabase() + u".."_s + table + u": "_s
                + QString::number(count) + (count == 1 ? u" row"_s : u" rows"_s));
}

// Adds the rows whose key the table does not have yet and returns their number. A row already
// there is left as it is, even when its other columns differ, so values changed at the site
// survive a rerun.
int EmbeddedSetup::mergeRows(plat::db::Connection &connection, plat::db::Connection &scratch,
    const QString &table, const QString &rowsFile)
{
    // The file's rows are read into an empty copy of the table first.
    const auto script = m_creationScripts.constFind(table.toUpper());
    if (script == m_creationScripts.constEnd())
        throw plat::Error(rowsFile + u": no creation script of table "_s + table);
    if (scratch.tableColumns(table).isEmpty())
        runScript(scratch, *script, rowsFile);
    // Several files can fill one table and share this copy, so the rows of the file before are
    // removed first.
    scratch.execute(u"DELETE FROM "_s + table);
    // The added GO ends the last batch even when the file does not.
    runScript(scratch, expandDateMarks(readText(rowsFile)) + u"\nGO\n"_s, rowsFile);
    // Reading the rows back gives complete rows, with the table's defaults in columns the script
    // did not name.
    const plat::db::Rows rows = scratch.select(u"SELECT * FROM "_s + table);

    QStringList columns;
    for (const plat::db::Column &column : rows.columns)
        columns.append(column.name);
    QStringList key = connection.primaryKey(table);
    // Without a primary key a row counts as present only when all its columns match. Identical
    // rows in one file are then added once, as the second finds the first.
    if (key.isEmpty())
        key = columns;
    QStringList markers;
    for (qsizetype i = 0; i < columns.size(); ++i)
        markers.append(u"?"_s);
    // For the columns A, B and C this gives "INSERT INTO T (A,B,C) VALUES (?,?,?)".
    const QString insert = u"INSERT INTO "_s + table + u" ("_s + columns.join(u',') + u") VALUES ("_s
        + markers.join(u',') + u')';

    // One transaction covers the file's rows, and the commit is reached only when the last of them
    // has gone in.
    plat::db::Transaction transaction(connection);
    int added = 0;
    for (const QVariantList &row : rows.rows) {
        QStringList conditions;
        QList<plat::db::BoundValue> keyValues;
        for (const QString &column : std::as_const(key)) {
            const QVariant value = row.value(columns.indexOf(column));
            // In SQL a comparison with NULL by "=" is never true. Without IS NULL such a row would
            // not be found and would be added again on each run.
            if (plat::db::isNull(value)) {
                conditions.append(column + u" IS NULL"_s);
            } else {
                conditions.append(column + u"=?"_s);
                keyValues.append({ plat::db::FieldType::Unknown, 0, value });
            }
        }
        const plat::db::Rows found = connection.select(
            u"SELECT COUNT(*) FROM "_s + table + u" WHERE "_s + conditions.join(u" AND "_s), keyValues);
        if (found.rows.value(0).value(0).toLongLong() > 0)
            continue;
        QList<plat::db::BoundValue> values;
        for (const QVariant &value : row)
            values.append({ plat::db::FieldType::Unknown, 0, value });
        connection.execute(insert, values);
        ++added;
    }
    transaction.commit();
    return added;
}

void EmbeddedSetup::writeUdl()
{
    const QString file = m_install + u"/BIN/SYS.UDL"_s;
    // An existing file is kept, so a connection changed at the site is not reset.
    if (QFileInfo::exists(file))
        return;
    QString error;
    if (!plat::db::writeUdl(file, connectionString(SystemDatabase), &error))
        throw plat::Error(u"Cannot write "_s + file + u": "_s + error);
    m_changes.append(u"wrote "_s + file);
}

void EmbeddedSetup::writeIni()
{
    // Seeded so that the program asks nothing on its first run; later the program keeps it.
    const QString file = m_install + u"/BIN/vazedadazoV2.INI"_s;
    if (QFileInfo::exists(file))
        return;
    const QList<std::pair<QString, QString>> client
        = { { u"DBName"_s, DemoDatabase }, { u"CompanyID"_s, DemoDatabase }, { u"UserID"_s, u"ADMIN"_s },
              { u"IsERPLogin"_s, u"0"_s }, { u"LanguageID"_s, u"1"_s }, { u"SYSDBName"_s, SystemDatabase } };
    bool written = true;
    // The write stands before "&& written", so the remaining keys are still tried after one has
    // failed. The failure is reported once, after the loop.
    for (const auto &[key, value] : client)
        written = plat::ini::writeString(file, u"Client"_s, key, value) && written;
    written = plat::ini::writeString(file, u"Language"_s, u"LanguageID"_s, u"1"_s) && written;
    if (!written)
        throw plat::Error(u"Cannot write "_s + file);
    m_changes.append(u"wrote "_s + file);
}

void EmbeddedSetup::linkDispatcher()
{
    // The unattended dispatcher is the same program started under a name holding
    // "_SCH"; it reads the INI file of that name, the same settings.
    const QList<std::pair<QString, QString>> links = { { u"vazedadazoV2"_s, u"vazedadazoV2_SCH"_s },
        { u"vazedadazoV2.INI"_s, u"vazedadazoV2_SCH.INI"_s } };
    for (const auto &[target, name] : links) {
        const QString link = m_install + u"/BIN/"_s + name;
        // exists() follows a link and is false when the target is not there yet. isSymLink() still
        // sees the link then, and without it a rerun would try to create it again and fail.
        if (QFileInfo(link).isSymLink() || QFileInfo::exists(link))
            continue;
        // The target is a bare file name, so the link points to its own folder and still works
        // when the installation folder is moved.
        if (!QFile::link(target, link))
            throw plat::Error(u"Cannot create "_s + link);
        m_changes.append(u"linked "_s + link);
    }
}

} // namespace setup
