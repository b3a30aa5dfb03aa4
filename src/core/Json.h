// JSON text as the system writes and reads it: string literals escaped by Qt's
// JSON writer, and the text a JSON value stands for where a value is read as text.
#pragma once
#include "qn_export.h"

#include <QJsonValue>
#include <QString>

namespace json {

// How a number reads as text.
enum class Numbers {
    FloatToStr, // the platform's FloatToStr: 15 significant digits, "1E20" past 15 integer digits
    Digits15, // whole numbers of the 64-bit range as integers, others in general form, 15 digits
    Digits17, // the same with 17 digits, so the value reads back unchanged
};

// How null reads as text.
enum class Null {
    Empty,
    Literal, // "null"
};

struct TextOptions {
    Numbers numbers;
    Null null;
};

// The text as a JSON string literal, quotes included.
QN_CORE_EXPORT QString quote(const QString &text);
// The same without the quotes.
QN_CORE_EXPORT QString escape(const QString &text);
// The compact JSON text of one value.
QN_CORE_EXPORT QString literal(const QJsonValue &value);
// The text a value stands for: a string as it is, "true"/"false", a number and null
// by the options, an array or object as compact JSON; an undefined value is empty.
QN_CORE_EXPORT QString valueText(const QJsonValue &value, const TextOptions &options);

} // namespace json
