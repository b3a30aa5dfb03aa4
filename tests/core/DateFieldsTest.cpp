/*
 * Stores typed date texts in dataset fields through one handler and reads fields back through the
 * display handlers, which take the date kind and separator from the scoped global object. A
 * one-row table supplies a field for each stored form: full date, date value, month with day, and
 * year with month. The test is one sequence on that row, so each check depends on what the steps
 * before it left in the fields.
 */
#include "core/DateFields.h"
#include "platform/Errors.h"
#include "platform/db/Dataset.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace plat::db;

namespace {
// The fields must be defined before createDataSet builds the set from them, and append then gives
// the row that the tests write to.
struct Table {
    Table()
    {
        ds.addField(u"D"_s, FieldType::String, 8);
        ds.addField(u"T"_s, FieldType::DateTime);
        ds.addField(u"MD"_s, FieldType::String, 4);
        ds.addField(u"YM"_s, FieldType::String, 6);
        ds.createDataSet();
        ds.append();
    }
    // Takes the handler as a function pointer, so one helper serves the three display handlers,
    // which hand back their text through the reference.
    QString get(const QString &name, void (*handler)(Field &, QString &, bool))
    {
        QString text;
        handler(ds.fieldByName(name), text, true);
        return text;
    }
    Dataset ds;
};
} // namespace

TEST(DateFields, ShowAndStoreByTheDateKind)
{
    qntest::ScopedGlb g;
    Table t;
    g.glb.DateKind = 5;
    g.glb.DateSymbol = u"/"_s;
    // Kind 5 counts years from 1911: 114 + 1911 = 2025. The single-digit month is padded on
    // storing.
    SetDateFieldText(t.ds.fieldByName(u"D"_s), u"114/1/31"_s);
    EXPECT_EQ(t.ds.fieldByName(u"D"_s).asString(), u"20250131"_s);
    EXPECT_EQ(t.get(u"D"_s, GetDateFieldText), u"114/01/31"_s);
    // A text that reads as no date is refused and the date kept; the emptied mask clears it.
    for (const QString &bad : { u"abc"_s, u"115/12/15C003"_s, u"114/13/01"_s, u"114/02/30"_s, u"0/1/1"_s }) {
        // The texts fail for different reasons: no number, trailing characters, month 13, 30
        // February and year 0.
        EXPECT_THROW(SetDateFieldText(t.ds.fieldByName(u"D"_s), bad), plat::ConvertError)
            << bad.toStdString();
        EXPECT_EQ(t.ds.fieldByName(u"D"_s).asString(), u"20250131"_s);
    }
    SetDateFieldText(t.ds.fieldByName(u"D"_s), u"114/02/28"_s);
    EXPECT_EQ(t.ds.fieldByName(u"D"_s).asString(), u"20250228"_s);
    SetDateFieldText(t.ds.fieldByName(u"D"_s), u"  /  /  "_s);
    // A cleared string field holds one blank, not null, and still displays as an empty text.
    EXPECT_EQ(t.ds.fieldByName(u"D"_s).asString(), u" "_s);
    EXPECT_EQ(t.get(u"D"_s, GetDateFieldText), QString());

    SetDateFieldText(t.ds.fieldByName(u"T"_s), u"114/02/03"_s);
    EXPECT_EQ(t.ds.fieldByName(u"T"_s).asDateTime().date(), QDate(2025, 2, 3));
    EXPECT_THROW(SetDateFieldText(t.ds.fieldByName(u"T"_s), u"xx"_s), plat::ConvertError);
    EXPECT_EQ(t.ds.fieldByName(u"T"_s).asDateTime().date(), QDate(2025, 2, 3));
    SetDateFieldText(t.ds.fieldByName(u"T"_s), u"//"_s);
    // Unlike the string field, a cleared date-time field becomes null.
    EXPECT_TRUE(t.ds.fieldByName(u"T"_s).isNull());

    // Written directly as digits, so the loop below tests display alone.
    t.ds.fieldByName(u"MD"_s).setValue(u"1231"_s);
    t.ds.fieldByName(u"YM"_s).setValue(u"202512"_s);
    struct Case {
        int kind;
        QString monthDay, yearMonth;
    } cases[] = { { 1, u"12/31"_s, u"2025/12"_s }, { 3, u"31/12"_s, u"12/2025"_s },
        { 4, u"12/31"_s, u"114/12"_s }, { 5, u"12/31"_s, u"114/12"_s } };
    for (const Case &c : cases) {
        // The kind changes while the row stays the same, so the handlers have to look it up on
        // each call.
        g.glb.DateKind = c.kind;
        EXPECT_EQ(t.get(u"MD"_s, GetMonthDayFieldText), c.monthDay) << "kind " << c.kind;
        EXPECT_EQ(t.get(u"YM"_s, GetYearMonthFieldText), c.yearMonth) << "kind " << c.kind;
    }
}
