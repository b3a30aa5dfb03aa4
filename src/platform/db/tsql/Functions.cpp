// SQLite functions behind the translated text: "+" decided on the values,
// LIKE by T-SQL's rules, and the text and number functions with T-SQL's
// semantics where SQLite's differ.
#include "platform/db/tsql/FunctionValues.h"
#include "platform/db/tsql/Translator.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>

using namespace Qt::StringLiterals;

namespace plat::db::tsql::fn {

namespace {

// The one callback SQLite sees for functions registered through add(): the real function arrives
// as the user data. Exceptions stop here because they must not unwind through SQLite's C frames; a
// caught one becomes the error of the running statement.
void call(sqlite3_context *c, int n, sqlite3_value **v) noexcept
{
    const auto f = reinterpret_cast<Function>(sqlite3_user_data(c));
    try {
        f(c, n, v);
    } catch (const std::exception &e) {
        sqlite3_result_error(c, e.what(), -1);
    } catch (...) {
        sqlite3_result_error(c, "unexpected failure in a T-SQL function", -1);
    }
}

qint64 intArg(sqlite3_value *v)
{
    // Uses SQLite's own conversion: a real is cut toward zero (2.9 gives 2) and a text gives its
    // leading digits. NULL would read as 0, so callers test isNull first.
    return sqlite3_value_int64(v);
}

// The limit SQLite puts on a text of the connection.
qint64 lengthLimit(sqlite3_context *c)
{
    // A new value of -1 changes nothing and returns the limit in force, which counts bytes.
    return sqlite3_limit(sqlite3_context_db_handle(c), SQLITE_LIMIT_LENGTH, -1);
}

// Tests the storage type, not the content: the text '5' is not numeric here, which is why '1' +
// '2' is joined to '12' in plus().
bool isNumeric(sqlite3_value *v)
{
    const int t = sqlite3_value_type(v);
    return t == SQLITE_INTEGER || t == SQLITE_FLOAT;
}

// A text that meets a number, converted as T-SQL converts it: to int when the
// number is an integer, to float otherwise; "" is 0.
bool textToNumberOf(sqlite3_context *c, const QString &text, bool integer, qint64 *i, double *d)
{
    // Both outputs are cleared, so the caller may read the one that fits its own type.
    if (text.trimmed().isEmpty()) {
        *i = 0;
        *d = 0;
        return true;
    }
    // The other operand decides how strict the reading is: '1.5' + 1 fails here because
    // parseInteger takes no point, while '1.5' + 1.0 goes on to parseNumber and gives 2.5.
    if (integer) {
        if (const auto n = parseInteger(text)) {
            *i = *n;
            return true;
        }
        setError(
            c, u"Conversion failed when converting the varchar value '"_s % text % u"' to data type int."_s);
        return false;
    }
    if (const auto n = parseNumber(text)) {
        *d = *n;
        return true;
    }
    setError(c, u"Error converting data type varchar to float."_s);
    return false;
}

void addNumbers(sqlite3_context *c, sqlite3_value *a, sqlite3_value *b)
{
    // One real operand is enough to leave integer arithmetic; the integer is then read as a double
    // and both go to decimalSum.
    const bool ints = sqlite3_value_type(a) == SQLITE_INTEGER && sqlite3_value_type(b) == SQLITE_INTEGER;
    if (!ints) {
        sqlite3_result_double(c, decimalSum(sqlite3_value_double(a), sqlite3_value_double(b)));
        return;
    }
    qint64 sum = 0;
    // The sum is checked because a signed overflow in C++ is undefined; the statement fails
    // instead of returning a wrapped value.
    if (qAddOverflow(sqlite3_value_int64(a), sqlite3_value_int64(b), &sum)) {
        setError(c, u"Arithmetic overflow error converting expression to data type bigint."_s);
        return;
    }
    sqlite3_result_int64(c, sum);
}

QByteArray bytesOf(sqlite3_value *v, bool blob)
{
    // The data pointer is fetched before the byte count on purpose: sqlite3_value_text may convert
    // the value, and sqlite3_value_bytes then reports the size of the converted form.
    const void *data = blob ? sqlite3_value_blob(v) : static_cast<const void *>(sqlite3_value_text(v));
    return QByteArray(static_cast<const char *>(data), sqlite3_value_bytes(v));
}

// a + b: texts concatenate, numbers add, a text meeting a number is converted
// to it ('1' + 1 = 2); NULL stays NULL.
void plus(sqlite3_context *c, int, sqlite3_value **v)
{
    sqlite3_value *a = v[0];
    sqlite3_value *b = v[1];
    const int ta = sqlite3_value_type(a);
    const int tb = sqlite3_value_type(b);
    if (ta == SQLITE_NULL || tb == SQLITE_NULL) {
        sqlite3_result_null(c);
        return;
    }
    if (isNumeric(a) && isNumeric(b)) {
        addNumbers(c, a, b);
        return;
    }
    if (!isNumeric(a) && !isNumeric(b)) {
        // Two blobs stay a blob; as soon as one side is a text, both are read as text and the
        // result is text.
        const bool blobs = ta == SQLITE_BLOB && tb == SQLITE_BLOB;
        QByteArray joined = bytesOf(a, blobs);
        joined += bytesOf(b, blobs);
        // Compared in bytes, the unit of SQLite's limit, before the result is handed over.
        if (joined.size() > lengthLimit(c)) {
            sqlite3_result_error_toobig(c);
        } else if (blobs) {
            sqlite3_result_blob64(c, joined.constData(), sqlite3_uint64(joined.size()), SQLITE_TRANSIENT);
        } else {
            sqlite3_result_text64(
                c, joined.constData(), sqlite3_uint64(joined.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
        }
        return;
    }
    // Exactly one side is a number by now, since the two branches above took both the all-number
    // and the no-number pairs.
    sqlite3_value *number = isNumeric(a) ? a : b;
    const QString text = textOf(isNumeric(a) ? b : a);
    const bool integer = sqlite3_value_type(number) == SQLITE_INTEGER;
    qint64 i = 0;
    double d = 0;
    if (!textToNumberOf(c, text, integer, &i, &d))
        return;
    if (integer) {
        qint64 sum = 0;
        if (qAddOverflow(sqlite3_value_int64(number), i, &sum))
            setError(c, u"Arithmetic overflow error converting expression to data type bigint."_s);
        else
            sqlite3_result_int64(c, sum);
    } else {
        sqlite3_result_double(c, decimalSum(sqlite3_value_double(number), d));
    }
}

// A value of an arithmetic operator as a number: texts are converted as
// SQL Server converts them ('' is 0).
bool operandNumber(sqlite3_context *c, sqlite3_value *v, bool *integer, qint64 *i, double *d)
{
    *integer = sqlite3_value_type(v) == SQLITE_INTEGER;
    // The flag tells the caller which output holds the value: i when it is true, d when it is
    // false. The other one keeps what it had.
    if (*integer) {
        *i = sqlite3_value_int64(v);
        return true;
    }
    if (sqlite3_value_type(v) == SQLITE_FLOAT) {
        *d = sqlite3_value_double(v);
        return true;
    }
    // Texts are tried as an integer first and then as a real, so the spelling picks the
    // arithmetic: '7' / 2 is 3 by integer division, '7.0' / 2 is 3.5. Digits too large for 64 bits
    // fail parseInteger and are read as a double.
    const QString text = textOf(v);
    if (text.trimmed().isEmpty()) {
        *integer = true;
        *i = 0;
        return true;
    }
    if (const auto n = parseInteger(text)) {
        *integer = true;
        *i = *n;
        return true;
    }
    if (const auto n = parseNumber(text)) {
        *d = *n;
        return true;
    }
    setError(c, u"Conversion failed when converting the varchar value '"_s % text % u"' to data type int."_s);
    return false;
}

// The two operands of an arithmetic function: whole numbers apart from the others.
struct Operands {
    // Per operand: true when the value is in a or b, false when it is in da or db.
    bool ia = false, ib = false;
    qint64 a = 0, b = 0;
    double da = 0, db = 0;
};

// False when the result is given already: null for a null operand, or an error.
bool readOperands(sqlite3_context *c, sqlite3_value **v, Operands &o)
{
    // NULL is tested before any conversion, so 'x' / NULL is NULL and not a conversion error.
    if (isNull(v[0]) || isNull(v[1])) {
        sqlite3_result_null(c);
        return false;
    }
    // The second operand is not converted once the first has failed, so the first error message
    // stands.
    return operandNumber(c, v[0], &o.ia, &o.a, &o.da) && operandNumber(c, v[1], &o.ib, &o.b, &o.db);
}

// a / b and a % b: integers stay integers (truncated), a zero divisor is an error.
void divideOrModulo(sqlite3_context *c, sqlite3_value **v, bool modulo)
{
    Operands o;
    if (!readOperands(c, v, o))
        return;
    // Structured bindings go by position, not by name: reordering the fields of Operands would
    // silently swap values here and in times().
    const auto &[ia, ib, a, b, da, db] = o;
    // The divisor is tested in the field that was filled. An empty text counts as integer 0 and so
    // ends here as well.
    if ((ib && b == 0) || (!ib && db == 0))
        return setError(c, u"Divide by zero error encountered."_s);
    if (ia && ib) {
        // The one quotient that does not fit: the smallest qint64 divided by -1. The remainder is
        // refused too, because C++ leaves both operations undefined for this pair.
        if (a == std::numeric_limits<qint64>::min() && b == -1)
            return setError(c, u"Arithmetic overflow error converting expression to data type bigint."_s);
        return sqlite3_result_int64(c, modulo ? a % b : a / b);
    }
    // With one real operand the integer side is widened. std::fmod takes the sign of the dividend,
    // as % does for integers: -7.5 % 2 is -1.5.
    const double x = ia ? double(a) : da;
    const double y = ib ? double(b) : db;
    sqlite3_result_double(c, modulo ? std::fmod(x, y) : x / y);
}

// a * b: integers stay integers, other numbers multiply as the decimals they stand for.
void times(sqlite3_context *c, int, sqlite3_value **v)
{
    Operands o;
    if (!readOperands(c, v, o))
        return;
    const auto &[ia, ib, a, b, da, db] = o;
    if (ia && ib) {
        qint64 product = 0;
        // qMulOverflow reports a product beyond 64 bits, which becomes an error and does not fall
        // back to a double.
        if (qMulOverflow(a, b, &product))
            return setError(c, u"Arithmetic overflow error converting expression to data type bigint."_s);
        return sqlite3_result_int64(c, product);
    }
    sqlite3_result_double(c, decimalProduct(ia ? double(a) : da, ib ? double(b) : db));
}

// SUM and AVG: integers add as integers; once a number is no integer, the
// values add as the decimals they stand for (0.1 ten times is 1).
struct Total {
    // Reads false in the zeroed memory SQLite hands out first, which is how totalOf() knows that
    // it has to construct the object.
    bool started;
    bool real; // a value was no integer
    bool inexact; // beyond 38 digits: the double sum is the answer
    qint64 count;
    qint64 integer;
    ExactDecimal exact;
    double approximate;
    int scale; // the most decimals of a value
};

// Finds the running total of the current group. With create false the size passed is 0, so SQLite
// allocates nothing and returns null when no row was stepped; the final functions depend on that.
// SQLite releases the block itself and no destructor runs, so a member owning memory would leak.
Total *totalOf(sqlite3_context *c, bool create)
{
    // SQLite's memory is aligned for 8 bytes; the exact sum wants 16
    void *raw = sqlite3_aggregate_context(c, create ? int(sizeof(Total) + alignof(Total)) : 0);
    if (!raw)
        return nullptr;
    const auto address = reinterpret_cast<quintptr>(raw);
    // Rounds up to the next aligned address; the extra alignof(Total) bytes requested above leave
    // room for the shift. With an alignment of 16, address 1000 becomes 1008. SQLite returns the
    // same block for the whole group, so each call arrives at the same object.
    auto *t = reinterpret_cast<Total *>((address + alignof(Total) - 1) & ~quintptr(alignof(Total) - 1));
    if (!t->started) {
        new (t) Total {};
        t->started = true;
    }
    return t;
}

// Called per row. The total starts in integer mode and changes once, at the first value that is no
// integer, to decimal mode; it never goes back within a group.
void totalStep(sqlite3_context *c, int, sqlite3_value **v)
{
    Total *t = totalOf(c, true);
    if (!t)
        return sqlite3_result_error_nomem(c);
    // The numeric type lets a text that looks like a number count as one, so '2' is added as an
    // integer.
    const int type = sqlite3_value_numeric_type(v[0]);
    // A NULL leaves before the count is raised, so it affects neither the sum nor the divisor of
    // AVG.
    if (type == SQLITE_NULL)
        return;
    ++t->count;
    if (type == SQLITE_INTEGER && !t->real) {
        if (qAddOverflow(t->integer, qint64(sqlite3_value_int64(v[0])), &t->integer))
            setError(c, u"Arithmetic overflow error converting expression to data type bigint."_s);
        return;
    }
    // Carries the integers added so far into both the exact and the approximate sum. Later
    // integers take the decimal path below, so t->integer is not touched again.
    if (!t->real) {
        t->real = true;
        t->exact = ExactDecimal::ofInteger(t->integer);
        t->approximate = double(t->integer);
    }
    ExactDecimal value;
    bool ok = true;
    if (type == SQLITE_INTEGER)
        value = ExactDecimal::ofInteger(sqlite3_value_int64(v[0]));
    else if (type == SQLITE_FLOAT)
        ok = ExactDecimal::of(sqlite3_value_double(v[0]), value);
    // The double sum runs beside the exact one from the change on, so that it is complete if the
    // exact sum has to be given up at a later row.
    t->approximate += type == SQLITE_INTEGER || type == SQLITE_FLOAT ? sqlite3_value_double(v[0]) : 0.0;
    t->scale = qMax(t->scale, value.scale());
    // Once inexact is set, the exact sum is no longer extended and must not be read; both final
    // functions test the flag before they rely on it.
    if (!t->inexact && !(ok && t->exact.add(value)))
        t->inexact = true;
}

void sumFinal(sqlite3_context *c)
{
    const Total *t = totalOf(c, false);
    // No total means no rows; a count of 0 means that all values were NULL. Both give NULL, not 0,
    // and in avgFinal() the test also keeps the divisor from being 0.
    if (!t || t->count == 0)
        return sqlite3_result_null(c);
    if (!t->real)
        return sqlite3_result_int64(c, t->integer);
    sqlite3_result_double(c, t->inexact ? t->approximate : t->exact.toDouble());
}

// AVG: of integers an integer (truncated), of decimals truncated at six
// decimals or the values' own scale when that is more.
void avgFinal(sqlite3_context *c)
{
    const Total *t = totalOf(c, false);
    if (!t || t->count == 0)
        return sqlite3_result_null(c);
    // Integer division cuts toward zero: the average of 1 and 2 is 1.
    if (!t->real)
        return sqlite3_result_int64(c, t->integer / t->count);
    ExactDecimal average = t->exact;
    // Works on a copy of the sum. For 1.5, 1 and 1.5 the sum 4 is divided by 3 and cut at six
    // decimals: 1.333333. The double sum answers when the exact one was given up or cannot be
    // divided.
    if (t->inexact || !average.divideTruncated(t->count, qMax(6, t->scale)))
        return sqlite3_result_double(c, t->approximate / double(t->count));
    sqlite3_result_double(c, average.toDouble());
}

// Characters of a UTF-8 text as the program counts them (UTF-16 units).
qint64 textUnits(const unsigned char *p, qint64 bytes)
{
    qint64 n = 0;
    for (qint64 i = 0; i < bytes; ++i) {
        const unsigned char b = p[i];
        // Continuation bytes (10xxxxxx) are skipped, so a character counts once, at its first
        // byte. A first byte from 0xF0 on starts a four-byte sequence, which is a surrogate pair
        // in UTF-16 and counts 2: 'é' gives 1, an emoji of four bytes gives 2.
        if ((b & 0xC0) != 0x80)
            n += b >= 0xF0 ? 2 : 1;
    }
    return n;
}

// qn_str(value, length): a text written to a char/varchar/nchar/nvarchar(length)
// column; beyond its length the statement fails with SQL Server's error 8152,
// unless only blanks are beyond it (those are cut, as SQL Server cuts them).
void storedText(sqlite3_context *c, int, sqlite3_value **v)
{
    // Numbers, blobs and NULL pass through unchanged; the length applies to texts.
    if (sqlite3_value_type(v[0]) != SQLITE_TEXT)
        return sqlite3_result_value(c, v[0]);
    const qint64 length = sqlite3_value_int64(v[1]);
    // Its length in UTF-8 bytes first: a text no longer than the column is taken as it is.
    const qint64 bytes = sqlite3_value_bytes(v[0]);
    // A character never takes fewer UTF-8 bytes than UTF-16 units, so a byte count within the
    // limit proves that the text fits without decoding it.
    if (bytes <= length)
        return sqlite3_result_value(c, v[0]);
    const auto *p = sqlite3_value_text(v[0]);
    // Texts with non-ASCII characters need the real count: 'äö' has 4 bytes but 2 units and fits a
    // length of 2.
    if (textUnits(p, bytes) <= length)
        return sqlite3_result_value(c, v[0]);
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(p), bytes);
    // Looks at the part beyond the column alone. For length 3, 'ab   ' is cut to 'ab ', while 'ab
    // c' fails at the c.
    for (qsizetype i = length; i < text.size(); ++i) {
        if (text.at(i) != u' ')
            return sqlite3_result_error(c, textTruncatedMessage(), -1);
    }
    setText(c, text.left(length));
}

void divide(sqlite3_context *c, int, sqlite3_value **v)
{
    divideOrModulo(c, v, false);
}

void modulo(sqlite3_context *c, int, sqlite3_value **v)
{
    divideOrModulo(c, v, true);
}

// sp_databases: the "<NAME>.db" files of the folder as a JSON array of
// {"name", "size"} (size in KB).
void databases(sqlite3_context *c, int, sqlite3_value **)
{
    // The user data here is the folder and not a Function, unlike the functions that run through
    // call().
    const auto *folder = static_cast<const QString *>(sqlite3_user_data(c));
    QJsonArray list;
    if (folder && !folder->isEmpty()) {
        const QFileInfoList files = QDir(*folder).entryInfoList({ u"*.db"_s }, QDir::Files, QDir::Name);
        // completeBaseName removes just the last suffix, so "a.b.db" is listed as "a.b". The size
        // is cut to whole KB: 1500 bytes give 1.
        for (const QFileInfo &f : files)
            list.append(QJsonObject { { u"name"_s, f.completeBaseName() }, { u"size"_s, f.size() / 1024 } });
    }
    // With an empty folder name, or no matching files, the result is the empty array "[]" and not
    // NULL.
    const QByteArray json = QJsonDocument(list).toJson(QJsonDocument::Compact);
    sqlite3_result_text64(c, json.constData(), sqlite3_uint64(json.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// LEN: characters without the trailing blanks.
void len(sqlite3_context *c, int, sqlite3_value **v)
{
    if (isNull(v[0]))
        return sqlite3_result_null(c);
    // A blob's length is its byte count; trailing 0x20 bytes are included.
    if (sqlite3_value_type(v[0]) == SQLITE_BLOB)
        return sqlite3_result_int(c, sqlite3_value_bytes(v[0]));
    QString s = textOf(v[0]);
    qsizetype n = s.size();
    // Strips U+0020 alone, so tabs and line breaks at the end still count: 'ab  ' gives 2.
    while (n > 0 && s.at(n - 1) == u' ')
        --n;
    sqlite3_result_int64(c, n);
}

void repeat(sqlite3_context *c, const QString &unit, sqlite3_value *count)
{
    const qint64 n = intArg(count);
    // A negative count gives NULL, not an error, for both SPACE and REPLICATE.
    if (n < 0)
        return sqlite3_result_null(c);
    if (n * qMax<qint64>(1, unit.toUtf8().size()) > lengthLimit(c))
        return sqlite3_result_error_toobig(c);
    setText(c, unit.repeated(n));
}

void space(sqlite3_context *c, int, sqlite3_value **v)
{
    if (isNull(v[0]))
        return sqlite3_result_null(c);
    repeat(c, u" "_s, v[0]);
}

void replicate(sqlite3_context *c, int, sqlite3_value **v)
{
    if (isNull(v[0]) || isNull(v[1]))
        return sqlite3_result_null(c);
    repeat(c, textOf(v[0]), v[1]);
}

// A part of a text or blob, positions 1-based; start may be 0 or negative.
void slice(sqlite3_context *c, sqlite3_value *value, qint64 start, qint64 length)
{
    // Blobs are cut by bytes and texts by UTF-16 units. In both branches [from, to) is a 1-based
    // half-open range limited to the value.
    if (sqlite3_value_type(value) == SQLITE_BLOB) {
        const qint64 size = sqlite3_value_bytes(value);
        const qint64 from = qMax<qint64>(start, 1);
        const qint64 to = qMin(start + length, size + 1);
        const auto *bytes = static_cast<const char *>(sqlite3_value_blob(value));
        if (to <= from)
            return sqlite3_result_zeroblob(c, 0);
        return sqlite3_result_blob64(c, bytes + from - 1, sqlite3_uint64(to - from), SQLITE_TRANSIENT);
    }
    const QString s = textOf(value);
    const qint64 from = qMax<qint64>(start, 1);
    // The end is computed from the original start, not the corrected one, so positions before the
    // first character use up length: 'abcdef' with start -1 and length 4 gives from 1, to 3 and
    // the result 'ab'.
    const qint64 to = qMin(start + length, qint64(s.size()) + 1);
    setText(c, to <= from ? QString() : s.mid(from - 1, to - from));
}

void substring(sqlite3_context *c, int, sqlite3_value **v)
{
    if (isNull(v[0]) || isNull(v[1]) || isNull(v[2]))
        return sqlite3_result_null(c);
    const qint64 length = intArg(v[2]);
    if (length < 0)
        return setError(c, u"Invalid length parameter passed to the substring function."_s);
    const qint64 start = intArg(v[1]);
    // Shortens a huge length so that start + length in slice() cannot overflow. The result is
    // unaffected, as slice() limits the end to the size of the value anyway.
    if (length > std::numeric_limits<qint64>::max() - qMax<qint64>(start, 0))
        return slice(c, v[0], start, std::numeric_limits<qint64>::max() - qMax<qint64>(start, 0));
    slice(c, v[0], start, length);
}

void left(sqlite3_context *c, int, sqlite3_value **v)
{
    if (isNull(v[0]) || isNull(v[1]))
        return sqlite3_result_null(c);
    const qint64 n = intArg(v[1]);
    if (n < 0)
        return setError(c, u"Invalid length parameter passed to the left function."_s);
    slice(c, v[0], 1, n);
}

void right(sqlite3_context *c, int, sqlite3_value **v)
{
    if (isNull(v[0]) || isNull(v[1]))
        return sqlite3_result_null(c);
    const qint64 n = intArg(v[1]);
    if (n < 0)
        return setError(c, u"Invalid length parameter passed to the right function."_s);
    // The size must be in the unit slice() counts in: bytes for a blob, UTF-16 units otherwise.
    const qint64 size
        = sqlite3_value_type(v[0]) == SQLITE_BLOB ? sqlite3_value_bytes(v[0]) : textOf(v[0]).size();
    // For 'abcdef' and n = 2 the start is 5 and the length 2, giving 'ef'. With n above the size
    // the start is held at 1 and the whole value is returned.
    slice(c, v[0], qMax<qint64>(size - n + 1, 1), qMin(n, size));
}

void charindex(sqlite3_context *c, int n, sqlite3_value **v)
{
    if (isNull(v[0]) || isNull(v[1]) || (n > 2 && isNull(v[2])))
        return sqlite3_result_null(c);
    const QString find = textOf(v[0]);
    const QString in = textOf(v[1]);
    // A start below 1 searches from the first character.
    const qint64 start = n > 2 ? qMax<qint64>(intArg(v[2]), 1) : 1;
    // An empty search text is never found; an empty searched text ends here too, since start is at
    // least 1.
    if (find.isEmpty() || start > in.size())
        return sqlite3_result_int(c, 0);
    // indexOf counts from 0 and returns -1 for no match, so adding 1 gives both the 1-based
    // position and 0: 'lo' in 'hello' is 3 + 1 = 4.
    sqlite3_result_int64(c, in.indexOf(find, start - 1) + 1);
}

// The number of a numeric function's argument: integers stay integers.
bool numberArg(sqlite3_context *c, sqlite3_value *v, bool *integer, qint64 *i, double *d)
{
    *integer = sqlite3_value_type(v) == SQLITE_INTEGER;
    if (*integer) {
        *i = sqlite3_value_int64(v);
        return true;
    }
    if (sqlite3_value_type(v) == SQLITE_FLOAT) {
        *d = sqlite3_value_double(v);
        return true;
    }
    // Stricter than operandNumber and without an integer attempt: the text '5' becomes the real
    // 5.0, and an empty text is an error because parseNumber returns nothing for it.
    if (const auto n = parseNumber(textOf(v))) {
        *d = *n;
        return true;
    }
    setError(c, u"Error converting data type varchar to float."_s);
    return false;
}

// Shared frame of SIGN, FLOOR and CEILING: handles NULL and conversion, then applies the operation
// for the type at hand. An integer argument gives an integer result, anything else a real.
template<typename IntOp, typename RealOp>
void unaryNumber(sqlite3_context *c, sqlite3_value *v, IntOp intOp, RealOp realOp)
{
    if (isNull(v))
        return sqlite3_result_null(c);
    bool integer = false;
    qint64 i = 0;
    double d = 0;
    if (!numberArg(c, v, &integer, &i, &d))
        return;
    if (integer)
        sqlite3_result_int64(c, intOp(i));
    else
        sqlite3_result_double(c, realOp(d));
}

void sign(sqlite3_context *c, int, sqlite3_value **v)
{
    // The difference of the two comparisons is 1, 0 or -1 without a branch.
    unaryNumber(
        c, v[0], [](qint64 i) { return qint64((i > 0) - (i < 0)); },
        [](double d) { return double((d > 0) - (d < 0)); });
}

void floorFn(sqlite3_context *c, int, sqlite3_value **v)
{
    unaryNumber(
        c, v[0], [](qint64 i) { return i; }, [](double d) { return std::floor(d); });
}

void ceilingFn(sqlite3_context *c, int, sqlite3_value **v)
{
    unaryNumber(
        c, v[0], [](qint64 i) { return i; }, [](double d) { return std::ceil(d); });
}

void round(sqlite3_context *c, int n, sqlite3_value **v)
{
    if (isNull(v[0]) || isNull(v[1]))
        return sqlite3_result_null(c);
    // Limited before the cast, so a very large argument cannot change its value on the way to int.
    const int decimals = int(qBound(qint64(-30), intArg(v[1]), qint64(30)));
    // A third argument that is missing, NULL or 0 means rounding; any other value means cutting
    // off.
    const bool truncate = n > 2 && !isNull(v[2]) && intArg(v[2]) != 0;
    bool integer = false;
    qint64 i = 0;
    double d = 0;
    if (!numberArg(c, v[0], &integer, &i, &d))
        return;
    if (!integer)
        return sqlite3_result_double(c, roundDecimal(d, decimals, truncate));
    // An integer has no decimals to drop; just negative positions change it.
    if (decimals >= 0)
        return sqlite3_result_int64(c, i);
    // The unit for 19 places would be 10^19, which does not fit in a qint64.
    if (decimals < -18)
        return sqlite3_result_int64(c, 0);
    qint64 unit = 1;
    for (int k = 0; k < -decimals; ++k)
        unit *= 10;
    // The remainder has the sign of i, so down is i cut toward zero. Rounding 1250 to -2: unit
    // 100, rest 50, down 1200.
    qint64 rest = i % unit;
    qint64 down = i - rest;
    // Halves go away from zero: 2 * 50 reaches 100, so 1250 becomes 1300 and -1250 becomes -1300.
    // With truncate they stay 1200 and -1200.
    if (!truncate && 2 * qAbs(rest) >= unit)
        down += i < 0 ? -unit : unit;
    sqlite3_result_int64(c, down);
}

// T-SQL LIKE: % _ [set] [a-z] [^set], case-sensitive, trailing blanks of the
// value ignored.
struct PatternItem {
    // Any is %, One is _, Set is a bracket class and Char a literal character. ch is filled for
    // Char, set and negated for Set.
    enum Kind { Any, One, Set, Char } kind;
    QChar ch;
    QString set; // pairs of range bounds
    bool negated = false;
};

// Turns the pattern into items read from left to right. Anything that does not form a wildcard
// stays a literal character, so no pattern is rejected here.
QList<PatternItem> compilePattern(const QString &p, QChar escape, bool hasEscape)
{
    QList<PatternItem> items;
    for (qsizetype i = 0; i < p.size(); ++i) {
        const QChar ch = p.at(i);
        if (hasEscape && ch == escape && i + 1 < p.size()) {
            // Takes the next character literally and steps over it. An escape character at the
            // very end has nothing to escape and is read by the branches below.
            items.append({ PatternItem::Char, p.at(++i), {}, false });
        } else if (ch == u'%') {
            // Consecutive % are merged into one item, as they match the same texts.
            if (items.isEmpty() || items.last().kind != PatternItem::Any)
                items.append({ PatternItem::Any, {}, {}, false });
        } else if (ch == u'_') {
            items.append({ PatternItem::One, {}, {}, false });
        } else if (ch == u'[' && p.indexOf(u']', i + 2) > i) {
            // The search starts two places on, so a ] right after the [ belongs to the class:
            // '[]]' matches ']'. Without a closing bracket the [ is a literal character.
            const qsizetype close = p.indexOf(u']', i + 2);
            QString body = p.mid(i + 1, close - i - 1);
            PatternItem item { PatternItem::Set, {}, {}, false };
            // A ^ alone in the brackets is an ordinary member, so '[^]' matches '^'.
            if (body.startsWith(u'^') && body.size() > 1) {
                item.negated = true;
                body.remove(0, 1);
            }
            for (qsizetype k = 0; k < body.size(); ++k) {
                // A range needs a character on both sides of the hyphen, else the hyphen stands
                // for itself. 'a-z0' is stored as the pairs az and 00; 'a-' as aa and --.
                if (k + 2 < body.size() && body.at(k + 1) == u'-') {
                    item.set += body.at(k);
                    item.set += body.at(k + 2);
                    k += 2;
                } else {
                    item.set += body.at(k);
                    item.set += body.at(k);
                }
            }
            items.append(item);
            // Continues at the closing bracket; the loop's ++i then moves past it.
            i = close;
        } else {
            items.append({ PatternItem::Char, ch, {}, false });
        }
    }
    return items;
}

bool matchOne(const PatternItem &item, QChar ch)
{
    switch (item.kind) {
    case PatternItem::One:
        return true;
    case PatternItem::Char:
        return item.ch == ch;
    case PatternItem::Set: {
        bool in = false;
        // The bounds are inclusive and compared by UTF-16 code unit, not by a language's sort
        // order.
        for (qsizetype k = 0; k + 1 < item.set.size() && !in; k += 2)
            in = ch >= item.set.at(k) && ch <= item.set.at(k + 1);
        return in != item.negated;
    }
    case PatternItem::Any:
        // matches() handles % itself before it asks for a single character.
        break;
    }
    return false;
}

// Every item but % matches exactly one character, so backtracking to the
// last % is enough.
bool matches(const QList<PatternItem> &items, const QString &s)
{
    qsizetype p = 0, i = 0, starP = -1, starI = 0;
    while (i < s.size()) {
        // Remembers where the % stands and first lets it match nothing.
        if (p < items.size() && items[p].kind == PatternItem::Any) {
            starP = p++;
            starI = i;
        } else if (p < items.size() && matchOne(items[p], s.at(i))) {
            ++p;
            ++i;
        } else if (starP >= 0) {
            // On a mismatch the last % takes one more character and matching restarts behind it.
            // For 'a%bc' on 'abbc', c fails against the second b, the % takes the first b, and
            // 'bc' then fits the rest.
            p = starP + 1;
            i = ++starI;
        } else {
            return false;
        }
    }
    // The text is used up, so what is left of the pattern may be % and nothing else.
    while (p < items.size() && items[p].kind == PatternItem::Any)
        ++p;
    return p == items.size();
}

// A pattern compiled once per statement (kept with the statement's constant
// argument). One of characters and % only is matched on the value's UTF-8 bytes
// as they are stored: its texts between the %s found in order.
struct CompiledLike {
    // Kept for literal patterns as well: values that are not stored as text are matched through
    // these items.
    QList<PatternItem> items;
    // Part of the cached state because the escape character can differ between rows while the
    // pattern stays the same.
    QChar escape;
    bool literal = false;
    // An anchored side has no % there, so the first or last text must sit at that end of the
    // value. anyAtAll is true once the pattern has a %.
    bool anchoredStart = false, anchoredEnd = false, anyAtAll = false;
    QList<QByteArray> texts;
};

std::unique_ptr<CompiledLike> compileLike(const QString &pattern, QChar escape, bool hasEscape)
{
    auto compiled = std::make_unique<CompiledLike>();
    compiled->escape = escape;
    // The three steps build on each other: compile the items, simplify one-character classes, then
    // decide whether the pattern is literal. Without the second step '%50[%]%' would miss the byte
    // search.
    compiled->items = compilePattern(pattern, escape, hasEscape);
    // A class of one character ("[%]", as a search escapes one) is that character.
    for (PatternItem &item : compiled->items)
        if (item.kind == PatternItem::Set && !item.negated && item.set.size() == 2
            && item.set.at(0) == item.set.at(1))
            item = { PatternItem::Char, item.set.at(0), {}, false };
    compiled->literal
        = std::all_of(compiled->items.cbegin(), compiled->items.cend(), [](const PatternItem &item) {
              return item.kind == PatternItem::Any || item.kind == PatternItem::Char;
          });
    if (!compiled->literal)
        return compiled;
    const QList<PatternItem> &items = compiled->items;
    compiled->anchoredStart = items.isEmpty() || items.first().kind != PatternItem::Any;
    compiled->anchoredEnd = items.isEmpty() || items.last().kind != PatternItem::Any;
    QString text;
    for (const PatternItem &item : items) {
        if (item.kind == PatternItem::Char) {
            text += item.ch;
            continue;
        }
        compiled->anyAtAll = true;
        // Each % closes the text collected before it. '%ab%c' gives the texts 'ab' and 'c', not
        // anchored at the start but at the end.
        if (!text.isEmpty())
            compiled->texts.append(std::exchange(text, QString()).toUtf8());
    }
    // Adds the text after the last %. Patterns without any text, '' and '%', get one empty entry,
    // because literalMatches reads texts.first().
    if (!text.isEmpty() || compiled->texts.isEmpty())
        compiled->texts.append(text.toUtf8());
    return compiled;
}

// Checks the anchored ends first and then looks for the middle texts in the range [from, to)
// between them. Taking the earliest hit for each is enough, since it leaves the most room for the
// texts that follow.
bool literalMatches(const CompiledLike &p, const char *s, qsizetype n)
{
    const QList<QByteArray> &texts = p.texts;
    // Without a % the whole value has to equal the single text.
    if (!p.anyAtAll)
        return n == texts.first().size() && std::memcmp(s, texts.first().constData(), size_t(n)) == 0;
    qsizetype from = 0, to = n, first = 0, last = texts.size();
    if (p.anchoredStart) {
        const QByteArray &t = texts.first();
        if (t.size() > n || std::memcmp(s, t.constData(), size_t(t.size())) != 0)
            return false;
        from = t.size();
        ++first;
    }
    if (p.anchoredEnd) {
        const QByteArray &t = texts.last();
        // Measured against what the first text left over, so the two ends cannot share bytes:
        // 'aba' does not match 'ab%ba', as one byte remains for 'ba'. It also keeps to from
        // falling below from.
        if (t.size() > n - from || std::memcmp(s + n - t.size(), t.constData(), size_t(t.size())) != 0)
            return false;
        to = n - t.size();
        --last;
    }
    for (qsizetype k = first; k < last; ++k) {
        const QByteArray &t = texts[k];
        // The empty entry of the pattern '%' matches anywhere.
        if (t.isEmpty())
            continue;
        const void *at = to - from >= t.size()
            ? memmem(s + from, size_t(to - from), t.constData(), size_t(t.size()))
            : nullptr;
        if (!at)
            return false;
        // The next search begins behind this hit, which keeps the texts in order and apart.
        from = static_cast<const char *>(at) - s + t.size();
    }
    return true;
}

void like(sqlite3_context *c, int n, sqlite3_value **v)
{
    if (isNull(v[0]) || isNull(v[1]) || (n > 2 && isNull(v[2])))
        return sqlite3_result_null(c);
    QChar escape;
    if (n > 2) {
        const QString e = textOf(v[2]);
        // The escape must be exactly one UTF-16 unit; an empty text is refused too.
        if (e.size() != 1)
            return setError(
                c, u"The invalid escape character \""_s % e % u"\" was specified in a LIKE predicate."_s);
        escape = e.at(0);
    }
    // made owns a pattern compiled in this call until SQLite takes it over at the end; kept just
    // points to it or to the one cached earlier.
    std::unique_ptr<CompiledLike> made;
    const auto *kept = static_cast<const CompiledLike *>(sqlite3_get_auxdata(c, 1));
    if (!kept || kept->escape != escape) {
        made = compileLike(textOf(v[1]), escape, n > 2);
        kept = made.get();
    }
    bool ok = false;
    if (kept->literal && sqlite3_value_type(v[0]) == SQLITE_TEXT) {
        const char *text = reinterpret_cast<const char *>(sqlite3_value_text(v[0]));
        qsizetype size = sqlite3_value_bytes(v[0]);
        ok = literalMatches(*kept, text, size);
        // The value is tried as stored first, so blanks the pattern asks for can match: 'a ' LIKE
        // 'a ' succeeds at once. After a failure it is tried without trailing blanks, so 'ab  '
        // LIKE 'ab' is true as well.
        if (!ok && size > 0 && text[size - 1] == ' ') {
            while (size > 0 && text[size - 1] == ' ')
                --size;
            ok = literalMatches(*kept, text, size);
        }
    } else {
        const QString value = textOf(v[0]);
        ok = matches(kept->items, value);
        if (!ok) {
            qsizetype end = value.size();
            while (end > 0 && value.at(end - 1) == u' ')
                --end;
            // A second pass is made just when there were blanks to remove.
            ok = end < value.size() && matches(kept->items, value.left(end));
        }
    }
    sqlite3_result_int(c, ok ? 1 : 0);
    // Kept while the pattern stays the statement's same value (SQLite may drop it at once).
    if (made)
        sqlite3_set_auxdata(c, 1, made.release(), [](void *p) { delete static_cast<CompiledLike *>(p); });
}

} // namespace

bool isNull(sqlite3_value *v)
{
    return sqlite3_value_type(v) == SQLITE_NULL;
}

QString realText(double v)
{
    if (!std::isfinite(v))
        return QString::number(v);
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 is written as 0.3.
    QString s = QString::number(v, 'g', 15);
    if (s.contains(u'e')) {
        // Writes the number again in fixed notation with the decimals that keep 15 significant
        // digits. 0.000025 has exponent -5, so 19 decimals are printed and the zeros cut below.
        // Large numbers get 0 decimals. Zero does not come here, so log10 has a value to work on.
        const int exponent = int(std::floor(std::log10(std::fabs(v))));
        s = QString::number(v, 'f', qBound(0, 14 - exponent, 40));
    }
    // Zeros are cut only behind a point; otherwise 100 would become 1.
    if (s.contains(u'.')) {
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
    }
    // Negative zero is written without its sign.
    return s == u"-0" ? u"0"_s : s;
}

QString textOf(sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return QString::number(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return realText(sqlite3_value_double(v));
    case SQLITE_NULL:
        return QString();
    case SQLITE_BLOB:
        // A blob's bytes are read as UTF-8, not written as hex digits.
        return QString::fromUtf8(static_cast<const char *>(sqlite3_value_blob(v)), sqlite3_value_bytes(v));
    default: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(v));
        return QString::fromUtf8(text, sqlite3_value_bytes(v));
    }
    }
}

std::optional<qint64> parseInteger(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    qsizetype i = (t.at(0) == u'+' || t.at(0) == u'-') ? 1 : 0;
    if (i == t.size())
        return std::nullopt;
    // Only ASCII digits may follow the optional sign, so '1.0' and '1e3' are refused here and left
    // to parseNumber.
    for (qsizetype k = i; k < t.size(); ++k) {
        if (t.at(k) < u'0' || t.at(k) > u'9')
            return std::nullopt;
    }
    bool ok = false;
    // toLongLong fails for a value outside 64 bits, which gives no number instead of a wrapped
    // one.
    const qint64 value = t.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

std::optional<double> parseNumber(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    for (QChar ch : t) {
        if (!(ch.isDigit() || ch == u'.' || ch == u'-' || ch == u'+' || ch == u'e' || ch == u'E'))
            return std::nullopt;
    }
    bool ok = false;
    const double value = t.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

std::optional<double> plainDecimal(const char *text, qsizetype bytes)
{
    // Must come before the first character is read, as the text may be empty. Longer texts are
    // left to parseNumber.
    if (bytes <= 0 || bytes > 64)
        return std::nullopt;
    const char *end = text + bytes;
    const char *p = text + (*text == '-' ? 1 : 0);
    bool digit = false, point = false;
    // Checks the form before converting: from_chars alone would also take exponents. The scan
    // stays within bytes, so the text needs no terminating zero.
    for (const char *q = p; q < end; ++q) {
        if (*q >= '0' && *q <= '9')
            digit = true;
        else if (*q == '.' && !point)
            point = true;
        else
            return std::nullopt;
    }
    // Refuses "-", "." and "-.", which pass the scan without a digit.
    if (!digit)
        return std::nullopt;
    double value = 0;
    const auto read = std::from_chars(text, end, value);
    // The number must use up the whole text, not just its beginning.
    if (read.ec != std::errc() || read.ptr != end)
        return std::nullopt;
    return value;
}

void setText(sqlite3_context *c, const QString &s)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because utf8 ends with this
    // function. A null QString becomes an empty text, not SQL NULL; slice() uses that for an empty
    // part.
    const QByteArray utf8 = s.toUtf8();
    sqlite3_result_text64(c, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
}

void setError(sqlite3_context *c, const QString &message)
{
    const QByteArray utf8 = message.toUtf8();
    sqlite3_result_error(c, utf8.constData(), int(utf8.size()));
}

void add(sqlite3 *db, const char *name, int args, Function f, bool deterministic)
{
    // DETERMINISTIC allows SQLite to reuse the result for constant arguments, so a function whose
    // answer can change between calls must be added with false. INNOCUOUS lets views and triggers
    // use the functions even when the connection restricts application-defined ones there.
    const int flags = SQLITE_UTF8 | SQLITE_INNOCUOUS | (deterministic ? SQLITE_DETERMINISTIC : 0);
    // The function pointer travels as user data and call() casts it back, so that slot is not free
    // for other data.
    const int rc = sqlite3_create_function_v2(
        db, name, args, flags, reinterpret_cast<void *>(f), &call, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw std::runtime_error(std::string("cannot register ") + name);
}

} // namespace plat::db::tsql::fn

namespace plat::db::tsql {

// Sets up one connection. Functions belong to the connection, so this has to run on each one
// before translated statements are prepared on it. A failed registration in add() or of the
// aggregates throws std::runtime_error.
void registerFunctions(sqlite3 *db, const QString &databaseFolder)
{
    using namespace fn;
    // double-quoted names must never fall back to string literals
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    add(db, "qn_plus", 2, &plus);
    add(db, "qn_len", 1, &len);
    add(db, "qn_space", 1, &space);
    add(db, "qn_replicate", 2, &replicate);
    add(db, "qn_substring", 3, &substring);
    add(db, "qn_left", 2, &left);
    add(db, "qn_right", 2, &right);
    add(db, "qn_charindex", 2, &charindex);
    // SQLite tells functions apart by name and argument count, so an optional argument takes two
    // registrations of one function, which looks at n.
    add(db, "qn_charindex", 3, &charindex);
    add(db, "qn_sign", 1, &sign);
    add(db, "qn_floor", 1, &floorFn);
    add(db, "qn_ceiling", 1, &ceilingFn);
    add(db, "qn_round", 2, &round);
    add(db, "qn_round", 3, &round);
    add(db, "qn_like", 2, &like);
    add(db, "qn_like", 3, &like);
    add(db, "qn_divide", 2, &divide);
    add(db, "qn_times", 2, &times);
    add(db, "qn_str", 2, &storedText);
    // Aggregates need a step and a final callback, which add() does not take. SUM and AVG share
    // totalStep and differ in the final one; the fourth letter of the name, 's' or 'a', picks it.
    for (const char *name : { "qn_sum", "qn_avg" }) {
        const bool sum = name[3] == 's';
        if (sqlite3_create_function_v2(db, name, 1, SQLITE_UTF8 | SQLITE_INNOCUOUS | SQLITE_DETERMINISTIC,
                nullptr, nullptr, &totalStep, sum ? &sumFinal : &avgFinal, nullptr)
            != SQLITE_OK)
            throw std::runtime_error(std::string("cannot register ") + name);
    }
    add(db, "qn_modulo", 2, &modulo);
    // Registered directly because the user data is the folder. The QString belongs to SQLite,
    // which deletes it through the last argument when the function goes away. It is not marked
    // deterministic, as the files in the folder can change.
    sqlite3_create_function_v2(db, "qn_databases", 0, SQLITE_UTF8, new QString(databaseFolder), &databases,
        nullptr, nullptr, [](void *p) { delete static_cast<QString *>(p); });
    registerConvertFunctions(db);
    registerCatalogFunctions(db);
    registerRoutineFunctions(db);
}

} // namespace plat::db::tsql
