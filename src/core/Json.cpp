/*
 * Renders JSON values as text in two ways. literal, and quote and escape built on it, give JSON
 * syntax; valueText gives the plain text, with strings unquoted and numbers passed through
 * numberText.
 */
#include "core/Json.h"

#include "platform/NumberText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

using namespace Qt::StringLiterals;

namespace json {

namespace {

QString numberText(double d, Numbers numbers)
{
    if (numbers == Numbers::FloatToStr)
        return plat::floatToStr(d);
    // The range test must precede the cast, which is undefined outside qint64; 2^63 itself no
    // longer fits, hence "<". Whole numbers keep all their digits: 1234567890123456 would
    // otherwise become 1.23456789012346e+15 at 15 digits.
    if (d >= -0x1p63 && d < 0x1p63 && d == std::trunc(d))
        return QString::number(qint64(d));
    // With 17 digits 0.1 reads "0.10000000000000001", with 15 "0.1".
    return QString::number(d, 'g', numbers == Numbers::Digits17 ? 17 : 15);
}

} // namespace

QString literal(const QJsonValue &value)
{
    // Qt writes a document, not a bare value: the value is cut out of a one-item array.
    const QByteArray array = QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact);
    // Compact output has no padding, so dropping the first and last byte removes just the
    // brackets.
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

QString quote(const QString &text)
{
    return literal(QJsonValue(text));
}

QString escape(const QString &text)
{
    const QString quoted = quote(text);
    // Only the outer quotes go; inner ones stay escaped, so a"b gives a\"b.
    return quoted.mid(1, quoted.size() - 2);
}

QString valueText(const QJsonValue &value, const TextOptions &options)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? u"true"_s : u"false"_s;
    case QJsonValue::Double:
        return numberText(value.toDouble(), options.numbers);
    case QJsonValue::Null:
        return options.null == Null::Literal ? u"null"_s : QString();
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    default:
        return QString();
    }
}

} // namespace json
