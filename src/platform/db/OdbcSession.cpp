/*
 * Runs SQL over ODBC through a driver manager that is loaded on demand, turning Qt values into
 * bound parameters, result columns into QVariants and failures into DbError. open() builds the
 * environment and connection handles; select() and execute() then each create a short-lived
 * Statement, pass it through Impl::run (translate, prepare, bind, execute) and walk through the
 * results of the batch. Impl holds what the calls share: the handles, the transaction depth, the
 * last database chosen by USE and the password that is masked in messages. Apart from close() and
 * a few queries and setters, the calls need an open connection and throw without one.
 */
#include "platform/db/OdbcSession.h"

#include "platform/Codepage.h"
#include "platform/DateTime.h"
#include "platform/OnDemandLibrary.h"

#include <QDateTime>
#include <algorithm>
#include <climits>
#include <vector>

#include <sql.h>
#include <sqlext.h>

using namespace Qt::StringLiterals;

// wide() and fromWide() reinterpret QString's UTF-16 storage in place without converting it, which
// holds only while both character types have the same size.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the ODBC wide character must be UTF-16");

namespace plat::db {
namespace {

// unixODBC's driver manager, loaded with the first ODBC connection: the
// embedded installation makes none.
// clang-format off
#define QN_ODBC_FUNCTIONS(X) \
    X(SQLAllocHandle) \
    X(SQLBindParameter) \
    X(SQLColAttributeW) \
    X(SQLDescribeColW) \
    X(SQLDisconnect) \
    X(SQLDriverConnectW) \
    X(SQLEndTran) \
    X(SQLExecute) \
    X(SQLFetch) \
    X(SQLFreeHandle) \
    X(SQLGetConnectAttrW) \
    X(SQLGetData) \
    X(SQLGetDiagRecW) \
    X(SQLMoreResults) \
    X(SQLNumResultCols) \
    X(SQLPrepareW) \
    X(SQLRowCount) \
    X(SQLSetConnectAttr) \
    X(SQLSetEnvAttr) \
    X(SQLSetStmtAttr)
// clang-format on

struct DriverManager {
// Each listed name becomes a pointer member of the same name, typed after the declaration in the
// ODBC headers. decltype does not evaluate the function, so the program needs no link to the
// library for it.
#define QN_ODBC_SLOT(name) decltype(&::name) name = nullptr;
    QN_ODBC_FUNCTIONS(QN_ODBC_SLOT)
#undef QN_ODBC_SLOT
    QString error;
};

// The library is opened and its functions bound on the first call; later calls get the same
// object, a failed load included. open() tests `error` before it calls through the pointers.
const DriverManager &driverManager()
{
    static const DriverManager functions = plat::openFunctions<DriverManager>(
        QN_ODBC_SONAME, [](plat::OnDemandLibrary &library, DriverManager &f) {
            bool all = true;
// Once one name fails to bind, the && skips the remaining lookups and the result stays false.
#define QN_ODBC_BIND(name) all = all && library.bind(f.name, #name);
            QN_ODBC_FUNCTIONS(QN_ODBC_BIND)
#undef QN_ODBC_BIND
            return all;
        });
    return functions;
}

// The pointer refers to the string's own storage, so the QString must stay alive and unchanged
// until the ODBC call returns. The const_cast is there because the ODBC signatures take non-const
// text even for input.
SQLWCHAR *wide(const QString &text)
{
    return const_cast<SQLWCHAR *>(reinterpret_cast<const SQLWCHAR *>(text.utf16()));
}

QString fromWide(const SQLWCHAR *text, qsizetype length)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(text), length);
}

// "[unixODBC][FreeTDS][SQL Server]Invalid object name" -> the server's own text.
QString withoutComponentPrefixes(QString text)
{
    while (text.startsWith(u'[')) {
        const qsizetype close = text.indexOf(u']');
        // Without a closing bracket there is nothing to remove, and the loop would not end.
        if (close < 0)
            break;
        text.remove(0, close + 1);
    }
    return text.trimmed();
}

// The ODBC value without its braces ("{a;b}" -> "a;b").
QString unbraced(const QString &value)
{
    if (value.size() >= 2 && value.startsWith(u'{') && value.endsWith(u'}')) {
        QString inner = value.mid(1, value.size() - 2);
        // Inside braces a closing brace is written twice, so "{a}}b}" gives "a}b".
        inner.replace(u"}}"_s, u"}"_s);
        return inner;
    }
    return value;
}

// What raise() needs for a DbError: the texts of the records in driver order, and one state and
// native code chosen among them.
struct Diagnostics {
    QStringList messages;
    QString sqlState;
    int nativeCode = 0;
};

// Reads the records of a handle, numbered from 1, until the driver has no more. It must run before
// the handle is freed, as the records go with it. A null handle gives an empty result, and raise()
// then uses its fallback text.
Diagnostics diagnostics(SQLSMALLINT handleType, SQLHANDLE handle)
{
    Diagnostics diag;
    if (handle == SQL_NULL_HANDLE)
        return diag;
    for (SQLSMALLINT record = 1;; ++record) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        std::vector<SQLWCHAR> text(1024);
        SQLSMALLINT length = 0;
        SQLRETURN rc = driverManager().SQLGetDiagRecW(
            handleType, handle, record, state, &native, text.data(), SQLSMALLINT(text.size()), &length);
        // The length is in characters without the terminator, so a message that fills the buffer
        // is read a second time into one that has room for both.
        if (rc == SQL_SUCCESS_WITH_INFO && length >= SQLSMALLINT(text.size())) {
            text.resize(size_t(length) + 1);
            rc = driverManager().SQLGetDiagRecW(
                handleType, handle, record, state, &native, text.data(), SQLSMALLINT(text.size()), &length);
        }
        if (!SQL_SUCCEEDED(rc))
            break;
        // Limits the length to what the buffer can hold besides its terminator, whatever length
        // the driver reported.
        const qsizetype chars = std::min<qsizetype>(length, qsizetype(text.size()) - 1);
        diag.messages << withoutComponentPrefixes(fromWide(text.data(), chars));
        // The state and code of the first error; informational records
        // ("01...", such as a changed database context) only when alone.
        const QString sqlState = fromWide(state, 5);
        // For records 01000, 42S02 and 42000 the first is taken, replaced by 42S02, and then kept,
        // because a real error is not replaced by a later one.
        if (diag.sqlState.isEmpty() || (diag.sqlState.startsWith(u"01"_s) && !sqlState.startsWith(u"01"_s))) {
            diag.sqlState = sqlState;
            diag.nativeCode = int(native);
        }
    }
    return diag;
}

// A handle and the password to keep out of its messages.
struct ErrorSource {
    SQLSMALLINT type;
    SQLHANDLE handle;
    // A reference, not a copy: the string must outlive the ErrorSource. In this code it is
    // Impl::secret.
    const QString &secret;
};

// Collects the diagnostics while the handle still exists, then throws. Callers may therefore free
// handles while the exception unwinds without losing the message.
[[noreturn]] void raise(const ErrorSource &source, const QString &fallback)
{
    const Diagnostics diag = diagnostics(source.type, source.handle);
    QString message = diag.messages.isEmpty() ? fallback : diag.messages.join(u'\n');
    // A driver may echo its connection string; very short passwords are left
    // alone, as hiding them would garble every message.
    if (source.secret.size() >= 4)
        message.replace(source.secret, u"***"_s);
    throw DbError(message, diag.sqlState, diag.nativeCode);
}

// SQL_NO_DATA passes as a normal outcome: SQLExecute answers it for an update or delete that
// touched no row, and execute() turns it into a count of 0. Success with information passes too,
// so warnings do not throw.
void check(SQLRETURN rc, const ErrorSource &source, const QString &fallback)
{
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA)
        raise(source, fallback);
}

// Owns one statement handle and frees it at the end of the scope, also when a check throws.
// Copying is disabled since two owners would free the same handle. It must be gone before the
// connection handle is freed, which holds because select() and execute() keep it as a local.
class Statement {
public:
    Statement(SQLHDBC dbc, const QString &secret) : m_secret(secret)
    {
        // A failed allocation leaves no statement handle to ask, so its diagnostics are read from
        // the connection.
        if (!SQL_SUCCEEDED(driverManager().SQLAllocHandle(SQL_HANDLE_STMT, dbc, &m_handle)))
            raise({ SQL_HANDLE_DBC, dbc, secret }, u"Cannot allocate an ODBC statement"_s);
    }
    ~Statement() { driverManager().SQLFreeHandle(SQL_HANDLE_STMT, m_handle); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    SQLHSTMT handle() const { return m_handle; }
    ErrorSource source() const { return { SQL_HANDLE_STMT, m_handle, m_secret }; }
    void check(SQLRETURN rc, const QString &fallback) const { db::check(rc, source(), fallback); }

private:
    SQLHSTMT m_handle = SQL_NULL_HSTMT;
    const QString &m_secret;
};

// ----- parameters

struct ParamBuffer {
    // The value in its C form, and in `indicator` its length in bytes or SQL_NULL_DATA. ODBC is
    // given the addresses of both and reads them during SQLExecute, so a bound buffer must not
    // move or change before then.
    QByteArray data;
    SQLLEN indicator = 0;
};

// Unsigned 32-bit values go with the 64-bit ones because 4294967295 does not fit a signed 32-bit
// integer. A type without a case of its own is sent as wide text.
FieldType inferredType(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
        return FieldType::Integer;
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
        return FieldType::LargeInt;
    case QMetaType::Double:
    case QMetaType::Float:
        return FieldType::Float;
    case QMetaType::Bool:
        return FieldType::Boolean;
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime:
        return FieldType::DateTime;
    case QMetaType::QByteArray:
        return FieldType::Bytes;
    default:
        return FieldType::WideString;
    }
}

// Copies the raw bytes of the value, so T must be a plain number or an ODBC struct laid out as the
// declared C type expects.
template<typename T> void store(ParamBuffer &buffer, const T &value)
{
    buffer.data = QByteArray(reinterpret_cast<const char *>(&value), sizeof(T));
    buffer.indicator = SQLLEN(sizeof(T));
}

// A double is rounded to the nearest integer, so 2.6 becomes 3; other types go through QVariant's
// own conversion. What cannot be converted throws, naming the parameter by its 1-based index.
qint64 toInteger(const QVariant &value, int index)
{
    bool ok = false;
    const qint64 result
        = value.metaType().id() == QMetaType::Double ? qRound64(value.toDouble(&ok)) : value.toLongLong(&ok);
    if (!ok)
        throw DbError(u"Parameter %1 cannot be sent as a number"_s.arg(index));
    return result;
}

// Brings dates, times, numbers and text to one QDateTime. A date gets midnight, a time gets the
// day of tdateEpoch(), and a number goes through fromTDateTime().
QDateTime toDateTime(const QVariant &value, int index)
{
    QDateTime result;
    switch (value.metaType().id()) {
    case QMetaType::QDateTime:
        result = value.toDateTime();
        break;
    case QMetaType::QDate:
        result = QDateTime(value.toDate(), QTime(0, 0));
        break;
    case QMetaType::QTime:
        result = QDateTime(plat::tdateEpoch(), value.toTime());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
        result = plat::fromTDateTime(value.toDouble());
        break;
    default:
        // Text is tried as an ISO date and time first, then as a bare date at midnight; if both
        // fail the check below throws.
        result = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
        if (!result.isValid())
            result = QDateTime(QDate::fromString(value.toString(), Qt::ISODate), QTime(0, 0));
        break;
    }
    if (!result.isValid())
        throw DbError(u"Parameter %1 cannot be sent as a date"_s.arg(index));
    return result;
}

// How a parameter is declared to SQLBindParameter: the type of the bytes in the buffer, the type
// on the server, and the size and decimal digits of the latter.
struct ParamType {
    SQLSMALLINT cType;
    SQLSMALLINT sqlType;
    SQLULEN columnSize;
    SQLSMALLINT digits;
};

// Fills the buffer with the value in its C form and answers how it is declared.
ParamType prepareParam(const BoundValue &param, int index, ParamBuffer &buffer)
{
    // An untyped parameter takes its type from the value. A null value offers nothing to infer
    // from and is declared as a string.
    FieldType type = param.type;
    if (type == FieldType::Unknown || type == FieldType::Variant)
        type = isNull(param.value) ? FieldType::String : inferredType(param.value);
    const bool null = isNull(param.value);
    const QVariant &v = param.value;
    // At least 1, so a parameter without a size is not declared with length 0.
    const int size = std::max(param.size, 1);
    ParamType declared { SQL_C_WCHAR, SQL_VARCHAR, SQLULEN(size), 0 };
    switch (type) {
    case FieldType::WideString:
    case FieldType::WideMemo:
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::Memo:
    case FieldType::Guid:
    case FieldType::Unknown:
    case FieldType::Variant: {
        const bool wideType = type == FieldType::WideString || type == FieldType::WideMemo;
        // The buffer holds UTF-16 in both cases; for the narrow types the conversion to the
        // server's character set is left to the driver.
        declared.sqlType = wideType ? SQL_WVARCHAR : SQL_VARCHAR;
        if (null)
            break;
        const QString text = v.toString();
        // Never declared shorter than the text, so nothing is cut on the way.
        const int length = wideType ? int(text.size()) : plat::codepage::byteLength(text);
        // The length is counted in the unit of the declared type: UTF-16 units for wide text, code
        // page bytes otherwise. With size 10, a wide text of 14 units is declared as 14 and one of
        // 3 units stays at 10.
        declared.columnSize = SQLULEN(std::max(size, length));
        // The bytes are stored without a terminator; the indicator tells the driver where the text
        // ends.
        buffer.data = QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        buffer.indicator = SQLLEN(buffer.data.size());
        break;
    }
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt: {
        declared = { SQL_C_SBIGINT, SQL_BIGINT, 19, 0 };
        if (null) {
            if (type != FieldType::LargeInt)
                declared = { SQL_C_SLONG, SQL_INTEGER, 10, 0 };
            break;
        }
        const qint64 n = toInteger(v, index);
        // A value too large for 32 bits goes out as BIGINT even when the field is a smaller
        // integer: 3000000000 is sent whole instead of being cut here.
        if (type != FieldType::LargeInt && n >= INT_MIN && n <= INT_MAX) {
            declared = { SQL_C_SLONG, SQL_INTEGER, 10, 0 };
            store(buffer, SQLINTEGER(n));
        } else {
            store(buffer, SQLBIGINT(n));
        }
        break;
    }
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::BCD: {
        declared = { SQL_C_DOUBLE, SQL_DOUBLE, 15, 0 };
        if (null)
            break;
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok)
            throw DbError(u"Parameter %1 cannot be sent as a number"_s.arg(index));
        store(buffer, d);
        break;
    }
    case FieldType::Boolean:
        declared = { SQL_C_BIT, SQL_BIT, 1, 0 };
        if (!null)
            store(buffer, SQLCHAR(v.toBool() ? 1 : 0));
        break;
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime: {
        // Dates and times travel as a full timestamp too. 23 is the length of "yyyy-mm-dd
        // hh:mm:ss.fff", and 3 is the number of its fraction digits.
        declared = { SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 23, 3 };
        if (null)
            break;
        const QDateTime dt = toDateTime(v, index);
        const QDate d = dt.date();
        const QTime t = dt.time();
        SQL_TIMESTAMP_STRUCT ts {};
        ts.year = SQLSMALLINT(d.year());
        ts.month = SQLUSMALLINT(d.month());
        ts.day = SQLUSMALLINT(d.day());
        ts.hour = SQLUSMALLINT(t.hour());
        ts.minute = SQLUSMALLINT(t.minute());
        ts.second = SQLUSMALLINT(t.second());
        // ODBC counts the fraction in nanoseconds, so 123 ms is sent as 123000000.
        ts.fraction = SQLUINTEGER(t.msec()) * 1000000u;
        store(buffer, ts);
        break;
    }
    case FieldType::Blob:
    case FieldType::Bytes:
        declared = { SQL_C_BINARY, SQL_VARBINARY, SQLULEN(size), 0 };
        if (null)
            break;
        buffer.data = v.toByteArray();
        buffer.indicator = SQLLEN(buffer.data.size());
        // Grows with the data, as for text, so that a value longer than the declared size is not
        // cut.
        declared.columnSize = SQLULEN(std::max<qsizetype>(size, buffer.data.size()));
        break;
    }
    // The cases above leave the buffer empty for a null and set just the declared type; the marker
    // is set here for them all.
    if (null)
        buffer.indicator = SQL_NULL_DATA;
    return declared;
}

void bindParams(const Statement &st, const QList<BoundValue> &params, std::vector<ParamBuffer> &buffers)
{
    // Sized once before the loop: a vector that grew later would move buffers whose addresses ODBC
    // already holds. The caller owns the vector and must keep it until SQLExecute has returned.
    buffers.assign(size_t(params.size()), ParamBuffer());
    for (qsizetype i = 0; i < params.size(); ++i) {
        ParamBuffer &buffer = buffers[size_t(i)];
        const ParamType t = prepareParam(params[i], int(i + 1), buffer);
        if (buffer.data.isEmpty())
            buffer.data = QByteArray(8, '\0'); // a valid address for empty and null values
        // An empty value has the 8 placeholder bytes as its capacity but an indicator of 0, and
        // the indicator is the length that is sent.
        const SQLLEN capacity = buffer.indicator == SQL_NULL_DATA ? 0 : SQLLEN(buffer.data.size());
        st.check(driverManager().SQLBindParameter(st.handle(), SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, t.cType,
                     t.sqlType, t.columnSize, t.digits, buffer.data.data(), capacity, &buffer.indicator),
            u"Cannot bind parameter %1"_s.arg(i + 1));
    }
}

// ----- results

enum class Fetch { Text, Binary, Integer, Double, Bit, Date, Time, Timestamp };

// Pairs the column description handed to the caller with the way its values are fetched, so
// describeColumns() decides once and readValue() follows for each row.
struct ColumnReader {
    Column column;
    Fetch fetch = Fetch::Text;
};

// A text attribute of a column. A driver that cannot answer gives an empty string instead of an
// error, so callers must treat empty as unknown.
QString columnText(const Statement &st, SQLUSMALLINT index, SQLUSMALLINT field)
{
    SQLWCHAR buffer[512] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(driverManager().SQLColAttributeW(
            st.handle(), index, field, buffer, sizeof(buffer), &length, nullptr)))
        return QString();
    // The driver reports bytes, so the length is halved; 511 leaves out the terminator of the
    // 512-character buffer.
    const qsizetype chars = std::min<qsizetype>(length / qsizetype(sizeof(SQLWCHAR)), 511);
    return fromWide(buffer, chars);
}

// Chooses both the field type and the fetch method by the SQL type. The type name matters just for
// decimals, where any name containing "money", smallmoney included, makes the column Currency
// instead of BCD.
void mapType(SQLSMALLINT sqlType, const QString &typeName, ColumnReader &reader)
{
    struct Mapping {
        SQLSMALLINT sqlType;
        FieldType type;
        Fetch fetch;
    };
    static const Mapping mappings[] = {
        { SQL_CHAR, FieldType::FixedChar, Fetch::Text },
        { SQL_VARCHAR, FieldType::String, Fetch::Text },
        { SQL_LONGVARCHAR, FieldType::Memo, Fetch::Text },
        { SQL_WCHAR, FieldType::WideString, Fetch::Text },
        { SQL_WVARCHAR, FieldType::WideString, Fetch::Text },
        { SQL_WLONGVARCHAR, FieldType::WideMemo, Fetch::Text },
        { SQL_GUID, FieldType::Guid, Fetch::Text },
        { SQL_TINYINT, FieldType::SmallInt, Fetch::Integer },
        { SQL_SMALLINT, FieldType::SmallInt, Fetch::Integer },
        { SQL_INTEGER, FieldType::Integer, Fetch::Integer },
        { SQL_BIGINT, FieldType::LargeInt, Fetch::Integer },
        { SQL_BIT, FieldType::Boolean, Fetch::Bit },
        { SQL_REAL, FieldType::Float, Fetch::Double },
        { SQL_FLOAT, FieldType::Float, Fetch::Double },
        { SQL_DOUBLE, FieldType::Float, Fetch::Double },
        { SQL_DECIMAL, FieldType::BCD, Fetch::Double },
        { SQL_NUMERIC, FieldType::BCD, Fetch::Double },
        { SQL_TYPE_DATE, FieldType::Date, Fetch::Date },
        { SQL_TYPE_TIME, FieldType::Time, Fetch::Time },
        { SQL_TYPE_TIMESTAMP, FieldType::DateTime, Fetch::Timestamp },
        { SQL_BINARY, FieldType::Bytes, Fetch::Binary },
        { SQL_VARBINARY, FieldType::Bytes, Fetch::Binary },
        { SQL_LONGVARBINARY, FieldType::Blob, Fetch::Binary },
    };
    // Anything else is read as text.
    reader.column.type = FieldType::String;
    // This default must be set before the search, which leaves it alone when no entry matches.
    reader.fetch = Fetch::Text;
    for (const Mapping &m : mappings) {
        if (m.sqlType == sqlType) {
            reader.column.type = m.type;
            reader.fetch = m.fetch;
            break;
        }
    }
    // SQL Server's money types arrive as decimals.
    if (reader.column.type == FieldType::BCD && typeName.contains(u"money"_s, Qt::CaseInsensitive))
        reader.column.type = FieldType::Currency;
}

QList<ColumnReader> describeColumns(const Statement &st, SQLSMALLINT count)
{
    QList<ColumnReader> readers;
    // ODBC numbers result columns from 1.
    for (SQLUSMALLINT i = 1; i <= SQLUSMALLINT(count); ++i) {
        SQLWCHAR name[512] = {};
        SQLSMALLINT nameLength = 0, sqlType = 0, digits = 0, nullable = SQL_NULLABLE_UNKNOWN;
        SQLULEN columnSize = 0;
        st.check(driverManager().SQLDescribeColW(
                     st.handle(), i, name, 512, &nameLength, &sqlType, &columnSize, &digits, &nullable),
            u"Cannot describe column %1"_s.arg(i));
        ColumnReader reader;
        Column &c = reader.column;
        c.name = fromWide(name, std::min<qsizetype>(nameLength, 511));
        mapType(sqlType, columnText(st, i, SQL_DESC_TYPE_NAME), reader);
        // The column size is wider than an int, so it is capped at INT_MAX before the cast instead
        // of wrapping around.
        const int width = int(std::min<SQLULEN>(columnSize, INT_MAX));
        // The same number means a length for text and binary columns and a precision for decimals;
        // for other types neither is set.
        if (reader.fetch == Fetch::Text || reader.fetch == Fetch::Binary) {
            c.size = width;
        } else if (c.type == FieldType::BCD || c.type == FieldType::Currency) {
            c.precision = width;
            c.scale = digits;
        }
        c.baseTable = columnText(st, i, SQL_DESC_BASE_TABLE_NAME);
        if (c.baseTable.isEmpty())
            c.baseTable = columnText(st, i, SQL_DESC_TABLE_NAME);
        // The base column is asked for only when a table is known, so a column without one, such
        // as an expression, keeps both names empty.
        if (!c.baseTable.isEmpty())
            c.baseColumn = columnText(st, i, SQL_DESC_BASE_COLUMN_NAME);
        // A driver that does not know counts as nullable.
        c.nullable = nullable != SQL_NO_NULLS;
        readers << reader;
    }
    return readers;
}

// Long text and binary values arrive in chunks.
QVariant readChunked(const Statement &st, SQLUSMALLINT index, bool text)
{
    // Each SQLGetData call goes on where the last one stopped. A text of 5000 characters is 10000
    // bytes: the first call reports 10000 and yields 8190, the second reports the remaining 1810,
    // and the loop ends.
    constexpr SQLLEN bufferBytes = 8192;
    QByteArray buffer(bufferBytes, '\0');
    QByteArray bytes;
    // For text the driver ends every chunk with a two-byte terminator. It must not be appended, or
    // a zero character would appear inside long values.
    const SQLLEN terminator = text ? SQLLEN(sizeof(SQLWCHAR)) : 0;
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN rc = driverManager().SQLGetData(
            st.handle(), index, text ? SQL_C_WCHAR : SQL_C_BINARY, buffer.data(), bufferBytes, &indicator);
        if (rc == SQL_NO_DATA)
            break;
        st.check(rc, u"Cannot read column %1"_s.arg(index));
        // A null is told by the indicator; a length of 0 gives an empty value instead.
        if (indicator == SQL_NULL_DATA)
            return nullValue();
        // Success with information can also be some other warning, so the length is checked as
        // well. SQL_NO_TOTAL means that the driver does not know the remaining length, and the
        // chunk is then taken as full.
        const bool truncated = rc == SQL_SUCCESS_WITH_INFO
            && (indicator == SQL_NO_TOTAL || indicator > bufferBytes - terminator);
        const SQLLEN got = truncated ? bufferBytes - terminator : indicator;
        bytes.append(buffer.constData(), got);
        if (!truncated)
            break;
    }
    if (!text)
        return bytes;
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2);
}

// Reads a value of fixed size in one call. The type T must match cType, as the driver writes
// straight into it. False means null, and the value is then not to be used.
template<typename T> bool readFixed(const Statement &st, SQLUSMALLINT index, SQLSMALLINT cType, T &value)
{
    SQLLEN indicator = 0;
    st.check(driverManager().SQLGetData(st.handle(), index, cType, &value, sizeof(T), &indicator),
        u"Cannot read column %1"_s.arg(index));
    return indicator != SQL_NULL_DATA;
}

QVariant readValue(const Statement &st, SQLUSMALLINT index, Fetch fetch)
{
    switch (fetch) {
    case Fetch::Text:
        return readChunked(st, index, true);
    case Fetch::Binary:
        return readChunked(st, index, false);
    // Integers of every width are fetched as 64 bits; the narrower type remains visible in
    // Column::type.
    case Fetch::Integer: {
        SQLBIGINT n = 0;
        return readFixed(st, index, SQL_C_SBIGINT, n) ? QVariant(qint64(n)) : nullValue();
    }
    case Fetch::Double: {
        SQLDOUBLE d = 0;
        return readFixed(st, index, SQL_C_DOUBLE, d) ? QVariant(double(d)) : nullValue();
    }
    case Fetch::Bit: {
        SQLCHAR b = 0;
        return readFixed(st, index, SQL_C_BIT, b) ? QVariant(b != 0) : nullValue();
    }
    case Fetch::Date: {
        SQL_DATE_STRUCT d {};
        return readFixed(st, index, SQL_C_TYPE_DATE, d) ? QVariant(QDate(d.year, d.month, d.day))
                                                        : nullValue();
    }
    case Fetch::Time: {
        SQL_TIME_STRUCT t {};
        return readFixed(st, index, SQL_C_TYPE_TIME, t) ? QVariant(QTime(t.hour, t.minute, t.second))
                                                        : nullValue();
    }
    case Fetch::Timestamp: {
        SQL_TIMESTAMP_STRUCT ts {};
        if (!readFixed(st, index, SQL_C_TYPE_TIMESTAMP, ts))
            return nullValue();
        // The fraction is in nanoseconds and is cut to milliseconds: 123456700 becomes 123.
        return QDateTime(QDate(ts.year, ts.month, ts.day),
            QTime(ts.hour, ts.minute, ts.second, int(ts.fraction / 1000000u)));
    }
    }
    return QVariant();
}

// The database named by a "USE name" statement, empty for any other statement.
QString usedDatabase(const QString &sql)
{
    QString text = sql.trimmed();
    if (text.endsWith(u';'))
        text.chop(1);
    // "USE x" is the shortest match with its 5 characters, and the size test also guards text[3].
    // The space keeps words such as "USERS" out.
    if (!text.startsWith(u"USE"_s, Qt::CaseInsensitive) || text.size() < 5 || !text[3].isSpace())
        return QString();
    QString name = text.mid(4).trimmed();
    // Undoes the quoting that open() applies: "USE [my]]db];" gives my]db.
    if (name.startsWith(u'[') && name.endsWith(u']'))
        name = name.mid(1, name.size() - 2).replace(u"]]"_s, u"]"_s);
    return name;
}

} // namespace

// ----- the session

struct OdbcSession::Impl {
    // The connection handle is allocated from the environment, so the two are created in this
    // order and freed in reverse.
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    bool connected = false;
    // Depth of nested beginTransaction() calls. Only the step from 0 to 1 and the end of the
    // outermost level reach the driver.
    int level = 0;
    // The database of the last USE that ran without error. It survives close() and is cleared by
    // the next successful connection.
    QString lastUse;
    // The password without ODBC quoting. Statements and error sources keep a reference to this
    // member, so it must not change while one of them is in use.
    QString secret;
    StatementTranslator translator;
    // When set, open() keeps the connection although switching to the default database failed.
    bool toleratesFailedUse = false;

    ErrorSource dbcSource() const { return { SQL_HANDLE_DBC, dbc, secret }; }

    // Frees the connection before its environment and resets both, so a second call does nothing.
    // With null handles the driver manager is not touched, hence closing a session that was never
    // opened does not load the library.
    void freeHandles()
    {
        if (dbc != SQL_NULL_HDBC)
            driverManager().SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        if (env != SQL_NULL_HENV)
            driverManager().SQLFreeHandle(SQL_HANDLE_ENV, env);
        dbc = SQL_NULL_HDBC;
        env = SQL_NULL_HENV;
    }

    void requireOpen() const
    {
        if (!connected)
            throw DbError(u"The connection is not open"_s);
    }

    // ODBC has no call to begin a transaction: with autocommit off the next statement starts one.
    // The value itself is passed in the pointer argument, as this attribute expects.
    void setAutocommit(bool on)
    {
        const SQLULEN value = on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF;
        check(driverManager().SQLSetConnectAttr(
                  dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(value), SQL_IS_UINTEGER),
            dbcSource(), u"Cannot switch autocommit"_s);
    }

    void endTransaction(SQLSMALLINT completion)
    {
        check(driverManager().SQLEndTran(SQL_HANDLE_DBC, dbc, completion), dbcSource(),
            u"Cannot end the transaction"_s);
    }

    // Prepares and runs a statement; answers SQLExecute's result.
    SQLRETURN run(const Statement &st, const QString &sql, const QList<BoundValue> &params,
        int timeoutSeconds, std::vector<ParamBuffer> &buffers) const
    {
        requireOpen();
        if (timeoutSeconds > 0) // a driver without query timeouts simply runs without one
            driverManager().SQLSetStmtAttr(st.handle(), SQL_ATTR_QUERY_TIMEOUT,
                reinterpret_cast<SQLPOINTER>(SQLULEN(timeoutSeconds)), SQL_IS_UINTEGER);
        // The translated text is held in a local because wide() points into it during the prepare
        // call.
        const QString text = translator ? translator(sql) : sql;
        st.check(driverManager().SQLPrepareW(st.handle(), wide(text), SQLINTEGER(text.size())),
            u"Cannot prepare the statement"_s);
        // Binding has to come before SQLExecute, which reads the values from these buffers.
        bindParams(st, params, buffers);
        const SQLRETURN rc = driverManager().SQLExecute(st.handle());
        // A result of SQL_NO_DATA gets through this check and is returned, because execute() needs
        // to see it.
        st.check(rc, u"The statement failed"_s);
        return rc;
    }
};

OdbcSession::OdbcSession() : d(std::make_unique<Impl>()) { }

OdbcSession::~OdbcSession()
{
    // Rolls back a transaction that is still open and frees the handles.
    close();
}

void OdbcSession::setStatementTranslator(StatementTranslator translator)
{
    d->translator = std::move(translator);
}

void OdbcSession::setToleratesFailedUse(bool tolerate)
{
    d->toleratesFailedUse = tolerate;
}

void OdbcSession::open(const ConnectionString &cs, const QString &defaultDatabase, int timeoutSeconds)
{
    // Reopening ends the previous connection first, and a transaction still open on it is rolled
    // back.
    close();
    const QString odbc = cs.toOdbc();
    // Taken from the string the driver will see, with the braces removed, so that the plain form
    // is masked in messages. If that string has no password, the one of the connection string is
    // used.
    d->secret = unbraced(ConnectionString(odbc).value(u"PWD"_s));
    if (d->secret.isEmpty())
        d->secret = cs.password();
    // Must come before the first call through the function pointers, which may be null after a
    // failed load.
    if (!driverManager().error.isEmpty())
        throw DbError(u"Cannot load the ODBC driver manager: "_s + driverManager().error);
    // There is no handle to ask yet, so a failure here shows the fallback text.
    const ErrorSource none { SQL_HANDLE_ENV, SQL_NULL_HANDLE, d->secret };
    if (!SQL_SUCCEEDED(driverManager().SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &d->env)))
        raise(none, u"Cannot allocate the ODBC environment"_s);
    const ErrorSource envSource { SQL_HANDLE_ENV, d->env, d->secret };
    try {
        // The ODBC version must be set on the environment before a connection can be allocated
        // from it.
        check(driverManager().SQLSetEnvAttr(
                  d->env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
            envSource, u"Cannot select ODBC 3"_s);
        if (!SQL_SUCCEEDED(driverManager().SQLAllocHandle(SQL_HANDLE_DBC, d->env, &d->dbc)))
            raise(envSource, u"Cannot allocate an ODBC connection"_s);
        // The result is ignored, so a driver that does not support a login timeout still connects.
        if (timeoutSeconds > 0)
            driverManager().SQLSetConnectAttr(d->dbc, SQL_ATTR_LOGIN_TIMEOUT,
                reinterpret_cast<SQLPOINTER>(SQLULEN(timeoutSeconds)), SQL_IS_UINTEGER);
        const SQLRETURN rc = driverManager().SQLDriverConnectW(
            d->dbc, nullptr, wide(odbc), SQLSMALLINT(odbc.size()), nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
        check(rc, d->dbcSource(), u"Cannot connect to the database server"_s);
    } catch (...) {
        // `connected` is still false here, so there is nothing to disconnect; the handles
        // allocated so far are released and the error goes on to the caller.
        d->freeHandles();
        throw;
    }
    // Has to be set before the USE below, because execute() refuses to run on a closed session.
    d->connected = true;
    d->level = 0;
    d->lastUse.clear();
    if (defaultDatabase.isEmpty())
        return;
    QString name = defaultDatabase;
    // Inside brackets a closing bracket is written twice: my]db is sent as USE [my]]db].
    name.replace(u']', u"]]"_s);
    try {
        // Going through execute() applies the translator and the timeout, and records the name in
        // lastUse.
        execute(u"USE ["_s + name + u']', {}, timeoutSeconds);
    } catch (const DbError &) {
        // If the failure is tolerated, the session stays in the database the login chose and
        // lastUse remains empty, since execute() threw before setting it.
        if (!d->toleratesFailedUse) {
            close();
            throw;
        }
    }
}

void OdbcSession::close()
{
    // The order matters: roll back, disconnect, then free the handles, because ODBC refuses to
    // disconnect while a transaction is open. Results are ignored, so nothing is thrown for them
    // and the destructor can call this. Calling it again has no effect.
    if (d->connected) {
        if (d->level > 0)
            driverManager().SQLEndTran(SQL_HANDLE_DBC, d->dbc, SQL_ROLLBACK);
        driverManager().SQLDisconnect(d->dbc);
    }
    d->connected = false;
    d->level = 0;
    d->freeHandles();
}

bool OdbcSession::isOpen() const
{
    return d->connected;
}

Rows OdbcSession::select(const QString &sql, const QList<BoundValue> &params, int timeoutSeconds)
{
    d->requireOpen();
    Statement st(d->dbc, d->secret);
    std::vector<ParamBuffer> buffers;
    d->run(st, sql, params, timeoutSeconds, buffers);
    // The first result with columns (a batch may count rows before it).
    SQLSMALLINT count = 0;
    for (;;) {
        // A statement that returns no rows, such as an update, has 0 columns, and the loop moves
        // on to the next result.
        st.check(driverManager().SQLNumResultCols(st.handle(), &count), u"Cannot read the result"_s);
        if (count > 0)
            break;
        const SQLRETURN rc = driverManager().SQLMoreResults(st.handle());
        if (rc == SQL_NO_DATA)
            break;
        st.check(rc, u"Cannot read the result"_s);
    }
    Rows rows;
    // A batch without any result set answers with neither columns nor rows, which is not an error.
    if (count <= 0)
        return rows;
    const QList<ColumnReader> readers = describeColumns(st, count);
    for (const ColumnReader &reader : readers)
        rows.columns << reader.column;
    // Reads the whole result into memory before returning, so the rows do not depend on the
    // statement or the connection.
    for (;;) {
        const SQLRETURN rc = driverManager().SQLFetch(st.handle());
        if (rc == SQL_NO_DATA)
            break;
        st.check(rc, u"Cannot fetch a row"_s);
        QVariantList row;
        row.reserve(count);
        // Columns are read once each and from left to right, the order that ODBC drivers may
        // require for SQLGetData. The list counts from 0, ODBC from 1.
        for (SQLUSMALLINT i = 0; i < SQLUSMALLINT(count); ++i)
            row << readValue(st, i + 1, readers[i].fetch);
        rows.rows << row;
    }
    // Later results of the batch may still carry errors.
    for (SQLRETURN rc = driverManager().SQLMoreResults(st.handle()); rc != SQL_NO_DATA;
         rc = driverManager().SQLMoreResults(st.handle()))
        st.check(rc, u"Cannot read the result"_s);
    return rows;
}

qint64 OdbcSession::execute(const QString &sql, const QList<BoundValue> &params, int timeoutSeconds)
{
    d->requireOpen();
    Statement st(d->dbc, d->secret);
    std::vector<ParamBuffer> buffers;
    const SQLRETURN executed = d->run(st, sql, params, timeoutSeconds, buffers);
    // The last count of the batch: a statement's own count follows its triggers'.
    qint64 affected = executed == SQL_NO_DATA ? 0 : -1;
    // A result without a count leaves n at -1 and does not replace an earlier one: counts 3, none,
    // 1 give 1. If no result has a count, the answer stays -1, or 0 when SQLExecute found no row.
    for (;;) {
        SQLLEN n = -1;
        if (SQL_SUCCEEDED(driverManager().SQLRowCount(st.handle(), &n)) && n >= 0)
            affected = n;
        const SQLRETURN rc = driverManager().SQLMoreResults(st.handle());
        if (rc == SQL_NO_DATA)
            break;
        st.check(rc, u"The statement failed"_s);
    }
    // Reached after every result of the batch has been checked, so a failed USE does not change
    // lastUse. It looks at the statement as the caller wrote it, not at the translated one.
    const QString used = usedDatabase(sql);
    if (!used.isEmpty())
        d->lastUse = used;
    return affected;
}

void OdbcSession::beginTransaction()
{
    d->requireOpen();
    // The level is raised after the switch, so if that throws, the session still counts as having
    // no transaction.
    if (d->level == 0)
        d->setAutocommit(false);
    ++d->level;
}

void OdbcSession::commitTransaction()
{
    d->requireOpen();
    if (d->level == 0)
        throw DbError(
            u"The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION."_s, u"25000"_s, 3902);
    // Inner levels only count down; the outermost commit commits (a failed
    // commit leaves the transaction open for the caller's rollback).
    if (d->level == 1) {
        // After two begins, the first commit just lowers the level from 2 to 1, and the second
        // arrives here. Autocommit returns after the commit, so that statements outside a
        // transaction take effect on their own again.
        d->endTransaction(SQL_COMMIT);
        d->setAutocommit(true);
    }
    --d->level;
}

void OdbcSession::rollbackTransaction()
{
    d->requireOpen();
    if (d->level == 0)
        throw DbError(
            u"The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION."_s, u"25000"_s, 3903);
    // A rollback at any level rolls back everything.
    d->level = 0;
    // The level is already 0 at this point, so a commit still pending in an outer caller fails
    // with error 3902 instead of committing later work.
    try {
        d->endTransaction(SQL_ROLLBACK);
    } catch (...) {
        // Called directly and without a check, so that a second failure cannot replace the
        // rollback error being passed on.
        driverManager().SQLSetConnectAttr(
            d->dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), SQL_IS_UINTEGER);
        throw;
    }
    d->setAutocommit(true);
}

QString OdbcSession::currentDatabase() const
{
    // A closed session has no connection to ask, so the last known name is given.
    if (!d->connected)
        return d->lastUse;
    SQLWCHAR buffer[512] = {};
    SQLINTEGER length = 0;
    // The connection is asked first, since the database can change without a plain USE passing
    // through execute(). The length is in bytes; an error or an empty name leads back to lastUse.
    if (SQL_SUCCEEDED(driverManager().SQLGetConnectAttrW(
            d->dbc, SQL_ATTR_CURRENT_CATALOG, buffer, sizeof(buffer), &length))
        && length > 0) {
        const QString name = fromWide(buffer, std::min<qsizetype>(length / qsizetype(sizeof(SQLWCHAR)), 511));
        if (!name.isEmpty())
            return name;
    }
    return d->lastUse;
}

int OdbcSession::transactionLevel() const
{
    return d->level;
}

std::unique_ptr<Session> createOdbcSession()
{
    // The session is returned closed; open() must be called before any statement.
    return std::make_unique<OdbcSession>();
}

} // namespace plat::db
