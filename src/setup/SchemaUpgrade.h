// A database made by an earlier version, brought to the creation scripts of
// this one: the columns and indexes a script declares that its existing table
// lacks are added (nothing is dropped, nothing changed); and the same for a
// SQL Server site as one T-SQL script of guarded statements.
#pragma once
#include "platform/db/tsql/Translator.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace plat::db {
class Connection;
}

namespace setup {

// A creation script and the tables and indexes its batches create.
struct CreationScript {
    QString file;
    QString text; // as it runs
    plat::db::tsql::ScriptObjects objects;
};

// The tables and indexes of a creation script, its batches read through the
// T-SQL translator; raises plat::Error naming the file for a batch it does not read.
CreationScript readCreationScript(const QString &file, const QString &text);

// Adds to the existing tables of the script the columns (ALTER TABLE ... ADD,
// as the script declares them) and indexes the database lacks; one line each
// in changes ("added column DEMO..INVMB.MB080", "added index IX_INVMB_MB013 on
// DEMO..INVMB"). A column that cannot be added (NOT NULL without a default on
// a table with rows, or what SQLite refuses) is a line in problems; the rest
// goes on. A table the database lacks is left to the caller.
void upgradeTables(plat::db::Connection &connection, const CreationScript &script, QStringList &changes,
    QStringList &problems);

// The T-SQL a SQL Server site runs on a company database for the same: per
// table, its CREATE TABLE when sys.tables lacks it, an ALTER TABLE ... ADD for
// each column sys.columns lacks and a CREATE INDEX for each index sys.indexes
// lacks; batches ended by GO, so running it again changes nothing.
QString sqlServerUpgradeScript(const QList<CreationScript> &scripts);

} // namespace setup
