// Missing columns and indexes of existing tables; the T-SQL of the same for SQL Server.
#include "setup/SchemaUpgrade.h"

#include "platform/Errors.h"
#include "platform/db/Connection.h"
#include "platform/db/ScriptBatches.h"
#include "platform/db/Types.h"

#include <QFileInfo>
#include <QSet>

using namespace Qt::StringLiterals;

namespace setup {

namespace {

// Folds the names to upper case so that a script's spelling and the catalog's compare without
// regard to case. The set matches only if the name looked up is upper-cased too, as addColumns and
// upgradeTables do.
QSet<QString> upperNames(const QStringList &names)
{
    QSet<QString> set;
    for (const QString &name : names)
        set.insert(name.toUpper());
    return set;
}

// N'text' of T-SQL.
QString unicodeLiteral(const QString &text)
{
    QString quoted = text;
    quoted.replace(u'\'', u"''"_s);
    return u"N'"_s + quoted + u'\'';
}

// Doubling the closing bracket keeps it inside the name: a]b becomes [a]]b].
QString bracketed(const QString &name)
{
    QString quoted = name;
    quoted.replace(u']', u"]]"_s);
    return u'[' + quoted + u']';
}

// Compares the script's columns with those the connection reports and runs one ALTER TABLE per
// missing column, in script order. Each missing column ends as one line, in changes when it was
// added and in problems when it was not.
void addColumns(plat::db::Connection &connection, const plat::db::tsql::ScriptTable &table,
    QStringList &changes, QStringList &problems)
{
    const QStringList existing = connection.tableColumns(table.name);
    if (existing.isEmpty())
        return; // no such table
    const QSet<QString> present = upperNames(existing);
    const QString prefix = connection.currentDatabase() + u".."_s + table.name + u'.';
    // -1 means not asked yet. The table is queried at most once, and only when a missing NOT NULL
    // column without a default turns up; TOP 1 then leaves 0 or 1 here, which is all the test
    // below needs.
    int rows = -1;
    for (const plat::db::tsql::ScriptColumn &column : table.columns) {
        if (present.contains(column.name.toUpper()))
            continue;
        // Existing rows would have no value for such a column, so it is added only while the table
        // is empty. A nullable column, or one with a default, skips the row query altogether.
        if (column.notNull && !column.hasDefault) {
            if (rows < 0)
                rows = int(connection.select(u"SELECT TOP 1 1 FROM "_s + bracketed(table.name)).rows.size());
            if (rows > 0) {
                problems.append(u"cannot add column "_s + prefix + column.name
                    + u": NOT NULL without a default, and the table has rows; add it by hand"_s);
                continue;
            }
        }
        // The try covers a single column, so a refused statement costs that column and the loop
        // goes on. Only DbError is turned into a problem line; another kind of exception leaves
        // the function.
        try {
            connection.execute(u"ALTER TABLE "_s + bracketed(table.name) + u" ADD "_s + bracketed(column.name)
                + u' ' + column.definition);
        } catch (const plat::db::DbError &e) {
            problems.append(u"cannot add column "_s + prefix + column.name + u": "_s + e.message());
            continue;
        }
        changes.append(u"added column "_s + prefix + column.name);
    }
}

} // namespace

// Splits the text into batches and gathers the tables and indexes of each, in script order. The
// first batch the translator refuses ends the reading, and the error is raised again with the
// file's name, which the translator's message alone would not carry.
CreationScript readCreationScript(const QString &file, const QString &text)
{
    CreationScript script { file, text, {} };
    for (const QString &batch : plat::db::splitScriptBatches(text)) {
        try {
            const plat::db::tsql::ScriptObjects objects = plat::db::tsql::scriptObjects(batch);
            script.objects.tables += objects.tables;
            script.objects.indexes += objects.indexes;
        } catch (const plat::db::DbError &e) {
            throw plat::Error(file + u": "_s + e.message());
        }
    }
    return script;
}

// Columns go in before indexes because an index of the script may cover a column that this same
// run adds. Each statement stands alone, so changes already made stay when a later one is refused.
void upgradeTables(plat::db::Connection &connection, const CreationScript &script, QStringList &changes,
    QStringList &problems)
{
    for (const plat::db::tsql::ScriptTable &table : script.objects.tables)
        addColumns(connection, table, changes, problems);
    for (const plat::db::tsql::ScriptIndex &index : script.objects.indexes) {
        // An index counts as present by name alone, so one of the same name with other columns is
        // left as it is. An index whose table is missing is passed over without a problem line.
        if (connection.tableColumns(index.table).isEmpty()
            || upperNames(connection.tableIndexes(index.table)).contains(index.name.toUpper()))
            continue;
        const QString name = index.name + u" on "_s + connection.currentDatabase() + u".."_s + index.table;
        try {
            connection.execute(index.statement);
        } catch (const plat::db::DbError &e) {
            problems.append(u"cannot add index "_s + name + u": "_s + e.message());
            continue;
        }
        changes.append(u"added index "_s + name);
    }
}

// Builds text only and touches no database: each step carries its own catalog test, evaluated when
// the site runs the script. Per creation script the tables come first, each followed by its
// columns, then the indexes.
QString sqlServerUpgradeScript(const QList<CreationScript> &scripts)
{
    QString out = u"/* vazedadazoV2: brings a company database to the tables, columns and indexes of this\n"
                  u"   version. Written by vazedadazoV2-setup from the company creation scripts; every step\n"
                  u"   first asks the catalog, so running it again changes nothing. Text columns stand as\n"
                  u"   the scripts write them ([varchar], [char], [text]): on a Unicode database replace\n"
                  u"   them by [nvarchar], [nchar], [ntext] first (see sql/README.md). */\n"_s;
    for (const CreationScript &script : scripts) {
        for (const plat::db::tsql::ScriptTable &table : script.objects.tables) {
            const QString object = unicodeLiteral(u"dbo."_s + table.name);
            out += u"/* "_s + table.name + u" ("_s + QFileInfo(script.file).fileName() + u") */\n"_s;
            out += u"IF NOT EXISTS (SELECT * FROM sys.tables WHERE name = "_s + unicodeLiteral(table.name)
                + u" AND schema_id = SCHEMA_ID(N'dbo'))\nBEGIN\n"_s + table.statement + u"\nEND\nGO\n"_s;
            // A table that the batch above has just created already has these columns, so the
            // tests find nothing to add; they matter for a table that was there before.
            for (const plat::db::tsql::ScriptColumn &column : table.columns) {
                out += u"IF NOT EXISTS (SELECT * FROM sys.columns WHERE object_id = OBJECT_ID("_s + object
                    + u") AND name = "_s + unicodeLiteral(column.name) + u")\n    ALTER TABLE [dbo]."_s
                    + bracketed(table.name) + u" ADD "_s + bracketed(column.name) + u' ' + column.definition
                    + u'\n';
            }
            out += u"GO\n"_s;
        }
        // Written after the tables and columns of the same script, so the columns an index covers
        // exist by the time its batch runs.
        for (const plat::db::tsql::ScriptIndex &index : script.objects.indexes)
            out += u"IF NOT EXISTS (SELECT * FROM sys.indexes WHERE object_id = OBJECT_ID("_s
                + unicodeLiteral(u"dbo."_s + index.table) + u") AND name = "_s + unicodeLiteral(index.name)
                + u")\n    "_s + index.statement + u"\nGO\n"_s;
    }
    return out;
}

} // namespace setup
