// CONVERT/CAST and the date functions. Date and time values are texts
// "yyyy-MM-dd hh:mm:ss.zzz"; GETDATE reads the program's clock. Arithmetic
// runs in UTC so no daylight-saving shift ever moves a wall-clock value.
#include "platform/Clock.h"
#include "platform/db/tsql/FunctionValues.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace plat::db::tsql::fn {

namespace {

const QDate baseDate(1900, 1, 1);

QString canonical(const QDateTime &dt)
{
    return dt.date().toString(u"yyyy-MM-dd"_s) % u' ' % dt.time().toString(u"hh:mm:ss.zzz"_s);
}

bool allDigits(QStringView s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

int twoDigitYear(int yy)
{
    return yy < 50 ? 2000 + yy : 1900 + yy;
}

// Dates written d/m/y under these styles, m/d/y under the others.
bool dayFirst(int style)
{
    return style == 3 || style == 4 || style == 5 || (style >= 103 && style <= 105);
}

std::optional<QDate> parseDate(QStringView s, int style)
{
    if (allDigits(s) && s.size() == 8)
        return QDate(s.left(4).toInt(), s.mid(4, 2).toInt(), s.mid(6, 2).toInt());
    if (allDigits(s) && s.size() == 6)
        return QDate(twoDigitYear(s.left(2).toInt()), s.mid(2, 2).toInt(), s.mid(4, 2).toInt());
    QChar sep;
    for (QChar c : s) {
        if (c == u'-' || c == u'/' || c == u'.') {
            sep = c;
            break;
        }
    }
    if (sep.isNull())
        return std::nullopt;
    const QList<QStringView> f = s.split(sep);
    if (f.size() != 3 || !allDigits(f[0]) || !allDigits(f[1]) || !allDigits(f[2]))
        return std::nullopt;
    if (f[0].size() == 4)
        return QDate(f[0].toInt(), f[1].toInt(), f[2].toInt());
    const int year = f[2].size() == 4 ? f[2].toInt() : twoDigitYear(f[2].toInt());
    if (dayFirst(style))
        return QDate(year, f[1].toInt(), f[0].toInt());
    return QDate(year, f[0].toInt(), f[1].toInt());
}

std::optional<QTime> parseTime(QStringView s)
{
    int pm = -1;
    if (s.endsWith(u"AM", Qt::CaseInsensitive) || s.endsWith(u"PM", Qt::CaseInsensitive)) {
        pm = s.endsWith(u"PM", Qt::CaseInsensitive) ? 1 : 0;
        s = s.chopped(2).trimmed();
    }
    QStringView fraction;
    const qsizetype dot = s.indexOf(u'.');
    if (dot >= 0) {
        fraction = s.mid(dot + 1);
        s = s.left(dot);
    }
    const QList<QStringView> f = s.split(u':');
    if (f.size() < 2 || f.size() > 4)
        return std::nullopt;
    for (QStringView part : f) {
        if (!allDigits(part))
            return std::nullopt;
    }
    int hour = f[0].toInt();
    if (pm == 1 && hour < 12)
        hour += 12;
    else if (pm == 0 && hour == 12)
        hour = 0;
    int msec = 0;
    if (f.size() == 4) // hh:mm:ss:mmm
        msec = f[3].left(3).toInt();
    if (!fraction.isEmpty()) {
        if (!allDigits(fraction))
            return std::nullopt;
        msec = fraction.left(3).toString().leftJustified(3, u'0').toInt();
    }
    const QTime t(hour, f[1].toInt(), f.size() > 2 ? f[2].toInt() : 0, msec);
    return t.isValid() ? std::optional<QTime>(t) : std::nullopt;
}

std::optional<QDateTime> parseDateTimeText(const QString &text, int style)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QDateTime(baseDate, QTime(0, 0), Qt::UTC);
    qsizetype split = t.indexOf(u' ');
    if (split < 0 && t.size() > 10 && t.at(10) == u'T')
        split = 10;
    QStringView datePart = QStringView(t);
    QStringView timePart;
    if (split >= 0) {
        datePart = QStringView(t).left(split);
        timePart = QStringView(t).mid(split + 1).trimmed();
    } else if (t.contains(u':')) {
        datePart = QStringView();
        timePart = QStringView(t);
    }
    QDate date = baseDate;
    if (!datePart.isEmpty()) {
        const auto d = parseDate(datePart, style);
        if (!d || !d->isValid())
            return std::nullopt;
        date = *d;
    }
    QTime time(0, 0);
    if (!timePart.isEmpty()) {
        const auto tm = parseTime(timePart);
        if (!tm)
            return std::nullopt;
        time = *tm;
    }
    return QDateTime(date, time, Qt::UTC);
}

// A date value: a text in one of T-SQL's formats or a number of days since 1900-01-01.
std::optional<QDateTime> dateTimeOf(sqlite3_value *v, int style = -1)
{
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        const double days = sqlite3_value_double(v);
        if (!std::isfinite(days) || std::fabs(days) > 3000000)
            return std::nullopt;
        const double whole = std::floor(days);
        const qint64 msecs = qint64(std::llround((days - whole) * 86400000.0));
        return QDateTime(baseDate.addDays(qint64(whole)), QTime(0, 0), Qt::UTC).addMSecs(msecs);
    }
    if (type == SQLITE_TEXT)
        return parseDateTimeText(textOf(v), style);
    return std::nullopt;
}

const char *dateError = "Conversion failed when converting date and/or time from character string.";

// "yyyy-MM-dd..." as the date functions write it: the only texts CONVERT
// formats by a date style.
bool looksLikeDateTime(const QString &s)
{
    if (s.size() < 10 || s.at(4) != u'-' || s.at(7) != u'-')
        return false;
    if (!allDigits(QStringView(s).left(4)) || !allDigits(QStringView(s).mid(5, 2))
        || !allDigits(QStringView(s).mid(8, 2)))
        return false;
    return s.size() == 10 || s.at(10) == u' ' || s.at(10) == u'T';
}

std::optional<QString> formatStyle(const QDateTime &dt, int style)
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    const bool century = style >= 100;
    const QString y = century ? d.toString(u"yyyy"_s) : d.toString(u"yy"_s);
    const QString m = d.toString(u"MM"_s);
    const QString dd = d.toString(u"dd"_s);
    switch (style) {
    case 0:
    case 100: {
        static const char *const months[]
            = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
        const int h12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
        return QString::fromLatin1(months[d.month() - 1]) % u' ' % QString::number(d.day()).rightJustified(2)
            % u' ' % d.toString(u"yyyy"_s) % u' ' % QString::number(h12).rightJustified(2) % u':'
            % t.toString(u"mm"_s) % (t.hour() < 12 ? u"AM"_s : u"PM"_s);
    }
    case 1:
    case 101:
        return m % u'/' % dd % u'/' % y;
    case 2:
    case 102:
        return y % u'.' % m % u'.' % dd;
    case 3:
    case 103:
        return dd % u'/' % m % u'/' % y;
    case 4:
    case 104:
        return dd % u'.' % m % u'.' % y;
    case 5:
    case 105:
        return dd % u'-' % m % u'-' % y;
    case 10:
    case 110:
        return m % u'-' % dd % u'-' % y;
    case 11:
    case 111:
        return y % u'/' % m % u'/' % dd;
    case 12:
    case 112:
        return y % m % dd;
    case 8:
    case 24:
    case 108:
        return t.toString(u"hh:mm:ss"_s);
    case 14:
    case 114:
        return t.toString(u"hh:mm:ss:zzz"_s);
    case 20:
    case 120:
        return d.toString(u"yyyy-MM-dd"_s) % u' ' % t.toString(u"hh:mm:ss"_s);
    case 21:
    case 25:
    case 121:
        return canonical(dt);
    case 23:
        return d.toString(u"yyyy-MM-dd"_s);
    case 126:
        return d.toString(u"yyyy-MM-dd"_s) % u'T' % t.toString(t.msec() ? u"hh:mm:ss.zzz"_s : u"hh:mm:ss"_s);
    default:
        return std::nullopt;
    }
}

void toInteger(sqlite3_context *c, sqlite3_value *v, const QString &type, qint64 min, qint64 max)
{
    const QString name = type == u"INTEGER" ? u"int"_s : type.toLower();
    const QString overflow = u"Arithmetic overflow error converting expression to data type "_s % name % u'.';
    qint64 value = 0;
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        value = sqlite3_value_int64(v);
        break;
    case SQLITE_FLOAT: {
        const double d = std::trunc(sqlite3_value_double(v));
        if (!(d >= double(min) && d <= double(max)))
            return setError(c, overflow);
        value = qint64(d);
        break;
    }
    case SQLITE_TEXT: {
        const QString text = textOf(v);
        const auto n = text.trimmed().isEmpty() ? std::optional<qint64>(0) : parseInteger(text);
        if (!n)
            return setError(c,
                u"Conversion failed when converting the varchar value '"_s % text % u"' to data type "_s
                    % name % u'.');
        value = *n;
        break;
    }
    default:
        return setError(c, u"Explicit conversion to data type "_s % name % u" is not allowed."_s);
    }
    if (value < min || value > max)
        return setError(c, overflow);
    sqlite3_result_int64(c, value);
}

std::optional<double> numberOf(sqlite3_value *v, bool emptyIsZero)
{
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
        return sqlite3_value_double(v);
    if (type != SQLITE_TEXT)
        return std::nullopt;
    const QString text = textOf(v);
    if (emptyIsZero && text.trimmed().isEmpty())
        return 0.0;
    return parseNumber(text);
}

void toDecimal(sqlite3_context *c, sqlite3_value *v, int precision, int scale)
{
    const auto d = numberOf(v, false);
    if (!d)
        return setError(c, u"Error converting data type varchar to numeric."_s);
    const double rounded = roundDecimal(*d, scale);
    if (!fitsNumeric(rounded, precision, scale))
        return setError(c, u"Arithmetic overflow error converting expression to data type numeric."_s);
    if (scale == 0 && std::fabs(rounded) < 9.0e18)
        return sqlite3_result_int64(c, qint64(rounded));
    sqlite3_result_double(c, rounded);
}

// qn_num(value, precision, scale): the value a numeric(precision, scale)
// column stores, rounded to its scale; beyond its precision the statement
// fails. A text that is no number and a blob stay as they are.
void storedNumeric(sqlite3_context *c, int, sqlite3_value **v)
{
    const int precision = sqlite3_value_int(v[1]);
    const int scale = sqlite3_value_int(v[2]);
    double value = 0;
    switch (sqlite3_value_type(v[0])) {
    case SQLITE_INTEGER:
        if (!fitsNumeric(double(sqlite3_value_int64(v[0])), precision, scale))
            return sqlite3_result_error(c, numericOverflowMessage(), -1);
        return sqlite3_result_value(c, v[0]);
    case SQLITE_FLOAT:
        value = sqlite3_value_double(v[0]);
        break;
    case SQLITE_TEXT: {
        // Numbers written as their text (the source values of the stock updaters) mostly are plain.
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(v[0]));
        if (const auto plain = text ? plainDecimal(text, sqlite3_value_bytes(v[0])) : std::nullopt)
            value = *plain;
        else if (const auto number = parseNumber(textOf(v[0])))
            value = *number;
        else
            return sqlite3_result_value(c, v[0]);
        break;
    }
    default:
        return sqlite3_result_value(c, v[0]);
    }
    const double rounded = roundDecimal(value, scale);
    if (!fitsNumeric(rounded, precision, scale))
        return sqlite3_result_error(c, numericOverflowMessage(), -1);
    sqlite3_result_double(c, rounded);
}

void toBit(sqlite3_context *c, sqlite3_value *v)
{
    const QString text = textOf(v).trimmed();
    if (text.compare(u"TRUE"_s, Qt::CaseInsensitive) == 0)
        return sqlite3_result_int(c, 1);
    if (text.compare(u"FALSE"_s, Qt::CaseInsensitive) == 0)
        return sqlite3_result_int(c, 0);
    const auto d = numberOf(v, true);
    if (!d)
        return setError(c,
            u"Conversion failed when converting the varchar value '"_s % textOf(v)
                % u"' to data type bit."_s);
    sqlite3_result_int(c, *d != 0 ? 1 : 0);
}

// A float as SQL Server converts it to text: style 0 at most 6 significant
// digits, 1 eight and 2 sixteen in scientific notation; exponents of three digits.
QString floatText(double value, int style)
{
    QByteArray s;
    if (style == 1)
        s = QByteArray::number(value, 'e', 7);
    else if (style == 2)
        s = QByteArray::number(value, 'e', 15);
    else
        s = QString::asprintf("%.6g", value).toLatin1();
    const qsizetype e = s.indexOf('e');
    if (e >= 0) {
        QByteArray exponent = s.mid(e + 2);
        while (exponent.size() < 3)
            exponent.prepend('0');
        s = s.left(e + 2) + exponent;
    }
    return QString::fromLatin1(s);
}

void toText(
    sqlite3_context *c, sqlite3_value *v, const QString &type, int length, int style, bool real = false)
{
    QString out = textOf(v);
    if (real && (sqlite3_value_type(v) == SQLITE_FLOAT || sqlite3_value_type(v) == SQLITE_INTEGER))
        out = floatText(sqlite3_value_double(v), style);
    if (style >= 0 && sqlite3_value_type(v) == SQLITE_TEXT && looksLikeDateTime(out)) {
        const auto dt = parseDateTimeText(out, -1);
        if (!dt)
            return setError(c, QString::fromLatin1(dateError));
        const auto formatted = formatStyle(*dt, style);
        if (!formatted)
            return setError(c,
                QString::number(style)
                    % u" is not a valid style number when converting from datetime to a character string."_s);
        out = *formatted;
    }
    const bool unlimited = length == 0 || type == u"TEXT" || type == u"NTEXT";
    const int size = length < 0 ? 30 : length;
    if (!unlimited && out.size() > size) {
        if (sqlite3_value_type(v) == SQLITE_INTEGER)
            out = u"*"_s;
        else if (sqlite3_value_type(v) == SQLITE_FLOAT)
            return setError(c, u"Arithmetic overflow error converting numeric to data type varchar."_s);
        else
            out.truncate(size);
    }
    if (!unlimited && (type == u"CHAR" || type == u"NCHAR"))
        out = out.leftJustified(size, u' ');
    setText(c, out);
}

// TIME(p): fractional seconds rounded to p digits (milliseconds kept, the
// rest written as zeros); TIME without p keeps milliseconds.
QString timeText(const QTime &time, int precision)
{
    if (precision < 0)
        return time.toString(u"hh:mm:ss.zzz"_s);
    const int digits = qMin(precision, 3);
    int unit = 1;
    for (int k = digits; k < 3; ++k)
        unit *= 10;
    const int msecs = time.msecsSinceStartOfDay();
    const int rounded = (msecs + unit / 2) / unit * unit % 86400000;
    const QTime t = QTime::fromMSecsSinceStartOfDay(rounded);
    QString out = t.toString(u"hh:mm:ss"_s);
    if (precision > 0)
        out += u'.' % t.toString(u"zzz"_s).left(digits) % QString(precision - digits, u'0');
    return out;
}

void toDateTime(sqlite3_context *c, sqlite3_value *v, const QString &type, int length, int style)
{
    const auto dt = dateTimeOf(v, style);
    if (!dt || !dt->isValid())
        return setError(c, QString::fromLatin1(dateError));
    if (type == u"DATE")
        return setText(c, dt->date().toString(u"yyyy-MM-dd"_s));
    if (type == u"TIME")
        return setText(c, timeText(dt->time(), length));
    if (type == u"SMALLDATETIME") {
        const QDateTime minute = dt->addSecs(30);
        return setText(c,
            canonical(
                QDateTime(minute.date(), QTime(minute.time().hour(), minute.time().minute()), Qt::UTC)));
    }
    setText(c, canonical(*dt));
}

// qn_convert(type, length, scale, value, style[, value is a float])
void convert(sqlite3_context *c, int n, sqlite3_value **v)
{
    sqlite3_value *value = v[3];
    if (isNull(value))
        return sqlite3_result_null(c);
    const QString type = textOf(v[0]);
    const int length = isNull(v[1]) ? -1 : sqlite3_value_int(v[1]);
    const int scale = isNull(v[2]) ? -1 : sqlite3_value_int(v[2]);
    const int style = isNull(v[4]) ? -1 : sqlite3_value_int(v[4]);
    if (type == u"INT" || type == u"INTEGER")
        return toInteger(
            c, value, type, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
    if (type == u"BIGINT")
        return toInteger(
            c, value, type, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
    if (type == u"SMALLINT")
        return toInteger(c, value, type, -32768, 32767);
    if (type == u"TINYINT")
        return toInteger(c, value, type, 0, 255);
    if (type == u"BIT")
        return toBit(c, value);
    if (type == u"DECIMAL" || type == u"DEC" || type == u"NUMERIC")
        return toDecimal(c, value, length < 0 ? 18 : length, scale < 0 ? 0 : scale);
    if (type == u"MONEY" || type == u"SMALLMONEY")
        return toDecimal(c, value, type == u"MONEY" ? 19 : 10, 4);
    if (type == u"FLOAT" || type == u"REAL") {
        const auto d = numberOf(value, true);
        if (!d)
            return setError(c, u"Error converting data type varchar to float."_s);
        return sqlite3_result_double(c, *d);
    }
    if (type == u"CHAR" || type == u"VARCHAR" || type == u"NCHAR" || type == u"NVARCHAR" || type == u"TEXT"
        || type == u"NTEXT")
        return toText(c, value, type, length, style, n > 5);
    return toDateTime(c, value, type, length, style);
}

// a - b: two date-times give their difference as a date-time counted from
// 1900-01-01 (as SQL Server's datetime subtraction does), a date-time minus
// a number goes back that many days, numbers subtract as numbers and a text
// meeting a number is converted to it.
void minus(sqlite3_context *c, int, sqlite3_value **v)
{
    sqlite3_value *a = v[0];
    sqlite3_value *b = v[1];
    if (isNull(a) || isNull(b))
        return sqlite3_result_null(c);
    const int ta = sqlite3_value_type(a);
    const int tb = sqlite3_value_type(b);
    const bool dateA = ta == SQLITE_TEXT && looksLikeDateTime(textOf(a));
    const bool dateB = tb == SQLITE_TEXT && looksLikeDateTime(textOf(b));
    if (dateA) {
        const auto x = parseDateTimeText(textOf(a), -1);
        if (!x)
            return setError(c, QString::fromLatin1(dateError));
        qint64 msecs = 0;
        if (dateB) {
            const auto y = parseDateTimeText(textOf(b), -1);
            if (!y)
                return setError(c, QString::fromLatin1(dateError));
            msecs = y->msecsTo(*x);
            return setText(c, canonical(QDateTime(baseDate, QTime(0, 0), Qt::UTC).addMSecs(msecs)));
        }
        const auto days = numberOf(b, true);
        if (!days)
            return setError(c, QString::fromLatin1(dateError));
        msecs = qint64(std::llround(*days * 86400000.0));
        return setText(c, canonical(x->addMSecs(-msecs)));
    }
    const bool numA = ta == SQLITE_INTEGER || ta == SQLITE_FLOAT;
    const bool numB = tb == SQLITE_INTEGER || tb == SQLITE_FLOAT;
    if (!numA && !numB)
        return setError(c, u"Operand data type varchar is invalid for subtract operator."_s);
    const auto integerOf = [](sqlite3_value *x) -> std::optional<qint64> {
        if (sqlite3_value_type(x) == SQLITE_INTEGER)
            return sqlite3_value_int64(x);
        if (sqlite3_value_type(x) == SQLITE_TEXT) {
            const QString t = textOf(x);
            return t.trimmed().isEmpty() ? std::optional<qint64>(0) : parseInteger(t);
        }
        return std::nullopt;
    };
    const auto ia = integerOf(a);
    const auto ib = integerOf(b);
    if (ia && ib && (ta == SQLITE_INTEGER || tb == SQLITE_INTEGER)) {
        qint64 out = 0;
        if (qSubOverflow(*ia, *ib, &out))
            return setError(c, u"Arithmetic overflow error converting expression to data type bigint."_s);
        return sqlite3_result_int64(c, out);
    }
    const auto x = numberOf(a, true);
    const auto y = numberOf(b, true);
    if (!x || !y) {
        const QString text = textOf(x ? b : a);
        return setError(c,
            u"Conversion failed when converting the varchar value '"_s % text % u"' to data type "_s
                % ((ta == SQLITE_INTEGER || tb == SQLITE_INTEGER) ? u"int."_s : u"float."_s));
    }
    sqlite3_result_double(c, decimalSum(*x, -*y));
}

void getdate(sqlite3_context *c, int, sqlite3_value **)
{
    setText(c, canonical(plat::now()));
}

// Weeks start on Sunday (SET DATEFIRST 7).
QDate weekStart(const QDate &d)
{
    return d.addDays(-(d.dayOfWeek() % 7));
}

qint64 datePart(const QString &part, const QDateTime &dt)
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    if (part == u"year")
        return d.year();
    if (part == u"quarter")
        return (d.month() - 1) / 3 + 1;
    if (part == u"month")
        return d.month();
    if (part == u"dayofyear")
        return d.dayOfYear();
    if (part == u"day")
        return d.day();
    if (part == u"week")
        return weekStart(QDate(d.year(), 1, 1)).daysTo(d) / 7 + 1;
    if (part == u"weekday")
        return d.dayOfWeek() % 7 + 1;
    if (part == u"hour")
        return t.hour();
    if (part == u"minute")
        return t.minute();
    if (part == u"second")
        return t.second();
    return t.msec();
}

void datepart(sqlite3_context *c, int, sqlite3_value **v)
{
    if (isNull(v[1]))
        return sqlite3_result_null(c);
    const auto dt = dateTimeOf(v[1]);
    if (!dt)
        return setError(c, QString::fromLatin1(dateError));
    sqlite3_result_int64(c, datePart(textOf(v[0]), *dt));
}

void datename(sqlite3_context *c, int, sqlite3_value **v)
{
    static const char *const months[] = { "January", "February", "March", "April", "May", "June", "July",
        "August", "September", "October", "November", "December" };
    static const char *const days[]
        = { "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday" };
    if (isNull(v[1]))
        return sqlite3_result_null(c);
    const auto dt = dateTimeOf(v[1]);
    if (!dt)
        return setError(c, QString::fromLatin1(dateError));
    const QString part = textOf(v[0]);
    if (part == u"month")
        return setText(c, QString::fromLatin1(months[dt->date().month() - 1]));
    if (part == u"weekday")
        return setText(c, QString::fromLatin1(days[dt->date().dayOfWeek() - 1]));
    setText(c, QString::number(datePart(part, *dt)));
}

void dateadd(sqlite3_context *c, int, sqlite3_value **v)
{
    if (isNull(v[1]) || isNull(v[2]))
        return sqlite3_result_null(c);
    const auto dt = dateTimeOf(v[2]);
    if (!dt)
        return setError(c, QString::fromLatin1(dateError));
    const QString part = textOf(v[0]);
    const qint64 n = sqlite3_value_int64(v[1]);
    QDateTime out;
    if (part == u"year")
        out = dt->addYears(int(n));
    else if (part == u"quarter")
        out = dt->addMonths(int(n * 3));
    else if (part == u"month")
        out = dt->addMonths(int(n));
    else if (part == u"week")
        out = dt->addDays(n * 7);
    else if (part == u"day" || part == u"dayofyear" || part == u"weekday")
        out = dt->addDays(n);
    else if (part == u"hour")
        out = dt->addSecs(n * 3600);
    else if (part == u"minute")
        out = dt->addSecs(n * 60);
    else if (part == u"second")
        out = dt->addSecs(n);
    else
        out = dt->addMSecs(n);
    if (!out.isValid() || out.date().year() < 1753 || out.date().year() > 9999)
        return setError(c, u"Adding a value to a 'datetime' column caused an overflow."_s);
    setText(c, canonical(out));
}

// Boundaries of the part crossed from a to b.
void datediff(sqlite3_context *c, int, sqlite3_value **v)
{
    if (isNull(v[1]) || isNull(v[2]))
        return sqlite3_result_null(c);
    const auto a = dateTimeOf(v[1]);
    const auto b = dateTimeOf(v[2]);
    if (!a || !b)
        return setError(c, QString::fromLatin1(dateError));
    const QString part = textOf(v[0]);
    const QDate da = a->date();
    const QDate db = b->date();
    const qint64 days = da.daysTo(db);
    qint64 out = 0;
    if (part == u"year")
        out = db.year() - da.year();
    else if (part == u"quarter")
        out = (db.year() * 4 + (db.month() - 1) / 3) - (da.year() * 4 + (da.month() - 1) / 3);
    else if (part == u"month")
        out = (db.year() * 12 + db.month()) - (da.year() * 12 + da.month());
    else if (part == u"week")
        out = weekStart(da).daysTo(weekStart(db)) / 7;
    else if (part == u"day" || part == u"dayofyear" || part == u"weekday")
        out = days;
    else if (part == u"hour")
        out = days * 24 + b->time().hour() - a->time().hour();
    else if (part == u"minute")
        out = (days * 24 + b->time().hour() - a->time().hour()) * 60 + b->time().minute()
            - a->time().minute();
    else if (part == u"second")
        out = days * 86400 + a->time().secsTo(b->time());
    else
        out = days * 86400000 + a->time().msecsTo(b->time());
    sqlite3_result_int64(c, out);
}

} // namespace

void registerConvertFunctions(sqlite3 *db)
{
    add(db, "qn_convert", 5, &convert);
    add(db, "qn_convert", 6, &convert);
    add(db, "qn_minus", 2, &minus);
    add(db, "qn_getdate", 0, &getdate, false);
    add(db, "qn_datepart", 2, &datepart);
    add(db, "qn_datename", 2, &datename);
    add(db, "qn_dateadd", 3, &dateadd);
    add(db, "qn_datediff", 3, &datediff);
    add(db, "qn_num", 3, &storedNumeric);
}

} // namespace plat::db::tsql::fn
