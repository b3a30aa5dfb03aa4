// T-SQL as SQL Server takes it, translated for the embedded SQLite database.
//
// Every database of a "server" is a SQLite file attached to one physical
// connection under the database's name; unqualified table names are qualified
// with the logical connection's current database; "DB..T" and "DB.dbo.T" name
// T in database DB. Parameters arrive as "?" (one per occurrence, in order of
// appearance) and leave as "?N" numbered by that order, so moving text around
// (TOP n to LIMIT) never changes which value a parameter takes; the "?N" of
// every statement of a batch share that one numbering, so bind each value
// whose number is at most sqlite3_bind_parameter_count of the statement.
//
// Attach each database as ATTACH '<file>' AS "<name>" before preparing;
// database names are matched without regard to case (as SQLite matches schema
// names), and Translation::databases lists each name once. Temporary tables
// (#T, ##T) live in the physical connection's "temp" schema. Every comparison
// is written under the RTRIM collation and every column is declared with it,
// so indexes keep serving the comparisons.
//
// Where SQLite alone would answer differently from SQL Server: a number
// literal compared with anything but a number literal is written as
// CAST(n AS NUMERIC), so a text on the other side is compared as a number
// ('010' = 10); a parameter keeps SQLite's rule (the other side's affinity).
// "-" and "/" and "%" go through functions: two date-times subtract to the
// elapsed time counted from 1900-01-01, a date-time minus a number goes back
// that many days, and a zero divisor is an error. Numbers that are no
// integers add, subtract and multiply ("+", "-", "*" through qn_plus,
// qn_minus, qn_times) and sum (SUM and AVG through qn_sum, qn_avg) as the
// decimals they stand for, as SQL Server computes numeric values: 0.1 + 0.2
// is 0.3 and compares equal to a stored 0.3; AVG of integers is an integer.
// UPDATE and DELETE with a
// FROM clause that names the target again become a join on the target's
// rowid. Scalar user functions are kept in the database as views "fn:<name>"
// and evaluated by qn_udf; the catalog views read sqlite_schema of the
// database named.
//
// Decimal columns keep what SQL Server keeps: given the declared columns of
// the tables written (Context::columns), INSERT (VALUES or a query) and
// UPDATE write each value of a numeric(p,s), decimal, money or smallmoney
// column through qn_num(value, p, s), which rounds it half away from zero to
// the column's scale and fails the statement with SQL Server's error 8115
// for a value beyond the precision; SQLite undoes the whole statement then.
// Likewise a text written to a char, varchar, nchar or nvarchar column goes
// through qn_str(value, length): longer than the column's length (in
// characters) it fails the statement with SQL Server's error 8152, unless only
// blanks are beyond the length (those are cut). A text literal that fits is
// written as it stands.
#pragma once
#include "platform/db/Types.h"
#include "qn_export.h"

#include <QString>
#include <QStringList>
#include <functional>

struct sqlite3;

namespace plat::db::tsql {

// A column of a table as SQLite declares it.
struct QN_CORE_EXPORT DeclaredColumn {
    QString name;
    QString type; // as the translated CREATE TABLE wrote it ("NUMERIC_REAL(20,6)")
    bool notNull = false;
};

struct QN_CORE_EXPORT Context {
    QString currentDatabase; // the logical connection's database ("USE" changes it)
    // The columns of a table in order (database: an attached database's name,
    // "temp", or empty for SQLite's search order); empty when there is no such
    // table. Without it, INSERT and UPDATE write values as they come.
    std::function<QList<DeclaredColumn>(const QString &database, const QString &table)> columns {};
};

struct QN_CORE_EXPORT Translation {
    enum class Kind {
        Select, // returns rows
        Statement, // INSERT/UPDATE/DELETE/DDL: counts rows affected
        Use, // USE <database>: nothing to run, switch the current database
        Begin, // BEGIN TRAN[SACTION]
        Commit, // COMMIT [TRAN[SACTION]]
        Rollback, // ROLLBACK [TRAN[SACTION]]
        Nothing, // an empty text, comments only, or a statement without effect here (SET NOCOUNT ON)
        CreateDatabase, // CREATE DATABASE <database>: the driver creates the file
        Backup, // BACKUP DATABASE <database> TO DISK = <file>: the driver copies the database
    };
    Kind kind = Kind::Statement;
    // SQLite statements to run in order (a T-SQL statement can need more than
    // one; the rows of a Select come from the last, rows affected is summed).
    QStringList statements;
    QString database; // for Use, CreateDatabase and Backup: the database named
    int databaseParameter = 0; // Backup: the database is the value of this parameter (1-based)
    QString file; // Backup: the file written, as the statement gives it (a server path)
    int fileParameter = 0; // Backup: the file is the value of this parameter (1-based)
    QStringList databases; // every database the statements reach (to attach before preparing)
    int parameterCount = 0; // number of "?" in the T-SQL text
    // The statements depend on the declared columns of the tables they write
    // (Context::columns): translate again after the schema changed.
    bool readsSchema = false;
    bool missingTable = false; // a table written was not found: translate again before running it again
    bool changesSchema = false; // CREATE TABLE or DROP TABLE
};

// Translates one T-SQL statement (a batch of several statements separated by
// ";" or new lines is translated statement by statement and joined). Raises
// DbError naming the construct for anything not supported.
QN_CORE_EXPORT Translation translate(const QString &tsql, const Context &context);

// A column of a CREATE TABLE as the script writes it.
struct QN_CORE_EXPORT ScriptColumn {
    QString name;
    QString definition; // the T-SQL after the name: "[varchar](20) NOT NULL DEFAULT ('N')"
    bool notNull = false;
    bool hasDefault = false;
};

// A table and its columns, or an index, as a creation script declares them.
struct QN_CORE_EXPORT ScriptTable {
    QString name;
    QList<ScriptColumn> columns;
    QString statement; // the CREATE TABLE as written
};
struct QN_CORE_EXPORT ScriptIndex {
    QString name;
    QString table;
    QString statement; // the CREATE INDEX as written
};
struct QN_CORE_EXPORT ScriptObjects {
    QList<ScriptTable> tables;
    QList<ScriptIndex> indexes;
};

// The tables (CREATE TABLE) and indexes (CREATE INDEX) of a T-SQL text, as
// written; the text is read as translate() reads it (DbError for anything not
// supported), other statements are passed over.
QN_CORE_EXPORT ScriptObjects scriptObjects(const QString &tsql);

// Registers the functions and collations the translated text calls
// (concatenation-or-addition, ISNULL, LEN, SPACE, CONVERT, GETDATE from the
// program's clock, ...) on a physical connection. It also turns off SQLite's
// fallback of double-quoted names to string literals (SQLITE_DBCONFIG_DQS_*),
// so a misspelt column is an error, as on SQL Server. No PRAGMA is needed:
// LIKE is translated to a function of its own. The database folder is where
// sp_databases looks for "<NAME>.db" files.
QN_CORE_EXPORT void registerFunctions(sqlite3 *db, const QString &databaseFolder = QString());

// The type, size, precision and scale of a column from the SQLite declared type
// a translated CREATE TABLE wrote: T-SQL's name and size ("NVARCHAR(20)"), with
// "_REAL" on decimals ("NUMERIC_REAL(16,3)", "MONEY_REAL") so they divide as
// decimals, "_TEXT" on dates ("DATETIME_TEXT") and "_BLOB" on binaries.
QN_CORE_EXPORT void describeDeclaredType(const QString &declaredType, Column &column);

// The columns of a table as a SQLite connection declares them (for
// Context::columns); empty when the table or its database is not there.
QN_CORE_EXPORT QList<DeclaredColumn> declaredColumns(
    sqlite3 *db, const QString &database, const QString &table);

} // namespace plat::db::tsql
