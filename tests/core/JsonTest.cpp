/*
 * Checks how JSON values become text. quote, escape and literal produce JSON source, while
 * valueText produces plain text under a pair of options that picks the number form and the text
 * for null. The first test holds the three writers against one table; the other two run valueText
 * over numbers and then over the remaining kinds of value.
 */
#include "core/Json.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

TEST(Json, QuoteEscapesAsTheJsonWriter)
{
    // The quote, the backslash and control characters below 0x20 are escaped; the slash, 0x7f and
    // non-ASCII text pass through as they are.
    struct Case {
        QString text, quoted;
    } cases[] = {
        { QString(), u"\"\""_s },
        { u"a\"b\\c/d"_s, u"\"a\\\"b\\\\c/d\""_s },
        { u"\b\f\n\r\t"_s, u"\"\\b\\f\\n\\r\\t\""_s },
        { u"\x01\x1f\x7f"_s, u"\"\\u0001\\u001f\x7f\""_s },
        { u"é 發票 😀"_s, u"\"é 發票 😀\""_s },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(json::quote(c.text), c.quoted);
        // escape gives the same text without the two outer quotes, so for the empty text the
        // expected part is mid(1, 0).
        EXPECT_EQ(json::escape(c.text), c.quoted.mid(1, c.quoted.size() - 2));
        EXPECT_EQ(json::literal(c.text), c.quoted);
    }
    EXPECT_EQ(json::literal(QJsonValue(QJsonValue::Null)), u"null"_s);
    EXPECT_EQ(json::literal(true), u"true"_s);
    EXPECT_EQ(json::literal(2.5), u"2.5"_s);
}

TEST(Json, NumbersReadAsTextByTheChosenForm)
{
    // At 15 digits 0.1 + 0.2 reads 0.3, while 17 digits show the stored double. FloatToStr turns
    // to an exponent at 1e15, where the other forms still write the whole number. -2^63 fits a
    // signed 64-bit integer, but 2^63 is one past its largest value and falls back to the digit
    // form.
    struct Case {
        double value;
        QString floatToStr, digits15, digits17;
    } cases[] = {
        { 42, u"42"_s, u"42"_s, u"42"_s },
        { 0.1 + 0.2, u"0.3"_s, u"0.3"_s, u"0.30000000000000004"_s },
        { 123456789012345.67, u"123456789012346"_s, u"123456789012346"_s, u"123456789012345.67"_s },
        { 1e15, u"1E15"_s, u"1000000000000000"_s, u"1000000000000000"_s },
        { 1e-5, u"1E-5"_s, u"1e-05"_s, u"1.0000000000000001e-05"_s },
        // The integer form stops at the 64-bit range.
        { -0x1p63, u"-9.22337203685478E18"_s, u"-9223372036854775808"_s, u"-9223372036854775808"_s },
        { 0x1p63, u"9.22337203685478E18"_s, u"9.22337203685478e+18"_s, u"9.2233720368547758e+18"_s },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(json::valueText(c.value, { json::Numbers::FloatToStr, json::Null::Empty }), c.floatToStr);
        EXPECT_EQ(json::valueText(c.value, { json::Numbers::Digits15, json::Null::Empty }), c.digits15);
        EXPECT_EQ(json::valueText(c.value, { json::Numbers::Digits17, json::Null::Empty }), c.digits17);
    }
}

TEST(Json, OtherValuesReadAsText)
{
    // The null option concerns a value that is itself null: Undefined stays empty under Literal,
    // and a null inside an array is written as null even under Empty.
    const json::TextOptions empty { json::Numbers::Digits15, json::Null::Empty };
    const json::TextOptions literal { json::Numbers::Digits15, json::Null::Literal };
    EXPECT_EQ(json::valueText(QJsonValue(QJsonValue::Null), empty), QString());
    EXPECT_EQ(json::valueText(QJsonValue(QJsonValue::Null), literal), u"null"_s);
    EXPECT_EQ(json::valueText(QJsonValue(QJsonValue::Undefined), literal), QString());
    EXPECT_EQ(json::valueText(u"a\"b 發票"_s, empty), u"a\"b 發票"_s);
    EXPECT_EQ(json::valueText(false, empty), u"false"_s);
    EXPECT_EQ(json::valueText(QJsonArray { 1, u"x"_s, QJsonValue() }, empty), u"[1,\"x\",null]"_s);
    EXPECT_EQ(json::valueText(QJsonObject { { u"k"_s, 1.5 } }, empty), u"{\"k\":1.5}"_s);
}
