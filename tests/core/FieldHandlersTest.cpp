/*
 * Runs the field text handlers in both directions: display handlers turn a stored value into text,
 * entry handlers turn typed text into a stored value or raise ConvertError. Time validation and
 * the float read and write helpers are checked as well. Each test builds one Row, walks a table of
 * cases through its fields and compares the shown text or the value left in the field. Dataset
 * state matters: put edits and posts, so what follows it meets a browsing record, while the entry
 * tests open an edit first and stay in it.
 */
#include "core/FieldHandlers.h"
#include "support/TestSupport.h"

#include "platform/Errors.h"

#include <gtest/gtest.h>

using plat::db::FieldType;

namespace {

// One record with a text field T, a float field F and a string field S.
struct Row {
    // The fields are added before createDataSet, which builds the dataset from them; append and
    // post then leave a single browsing record for put to edit.
    Row()
    {
        ds.addField(u"T"_s, FieldType::String, 6);
        ds.addField(u"F"_s, FieldType::Float);
        ds.addField(u"S"_s, FieldType::String, 20);
        ds.createDataSet();
        ds.append();
        ds.post();
    }
    TField &t() { return ds.fieldByName(u"T"_s); }
    TField &f() { return ds.fieldByName(u"F"_s); }
    TField &s() { return ds.fieldByName(u"S"_s); }
    void put(TField &field, const QVariant &v)
    {
        ds.edit();
        field.setValue(v);
        ds.post();
    }
    QString shown(TField &field, void (*handler)(TField &, QString &, bool))
    {
        // Starts as a text no case expects, so a handler that leaves it alone for a null value
        // fails the comparison.
        QString text = u"unset"_s;
        handler(field, text, true);
        return text;
    }
    TDataSet ds;
};

} // namespace

TEST(FieldHandlers, DisplayHandlers)
{
    Row r;
    // Four or six digits get colons, while the three of 930 are shown as they are. The mask keeps
    // the last three characters and stars the rest: ten characters give seven stars and 890, and
    // 12 has nothing to hide.
    struct Case {
        void (*handler)(TField &, QString &, bool);
        const char *name;
        QVariant value;
        QString shown;
    } cases[] = {
        { GetTimeFieldText, "GetTimeFieldText", u"0930"_s, u"09:30"_s },
        { GetTimeFieldText, "GetTimeFieldText", u"093015"_s, u"09:30:15"_s },
        { GetTimeFieldText, "GetTimeFieldText", u"930"_s, u"930"_s },
        { GetTimeFieldText, "GetTimeFieldText", QVariant::fromValue(nullptr), QString() },
        { GetMask3FieldText, "GetMask3FieldText", u"1234567890"_s, u"*******890"_s },
        { GetMask3FieldText, "GetMask3FieldText", u"12"_s, u"12"_s },
        { GetMask3FieldText, "GetMask3FieldText", QVariant::fromValue(nullptr), QString() },
    };
    for (const Case &c : cases) {
        // The cases use S because the ten characters of the mask case exceed the size 6 of T.
        r.put(r.s(), c.value);
        EXPECT_EQ(r.shown(r.s(), c.handler), c.shown)
            << c.name << "(" << c.value.toString().toStdString() << ")";
    }

    // The fraction is shown times 100 with two decimals, so 0.125 gives 12.50%; null gives an
    // empty text, not 0.00%.
    struct Percent {
        QVariant value;
        QString shown;
    } rates[]
        = { { 0.125, u"12.50%"_s }, { 1.0, u"100.00%"_s }, { QVariant::fromValue(nullptr), QString() } };
    for (const Percent &c : rates) {
        r.put(r.f(), c.value);
        EXPECT_EQ(r.shown(r.f(), GetPercentFieldText), c.shown)
            << "GetPercentFieldText(" << c.value.toString().toStdString() << ")";
    }
}

TEST(FieldHandlers, EntryHandlers)
{
    Row r;
    r.ds.edit();
    // Each part is padded to two digits, so 7:5 is stored as 0705, and a mask with nothing typed
    // stores null.
    struct Case {
        QString text;
        QVariant stored;
    } times[] = {
        { u"7:5"_s, u"0705"_s },
        { u"12:30"_s, u"1230"_s },
        { u"23:59"_s, u"2359"_s },
        { u"  :  "_s, QVariant::fromValue(nullptr) },
        // What does not read is refused and the stored time kept.
        { u"ab:cd"_s, u"1111"_s },
        { u"24:00"_s, u"1111"_s },
        { u"12:60"_s, u"1111"_s },
    };
    for (const Case &c : times) {
        // Set anew for each row, so a refused entry is seen to keep it. The value also marks the
        // rows that must throw, so no accepted row may store 1111.
        r.t().setAsString(u"1111"_s);
        if (c.stored == u"1111"_s)
            EXPECT_THROW(SetTimeFieldText(r.t(), c.text), plat::ConvertError) << c.text.toStdString();
        else
            SetTimeFieldText(r.t(), c.text);
        EXPECT_EQ(r.t().isNull(), plat::db::isNull(c.stored))
            << "SetTimeFieldText(" << c.text.toStdString() << ")";
        if (!plat::db::isNull(c.stored)) {
            EXPECT_EQ(r.t().asString(), c.stored.toString())
                << "SetTimeFieldText(" << c.text.toStdString() << ")";
        }
    }

    // A rate that does not read is refused as a number's entry is, the stored rate kept (-1);
    // what the percent mask leaves of an emptied field stores 0.
    struct Rate {
        // With a percent sign the number is divided by 100, without one it is stored as typed:
        // 12.50% and 0.125 both give 0.125, and 3 stays 3.
        QString text;
        double stored;
    } rates[] = { { u"12.50%"_s, 0.125 }, { u" 12.5 %"_s, 0.125 }, { u"0.125"_s, 0.125 }, { u"3"_s, 3 },
        { u"   .  %"_s, 0 }, { QString(), 0 }, { u"abc"_s, -1 }, { u"x.5%"_s, -1 }, { u"12%"_s, -1 },
        { u"1.5a"_s, -1 } };
    for (const Rate &c : rates) {
        // Differs from each accepted result, 0 included, so a kept rate cannot be mistaken for a
        // stored one.
        r.f().setAsFloat(0.07);
        if (c.stored < 0)
            EXPECT_THROW(SetPercentFieldText(r.f(), c.text), plat::ConvertError) << c.text.toStdString();
        else
            SetPercentFieldText(r.f(), c.text);
        EXPECT_DOUBLE_EQ(r.f().asFloat(), c.stored < 0 ? 0.07 : c.stored)
            << "SetPercentFieldText(" << c.text.toStdString() << ")";
    }
}

TEST(FieldHandlers, ValidateTimeField)
{
    Row r;
    r.put(r.t(), u"9999"_s);
    EXPECT_TRUE(ValidateTimeField(&r.t())); // browsing: not checked

    r.ds.edit();
    // Empty is valid; otherwise exactly four digits are needed, with hours up to 23 and minutes up
    // to 59.
    struct Case {
        QString value;
        bool valid;
    } cases[] = { { QString(), true }, { u"0000"_s, true }, { u"2359"_s, true }, { u"2400"_s, false },
        { u"1260"_s, false }, { u"123"_s, false }, { u"12345"_s, false } };
    for (const Case &c : cases) {
        r.t().setAsString(c.value);
        EXPECT_EQ(ValidateTimeField(&r.t()), c.valid) << "ValidateTimeField(" << c.value.toStdString() << ")";
    }
    // Letters in a text of the right length raise an error instead of returning false.
    r.t().setAsString(u"12ab"_s);
    EXPECT_THROW(ValidateTimeField(&r.t()), plat::ConvertError);
}

TEST(FieldHandlers, GetFieldFloat)
{
    Row r;
    // From 0 up, n is the number of decimals to round to. -1 returns the value unrounded, -2 cuts
    // toward zero (-2.7 gives -2), and -3 gives 0, as does a null field.
    struct Case {
        QVariant value;
        int n;
        double expected;
    } cases[] = {
        { 2.345, 2, 2.35 },
        { 2.345, 0, 2 },
        { 2.345, -1, 2.345 },
        { -2.7, -2, -2 },
        { 2.345, -3, 0 },
        { QVariant::fromValue(nullptr), -1, 0 },
    };
    for (const Case &c : cases) {
        r.put(r.f(), c.value);
        EXPECT_EQ(GetFieldFloat(&r.f(), c.n), c.expected)
            << "GetFieldFloat(" << c.value.toString().toStdString() << ", " << c.n << ")";
    }
    EXPECT_EQ(GetFieldFloat(nullptr, 2), 0);
}

TEST(FieldHandlers, SetFieldFloatWritesTheTextThroughSetField)
{
    Row r;
    // The same codes for n as in reading: 7.5 with 0 rounds to 8, 7.9 with -2 is cut to 7. The
    // unknown code -5 leaves the field untouched.
    struct Case {
        int n;
        double x;
        QString stored;
    } cases[] = { { 2, 2.345, u"2.35"_s }, { 0, 7.5, u"8"_s }, { -2, 7.9, u"7"_s }, { -1, 0.1, u"0.1"_s },
        { -5, 9, u"keep"_s } };
    for (const Case &c : cases) {
        r.put(r.s(), u"keep"_s);
        SetFieldFloat(&r.s(), c.n, c.x);
        EXPECT_EQ(r.s().asString(), c.stored) << "SetFieldFloat(" << c.n << ", " << c.x << ")";
        // Drops the edit, so the next put starts from a browsing record again.
        r.ds.cancel();
    }
}
