// What the driver reads from a translation besides the SQLite text, and
// malformed input failing cleanly. Behaviour on data is in scripts/*.test.
#include "platform/db/tsql/Translator.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace plat::db;
using namespace plat::db::tsql;
using Kind = Translation::Kind;

namespace {

// Calls the translator's functions directly and compares their results field by field, without the
// driver. Most tests go through tr, which gives the translator a current database and nothing
// else, so no declared column types are known there. The test of written columns builds its own
// Context with a callback that supplies them. Only the index test opens SQLite, to ask for the
// query plans of translated text.
Translation tr(const QString &sql, const QString &database = u"DEMO"_s)
{
    return translate(sql, Context { database });
}

const char *kindName(Kind k)
{
    // There is no default label, so a compiler with switch warnings on reports a kind added to the
    // enumeration but not here. The return after the switch serves values outside the enumerators.
    switch (k) {
    case Kind::Select:
        return "Select";
    case Kind::Statement:
        return "Statement";
    case Kind::Use:
        return "Use";
    case Kind::Begin:
        return "Begin";
    case Kind::Commit:
        return "Commit";
    case Kind::Rollback:
        return "Rollback";
    case Kind::Nothing:
        return "Nothing";
    case Kind::CreateDatabase:
        return "CreateDatabase";
    case Kind::Backup:
        return "Backup";
    }
    return "?";
}

} // namespace

TEST(TsqlTranslator, KindDatabaseAndParameters)
{
    // The database is the operand of USE, while databases lists those the text refers to, in order
    // and spelled as in the text. A table without a qualifier counts for the current database.
    struct Case {
        QString sql;
        const char *kind;
        QString database;
        QStringList databases;
        int parameters;
    };
    // In a batch the last statement that isn't a plain SET decides the kind: SET NOCOUNT ON before
    // SELECT 1 gives Select, and SELECT 1 before DELETE T gives Statement. Databases are listed
    // once without regard to case: SYS..A and demo.dbo.B give SYS and demo, and C, which belongs
    // to DEMO, adds nothing. Temporary tables and WITH names add none. A question mark within
    // quotes is text, so B='?' AND C=? has one parameter.
    const QList<Case> cases {
        { u"SELECT * FROM COPTG WHERE TG001=?"_s, "Select", {}, { u"DEMO"_s }, 1 },
        { u" UPDATE COPTG SET TG068=? WHERE TG001=? AND TG002=? "_s, "Statement", {}, { u"DEMO"_s }, 3 },
        { u"USE [SYS]"_s, "Use", u"SYS"_s, { u"SYS"_s }, 0 },
        { u" USE SYS "_s, "Use", u"SYS"_s, { u"SYS"_s }, 0 },
        { u"BEGIN TRAN"_s, "Begin", {}, {}, 0 },
        { u"BEGIN TRANSACTION T1"_s, "Begin", {}, {}, 0 },
        { u"COMMIT"_s, "Commit", {}, {}, 0 },
        { u"COMMIT TRANSACTION"_s, "Commit", {}, {}, 0 },
        { u"ROLLBACK TRAN"_s, "Rollback", {}, {}, 0 },
        { u"SET NOCOUNT ON"_s, "Nothing", {}, {}, 0 },
        { u"SET ANSI_NULLS, QUOTED_IDENTIFIER ON"_s, "Nothing", {}, {}, 0 },
        { u"SET TRANSACTION ISOLATION LEVEL READ UNCOMMITTED"_s, "Nothing", {}, {}, 0 },
        { u""_s, "Nothing", {}, {}, 0 },
        { u" -- only a comment\n /* and /* nested */ one */ ;"_s, "Nothing", {}, {}, 0 },
        { u"SET NOCOUNT ON\nSELECT 1"_s, "Select", {}, {}, 0 },
        { u"SET NOCOUNT ON; BEGIN TRAN"_s, "Begin", {}, {}, 0 },
        { u"SELECT 1; DELETE T"_s, "Statement", {}, { u"DEMO"_s }, 0 },
        { u"SELECT * FROM SYS..A JOIN demo.dbo.B ON 1=1 JOIN C ON 1=1"_s, "Select", {},
            { u"SYS"_s, u"demo"_s }, 0 },
        { u"SELECT * FROM #T WHERE A=':X' AND B='?' AND C=?"_s, "Select", {}, {}, 1 },
        { u"WITH X AS (SELECT 1 AS A) SELECT * FROM X"_s, "Select", {}, {}, 0 },
        { u"CREATE TABLE [dbo].[T] ([A] [int] NULL) ON [PRIMARY]"_s, "Statement", {}, { u"DEMO"_s }, 0 },
    };
    for (const Case &c : cases) {
        const Translation t = tr(c.sql);
        // One side is a std::string so that the characters are compared; two const char pointers
        // would be compared by address.
        EXPECT_EQ(std::string(c.kind), kindName(t.kind)) << "translate(" << c.sql.toStdString() << ")";
        EXPECT_EQ(c.database, t.database) << "translate(" << c.sql.toStdString() << ")";
        EXPECT_EQ(c.databases, t.databases) << "translate(" << c.sql.toStdString() << ")";
        EXPECT_EQ(c.parameters, t.parameterCount) << "translate(" << c.sql.toStdString() << ")";
    }
}

TEST(TsqlTranslator, UnqualifiedNamesStayUnqualifiedWithoutCurrentDatabase)
{
    // The empty name replaces tr's default of DEMO, so T gets no qualifier and no database is
    // listed as used.
    const Translation t = tr(u"SELECT A FROM T"_s, QString());
    EXPECT_EQ(QStringList { u"SELECT A FROM T"_s }, t.statements);
    EXPECT_EQ(QStringList(), t.databases);
}

// Malformed text raises DbError and never crashes or hangs.
TEST(TsqlTranslator, MalformedInputRaises)
{
    // Most of these break off inside a quote, bracket, comment or clause. The long ones at the end
    // test depth: 5000 balanced parentheses are well formed, yet they have to raise DbError before
    // the nesting can use up the stack. The run of 3000 minus signs is a different case, as two of
    // them start a comment in T-SQL, which leaves a SELECT with nothing to select.
    const QList<QString> inputs {
        u"SELECT 'abc"_s,
        u"SELECT N'abc"_s,
        u"SELECT [abc"_s,
        u"SELECT \"abc"_s,
        u"SELECT 1 /* open"_s,
        u"SELECT 1 /* /* nested */"_s,
        u"SELECT (1"_s,
        u"SELECT 1)"_s,
        u"SELECT ((((((("_s,
        u"SELECT * FROM (SELECT 1"_s,
        u"SELECT * FROM T WHERE"_s,
        u"SELECT * FROM T WHERE A IN ("_s,
        u"SELECT CASE WHEN 1=1 THEN 1"_s,
        u"SELECT CONVERT(INT"_s,
        u"SELECT CAST(1 AS"_s,
        u"INSERT T (A, B"_s,
        u"INSERT T VALUES (1,"_s,
        u"UPDATE T SET"_s,
        u"DELETE"_s,
        u"CREATE TABLE T ("_s,
        u"CREATE TABLE T (A varchar(10"_s,
        u"SELECT $$A"_s,
        u"SELECT 1 ! 2"_s,
        u"SELECT :A"_s,
        u"SELECT A.. FROM T"_s,
        u"SELECT * FROM T WITH (NOLOCK"_s,
        u"SELECT TOP FROM T"_s,
        u"))))"_s,
        u"SELECT "_s + QString(5000, u'(') + u"1"_s + QString(5000, u')'),
        u"SELECT 1"_s + QString(3000, u'+') + u"1"_s,
        u"SELECT "_s + QString(3000, u'-') + u"1"_s,
        u"SELECT * FROM "_s + u"T JOIN "_s.repeated(3000) + u"T"_s,
        u"SELECT NOT"_s + u" NOT"_s.repeated(5000) + u" 1"_s,
    };
    // Only the first 60 characters go into the message, since some of the inputs are thousands of
    // characters long.
    for (const QString &sql : inputs)
        EXPECT_THROW(tr(sql), DbError) << "translate(" << sql.left(60).toStdString() << ")";
}

TEST(TsqlTranslator, DeclaredTypesDescribeColumns)
{
    // Texts and bytes carry their length in size, decimals carry precision and scale with size 0,
    // and the remaining fields are 0.
    struct Case {
        QString declared;
        FieldType type;
        int size;
        int precision;
        int scale;
    };
    // SQLite takes a column's affinity from words within its declared type, so endings such as
    // _REAL, _TEXT and _BLOB settle how values are stored while the front still names the SQL
    // Server type. NUMERIC_REAL(16,3) reads back as precision 16 and scale 3. MONEY_REAL gives no
    // numbers and still has to answer 19 and 4, and an empty declaration is Unknown.
    const QList<Case> cases {
        { u"NVARCHAR(20)"_s, FieldType::WideString, 20, 0, 0 },
        { u"VARCHAR(8)"_s, FieldType::String, 8, 0, 0 },
        { u"NCHAR(4)"_s, FieldType::FixedChar, 4, 0, 0 },
        { u"NTEXT"_s, FieldType::WideMemo, 0, 0, 0 },
        { u"INT"_s, FieldType::Integer, 0, 0, 0 },
        { u"INTEGER"_s, FieldType::Integer, 0, 0, 0 },
        { u"SMALLINT"_s, FieldType::SmallInt, 0, 0, 0 },
        { u"BIT"_s, FieldType::Boolean, 0, 0, 0 },
        { u"FLOAT"_s, FieldType::Float, 0, 0, 0 },
        { u"NUMERIC_REAL(16,3)"_s, FieldType::BCD, 0, 16, 3 },
        { u"DECIMAL_REAL(18,0)"_s, FieldType::BCD, 0, 18, 0 },
        { u"MONEY_REAL"_s, FieldType::Currency, 0, 19, 4 },
        { u"DATETIME_TEXT"_s, FieldType::DateTime, 0, 0, 0 },
        { u"VARBINARY_BLOB(16)"_s, FieldType::Bytes, 16, 0, 0 },
        { u"IMAGE_BLOB"_s, FieldType::Blob, 0, 0, 0 },
        { u""_s, FieldType::Unknown, 0, 0, 0 },
    };
    for (const Case &c : cases) {
        // A new Column for each case, so that no field keeps a value from the one before.
        Column col;
        describeDeclaredType(c.declared, col);
        EXPECT_EQ(int(c.type), int(col.type)) << "describeDeclaredType(" << c.declared.toStdString() << ")";
        EXPECT_EQ(c.size, col.size) << "describeDeclaredType(" << c.declared.toStdString() << ")";
        EXPECT_EQ(c.precision, col.precision) << "describeDeclaredType(" << c.declared.toStdString() << ")";
        EXPECT_EQ(c.scale, col.scale) << "describeDeclaredType(" << c.declared.toStdString() << ")";
    }
}

// Comparisons carry the RTRIM collation; the columns' indexes must still serve them.
TEST(TsqlTranslator, KeysStayIndexedUnderTheComparisonCollation)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(":memory:", &db));
    // Has to come before translated text is prepared, since that text may call the qn_ functions
    // and SQLite refuses a statement with an unknown function.
    registerFunctions(db);
    // Prepares and steps one statement, collecting column 3 of its rows, which is the detail text
    // in the output of EXPLAIN QUERY PLAN; CREATE statements return no rows. Parameters stay
    // unbound, as the plan is asked for and not the data. If preparing fails, st stays null, the
    // step returns an error code and the loop ends.
    const auto run = [db](const QString &sql) {
        QStringList out;
        sqlite3_stmt *st = nullptr;
        const QByteArray utf8 = sql.toUtf8();
        EXPECT_EQ(SQLITE_OK, sqlite3_prepare_v2(db, utf8.constData(), -1, &st, nullptr))
            << sqlite3_errmsg(db);
        while (sqlite3_step(st) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 3)));
        sqlite3_finalize(st);
        return out.join(u'\n');
    };
    // The empty Context leaves table names unqualified, so they go to the main database and
    // nothing has to be attached. As run prepares only the first statement of a text, the texts
    // given here should translate to one.
    const auto tsql = [](const QString &sql) { return translate(sql, Context {}).statements.join(u';'); };
    // The table and both indexes have to exist before the plans are asked for, as SQLite chooses
    // among what is there when it prepares.
    run(tsql(u"CREATE TABLE T (ID int IDENTITY(1,1) NOT NULL, K nchar(4) NOT NULL, N numeric(10,0) NOT NULL, "
             u"CONSTRAINT PK_T PRIMARY KEY (ID))"_s));
    run(tsql(u"CREATE INDEX IX_K ON T (K)"_s));
    run(tsql(u"CREATE INDEX IX_N ON T (N)"_s));
    // SQLite uses an index for a text comparison only if both have the same collation, so an index
    // on K without RTRIM would turn these lookups into full scans. The column is tested on either
    // side of the equals sign, in a range and in a list. The identity key has to be found as
    // INTEGER PRIMARY KEY, without an index of its own.
    const QList<QPair<QString, QString>> cases {
        { u"SELECT * FROM T WHERE ID = ?"_s, u"INTEGER PRIMARY KEY"_s },
        { u"SELECT * FROM T WHERE K = ?"_s, u"INDEX IX_K"_s },
        { u"SELECT * FROM T WHERE ? = K"_s, u"INDEX IX_K"_s },
        { u"SELECT * FROM T WHERE N = 5"_s, u"INDEX IX_N"_s },
        { u"SELECT * FROM T WHERE N BETWEEN ? AND ?"_s, u"INDEX IX_N"_s },
        { u"SELECT * FROM T WHERE K IN ('A', 'B')"_s, u"INDEX IX_K"_s },
    };
    for (const auto &[sql, index] : cases) {
        // The prefix is SQLite's own syntax, so it is added after the translation.
        const QString plan = run(u"EXPLAIN QUERY PLAN "_s + tsql(sql));
        EXPECT_TRUE(plan.contains(index))
            << "translate(" << sql.toStdString() << ") plan: " << plan.toStdString();
    }
    sqlite3_close(db);
}

// Statements the driver carries out itself carry their operands, literal or
// parameter; they stand alone in their batch.
TEST(TsqlTranslator, DriverStatementsCarryTheirOperands)
{
    Translation t
        = tr(u" BACKUP DATABASE ?  TO DISK = ? WITH NOINIT, NOUNLOAD, NOSKIP, STATS = 10, NOFORMAT  "
             u",NOREWIND, COMPRESSION"_s);
    EXPECT_EQ(std::string("Backup"), kindName(t.kind));
    // Parameter positions count from 1 in the order of the text: the database name is the first
    // and the file the second. The options after WITH add none.
    EXPECT_EQ(1, t.databaseParameter);
    EXPECT_EQ(2, t.fileParameter);
    EXPECT_EQ(2, t.parameterCount);
    t = tr(u"BACKUP DATABASE [SYS] TO DISK = 'D:\\B\\SYS.BAK'"_s);
    EXPECT_EQ(u"SYS"_s, t.database);
    EXPECT_EQ(u"D:\\B\\SYS.BAK"_s, t.file);
    // A position of 0 says that the operand was a literal, which is then in database or file.
    EXPECT_EQ(0, t.databaseParameter + t.fileParameter);
    t = tr(u"CREATE DATABASE DEMO2"_s);
    EXPECT_EQ(std::string("CreateDatabase"), kindName(t.kind));
    EXPECT_EQ(u"DEMO2"_s, t.database);
    // The statement after the semicolon makes this fail, as CREATE DATABASE alone is accepted
    // above.
    EXPECT_THROW(tr(u"CREATE DATABASE A; SELECT 1"_s), DbError);
    EXPECT_THROW(tr(u"BACKUP LOG A TO DISK = 'x'"_s), DbError);
    EXPECT_THROW(tr(u"BACKUP DATABASE A TO TAPE = 'x'"_s), DbError);
}

TEST(TsqlTranslator, ScriptObjectsAreTheTablesAndIndexesAsWritten)
{
    // The script starts with a comment and ends with a SELECT, and neither may show up in the
    // objects or in their statement texts.
    const ScriptObjects objects
        = scriptObjects(u"/* items */\nCREATE TABLE [dbo].[T1] (\n\t[K] [varchar](10) NOT NULL,\n"
                        u"\t[A] [char](1) NOT NULL CONSTRAINT [DF_A] DEFAULT ('N'),\n\t[B] [numeric](20, 6) "
                        u"NULL DEFAULT (0),\n"
                        u"\t[C] [nvarchar](30) COLLATE Chinese_Taiwan_Stroke_BIN NULL,\n"
                        u"\tCONSTRAINT [PK_T1] PRIMARY KEY CLUSTERED ([K]) ON [PRIMARY]\n) ON [PRIMARY]\n"
                        u"CREATE INDEX [IX_T1_A] ON [dbo].[T1] ([A], [B] DESC)\nSELECT 1\n"_s);
    // Stops the test here if the count is wrong, as first() must not be called on an empty list.
    ASSERT_EQ(objects.tables.size(), 1);
    const ScriptTable &table = objects.tables.first();
    EXPECT_EQ(table.name, u"T1"_s);
    QStringList columns;
    // Packs a column into one text whose last two digits are notNull and hasDefault: 11 for A,
    // which is NOT NULL with a default, and 01 for B, which allows NULL and has one.
    for (const ScriptColumn &c : table.columns)
        columns << c.name + u'|' + c.definition + u'|' + QString::number(c.notNull)
                + QString::number(c.hasDefault);
    // A definition is the source text after the column name, spacing and brackets kept. The comma
    // in (20, 6) doesn't end a column, and the PRIMARY KEY constraint isn't taken for a fifth one.
    EXPECT_EQ(columns,
        QStringList(
            { u"K|[varchar](10) NOT NULL|10"_s, u"A|[char](1) NOT NULL CONSTRAINT [DF_A] DEFAULT ('N')|11"_s,
                u"B|[numeric](20, 6) NULL DEFAULT (0)|01"_s,
                u"C|[nvarchar](30) COLLATE Chinese_Taiwan_Stroke_BIN NULL|00"_s }));
    EXPECT_TRUE(table.statement.startsWith(u"CREATE TABLE [dbo].[T1] (\n\t[K]"_s))
        << table.statement.toStdString();
    EXPECT_TRUE(table.statement.endsWith(u") ON [PRIMARY]"_s)) << table.statement.toStdString();
    ASSERT_EQ(objects.indexes.size(), 1);
    // Name and table come without brackets or owner, while the statement stays as written and
    // stops before the SELECT that follows.
    EXPECT_EQ(objects.indexes.first().name + u'|' + objects.indexes.first().table + u'|'
            + objects.indexes.first().statement,
        u"IX_T1_A|T1|CREATE INDEX [IX_T1_A] ON [dbo].[T1] ([A], [B] DESC)"_s);
    // A column type the translator doesn't know raises an error and isn't passed on as text.
    EXPECT_THROW(scriptObjects(u"CREATE TABLE T2 (K uniqueidentifier NULL)"_s), DbError);
}

// INSERT and UPDATE find the columns they write without regard to case, in
// narrow and wide tables, with names of ASCII letters and of others.
TEST(TsqlTranslator, WrittenColumnsAreFoundWithoutRegardToCase)
{
    // Builds ten columns: K, Q1 to Q8 and the given last one. Only the last has the type (12,3),
    // so the expected text shows whether the right column was found.
    const auto wide = [](const QString &last) {
        QList<DeclaredColumn> columns { { u"K"_s, u"VARCHAR(4)"_s } };
        for (int i = 1; i <= 8; ++i)
            columns << DeclaredColumn { u"Q"_s + QString::number(i), u"NUMERIC_REAL(10,2)"_s };
        columns << DeclaredColumn { last, u"NUMERIC_REAL(12,3)"_s };
        return columns;
    };
    Context context { u"DEMO"_s };
    // Stands in for the declared columns of a database. It compares table names without regard to
    // case, because the statements below write them in lower case, and answers an empty list for
    // other tables.
    context.columns = [&](const QString &, const QString &table) -> QList<DeclaredColumn> {
        if (table.compare(u"W"_s, Qt::CaseInsensitive) == 0)
            return wide(u"AMOUNT"_s);
        if (table.compare(u"U"_s, Qt::CaseInsensitive) == 0)
            return wide(u"MÄNGD"_s);
        // The narrow table, two columns only, with a name in mixed case that the statement writes
        // in capitals.
        if (table.compare(u"N"_s, Qt::CaseInsensitive) == 0)
            return { { u"K"_s, u"VARCHAR(4)"_s }, { u"Amount"_s, u"NUMERIC_REAL(12,3)"_s } };
        return {};
    };
    // Written values are wrapped by the declared type of their column: qn_str(?1, 4) for
    // VARCHAR(4), qn_num(?2, 12, 3) for NUMERIC_REAL(12,3). Column x isn't declared, so its value
    // stays a bare ?4, and so does the parameter in a WHERE. Names keep the case of the statement.
    // Matching mängd to MÄNGD needs case folding beyond ASCII, and the name is quoted in the
    // output.
    const struct {
        QString sql;
        QString sqlite;
    } cases[] = {
        { u"INSERT INTO w (k, amount, q8, x) VALUES (?, ?, ?, ?)"_s,
            u"INSERT INTO DEMO.w (k, amount, q8, x) VALUES (qn_str(?1, 4), qn_num(?2, 12, 3), qn_num(?3, 10, 2), ?4)"_s },
        { u"UPDATE w SET Amount = ?, Q1 = ? WHERE K = ?"_s,
            u"UPDATE DEMO.w SET Amount = qn_num(?1, 12, 3), Q1 = qn_num(?2, 10, 2) WHERE K COLLATE RTRIM = ?3"_s },
        { u"INSERT INTO u (mängd, Q2) VALUES (?, ?)"_s,
            u"INSERT INTO DEMO.u (\"mängd\", Q2) VALUES (qn_num(?1, 12, 3), qn_num(?2, 10, 2))"_s },
        { u"UPDATE n SET AMOUNT = ? WHERE k = ?"_s,
            u"UPDATE DEMO.n SET AMOUNT = qn_num(?1, 12, 3) WHERE k COLLATE RTRIM = ?2"_s },
    };
    for (const auto &c : cases) {
        const Translation t = translate(c.sql, context);
        EXPECT_EQ(QStringList { c.sqlite }, t.statements) << c.sql.toStdString();
        EXPECT_FALSE(t.missingTable) << c.sql.toStdString();
    }
}

// A translation and the objects of a script keep their texts after the text
// they were read from changed.
TEST(TsqlTranslator, TextsOutliveTheInput)
{
    // Between them the texts fill the fields compared below: database, file, statements,
    // databases, tables with columns, and indexes.
    const QString texts[] = {
        u"USE [SYS]"_s,
        u"BACKUP DATABASE [SYS] TO DISK = 'D:\\B\\SYS.BAK'"_s,
        u"SELECT A, 1, 'x' FROM SYS..T1 JOIN OTHER.dbo.T2 ON B = C"_s,
        u"SELECT X"_s,
        u"CREATE TABLE [T3] ([K] NTEXT NULL, [V] [varchar](10) NOT NULL DEFAULT ('N'))\nCREATE INDEX [I] ON [T3] ([V])"_s,
    };
    for (const QString &text : texts) {
        const Translation expected = tr(text);
        const ScriptObjects expectedObjects = scriptObjects(text);
        // Copies the characters into a buffer of its own. A plain copy of the QString would share
        // the buffer with text, and fill would then detach and leave the old characters intact, so
        // a result still pointing at them would go unnoticed.
        QString input(text.constData(), text.size());
        const Translation t = tr(input);
        const ScriptObjects objects = scriptObjects(input);
        // Overwrites the characters in place, so a result that only refers to the input would now
        // read as a row of # signs.
        input.fill(u'#');
        EXPECT_EQ(expected.statements, t.statements) << text.toStdString();
        EXPECT_EQ(expected.database, t.database) << text.toStdString();
        EXPECT_EQ(expected.file, t.file) << text.toStdString();
        EXPECT_EQ(expected.databases, t.databases) << text.toStdString();
        // The sizes are asserted and not just expected, here and below, since the loops index both
        // lists by the same number.
        ASSERT_EQ(expectedObjects.tables.size(), objects.tables.size()) << text.toStdString();
        for (qsizetype i = 0; i < objects.tables.size(); ++i) {
            EXPECT_EQ(expectedObjects.tables[i].name, objects.tables[i].name);
            EXPECT_EQ(expectedObjects.tables[i].statement, objects.tables[i].statement);
            ASSERT_EQ(expectedObjects.tables[i].columns.size(), objects.tables[i].columns.size());
            for (qsizetype j = 0; j < objects.tables[i].columns.size(); ++j) {
                EXPECT_EQ(expectedObjects.tables[i].columns[j].name, objects.tables[i].columns[j].name);
                EXPECT_EQ(
                    expectedObjects.tables[i].columns[j].definition, objects.tables[i].columns[j].definition);
            }
        }
        ASSERT_EQ(expectedObjects.indexes.size(), objects.indexes.size()) << text.toStdString();
        for (qsizetype i = 0; i < objects.indexes.size(); ++i) {
            EXPECT_EQ(expectedObjects.indexes[i].name, objects.indexes[i].name);
            EXPECT_EQ(expectedObjects.indexes[i].table, objects.indexes[i].table);
            EXPECT_EQ(expectedObjects.indexes[i].statement, objects.indexes[i].statement);
        }
    }
}
