// Decimal columns of the embedded database keep what SQL Server keeps: every
// write path rounds to the column's scale, half away from zero, and refuses a
// value beyond the precision with error 8115, writing nothing of the statement.
#include "platform/db/DbTestSupport.h"
#include "platform/db/Numeric.h"
#include "platform/db/Query.h"
#include "platform/db/tsql/FunctionValues.h"
#include "support/TestSupport.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <random>

using namespace plat::db;

namespace {

// Passes the value as a double, not as text, so any float noise in it reaches the driver: 0.1 +
// 0.2 arrives as 0.30000000000000004.
BoundValue numberValue(double v)
{
    return BoundValue { FieldType::Float, 0, v };
}

// Row keys travel as wide strings, with the length counted in UTF-16 units as QString counts it.
BoundValue keyValue(const QString &k)
{
    return BoundValue { FieldType::WideString, int(k.size()), k };
}

// Column C of row K of table T; none when there is no such row.
std::optional<double> storedValue(Connection &c, const QString &k)
{
    // The tests give each row a key of its own, so the first row is the one meant.
    const Rows rows = c.select(u"SELECT C FROM T WHERE K = ?"_s, { keyValue(k) });
    // An empty optional stands for a missing row, which lets a test tell "nothing was inserted"
    // from a stored 0.
    if (rows.rows.isEmpty())
        return std::nullopt;
    return rows.rows[0].value(0).toDouble();
}

// 17 significant digits tell any two doubles apart, so a failure message shows a difference in the
// last bit.
std::string shownDouble(std::optional<double> v)
{
    return v ? QString::number(*v, 'g', 17).toStdString() : std::string("no row");
}

// The error number of what f raised; 0 for none.
int errorNumber(const std::function<void()> &f, QString *message = nullptr)
{
    // Catches DbError alone; any other exception passes through and fails the test. The message is
    // left untouched when f succeeds.
    try {
        f();
    } catch (const DbError &e) {
        if (message)
            *message = e.message();
        return e.nativeCode();
    }
    return 0;
}

// Compared in full, so a refusal must carry this wording as well as the number 8115.
const QString overflowText = u"Arithmetic overflow error converting numeric to data type numeric."_s;

// Writes a + b into C of row K: the sum made in C++, in SQL, or by adding to a stored a.
struct WritePath {
    // Names the path in failure messages.
    const char *name;
    bool addsToStored; // row K holds a before the write
    // Takes the connection, the row's key, a and b. A refused write has to leave it as a DbError,
    // because errorNumber reads the code from that.
    std::function<void(Connection &, const QString &, double, double)> write;
};

// The value reaches column C by a different way in each entry, and each must end in the same
// rounding or refusal. Entries that add to a stored value rely on the caller to insert row K with
// a first.
const WritePath writePaths[] = {
    { "INSERT ... VALUES", false,
        [](Connection &c, const QString &k, double a, double b) {
            // The sum is complete before it is bound, so the driver sees a single number.
            c.execute(u"INSERT INTO T (K, C) VALUES (?, ?)"_s, { keyValue(k), numberValue(a + b) });
        } },
    { "INSERT ... SELECT", false,
        [](Connection &c, const QString &k, double a, double b) {
            // INSERT ... SELECT writes one row for each row of S. A row left from an earlier case
            // would insert the same K twice and break T's primary key.
            c.execute(u"DELETE FROM S"_s);
            // S.A is a float column, so a is held there without being rounded to a scale.
            c.execute(u"INSERT INTO S (A) VALUES (?)"_s, { numberValue(a) });
            // Here the database makes the sum, so the value to be rounded is the result of an
            // expression, not a parameter.
            c.execute(u"INSERT INTO T (K, C) SELECT ?, A + ? FROM S"_s, { keyValue(k), numberValue(b) });
        } },
    { "UPDATE C=C+:P", true,
        [](Connection &c, const QString &k, double, double b) {
            // C already holds a rounded to the scale, so b is added to that: with numeric(3,0),
            // 0.1 is stored as 0, and 0 + 0.2 rounds to 0 again. The lambda leaves a unnamed for
            // that reason.
            Query q(&c);
            q.setSQL(u"UPDATE T SET C=C+:P WHERE K=:K"_s);
            q.paramByName(u"P"_s).setAsFloat(b);
            q.paramByName(u"K"_s).setAsString(k);
            q.execSQL();
        } },
    { "dataset post", true,
        [](Connection &c, const QString &k, double a, double b) {
            // The dataset reads the row, takes the finished sum into its field and writes it back
            // with post, so the write comes from the dataset and not from SQL given here.
            Query q(&c);
            q.setSQL(u"SELECT K, C FROM T WHERE K=:K"_s);
            q.paramByName(u"K"_s).setAsString(k);
            q.open();
            q.edit();
            q.fieldByName(u"C"_s).setAsFloat(a + b);
            try {
                q.post();
            } catch (const DbError &) {
                // Gives up the pending edit first; the bare throw then passes the same exception
                // on to errorNumber.
                q.cancel();
                throw;
            }
        } },
};

} // namespace

// Runs each case through each write path and compares the stored doubles exactly. A refusal must
// also leave the row as it was.
TEST(NumericColumns, EveryWritePathRoundsToTheScaleAndRefusesAnOverflow)
{
    // The limits follow from precision less scale: numeric(20,6) has 14 digits before the point,
    // so 99999999999999 + 1 is refused while 99999999999999.5 fits. The bound applies after
    // rounding: 999 - 0.5 is 998.5 and is stored as 999. In decimal(18,2), 1 + 0.005 is a double
    // just below 1.005 and must still give 1.01.
    const struct {
        const char *type;
        double a, b;
        std::optional<double> stored; // none: refused with 8115
    } cases[] = {
        { "numeric(20,6)", 0.1, 0.2, 0.3 },
        { "numeric(20,6)", 1, 0.0000005, 1.000001 },
        { "numeric(20,6)", -1, -0.0000005, -1.000001 },
        { "numeric(20,6)", 99999999999999, 0.5, 99999999999999.5 },
        { "numeric(20,6)", 99999999999999, 1, std::nullopt },
        { "numeric(3,0)", 0.1, 0.2, 0 },
        { "numeric(3,0)", 2, 0.5, 3 },
        { "numeric(3,0)", -2, -0.5, -3 },
        { "numeric(3,0)", 999, -0.5, 999 },
        { "numeric(3,0)", 999, 1, std::nullopt },
        { "numeric(3,0)", 998, 1.5, std::nullopt }, // 999.5 rounds to 1000
        { "numeric(3,0)", -999, -1, std::nullopt },
        { "decimal(18,2)", 0.1, 0.2, 0.3 },
        { "decimal(18,2)", 1, 0.005, 1.01 },
        { "decimal(18,2)", -1, -0.005, -1.01 },
        { "decimal(18,2)", 9999999999999998, 2, std::nullopt },
        { "money", 0.1, 0.2, 0.3 },
        { "money", 1, 0.00005, 1.0001 },
        { "money", 2, 0.5, 2.5 },
        { "money", 999999999999999, 1, std::nullopt },
    };
    qntest::SqliteServer server;
    Connection c(server.connectionString());
    c.execute(u"CREATE TABLE S (A float NULL)"_s);
    QString type;
    int row = 0;
    for (const auto &t : cases) {
        // T is rebuilt only when the type changes, so cases of one type have to stand together;
        // rows of earlier cases stay in the table.
        if (type != QString::fromLatin1(t.type)) {
            type = QString::fromLatin1(t.type);
            c.execute(u"DROP TABLE IF EXISTS T"_s);
            c.execute(u"CREATE TABLE T (K varchar(10) NOT NULL, C "_s + type
                + u" NULL, CONSTRAINT PK_T PRIMARY KEY (K))"_s);
        }
        for (const WritePath &path : writePaths) {
            // The counter runs on over cases and paths and gives each write a fresh key, as the
            // primary key demands.
            const QString k = QString::number(++row);
            const std::string what = std::string(t.type) + ", " + path.name + ": "
                + QString::number(t.a, 'g', 17).toStdString() + " + "
                + QString::number(t.b, 'g', 17).toStdString();
            // Stays empty for the inserting paths, where a refusal must leave no row. For the
            // adding paths it becomes the stored a, which a refusal must leave unchanged.
            std::optional<double> before;
            if (path.addsToStored) {
                c.execute(u"INSERT INTO T (K, C) VALUES (?, ?)"_s, { keyValue(k), numberValue(t.a) });
                // Read back instead of taken from t.a, because the insert has already rounded it:
                // 0.1 in numeric(3,0) is 0 here.
                before = storedValue(c, k);
            }
            QString message;
            const int error = errorNumber([&] { path.write(c, k, t.a, t.b); }, &message);
            // An exact comparison: 0.3 must be the double nearest to 0.3, not the
            // 0.30000000000000004 that the addition gives.
            if (t.stored) {
                EXPECT_EQ(0, error) << what << ": " << message.toStdString();
                EXPECT_EQ(t.stored, storedValue(c, k))
                    << what << " stored " << shownDouble(storedValue(c, k));
            } else {
                EXPECT_EQ(8115, error) << what;
                EXPECT_EQ(overflowText, message) << what;
                // One comparison serves both kinds of path: empty against empty, or the old value
                // against itself.
                EXPECT_EQ(before, storedValue(c, k))
                    << what << ": written " << shownDouble(storedValue(c, k));
            }
        }
    }
}

// Each statement mixes values that fit with at least one that does not, so rows written before the
// failure would show up in the table.
TEST(NumericColumns, AStatementWithOneValueBeyondThePrecisionWritesNothing)
{
    qntest::SqliteServer server;
    Connection c(server.connectionString());
    c.execute(u"CREATE TABLE T (K varchar(10) NOT NULL, C numeric(3,0) NULL)"_s);
    c.execute(u"INSERT INTO T (K, C) VALUES ('a', 1), ('b', 500), ('c', 998)"_s);
    // The whole table as one text in key order, such as "a=1 b=500 c=998", so a changed, added or
    // lost row shows in a single comparison.
    const auto table = [&c] {
        QStringList out;
        for (const QVariantList &r : c.select(u"SELECT K, C FROM T ORDER BY K"_s).rows)
            out << r[0].toString() + u'=' + r[1].toString();
        return out.join(u' ');
    };
    const QString before = table();
    // In the first, 5 fits and 999.5 rounds to 1000. In the second, C * 2 gives 2, 1000 and 1996.
    // In the third, 1 and 500 become 3 and 502, but 998 + 1.5 rounds to 1000.
    const char *const statements[] = {
        "INSERT INTO T (K, C) VALUES ('d', 5), ('e', 999.5)",
        "INSERT INTO T (K, C) SELECT K + 'x', C * 2 FROM T",
        "UPDATE T SET C = C + 1.5",
    };
    for (const char *statement : statements) {
        EXPECT_EQ(8115, errorNumber([&] { c.execute(QString::fromLatin1(statement)); })) << statement;
        // As a refused statement writes nothing, the next one starts from the same three rows.
        EXPECT_EQ(before, table()) << statement;
    }
    // inside a transaction: the statement fails alone, the caller decides
    c.beginTrans();
    // A change that succeeds ahead of the failing one, to show what the failure leaves of the
    // transaction.
    c.execute(u"UPDATE T SET C = 2 WHERE K = 'a'"_s);
    // The products are 4, 1000 and 1996, so a's new value would fit while the other two do not.
    EXPECT_EQ(8115, errorNumber([&] { c.execute(u"UPDATE T SET C = C * 2"_s); }));
    // a=2 shows two things: the failed statement did not leave 4, and it did not roll back the
    // earlier update, which would have brought back 1.
    EXPECT_EQ(u"a=2 b=500 c=998"_s, table());
    c.rollbackTrans();
    // Only the caller's rollback undoes the earlier update and returns a to 1.
    EXPECT_EQ(before, table());
}

// Translations and prepared statements are kept; they round by the column's
// type as it is now, also after a DROP and CREATE, and after one rolled back.
TEST(NumericColumns, KeptStatementsFollowTheColumnTypeAcrossSchemaChanges)
{
    qntest::SqliteServer server;
    Connection c(server.connectionString());
    // Created before T exists and given its text once, so the same Query lives through each change
    // of T below.
    Query insert(&c);
    insert.setSQL(u"INSERT INTO T (K, C) VALUES (:K, :C)"_s);
    // Writes v by two routes, the long-lived Query and a direct execute whose text is the same in
    // each call, and returns what each stored. The "+" gives the second row its own key.
    const auto write = [&](const QString &k, double v) {
        insert.paramByName(u"K"_s).setAsString(k);
        insert.paramByName(u"C"_s).setAsFloat(v);
        insert.execSQL();
        c.execute(u"INSERT INTO T (K, C) VALUES (?, ?)"_s, { keyValue(k + u"+"_s), numberValue(v) });
        return std::pair { storedValue(c, k), storedValue(c, k + u"+"_s) };
    };
    // Puts another table under the same name, so a statement kept from before still fits by its
    // text but meets a new column type. On the first call there is nothing to drop.
    const auto recreate = [&c](const QString &type) {
        c.execute(u"DROP TABLE IF EXISTS T"_s);
        c.execute(u"CREATE TABLE T (K varchar(10) NOT NULL, C "_s + type + u" NULL)"_s);
    };
    using Both = std::pair<std::optional<double>, std::optional<double>>;
    recreate(u"numeric(10,2)"_s);
    EXPECT_EQ((Both { 1.23, 1.23 }), write(u"a"_s, 1.234));
    recreate(u"numeric(10,0)"_s);
    EXPECT_EQ((Both { 2, 2 }), write(u"b"_s, 1.5));
    // Inside the transaction the scale is 3, so 1.2345 becomes 1.235; under the scale of 0 from
    // before it would be 1.
    c.beginTrans();
    recreate(u"numeric(10,3)"_s);
    EXPECT_EQ((Both { 1.235, 1.235 }), write(u"c"_s, 1.2345));
    c.rollbackTrans();
    // The rollback brings numeric(10,0) back, so 1.5 must become 2. A statement still rounding to
    // three places would store 1.5.
    EXPECT_EQ((Both { 2, 2 }), write(u"d"_s, 1.5));
    // A float column has no scale, so rounding left over from the earlier types would show as a
    // changed 1.2345.
    recreate(u"float"_s);
    EXPECT_EQ((Both { 1.2345, 1.2345 }), write(u"e"_s, 1.2345));
}

// Calls roundDecimal directly, without a database, so a failure here points to the rounding and
// not to a write path.
TEST(NumericColumns, RoundingReadsTheDoubleAsItsDecimal)
{
    // The double is read as a decimal of about 15 digits before rounding, so 2.675 goes to 2.68
    // though its binary value lies below the half. A negative scale rounds before the point: 1250
    // at -2 is 12.5 hundreds, hence 1300.
    const struct {
        double value;
        int scale;
        double rounded;
    } cases[] = {
        { 0.1 + 0.2, 6, 0.3 },
        { 0.1 + 0.7, 6, 0.8 },
        { 0.1 + 0.2 - 0.2, 6, 0.1 },
        { 2.675, 2, 2.68 }, // the double lies below 2.675
        { -2.675, 2, -2.68 },
        { 1.005, 2, 1.01 },
        { 2.5, 0, 3 },
        { -2.5, 0, -3 },
        { 0.5, 0, 1 },
        { 0.49999999999999994, 0, 1 }, // beyond 15 digits a difference is float noise
        { 0.4999999999999, 0, 0 },
        // Exponent + scale = 15: the 16th digit is noise too (the double lies
        // below ...455), where 16 would keep the value as it is.
        { 0.1234567890123455, 15, 0.123456789012345 },
        { 9.9999995, 6, 10 },
        { 0.0000004, 6, 0 },
        { 0.0000005, 6, 0.000001 },
        { 1234567890.1234565, 6, 1234567890.123457 }, // 17 digits: the shortest decimal
        { 1234567890.123456, 6, 1234567890.123456 },
        { 12345678901234.5, 0, 12345678901235 },
        { 1e300, 4, 1e300 },
        { 1250, -2, 1300 },
        { -1e-300, 6, 0 },
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.rounded, roundDecimal(c.value, c.scale))
            << QString::number(c.value, 'g', 17).toStdString() << " at " << c.scale << ": "
            << QString::number(roundDecimal(c.value, c.scale), 'g', 17).toStdString();
    // With true as third argument the digits beyond the scale are cut off: 2.679 gives 2.67, where
    // rounding gives 2.68.
    EXPECT_EQ(2.67, roundDecimal(2.679, 2, true));
    // The noise is removed before the cut. Cutting the raw digits of 0.7999999999999999 would give
    // 0.7.
    EXPECT_EQ(0.8, roundDecimal(0.7999999999999999, 1, true));
    // The cut goes toward zero, so a negative value does not become -2.68.
    EXPECT_EQ(-2.67, roundDecimal(-2.679, 2, true));
}

// A number written as its text (as the stock updaters write their source
// values) is stored as the text reads: plain decimals and every other form
// alike, rounded to the scale; a text that is no number is kept as it is.
TEST(NumericColumns, ANumberWrittenAsTextIsStoredAsItReads)
{
    qntest::SqliteServer server;
    Connection c(server.connectionString());
    c.execute(
        u"CREATE TABLE T (K varchar(10) NOT NULL, C numeric(20,6) NULL, CONSTRAINT PK_T PRIMARY KEY (K))"_s);
    int row = 0;
    // Inserts the text as a string parameter and returns the stored value as a QVariant, so the
    // caller can read it as a number or as the text that was kept.
    const auto write = [&](const QString &text) {
        const QString k = QString::number(++row);
        c.execute(u"INSERT INTO T (K, C) VALUES (?, ?)"_s,
            { keyValue(k), BoundValue { FieldType::WideString, int(text.size()), text } });
        return c.select(u"SELECT C FROM T WHERE K = ?"_s, { keyValue(k) }).rows[0].value(0);
    };
    // The type of stored says which outcome is expected. 2.6749999 has seven decimals and rounds
    // to 2.675 at scale 6. Signs, blanks around the number and exponents are read, while
    // full-width digits stay text.
    const struct {
        QString text;
        QVariant stored; // a double, or the text kept
    } cases[] = {
        { u"12.5"_s, 12.5 },
        { u"-0.25"_s, -0.25 },
        { u"007"_s, 7.0 },
        { u".5"_s, 0.5 },
        { u"5."_s, 5.0 },
        { u"0.0000005"_s, 0.000001 },
        { u"-0.0000005"_s, -0.000001 },
        { u"2.6749999"_s, 2.675 },
        { u"12345678901234.5"_s, 12345678901234.5 },
        { u"1e3"_s, 1000.0 },
        { u"+3"_s, 3.0 },
        { u" 12 "_s, 12.0 },
        { u"1.2.3"_s, u"1.2.3"_s },
        { u"-"_s, u"-"_s },
        { u"."_s, u"."_s },
        { u"--1"_s, u"--1"_s },
        { u"1-"_s, u"1-"_s },
        { u"12a"_s, u"12a"_s },
        { u"１２"_s, u"１２"_s },
    };
    for (const auto &t : cases) {
        const QVariant stored = write(t.text);
        if (t.stored.typeId() == QMetaType::Double)
            EXPECT_EQ(stored.toDouble(), t.stored.toDouble()) << t.text.toStdString();
        else
            EXPECT_EQ(stored.toString(), t.stored.toString()) << t.text.toStdString();
    }
    // Plain decimals of up to 17 digits read as Qt reads them.
    std::mt19937_64 random(17);
    // The standard fixes the sequence of mt19937_64 for a given seed, so these 500 texts are the
    // same on each platform.
    for (int i = 0; i < 500; ++i) {
        // 1 to 17 digits, with the point's place from 0 to digits. Both ends of that range write
        // no point, so whole numbers occur as well: digits 3 with point 1 gives the form 1.23,
        // with point 0 or 3 the form 123.
        const int digits = 1 + int(random() % 17), point = int(random() % (digits + 1));
        QString text = random() % 2 ? u"-"_s : QString();
        for (int d = 0; d < digits; ++d) {
            if (d == point && d > 0)
                text += u'.';
            text += QChar(u'0' + int(random() % 10));
        }
        // The expected value takes the two steps apart: Qt reads the text, then roundDecimal
        // applies the column's scale of 6.
        const double expected = roundDecimal(text.toDouble(), 6);
        // Tested on the rounded value and before the write, because 1e14 has 15 digits before the
        // point, one more than the column holds, and the insert would throw.
        if (std::fabs(expected) >= 1e14)
            continue; // beyond numeric(20,6)
        EXPECT_EQ(write(text).toDouble(), expected) << text.toStdString();
    }
}

// The plain-decimal reading, without a string, gives the very double Qt's
// reading of the text gives, bit for bit, before any rounding to a scale; any
// other text is left to the general reading.
TEST(NumericColumns, APlainDecimalReadsBitForBitAsQtReadsIt)
{
    // Chosen for spots where a quick reading can slip: the sign of -0, a missing digit before or
    // after the point, many leading zeros, and 9007199254740993, which is 2^53 + 1 and lies
    // halfway between two doubles.
    QStringList texts { u"0"_s, u"-0"_s, u"-0.0"_s, u"0."_s, u".5"_s, u"007"_s, u"0.1"_s, u"0.3"_s,
        u"2.675"_s, u"12345678901234567"_s, u"9007199254740993"_s, u"0.000000000000000000001"_s,
        u"-99999999999999.999999"_s, u"1.7976931348623157"_s, u"4.9406564584124654"_s };
    std::mt19937_64 random(29);
    for (int i = 0; i < 2000; ++i) {
        // Up to 20 digits, so a text's digits taken together can exceed what a 64-bit integer
        // holds.
        const int digits = 1 + int(random() % 20), point = int(random() % (digits + 1));
        QString text = random() % 2 ? u"-"_s : QString();
        for (int d = 0; d < digits; ++d) {
            if (d == point && d > 0)
                text += u'.';
            text += QChar(u'0' + int(random() % 10));
        }
        texts << text;
    }
    // as_const keeps the loop from detaching the list, which a range-for over a non-const Qt
    // container may do.
    for (const QString &text : std::as_const(texts)) {
        const QByteArray utf8 = text.toUtf8();
        const std::optional<double> fast = plat::db::tsql::fn::plainDecimal(utf8.constData(), utf8.size());
        bool ok = false;
        const double qt = text.toDouble(&ok);
        // The two ASSERTs end the test before the comparison below would read an empty optional.
        ASSERT_TRUE(ok) << text.toStdString();
        ASSERT_TRUE(fast.has_value()) << text.toStdString();
        // Compares bit patterns because == takes -0.0 and 0.0 as equal, and "-0" must keep its
        // sign.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(*fast), std::bit_cast<std::uint64_t>(qt))
            << text.toStdString() << " " << *fast << " " << qt;
    }
    // An empty result means "not a plain decimal", not "no number": 1e3, +3 and a text with blanks
    // are still stored as numbers through the general reading, as the test above shows.
    for (const char *other : { "1e3", "+3", " 12", "1.2.3", "-", ".", "--1", "12a", "" })
        EXPECT_FALSE(plat::db::tsql::fn::plainDecimal(other, qsizetype(std::strlen(other))).has_value())
            << other;
}
