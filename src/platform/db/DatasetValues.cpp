/*
 * Turns loose variants into the one form a field of each type holds, and shows, reads and orders
 * them in that form. A value enters through convert, or through normalize where a failure must not
 * stop the caller, and goes to a helper chosen by the field type. The helpers fall back on the
 * value's general text when its own type offers nothing more direct. Ordering does not require
 * converted input: it picks a comparison from the field type first and then from what the two
 * variants hold. No state is kept between calls beyond constants built once, namely the null value
 * and the date patterns.
 */
#include "platform/db/DatasetValues.h"

#include "platform/DateTime.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace plat::db::values {
namespace {

// Bool is left out on purpose: the conversions and compare treat it by a branch of its own.
bool isNumberType(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

bool isWholeNumberType(const QVariant &v)
{
    return isNumberType(v) && v.metaType().id() != QMetaType::Double && v.metaType().id() != QMetaType::Float;
}

QString timeText(const QTime &t)
{
    return t.toString(u"HH:mm:ss"_s);
}

QString dateTimeText(const QDateTime &dt)
{
    if (!dt.isValid())
        return QString();
    // The platform's 'c' format leaves out a time of exactly midnight.
    if (dt.time() == QTime(0, 0))
        return defaultDateText(dt.date());
    return defaultDateTimeText(dt);
}

QString genericText(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        return v.toBool() ? u"True"_s : u"False"_s;
    case QMetaType::Double:
    case QMetaType::Float:
        return floatToStr(v.toDouble());
    case QMetaType::QDateTime:
        return dateTimeText(v.toDateTime());
    case QMetaType::QDate:
        return defaultDateText(v.toDate());
    case QMetaType::QTime:
        return timeText(v.toTime());
    case QMetaType::QByteArray:
        return QString::fromUtf8(v.toByteArray());
    default:
        return v.toString();
    }
}

// "yyyy/m/d[ h:n[:s[.z]]]" with "/", "-" or "." between the date parts, or "T" before the time.
QDateTime parseDateTime(const QString &text, bool timeOnly)
{
    static const QRegularExpression dateRe(
        u"^\\s*(\\d{1,4})[/.-](\\d{1,2})[/.-](\\d{1,2})(?:[ T]+(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2})(?:\\.(\\d{1,3})\\d*)?)?)?\\s*$"_s);
    static const QRegularExpression timeRe(u"^\\s*(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?\\s*$"_s);
    // The flag permits a bare time but does not demand one: a text that is no time goes on to the
    // date pattern. A bare time is placed on the epoch day, so "14:30" becomes that day at
    // 14:30:00, the missing seconds reading as 0. A text shaped like a time but out of range, such
    // as "25:00", is invalid at once.
    if (timeOnly) {
        const auto m = timeRe.match(text);
        if (m.hasMatch()) {
            const QTime t(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
            return t.isValid() ? QDateTime(tdateEpoch(), t) : QDateTime();
        }
    }
    const auto m = dateRe.match(text);
    if (!m.hasMatch())
        return QDateTime();
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    QTime t(0, 0);
    if (!m.captured(4).isEmpty()) {
        // The fraction is padded on the right, since its digits are decimals and not a count: ".5"
        // becomes "500", or 500 ms, where a plain reading would give 5 ms. The pattern captures at
        // most three digits and skips the others, so ".1239" gives 123 ms.
        QString ms = m.captured(7);
        while (!ms.isEmpty() && ms.size() < 3)
            ms.append(u'0');
        t = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), ms.toInt());
    }
    if (!d.isValid() || !t.isValid())
        return QDateTime();
    return QDateTime(d, t);
}

[[noreturn]] void raiseConvert(const QString &message)
{
    throw ConvertError(message);
}

// The result is a qint64 for LargeInt and an int for the other integer types, the forms isStored
// expects. Empty text becomes null, and a number outside the range of the result raises
// ConvertError and is not wrapped.
QVariant toInteger(const QVariant &v, FieldType type)
{
    const bool large = type == FieldType::LargeInt;
    // The common cases read straight from the variant (a null one holds 0, as its conversion gives).
    const int id = v.metaType().id();
    if (id == QMetaType::Int) {
        const int n = *static_cast<const int *>(v.constData());
        return large ? QVariant(qint64(n)) : QVariant(n);
    }
    if (id == QMetaType::LongLong && large)
        return QVariant(*static_cast<const qlonglong *>(v.constData()));
    if (v.metaType().id() == QMetaType::QString) {
        const QString s = v.toString();
        if (s.isEmpty())
            return null();
        return large ? QVariant(strToInt64(s)) : QVariant(strToInt(s));
    }
    if (v.metaType().id() == QMetaType::Bool)
        return large ? QVariant(qint64(v.toBool() ? 1 : 0)) : QVariant(v.toBool() ? 1 : 0);
    if (isWholeNumberType(v)) {
        const qint64 n = v.toLongLong();
        // Tested on the 64-bit value, before the narrowing to int below could lose the high bits.
        if (!large && (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()))
            raiseConvert(u"'"_s + v.toString() + u"' is not a valid integer value"_s);
        return large ? QVariant(n) : QVariant(int(n));
    }
    if (isNumberType(v)) {
        // The platform's Round: halves to the even neighbour.
        const double r = std::nearbyint(v.toDouble());
        // The largest qint64 has no exact double and would round up to 2^63, which no longer fits.
        // The bounds for large values therefore stay a little inside the range, so that the cast
        // below is defined for whatever passes. NaN compares false with both bounds and is caught
        // by the isfinite test alone.
        const double lo = large ? -9.2e18 : std::numeric_limits<int>::min();
        const double hi = large ? 9.2e18 : std::numeric_limits<int>::max();
        if (!std::isfinite(r) || r < lo || r > hi)
            raiseConvert(u"'"_s + floatToStr(v.toDouble()) + u"' is not a valid integer value"_s);
        return large ? QVariant(qint64(r)) : QVariant(int(r));
    }
    // Whatever is left is read through its text. The new variant holds a string, so the second
    // call ends in the string branch and the recursion goes one level deep.
    return toInteger(QVariant(genericText(v)), type);
}

// Strings, booleans and numbers are settled before the date attempt, so a date text given to a
// float field is read as a number text and not as a date. A date or time variant becomes its
// TDateTime number.
QVariant toFloat(const QVariant &v)
{
    if (v.metaType().id() == QMetaType::QString) {
        const QString s = v.toString();
        if (s.isEmpty())
            return null();
        return QVariant(strToFloat(s));
    }
    if (v.metaType().id() == QMetaType::Bool)
        return QVariant(v.toBool() ? 1.0 : 0.0);
    if (isNumberType(v))
        return QVariant(v.toDouble());
    bool ok = false;
    const QDateTime dt = toDateTime(v, &ok);
    if (ok)
        return QVariant(toTDateTime(dt));
    return QVariant(strToFloat(genericText(v)));
}

QVariant toBoolean(const QVariant &v)
{
    if (v.metaType().id() == QMetaType::Bool)
        return v;
    if (isNumberType(v))
        return QVariant(v.toDouble() != 0.0);
    const QString s = genericText(v);
    // This must come before the prefix tests: every string starts with the empty one, so an empty
    // text would otherwise read as false.
    if (s.isEmpty())
        return null();
    // A leading part of "True" or "False", without regard to case.
    if (QStringLiteral("False").startsWith(s, Qt::CaseInsensitive))
        return QVariant(false);
    if (QStringLiteral("True").startsWith(s, Qt::CaseInsensitive))
        return QVariant(true);
    raiseConvert(u"'"_s + s + u"' is not a valid boolean value"_s);
}

// Blank text, spaces included, is null. Everything else is first read as a full date-time and then
// cut to the part the type holds: 2024-03-05 14:30 gives the day for Date, 14:30 for Time and both
// for DateTime.
QVariant toDateValue(const QVariant &v, FieldType type)
{
    if (v.metaType().id() == QMetaType::QString && v.toString().trimmed().isEmpty())
        return null();
    bool ok = false;
    const QDateTime dt = toDateTime(v, &ok);
    if (!ok) {
        const QString s = genericText(v);
        if (type == FieldType::Date)
            raiseConvert(u"'"_s + s + u"' is not a valid date"_s);
        if (type == FieldType::Time)
            raiseConvert(u"'"_s + s + u"' is not a valid time"_s);
        raiseConvert(u"'"_s + s + u"' is not a valid date and time"_s);
    }
    if (type == FieldType::Date)
        return QVariant(dt.date());
    if (type == FieldType::Time)
        return QVariant(dt.time());
    return QVariant(dt);
}

QString toText(const QVariant &v, FieldType type, int size)
{
    QString s = genericText(v);
    // Only the sized text types are cut; memos and Guid keep their full length. A size of 0 or
    // less means no limit, which is what normalize relies on.
    const bool sized
        = type == FieldType::String || type == FieldType::WideString || type == FieldType::FixedChar;
    if (sized && size > 0 && s.size() > size)
        s.truncate(size);
    return s;
}

int sign(double d)
{
    return d < 0 ? -1 : (d > 0 ? 1 : 0);
}

} // namespace

bool isNull(const QVariant &value)
{
    return !value.isValid() || value.isNull();
}

// A variant holding nullptr is the single form of null the conversions return. It is a valid
// variant with a type of its own, unlike an empty QVariant, and isStored tells the two apart by
// that type.
QVariant null()
{
    static const QVariant value = QVariant::fromValue(nullptr);
    return value;
}

bool isText(FieldType type)
{
    switch (type) {
    case FieldType::String:
    case FieldType::WideString:
    case FieldType::FixedChar:
    case FieldType::Memo:
    case FieldType::WideMemo:
    case FieldType::Guid:
        return true;
    default:
        return false;
    }
}

bool isInteger(FieldType type)
{
    return type == FieldType::SmallInt || type == FieldType::Integer || type == FieldType::LargeInt;
}

// Currency and BCD are held as double, just as Float is, so they are converted, shown and compared
// with double precision.
bool isFloat(FieldType type)
{
    return type == FieldType::Float || type == FieldType::Currency || type == FieldType::BCD;
}

bool isDateTime(FieldType type)
{
    return type == FieldType::Date || type == FieldType::Time || type == FieldType::DateTime;
}

QVariant convert(const QVariant &value, FieldType type, int size)
{
    // Nulls leave here, so the helpers below need not deal with them. An empty text is not null at
    // this point: it stays empty for a text type and becomes null for a number, boolean or date.
    if (isNull(value))
        return null();
    if (isText(type))
        return QVariant(toText(value, type, size));
    if (isInteger(type))
        return toInteger(value, type);
    if (isFloat(type))
        return toFloat(value);
    if (type == FieldType::Boolean)
        return toBoolean(value);
    if (isDateTime(type))
        return toDateValue(value, type);
    if (type == FieldType::Blob || type == FieldType::Bytes) {
        if (value.metaType().id() == QMetaType::QByteArray)
            return value;
        // Bytes made from a value of another type are the UTF-8 of its general text, the reverse
        // of how genericText reads a byte array.
        return QVariant(genericText(value).toUtf8());
    }
    // Unknown, Variant and the types not named above keep the value as it came.
    return value;
}

QVariant normalize(const QVariant &value, FieldType type)
{
    if (isNull(value))
        return null();
    try {
        // Size 0 turns off the cutting of texts, so a value longer than its field is kept whole. A
        // text such as "abc" for an Integer column fails to convert and is handed back as the
        // string it was.
        return convert(value, type, 0);
    } catch (const Error &) {
        return value;
    }
}

bool isStored(const QVariant &value, FieldType type)
{
    // Compares the variant's type with the one convert would produce, without converting anything.
    // The two must change together: a new result type in convert needs its match in the switch
    // below.
    const int id = value.metaType().id();
    if (id == QMetaType::Nullptr)
        return true;
    // A null string, date or byte array is not stored as such (QVariant::isNull, read directly).
    switch (id) {
    // An empty variant means null but is not in the stored form, as normalize would replace it
    // with null().
    case QMetaType::UnknownType:
        return false;
    case QMetaType::QString:
        if (static_cast<const QString *>(value.constData())->isNull())
            return false;
        break;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::Bool:
        break;
    default:
        if (value.isNull())
            return false;
    }
    switch (type) {
    case FieldType::String:
    case FieldType::WideString:
    case FieldType::FixedChar:
    case FieldType::Memo:
    case FieldType::WideMemo:
    case FieldType::Guid:
        return id == QMetaType::QString;
    case FieldType::SmallInt:
    case FieldType::Integer:
        return id == QMetaType::Int;
    case FieldType::LargeInt:
        return id == QMetaType::LongLong;
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::BCD:
        return id == QMetaType::Double;
    case FieldType::Boolean:
        return id == QMetaType::Bool;
    case FieldType::DateTime:
        return id == QMetaType::QDateTime;
    case FieldType::Date:
        return id == QMetaType::QDate;
    case FieldType::Time:
        return id == QMetaType::QTime;
    case FieldType::Blob:
    case FieldType::Bytes:
        return id == QMetaType::QByteArray;
    case FieldType::Unknown:
    case FieldType::Variant:
        return true;
    default:
        return false;
    }
}

// A string is returned before the type is looked at, so a value normalize could not convert is
// still shown as it was read.
QString text(const QVariant &value, FieldType type)
{
    if (value.metaType().id() == QMetaType::QString) // every type shows a string as it is
        return *static_cast<const QString *>(value.constData());
    if (isNull(value))
        return QString();
    if (type == FieldType::Boolean && value.metaType().id() != QMetaType::QString)
        return value.toBool() ? u"True"_s : u"False"_s;
    // Goes by the field and not the variant, so a whole number held in a float field gets the same
    // float text as a double.
    if (isFloat(type) && isNumberType(value))
        return floatToStr(value.toDouble());
    if (type == FieldType::Date && value.metaType().id() != QMetaType::QString)
        return defaultDateText(toDateTime(value).date());
    if (type == FieldType::Time && value.metaType().id() != QMetaType::QString)
        return timeText(toDateTime(value).time());
    return genericText(value);
}

QDateTime toDateTime(const QVariant &value, bool *ok)
{
    QDateTime dt;
    switch (value.metaType().id()) {
    case QMetaType::QDateTime:
        dt = value.toDateTime();
        break;
    case QMetaType::QDate:
        // A date alone counts as its midnight and a time alone as that time on the epoch day. Two
        // plain times therefore share a day and are ordered by the clock only.
        dt = QDateTime(value.toDate(), QTime(0, 0));
        break;
    case QMetaType::QTime:
        dt = QDateTime(tdateEpoch(), value.toTime());
        break;
    case QMetaType::QString:
        // Passing true lets a string be either a bare time or a date with an optional time.
        dt = parseDateTime(value.toString(), true);
        break;
    default:
        if (isNumberType(value))
            dt = fromTDateTime(value.toDouble());
        break;
    }
    if (ok)
        *ok = dt.isValid();
    return dt;
}

int compare(const QVariant &a, const QVariant &b, FieldType type)
{
    // Two integers or two strings as a field holds them (an index compares many).
    const int id = a.typeId();
    // The shortcut is taken only where it gives the same order as the general path. Integers in a
    // text field are excluded because they are ordered as texts: 10 comes before 9 there, since
    // "1" sorts before "9". Date fields are excluded because their strings and numbers must first
    // be read as dates.
    if (id == b.typeId() && !isDateTime(type)) {
        if (id == QMetaType::Int && !isText(type)) {
            const int x = *static_cast<const int *>(a.constData());
            const int y = *static_cast<const int *>(b.constData());
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        if (id == QMetaType::QString && isText(type)) {
            const auto &x = *static_cast<const QString *>(a.constData());
            const auto &y = *static_cast<const QString *>(b.constData());
            // A null string is left to the null rules below and not compared as an empty text.
            if (!x.isNull() && !y.isNull()) {
                const int c = QString::compare(x, y, Qt::CaseSensitive);
                return c < 0 ? -1 : (c > 0 ? 1 : 0);
            }
        }
    }
    const bool na = isNull(a);
    const bool nb = isNull(b);
    // Two nulls are equal, and a single null comes before any value.
    if (na || nb)
        return na == nb ? 0 : (na ? -1 : 1);
    if (isInteger(type) || type == FieldType::Boolean || isFloat(type)
        || (!isDateTime(type) && !isText(type) && isNumberType(a) && isNumberType(b))) {
        // Whole numbers are compared as 64-bit integers, since a double cannot tell
        // 9007199254740993 from 9007199254740992.
        if (isWholeNumberType(a) && isWholeNumberType(b)) {
            const qint64 x = a.toLongLong();
            const qint64 y = b.toLongLong();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        // One boolean is enough to compare both sides by truth, so true equals 5 and false comes
        // before true.
        if (a.metaType().id() == QMetaType::Bool || b.metaType().id() == QMetaType::Bool)
            return int(a.toBool()) - int(b.toBool());
        // The sign is taken from the difference as a double; cast to int, a difference of 0.4
        // would become 0 and make 1.4 equal 1.0.
        return sign(a.toDouble() - b.toDouble());
    }
    if (isDateTime(type)) {
        const QDateTime x = toDateTime(a);
        const QDateTime y = toDateTime(b);
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    // Compares what the field would show, with case counting: "B" (66) comes before "a" (97).
    const int c = QString::compare(text(a, type), text(b, type), Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Equality follows the field type, not the variant types: in a float field the integer 1 and the
// double 1.0 are the same. The write-back of a dataset uses this to leave unchanged columns out of
// its UPDATE, so a text that differs only in case does count as changed.
bool same(const QVariant &a, const QVariant &b, FieldType type)
{
    return compare(a, b, type) == 0;
}

} // namespace plat::db::values
