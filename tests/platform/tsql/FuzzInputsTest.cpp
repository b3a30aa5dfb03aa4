// The fuzz target's entry over fixed hostile inputs, so CI runs it briefly;
// the long libFuzzer run is described in fuzz/TranslatorFuzz.cpp.
#include "../../../fuzz/TranslatorFuzz.h"
#include "support/TestSupport.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

// Reads text up to its terminating NUL and joins count copies end to end, so a blank at the end of
// text is what keeps the copies apart as words. The deep and long inputs below are built with it.
QByteArray repeated(const char *text, int count)
{
    return QByteArray(text).repeated(count);
}

// Builds the inputs in two parts: fixed texts that break off or nest at awkward places, then 400
// random ones from a fixed seed. The list is therefore the same on each run, and a failing input
// comes back when the test is repeated.
QList<QByteArray> hostileInputs()
{
    // An input that holds a NUL byte needs its length spelled out, as in QByteArray("SELECT '\0'",
    // 10): seven characters up to the blank, then quote, NUL, quote. Built from the bare pointer,
    // it would end at the NUL.
    QList<QByteArray> inputs {
        "",
        "'",
        "N'",
        "[",
        "\"",
        "/*",
        "/* /* */",
        "--",
        "?",
        "0x",
        "1e",
        ".",
        "@",
        "SELECT",
        "SELECT *",
        "SELECT * FROM",
        "UPDATE T SET A = 1 FROM",
        "UPDATE T SET A = 1 FROM T JOIN",
        "UPDATE T SET A = B.C FROM T A JOIN (SELECT 1 AS C) B ON 1=1 WHERE",
        "DELETE T FROM T T JOIN T ON",
        "DELETE FROM FROM T",
        "BACKUP DATABASE",
        "BACKUP DATABASE ? TO DISK = ? WITH",
        "BACKUP DATABASE X TO DISK = 1",
        "CREATE DATABASE",
        "CREATE FUNCTION",
        "CREATE FUNCTION F (",
        "CREATE FUNCTION F (@a int) RETURNS int AS BEGIN",
        "CREATE FUNCTION F (@a int) RETURNS int AS BEGIN RETURN END",
        "CREATE FUNCTION F (@a int) RETURNS int AS BEGIN IF @a RETURN 1 ELSE END",
        "CREATE FUNCTION F (@a int) RETURNS int AS BEGIN DECLARE @a int = @a RETURN @a END",
        "CREATE FUNCTION F (@a int) RETURNS int AS BEGIN RETURN dbo.F(@a) END",
        "CREATE FUNCTION F () RETURNS int AS BEGIN RETURN ? END",
        "DROP FUNCTION",
        "DROP FUNCTION IF EXISTS",
        "EXEC",
        "EXEC (",
        "exec sp_databases 1",
        "SELECT * FROM INFORMATION_SCHEMA.",
        "SELECT * FROM X.Y.INFORMATION_SCHEMA.TABLES",
        "SELECT * FROM ..sysobjects",
        "SELECT dbo.(",
        "SELECT a.b.c.d.e(1)",
        "SELECT CONVERT(char(10), b - a, 108) FROM",
        "SELECT CAST(1 AS TIME(",
        "SELECT SERVERPROPERTY(",
        "SELECT DB_NAME(1)",
        "SELECT 1 / 0, 1 % 0, '1' - '2', - - - 1",
        "SELECT \xff\xfe\x00\x01",
        QByteArray("SELECT '\0'", 10),
        "SELECT N'\xe7\x8e\x8b' + N'\xf0\x9f\x98\x80'",
        "SELECT " + repeated("(", 5000) + "1" + repeated(")", 5000),
        "SELECT " + repeated("CASE WHEN 1=1 THEN ", 3000) + "1" + repeated(" END", 3000),
        "SELECT * FROM " + repeated("(SELECT * FROM ", 2000) + "T" + repeated(") X", 2000),
        "UPDATE T SET A = 1 FROM " + repeated("T JOIN ", 2000) + "T",
        "SELECT 1 " + repeated("UNION ALL SELECT 1 ", 3000),
        "SELECT " + repeated("1-", 5000) + "1",
        "SELECT " + repeated("-", 5000) + "1",
        "SELECT " + repeated("dbo.F(", 500) + "1" + repeated(")", 500),
        // a function body that doubles on every IF or assignment is refused, not expanded
        "CREATE FUNCTION F (@a int) RETURNS int AS BEGIN DECLARE @x int "
            + repeated("IF @a > 0 SET @x = 1 ELSE SET @x = 2 ", 200) + "RETURN @x END",
        "CREATE FUNCTION F (@a varchar(10)) RETURNS varchar(10) AS BEGIN DECLARE @x varchar(10) SET @x = @a "
            + repeated("SET @x = @x + @x ", 200) + "RETURN @x END",
        "CREATE FUNCTION F (@a int) RETURNS int AS " + repeated("BEGIN ", 3000) + "RETURN 1"
            + repeated(" END", 3000),
        "CREATE FUNCTION F (@a int) RETURNS int AS BEGIN " + repeated("IF @a = 1 ", 3000)
            + "RETURN 1 RETURN 0 END",
    };
    // The constant seed makes the random part repeatable; a seed taken from the system would give
    // other inputs on each run.
    QRandomGenerator random(20240229);
    const QByteArray alphabet
        = "SELECT FROM WHERE ( ) , ' [ ] @ ? . = < > + - * / % 0 1 a b CASE WHEN END IF BEGIN";
    // Each round adds two inputs, one of SQL characters and one of raw bytes.
    for (int n = 0; n < 200; ++n) {
        QByteArray text;
        // The upper bound is exclusive, so the text has 1 to 299 characters. They are drawn singly
        // from the alphabet, not as whole words, and the blank is frequent because it stands
        // between the alphabet's entries.
        const int length = int(random.bounded(1, 300));
        for (int k = 0; k < length; ++k)
            text += alphabet.at(int(random.bounded(alphabet.size())));
        inputs << text;
        // 1 to 63 bytes of any value, NUL and sequences that are not valid UTF-8 included. The
        // array gets its size first, and the loop then overwrites it in place.
        QByteArray bytes(int(random.bounded(1, 64)), '\0');
        for (char &b : bytes)
            b = char(random.bounded(256));
        inputs << bytes;
    }
    return inputs;
}

} // namespace

// (A slow input is the long libFuzzer run's to find: its -timeout.)
TEST(TsqlFuzzInputs, TranslatorNeverCrashes)
{
    // All inputs run in one process, so a crash ends the test at the input that caused it.
    for (const QByteArray &input : hostileInputs()) {
        // The pointer goes with the size, so bytes after a NUL belong to the input too. The
        // failure message shows 80 bytes at most, since the nested inputs run to tens of
        // thousands.
        EXPECT_EQ(0,
            qnfuzz::translateOne(reinterpret_cast<const uint8_t *>(input.constData()), size_t(input.size())))
            << "translateOne(" << input.left(80).toStdString() << ")";
    }
}

// A function body that doubles on every IF or assignment is refused before it is
// expanded (expanded, it would never end).
TEST(TsqlFuzzInputs, ABodyThatDoublesIsRefused)
{
    // Written out by substitution, 200 repeats would give 2^200 branches or copies of @a: after
    // SET @x = @x + @x the value holds @a twice, after the next one four times.
    for (const QByteArray &body :
        { "IF @a > 0 SET @x = 1 ELSE SET @x = 2 "_ba.repeated(200), "SET @x = @x + @x "_ba.repeated(200) }) {
        // The body is set between a declared and assigned @x and the final RETURN, which leaves
        // the repetition as the unusual part. Each repeated piece ends in a blank, so RETURN
        // starts a new word.
        const QString text = u"CREATE FUNCTION F (@a varchar(10)) RETURNS varchar(10) AS BEGIN DECLARE @x "
                             u"varchar(10) SET @x = @a "_s
            + QString::fromUtf8(body) + u"RETURN @x END"_s;
        // translate gets just the text and a database name, so the refusal is checked without a
        // server or a connection.
        EXPECT_THROW(
            plat::db::tsql::translate(text, plat::db::tsql::Context { u"DEMO"_s }), plat::db::DbError)
            << body.left(40).toStdString();
    }
}
