/*
 * Runs tables of inputs through date, month and clock arithmetic that works on digit texts such as
 * 20250131, 202501 and 2330, and compares the returned text, count or list. Each table row is one
 * independent call, and a failing row prints its own arguments, so rows can be added or reordered
 * freely. Unusable dates come back as an empty text, so the tables mix ordinary values with month
 * ends, leap years and the limits of the calendar.
 */
#include "core/DateArith.h"
#include "platform/DateTime.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Serves the failure messages alone; a null value prints as nothing between the brackets.
std::string str(const QVariant &v)
{
    return v.toString().toStdString();
}

} // namespace

TEST(DateArith, YmdAdd)
{
    struct Case {
        QVariant value;
        QString part;
        int n;
        QString result;
    };
    // Month and year steps keep the day but cut it to the target month's last one: 20241130 plus 3
    // months lands in February 2025 and gives 20250228. The part letter works in either case, and
    // a six-digit text counts from the first of its month, so 202503 less one day is 20250228. An
    // unknown part, an unreadable date or a result outside years 1 to 9999 gives an empty text.
    const Case cases[] = {
        { u"20250131"_s, u"M"_s, 1, u"20250228"_s },
        { u"20250131"_s, u"m"_s, 13, u"20260228"_s },
        { u"20240131"_s, u"M"_s, 1, u"20240229"_s },
        { u"20250331"_s, u"M"_s, 1, u"20250430"_s },
        { u"20241130"_s, u"M"_s, 3, u"20250228"_s },
        { u"20241231"_s, u"M"_s, -12, u"20231231"_s },
        { u"20250131"_s, u"M"_s, -1, u"20241231"_s },
        { u"20250115"_s, u"M"_s, -13, u"20231215"_s },
        { u"20251215"_s, u"M"_s, -2025 * 12, QString() }, // year 0
        { u"202503"_s, u"D"_s, -1, u"20250228"_s },
        { u"20240228"_s, u"d"_s, 1, u"20240229"_s },
        { u"20250101"_s, u"D"_s, -1, u"20241231"_s },
        { u"99991231"_s, u"D"_s, 1, QString() },
        { u"20240229"_s, u"Y"_s, 1, u"20250228"_s },
        { u"20240229"_s, u"y"_s, 4, u"20280229"_s },
        { u"20250101"_s, u"Y"_s, -2025, QString() },
        { u"20250101"_s, u"W"_s, 1, QString() },
        { QString(), u"D"_s, 1, QString() },
        { u"2025x101"_s, u"D"_s, 1, QString() },
        { u"20250230"_s, u"D"_s, 1, QString() },
        { plat::toTDateTime(QDate(2025, 1, 31)) + 0.5, u"M"_s, 1, u"20250228"_s },
        { QDate(2025, 1, 31), u"D"_s, 1, u"20250201"_s },
        { QDateTime(QDate(2025, 1, 31), QTime(23, 0)), u"Y"_s, 1, u"20260131"_s },
        { 0.0, u"D"_s, 1, QString() },
    };
    for (const Case &c : cases)
        EXPECT_EQ(YmdAdd(c.value, c.part, c.n), c.result)
            << "YmdAdd(" << str(c.value) << ", " << c.part.toStdString() << ", " << c.n << ")";
}

TEST(DateArith, MonthsDaysAndMonthEnds)
{
    struct MonthCase {
        QString ym;
        int n;
        QString result;
    };
    // A full date is accepted too, but its day is dropped: 20250131 plus 1 gives 202502.
    const MonthCase months[] = {
        { u"202501"_s, 1, u"202502"_s },
        { u"202512"_s, 1, u"202601"_s },
        { u"202501"_s, -1, u"202412"_s },
        { u"20250131"_s, 1, u"202502"_s },
        { u"abc"_s, 1, QString() },
    };
    for (const MonthCase &c : months)
        EXPECT_EQ(YmAddMonths(c.ym, c.n), c.result)
            << "YmAddMonths(" << c.ym.toStdString() << ", " << c.n << ")";

    // The count is signed, second date minus first: 31 days of January and 28 of February make 59,
    // and swapping the arguments gives -59.
    EXPECT_EQ(YmdDaysBetween(u"20250101"_s, u"20250301"_s), 59);
    EXPECT_EQ(YmdDaysBetween(u"20250301"_s, u"20250101"_s), -59);
    EXPECT_EQ(YmdDaysBetween(u"20240101"_s, u"20250101"_s), 366);
    // Day 0 is 30 December 1899, so the day after it is 1 away.
    EXPECT_EQ(YmdDaysBetween(QString(), u"18991231"_s), 1); // unreadable counts as day 0

    struct EndCase {
        QString ymd;
        QString end;
    };
    // Six digits are enough to name the month, while month 13 gives an empty text.
    const EndCase ends[] = {
        { u"20240215"_s, u"20240229"_s },
        { u"20250215"_s, u"20250228"_s },
        { u"20251231"_s, u"20251231"_s },
        { u"20250401"_s, u"20250430"_s },
        { u"202402"_s, u"20240229"_s },
        { u"99991215"_s, u"99991231"_s },
        { QString(), QString() },
        { u"20251301"_s, QString() },
    };
    for (const EndCase &c : ends)
        EXPECT_EQ(YmdMonthEnd(c.ymd), c.end) << "YmdMonthEnd(" << c.ymd.toStdString() << ")";
}

TEST(DateArith, AddHHNN)
{
    struct Case {
        QString time;
        QString delta;
        int sign;
        bool crossed;
        QString result;
    };
    // Works in minutes and wraps by 1440: 2330 plus 0045 is 1410 + 45 = 1455, which leaves 15, so
    // 0015 with the crossed flag set. Of the sign just its direction counts: -5 takes 0300 off
    // once, and 0 leaves the time alone. Exactly 1440 stays 2400 and is not a crossing.
    const Case cases[] = {
        { u"2330"_s, u"0045"_s, 1, true, u"0015"_s }, { u"0010"_s, u"0020"_s, -1, true, u"2350"_s },
        { u"1200"_s, u"1200"_s, 1, false, u"2400"_s }, { u"930"_s, u"30"_s, 1, false, u"1000"_s },
        { u"0100"_s, u"0300"_s, -5, true, u"2200"_s }, { u"0800"_s, u"0130"_s, 0, false, u"0800"_s },
        { u"0000"_s, u"0000"_s, -1, false, u"0000"_s }, { u"abc"_s, u"0100"_s, 1, false, u"0100"_s },
        { u"2300"_s, u"4900"_s, 1, true, u"2400"_s }, // two days on, a total of exactly 1440 stays
    };
    for (const Case &c : cases) {
        const QVariantList r = AddHHNN(c.time, c.delta, c.sign);
        const std::string call = "AddHHNN(" + c.time.toStdString() + ", " + c.delta.toStdString() + ", "
            + std::to_string(c.sign) + ")";
        // Stops the test here on a wrong size, since at(0) and at(1) below need both entries.
        ASSERT_EQ(r.size(), 2) << call;
        // The type is checked apart from the value, because toBool would also convert a number or
        // a text.
        EXPECT_EQ(r.at(0).typeId(), QMetaType::Bool) << call;
        EXPECT_EQ(r.at(0).toBool(), c.crossed) << call;
        EXPECT_EQ(r.at(1).toString(), c.result) << call;
    }
}

TEST(DateArith, MonthDayCount)
{
    struct Case {
        int year, month, days;
    };
    // 1900 is no leap year but 2000 is, by the 100 and 400 year rules; a month outside 1 to 12 has
    // 0 days.
    const Case cases[] = {
        { 1900, 2, 28 },
        { 2000, 2, 29 },
        { 2024, 2, 29 },
        { 2025, 2, 28 },
        { 2025, 4, 30 },
        { 2025, 12, 31 },
        { 2025, 13, 0 },
        { 2025, 0, 0 },
    };
    for (const Case &c : cases)
        EXPECT_EQ(MonthDayCount(c.year, c.month), c.days)
            << "MonthDayCount(" << c.year << ", " << c.month << ")";
}
