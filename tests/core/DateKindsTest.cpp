/*
 * Checks the conversions between stored digit texts such as 20250131, the display texts of the
 * numbered date kinds, date values held as doubles, and loosely typed cell values. Display and
 * entry routines called without a kind take it and the separator from Glb, so their tests hold a
 * ScopedDateKind around the call; the ByKind routines get both as arguments and need no such
 * scope. Kinds 1 to 3 differ in the order of year, month and day, while 4 and 5 show the year less
 * 1911. Failure has several forms, namely an empty text, "0", the date value 0 or a false return,
 * and the tables fix which routine uses which.
 */
#include "core/DateKinds.h"
#include "core/Global.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/MessageService.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Sets Glb's date kind and separator for one test.
class ScopedDateKind {
public:
    // The initialiser list saves the old values before the body overwrites them. Glb must already
    // exist.
    ScopedDateKind(int kind, const QString &symbol) : m_kind(Glb->DateKind), m_symbol(Glb->DateSymbol)
    {
        Glb->DateKind = kind;
        Glb->DateSymbol = symbol;
    }
    // Runs at the end of each loop pass as well, so no kind leaks into the next row or the next
    // test.
    ~ScopedDateKind()
    {
        Glb->DateKind = m_kind;
        Glb->DateSymbol = m_symbol;
    }

private:
    int m_kind;
    QString m_symbol;
};

// Midnight of the day, a whole number, which lets the tests compare doubles for exact equality.
double dateValue(int y, int m, int d)
{
    return plat::toTDateTime(QDate(y, m, d));
}

std::string described(const QString &s)
{
    return s.toStdString();
}

// Names the type as well, because cells with the same text can convert differently by type. The
// test on typeName is needed because it is null for an invalid variant, and a std::string must not
// be built from null.
std::string described(const QVariant &v)
{
    return std::string(v.typeName() ? v.typeName() : "invalid") + " " + v.toString().toStdString();
}

} // namespace

TEST(DateKinds, FullDateDisplayPerKind)
{
    struct Case {
        int kind;
        QString symbol;
        QString ymd;
        QString shown;
    };
    // Kinds 4 and 5 both subtract 1911 but pad differently: 1999 gives 88 in kind 4 and 088 in
    // kind 5. A date that does not exist, an empty text or an unknown kind such as 6 shows
    // nothing.
    const Case cases[] = {
        { 1, u"/"_s, u"20250131"_s, u"2025/01/31"_s },
        { 2, u"-"_s, u"20250131"_s, u"01-31-2025"_s },
        { 3, u"."_s, u"20251231"_s, u"31.12.2025"_s },
        { 4, u"/"_s, u"19990131"_s, u"88/01/31"_s },
        { 4, u"/"_s, u"20250131"_s, u"114/01/31"_s },
        { 5, u"/"_s, u"20250131"_s, u"114/01/31"_s },
        { 5, u"/"_s, u"19990131"_s, u"088/01/31"_s },
        { 5, u"/"_s, u"19150101"_s, u"004/01/01"_s },
        { 1, u"/"_s, u"20250230"_s, QString() },
        { 1, u"/"_s, QString(), QString() },
        { 6, u"/"_s, u"20250131"_s, QString() },
    };
    for (const Case &c : cases) {
        ScopedDateKind kind(c.kind, c.symbol);
        EXPECT_EQ(YmdToDisplay(c.ymd), c.shown) << "YmdToDisplay(" << described(c.ymd) << ") kind " << c.kind;
    }
}

TEST(DateKinds, FullDateEntryPerKind)
{
    struct Case {
        int kind;
        QString symbol;
        QString typed;
        QString stored;
    };
    // Short years are not completed to a century: 14 in kind 5 is 14 + 1911 = 1925. Blanks around
    // the parts are dropped and single digits padded, so " 2025 / 1 / 5 " is stored as 20250105. A
    // zero or non-numeric part gives an empty text.
    const Case cases[] = {
        { 5, u"/"_s, u"114/1/31"_s, u"20250131"_s },
        { 5, u"/"_s, u"14/01/31"_s, u"19250131"_s },
        { 5, u"/"_s, u"88/1/31"_s, u"19990131"_s },
        { 4, u"/"_s, u"88/01/31"_s, u"19990131"_s },
        { 2, u"-"_s, u"01-31-2025"_s, u"20250131"_s },
        { 3, u"/"_s, u"31/01/2025"_s, u"20250131"_s },
        { 1, u"/"_s, u" 2025 / 1 / 5 "_s, u"20250105"_s },
        // Not compared with the calendar.
        { 1, u"/"_s, u"2025/13/45"_s, u"20251345"_s },
        { 1, u"/"_s, u"2025/0/01"_s, QString() },
        { 1, u"/"_s, u"2025/x/01"_s, QString() },
        { 1, u"/"_s, u"    /  /  "_s, QString() },
        { 1, u"/"_s, QString(), QString() },
    };
    for (const Case &c : cases) {
        ScopedDateKind kind(c.kind, c.symbol);
        EXPECT_EQ(DisplayToYmd(c.typed), c.stored)
            << "DisplayToYmd(" << described(c.typed) << ") kind " << c.kind;
    }
}

TEST(DateKinds, DisplayToYmdByKindWithoutSymbolCutsInTheKindsOrder)
{
    // Without a separator the digits are cut by position, in the order in which the kind shows its
    // parts: 01312025 in kind 2 is month 01, day 31, year 2025.
    EXPECT_EQ(DisplayToYmdByKind(u"20250131"_s, 1, QString()), u"20250131"_s);
    // Cut as 2025, 01 and 3, and the lone day digit is then padded to 03.
    EXPECT_EQ(DisplayToYmdByKind(u"2025013"_s, 1, QString()), u"20250103"_s); // kind 1: fixed positions
    EXPECT_EQ(DisplayToYmdByKind(u"01312025"_s, 2, QString()), u"20250131"_s);
    EXPECT_EQ(DisplayToYmdByKind(u"31012025"_s, 3, QString()), u"20250131"_s);
    // Three year digits here, 114 + 1911 = 2025; the six digits of the kind 4 row below leave two
    // for the year, 88 + 1911 = 1999.
    EXPECT_EQ(DisplayToYmdByKind(u"1140131"_s, 5, QString()), u"20250131"_s);
    EXPECT_EQ(DisplayToYmdByKind(u"880131"_s, 4, QString()), u"19990131"_s);
    // An unusable text gives "0" from this routine where DisplayToYmd gives an empty one, so the
    // two results need different tests in a caller.
    EXPECT_EQ(DisplayToYmdByKind(u"0000131"_s, 5, QString()), u"0"_s);
    EXPECT_EQ(DisplayToYmdByKind(u"131"_s, 5, QString()), u"0"_s);
    // An unknown kind is read as year, month, day, with or without a separator, whereas
    // YmdToDisplay shows nothing for one.
    EXPECT_EQ(DisplayToYmdByKind(u"20250131"_s, 7, QString()), u"20250131"_s);
    EXPECT_EQ(DisplayToYmdByKind(u"  "_s, 1, u"/"_s), u"0"_s);
    EXPECT_EQ(DisplayToYmdByKind(u"2025/01/31"_s, 7, u"/"_s), u"20250131"_s);
    EXPECT_EQ(DisplayToYmdByKind(u"0/01/31"_s, 5, u"/"_s), u"0"_s);
}

TEST(DateKinds, YearMonthAndYearTexts)
{
    struct Case {
        int kind;
        QString symbol;
        QString ym;
        QString shown;
    };
    // Both directions.
    const Case roundTrips[] = {
        { 1, u"/"_s, u"202501"_s, u"2025/01"_s },
        { 2, u"-"_s, u"202501"_s, u"01-2025"_s },
        { 3, u"/"_s, u"202512"_s, u"12/2025"_s },
        { 4, u"/"_s, u"199901"_s, u"88/01"_s },
        { 4, u"/"_s, u"202501"_s, u"114/01"_s },
        { 5, u"/"_s, u"199901"_s, u"088/01"_s },
    };
    // Rows belong in this table if the display text leads back to exactly the same digits; one-way
    // cases go in the two tables below.
    for (const Case &c : roundTrips) {
        ScopedDateKind kind(c.kind, c.symbol);
        EXPECT_EQ(YmToDisplay(c.ym), c.shown) << "YmToDisplay(" << described(c.ym) << ") kind " << c.kind;
        EXPECT_EQ(DisplayToYm(c.shown), c.ym) << "DisplayToYm(" << described(c.shown) << ") kind " << c.kind;
    }
    // Four digits lack a month, and kind 6 has no layout, so both show nothing.
    const Case shownOnly[] = {
        { 1, u"/"_s, QString(), QString() },
        { 1, u"/"_s, u"2025"_s, QString() },
        { 6, u"/"_s, u"202501"_s, QString() },
    };
    for (const Case &c : shownOnly) {
        ScopedDateKind kind(c.kind, c.symbol);
        EXPECT_EQ(YmToDisplay(c.ym), c.shown) << "YmToDisplay(" << described(c.ym) << ") kind " << c.kind;
    }
    // Here shown is the typed input and ym the expected result. 2025/1 cannot be a round trip,
    // because the month is always displayed with two digits.
    const Case typedOnly[] = {
        { 1, u"/"_s, u"202501"_s, u"2025/1"_s },
        { 1, u"/"_s, QString(), u"/01"_s },
        { 1, u"/"_s, QString(), u"2025/0"_s },
        { 6, u"/"_s, QString(), u"2025/01"_s },
    };
    for (const Case &c : typedOnly) {
        ScopedDateKind kind(c.kind, c.symbol);
        EXPECT_EQ(DisplayToYm(c.shown), c.ym) << "DisplayToYm(" << described(c.shown) << ") kind " << c.kind;
    }

    struct YearCase {
        int kind;
        QString year;
        QString shown;
    };
    // Kind 5 pads to three digits, 1915 - 1911 = 4 giving 004, and the way back must read the
    // zeros as part of the number.
    const YearCase years[] = {
        { 1, u"2025"_s, u"2025"_s },
        { 2, u"2025"_s, u"2025"_s },
        { 3, u"2025"_s, u"2025"_s },
        { 4, u"1999"_s, u"88"_s },
        { 4, u"2025"_s, u"114"_s },
        { 5, u"1915"_s, u"004"_s },
    };
    for (const YearCase &c : years) {
        ScopedDateKind kind(c.kind, u"/"_s);
        EXPECT_EQ(YearToDisplay(c.year), c.shown)
            << "YearToDisplay(" << described(c.year) << ") kind " << c.kind;
        EXPECT_EQ(DisplayToYear(c.shown), c.year)
            << "DisplayToYear(" << described(c.shown) << ") kind " << c.kind;
    }
    // Stays in force to the end of the test, so the three checks below run in kind 2.
    ScopedDateKind kind(2, u"/"_s);
    // A full date is accepted as well, and the year is taken from where kind 2 puts it, at the
    // end.
    EXPECT_EQ(DisplayToYear(u"01/31/2025"_s), u"2025"_s);
    EXPECT_EQ(DisplayToYear(u" "_s), QString());
    // Year 0 counts as no year and shows as an empty text.
    EXPECT_EQ(YearToDisplay(u"0"_s), QString());
}

TEST(DateKinds, MonthDayAndClockEntry)
{
    EXPECT_EQ(DisplayToMonthDay(u"12/31"_s), u"1231"_s);
    struct Case {
        QString typed;
        QString stored;
    };
    // Hours and minutes are padded to two digits each but not checked against the clock, so 25:99
    // is stored as 2599.
    const Case times[] = {
        { u"9:5"_s, u"0905"_s },
        { u"12:30"_s, u"1230"_s },
        { u"25:99"_s, u"2599"_s },
        { u":"_s, QString() },
        { u"  :  "_s, u"0000"_s },
        { QString(), QString() },
    };
    for (const Case &c : times)
        EXPECT_EQ(DisplayToHHMM(c.typed), c.stored) << "DisplayToHHMM(" << described(c.typed) << ")";
}

// A bare year of kinds 2 and 3 is the year its own display shows; an untouched
// clock mask is a time only when it reaches the routine untrimmed; an ANSI cell
// of another length than eight is read as a date text, not dropped.
TEST(DateKinds, BareYearsBlankClocksAndAnsiDateTexts)
{
    // One table drives three routines, chosen by name in the loop. The input is a variant because
    // the cell routine depends on its type; the other two receive its text.
    struct Case {
        QString routine;
        int kind;
        QVariant input;
        QString expected;
        // Defaults to true, so rows may leave it out; it has meaning for CellValue2Date alone, the
        // other two routines having no success flag.
        bool ok = true;
    };
    const Case cases[] = {
        { u"DisplayToYear"_s, 2, u"2025"_s, u"2025"_s },
        { u"DisplayToYear"_s, 3, u"1999"_s, u"1999"_s },
        { u"DisplayToYear"_s, 3, u"31/12/1999"_s, u"1999"_s },
        { u"DisplayToHHMM"_s, 1, u"  :  "_s, u"0000"_s },
        { u"DisplayToHHMM"_s, 1, u"  "_s, u"0000"_s },
        { u"DisplayToHHMM"_s, 1, u":"_s, QString() },
        { u"DisplayToHHMM"_s, 1, u" 9: 5"_s, u"0905"_s },
        { u"CellValue2Date"_s, 1, QByteArray("2025/01/31"), u"20250131"_s },
        { u"CellValue2Date"_s, 1, QByteArray("2025-1-31"), QString(), false },
        { u"CellValue2Date"_s, 1, QByteArray("1999/02/30"), QString(), false },
        { u"CellValue2Date"_s, 1, QByteArray("19990131"), u"19990131"_s },
    };
    for (const Case &c : cases) {
        ScopedDateKind kind(c.kind, u"/"_s);
        QString result;
        bool ok = true;
        // A name that matches neither branch falls through to CellValue2Date, so a further routine
        // needs its own branch here as well as its rows.
        if (c.routine == u"DisplayToYear"_s) {
            result = DisplayToYear(c.input.toString());
        } else if (c.routine == u"DisplayToHHMM"_s) {
            result = DisplayToHHMM(c.input.toString());
        } else {
            ok = CellValue2Date(c.input, result);
        }
        EXPECT_EQ(result, c.expected)
            << described(c.routine) << "(" << described(c.input) << ") kind " << c.kind;
        EXPECT_EQ(ok, c.ok) << described(c.routine) << "(" << described(c.input) << ") kind " << c.kind;
        // Shows the expected year in the same kind and reads it back, which ties the two year
        // routines together.
        if (c.routine == u"DisplayToYear"_s) {
            EXPECT_EQ(DisplayToYear(YearToDisplay(c.expected)), c.expected) << "round trip kind " << c.kind;
        }
    }
}

TEST(DateKinds, EditMasksFollowTheKind)
{
    struct Case {
        int kind;
        QString symbol;
        QString year, date, yearMonth, monthDay;
    };
    // The year part takes four digits in kinds 1 to 3 and three in kinds 4 and 5. An unknown kind
    // loses the year part but keeps the separators and the rest, as in "/99/99;1; ". The month and
    // day mask changes with the separator alone, never with the kind.
    const Case cases[] = {
        { 1, u"/"_s, u"9999;1; "_s, u"9999/99/99;1; "_s, u"9999/99;1; "_s, u"99/99;1; "_s },
        { 2, u"-"_s, u"9999;1; "_s, u"99-99-9999;1; "_s, u"99-9999;1; "_s, u"99-99;1; "_s },
        { 3, u"."_s, u"9999;1; "_s, u"99.99.9999;1; "_s, u"99.9999;1; "_s, u"99.99;1; "_s },
        // a ROC year from 100 on takes three digits in kind 4 too
        { 4, u"/"_s, u"999;1; "_s, u"999/99/99;1; "_s, u"999/99;1; "_s, u"99/99;1; "_s },
        { 5, u"/"_s, u"999;1; "_s, u"999/99/99;1; "_s, u"999/99;1; "_s, u"99/99;1; "_s },
        { 6, u"/"_s, u";1; "_s, u"/99/99;1; "_s, u"/99;1; "_s, u"99/99;1; "_s },
    };
    for (const Case &c : cases) {
        ScopedDateKind kind(c.kind, c.symbol);
        EXPECT_EQ(YearEditMask(), c.year) << "YearEditMask() kind " << c.kind;
        EXPECT_EQ(DateEditMask(), c.date) << "DateEditMask() kind " << c.kind;
        EXPECT_EQ(YearMonthEditMask(), c.yearMonth) << "YearMonthEditMask() kind " << c.kind;
        // Shares the expected column with YearMonthEditMask, so the two must stay equal in each
        // kind.
        EXPECT_EQ(YearMonthEditMask2(), c.yearMonth) << "YearMonthEditMask2() kind " << c.kind;
        EXPECT_EQ(MonthDayEditMask(), c.monthDay) << "MonthDayEditMask() kind " << c.kind;
    }
    // These two are constants, independent of kind and separator.
    EXPECT_EQ(QString(TimeEditMask), u"99:99;1; "_s);
    EXPECT_EQ(QString(PercentEditMask), u"###.##%;1; "_s);
}

TEST(DateKinds, DateToStrByKind)
{
    const double jan5 = dateValue(2025, 1, 5);
    struct Case {
        int kind;
        QString symbol;
        double date;
        QString full;
        QString yearMonth;
    };
    // Of a longer separator the first character alone is used, so "/-" gives 2025/01/05, and an
    // empty one joins the parts directly, as in 1140105. Kinds 8 and 9 spell the month in
    // capitals, ignore the separator and have no year and month form. The date value 0 means no
    // date and gives an empty text, and the time of day in jan5 + 0.75 is dropped.
    const Case cases[] = {
        { 1, u"/-"_s, jan5, u"2025/01/05"_s, u"2025/01"_s },
        { 2, u"-"_s, jan5, u"01-05-2025"_s, u"01-2025"_s },
        { 3, u"."_s, jan5, u"05.01.2025"_s, u"01.2025"_s },
        { 4, u"/"_s, dateValue(1999, 1, 5), u"88/01/05"_s, u"88/01"_s },
        { 5, u"/"_s, jan5, u"114/01/05"_s, u"114/01"_s },
        { 5, QString(), jan5, u"1140105"_s, u"11401"_s },
        { 8, u"/"_s, jan5, u" 05  JAN 2025"_s, QString() },
        { 9, u"/"_s, dateValue(2025, 12, 25), u"DEC  25 2025"_s, QString() },
        { 7, u"/"_s, jan5, QString(), QString() },
        { 1, u"/"_s, 0, QString(), QString() },
        { 1, u"/"_s, jan5 + 0.75, u"2025/01/05"_s, u"2025/01"_s },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(DateToStrByKind(c.kind, c.symbol, c.date), c.full)
            << "DateToStrByKind(" << c.kind << ", " << described(c.symbol) << ", " << c.date << ")";
        EXPECT_EQ(YearMonthToStrByKind(c.kind, c.symbol, c.date), c.yearMonth)
            << "YearMonthToStrByKind(" << c.kind << ", " << described(c.symbol) << ", " << c.date << ")";
    }
}

TEST(DateKinds, StrToDateByKind)
{
    struct Case {
        QString text;
        int kind;
        QString symbol;
        double date;
    };
    // The day may run over but the month may not: 30 February 2025 is two days past the 28th and
    // becomes 2 March, while month 13 gives 0. Day 32 of December 9999 would pass the last date
    // and gives 0 too. A fourth part is ignored, fewer than three are refused, and without a
    // separator nothing can be split.
    const Case cases[] = {
        { u"2025/02/30"_s, 1, u"/"_s, dateValue(2025, 3, 2) }, // runs on past the month's end
        { u"2025/13/01"_s, 1, u"/"_s, 0 },
        { u"2025/0/01"_s, 1, u"/"_s, 0 },
        { u"2025/01"_s, 1, u"/"_s, 0 },
        { u"2025/x/01"_s, 1, u"/"_s, 0 },
        { u"2025/01/31/07"_s, 1, u"/"_s, dateValue(2025, 1, 31) },
        { u"01-31-2025"_s, 2, u"-"_s, dateValue(2025, 1, 31) },
        { u"31.01.2025"_s, 3, u"."_s, dateValue(2025, 1, 31) },
        { u"88/01/31"_s, 4, u"/"_s, dateValue(1999, 1, 31) },
        { u"114/1/31"_s, 5, u"/"_s, dateValue(2025, 1, 31) },
        { u"2025/01/31"_s, 6, u"/"_s, 0 },
        { u"20250131"_s, 1, QString(), 0 },
        { u"9999/12/32"_s, 1, u"/"_s, 0 },
        { u"   "_s, 1, u"/"_s, 0 },
    };
    for (const Case &c : cases)
        EXPECT_EQ(StrToDateByKind(c.text, c.kind, c.symbol), c.date)
            << "StrToDateByKind(" << described(c.text) << ", " << c.kind << ")";

    // The result is the first day of the month, and a missing month or month 13 gives 0.
    const Case months[] = {
        { u"2025/02"_s, 1, u"/"_s, dateValue(2025, 2, 1) },
        { u"02-2025"_s, 2, u"-"_s, dateValue(2025, 2, 1) },
        { u"02/2025"_s, 3, u"/"_s, dateValue(2025, 2, 1) },
        { u"114/02"_s, 5, u"/"_s, dateValue(2025, 2, 1) },
        { u"88/2"_s, 4, u"/"_s, dateValue(1999, 2, 1) },
        { u"2025/13"_s, 1, u"/"_s, 0 },
        { u"2025"_s, 1, u"/"_s, 0 },
        { u"2025/02"_s, 6, u"/"_s, 0 },
        { QString(), 1, u"/"_s, 0 },
    };
    for (const Case &c : months)
        EXPECT_EQ(StrToYearMonthByKind(c.text, c.kind, c.symbol), c.date)
            << "StrToYearMonthByKind(" << described(c.text) << ", " << c.kind << ")";

    // The result is 1 January of the year. In kind 5 the text 9999 would mean 9999 + 1911 = 11910,
    // beyond the last year, and so gives 0. The symbol column is unused, since this routine takes
    // none.
    const Case years[] = {
        { u"2025"_s, 1, QString(), dateValue(2025, 1, 1) },
        { u" 114 "_s, 4, QString(), dateValue(2025, 1, 1) },
        { u"114"_s, 5, QString(), dateValue(2025, 1, 1) },
        { u"0"_s, 1, QString(), 0 },
        { u"x"_s, 1, QString(), 0 },
        { u"2025"_s, 6, QString(), 0 },
        { u"9999"_s, 5, QString(), 0 },
    };
    for (const Case &c : years)
        EXPECT_EQ(StrToYearByKind(c.text, c.kind), c.date)
            << "StrToYearByKind(" << described(c.text) << ", " << c.kind << ")";
}

TEST(DateKinds, YmdToDateAndValidity)
{
    struct Case {
        QString text;
        double date;
        bool valid;
        bool validParts;
    };
    // The two checks part on length: 2025013 and 202501310 fail IsValidYmd but pass
    // IsValidYmdParts, which does not reject a text for being other than eight characters long. An
    // empty text is valid to both and converts to 0, the same value that a bad date gives, so 0
    // from YmdToDate does not tell the two apart.
    const Case cases[] = {
        { u"20250131"_s, dateValue(2025, 1, 31), true, true },
        { u"20240229"_s, dateValue(2024, 2, 29), true, true },
        { u"20250229"_s, 0, false, false },
        { u"19000229"_s, 0, false, false },
        { u"20000229"_s, dateValue(2000, 2, 29), true, true },
        { u"20251301"_s, 0, false, false },
        { u"20250132"_s, 0, false, false },
        { u"00000101"_s, 0, false, false },
        { u"2025AB01"_s, 0, false, false },
        { u"2025013"_s, 0, false, true },
        { u"202501310"_s, 0, false, true },
        { QString(), 0, true, true },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(YmdToDate(c.text), c.date) << "YmdToDate(" << described(c.text) << ")";
        EXPECT_EQ(IsValidYmd(c.text), c.valid) << "IsValidYmd(" << described(c.text) << ")";
        EXPECT_EQ(IsValidYmdParts(c.text), c.validParts) << "IsValidYmdParts(" << described(c.text) << ")";
    }
}

TEST(DateKinds, RocTexts)
{
    struct Case {
        QString in;
        QString out;
    };
    // The code keeps the year in two characters. From year 100 on, the leading two digits become a
    // letter, 10 giving A and 11 giving B: 2025 - 1911 = 114 turns into B4, and 2011 into A0. Year
    // 99, which is 2010, is the last one written in digits.
    const Case codes[] = {
        { u"20250131"_s, u"B40131"_s },
        { u"20050131"_s, u"940131"_s },
        { u"20110101"_s, u"A00101"_s },
        { u"20101231"_s, u"991231"_s },
        { u"19150101"_s, u"040101"_s },
    };
    for (const Case &c : codes)
        EXPECT_EQ(YmdToRocCode(c.in), c.out) << "YmdToRocCode(" << described(c.in) << ")";

    EXPECT_EQ(YmdToRoc(u"20250131"_s, QString()), u"1140131"_s);
    // The year is not padded here, so 1999 gives 88, unlike the 088 that DateToRocStr returns.
    EXPECT_EQ(YmdToRoc(u"19990131"_s, u"/"_s), u"88/01/31"_s);
    // A year that is no number turns into 0 and the rest is kept; just the empty text gives an
    // empty result.
    EXPECT_EQ(YmdToRoc(u"abcd0131"_s, u"/"_s), u"0/01/31"_s);
    EXPECT_EQ(YmdToRoc(QString(), u"/"_s), QString());

    // Eight plain digits count as already converted and come back unchanged, as does the dashed
    // ten-character text. Seven digits are a three-digit year with month and day: 0880131 is 88 +
    // 1911 = 1999.
    const Case dates[] = {
        { u"114/01/31"_s, u"20250131"_s },
        { u"88/01/31"_s, u"19990131"_s },
        { u"1140131"_s, u"20250131"_s },
        { u"0880131"_s, u"19990131"_s },
        { u"20250131"_s, u"20250131"_s },
        { u"2025-01-31"_s, u"2025-01-31"_s },
        { u"abc/01/31"_s, QString() },
    };
    for (const Case &c : dates)
        EXPECT_EQ(RocDateToYmd(c.in), c.out) << "RocDateToYmd(" << described(c.in) << ")";

    // Five digits split into a three-digit year and a month, 114 and 01; a text of four digits is
    // returned as it stands.
    const Case months[] = {
        { u"11401"_s, u"202501"_s },
        { u"114/01"_s, u"202501"_s },
        { u"2025"_s, u"2025"_s },
        { u"ab/01"_s, QString() },
    };
    for (const Case &c : months)
        EXPECT_EQ(RocYmToYm(c.in), c.out) << "RocYmToYm(" << described(c.in) << ")";

    // Four digits pass through unchanged, while shorter years gain 1911.
    const Case years[] = { { u"114"_s, u"2025"_s }, { u"088"_s, u"1999"_s }, { u"2025"_s, u"2025"_s },
        { u"abc"_s, QString() } };
    for (const Case &c : years)
        EXPECT_EQ(RocYearToYear(c.in), c.out) << "RocYearToYear(" << described(c.in) << ")";

    EXPECT_EQ(DateToRocStr(dateValue(2025, 1, 31)), u"114/01/31"_s);
    EXPECT_EQ(DateToRocStr(dateValue(1999, 1, 5)), u"088/01/05"_s);
}

TEST(DateKinds, NormalizeYmdAndSlashText)
{
    struct Case {
        QString in;
        QString out;
    };
    // Separators are removed if both are dashes or both are slashes; a mixed pair or dots leave
    // the text untouched.
    const Case cases[] = {
        { u"2025-01-31"_s, u"20250131"_s },
        { u"2025/01/31"_s, u"20250131"_s },
        { u"2025-01/31"_s, u"2025-01/31"_s },
        { u"20250131"_s, u"20250131"_s },
        { u"2025.01.31"_s, u"2025.01.31"_s },
    };
    for (const Case &c : cases)
        EXPECT_EQ(NormalizeYmd(c.in), c.out) << "NormalizeYmd(" << described(c.in) << ")";
    EXPECT_EQ(DateTimeToSlashStr(plat::toTDateTime(QDateTime(QDate(2025, 1, 31), QTime(13, 5, 9)))),
        u"2025/01/31 13:05:09"_s);
}

TEST(DateKinds, ShortRocToDateFallsBackToToday)
{
    // The time of 10:30 is there on purpose: it makes now differ from today's midnight by 0.4375,
    // so the table can tell the two fallbacks apart.
    const QDateTime now(QDate(2025, 3, 15), QTime(10, 30));
    // Has to be in place before the calls below, whose fallbacks read the clock; with the real
    // time the expected values would change daily.
    plat::ScopedFixedClock clock(now);
    const double nowValue = plat::toTDateTime(now);
    struct Case {
        QString text;
        double date;
    };
    // Year 14 is 14 + 1911 = 1925, while 00 takes the clock's year, 2025. A month or day that is
    // unusable by itself falls back to midnight today, but a date missing from the calendar, or a
    // text of another length, falls back to the present moment.
    const Case cases[] = {
        { u"14/01/31"_s, dateValue(1925, 1, 31) },
        { u"00/01/31"_s, dateValue(2025, 1, 31) }, // year 0 is this year
        { u"14/13/31"_s, dateValue(2025, 3, 15) }, // bad month: today
        { u"14/02/00"_s, dateValue(2025, 3, 15) }, // bad day: today
        { u"14/xx/31"_s, dateValue(2025, 3, 15) }, { u"14/02/30"_s, nowValue }, // no such date: now
        { u"114/01/31"_s, nowValue }, // not eight characters: now
    };
    for (const Case &c : cases)
        EXPECT_EQ(ShortRocToDate(c.text), c.date) << "ShortRocToDate(" << described(c.text) << ")";

    struct Weekday {
        QString text;
        QString shown;
    };
    // Year 00 stands for the fixed clock's 2025, where 10 March is a Monday, so the seven rows run
    // through one week from Monday to Sunday.
    const Weekday weekdays[] = {
        { u"00/03/10"_s, u"一"_s },
        { u"00/03/11"_s, u"二"_s },
        { u"00/03/12"_s, u"三"_s },
        { u"00/03/13"_s, u"四"_s },
        { u"00/03/14"_s, u"五"_s },
        { u"00/03/15"_s, u"六"_s },
        { u"00/03/16"_s, u"日"_s },
    };
    for (const Weekday &c : weekdays)
        EXPECT_EQ(WeekdayText(c.text), c.shown) << "WeekdayText(" << described(c.text) << ")";
    // A ROC date text of nine characters falls back to today (Saturday).
    EXPECT_EQ(WeekdayText(u"114/03/16"_s), u"六"_s);
}

TEST(DateKinds, PercentTextToFloat)
{
    struct Case {
        QString text;
        double value;
    };
    // A percent sign divides by 100, so 12.50% is 0.125, and a text without the sign is taken as
    // it is. Unreadable and empty texts give 0.
    const Case cases[] = {
        { u"12.50%"_s, 0.125 },
        { u" 12.5 %"_s, 0.125 },
        { u"12%"_s, 0 },
        { u"0.5"_s, 0.5 },
        { u"abc"_s, 0 },
        { u"x.5%"_s, 0 },
        { QString(), 0 },
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(PercentTextToFloat(c.text), c.value)
            << "PercentTextToFloat(" << described(c.text) << ")";
}

TEST(DateKinds, CellValue2Date)
{
    struct Case {
        QVariant cell;
        bool ok;
        QString ymd;
    };
    // A number is read by its size: 20250131 as plain digits, 1140131 as year 114 with month and
    // day, and 45688 as days counted from 30 December 1899. Text may carry a time after a blank,
    // but not after a T. Null, blank and day 0 cells succeed with an empty date, which differs
    // from the false return for an unreadable one. The integer 0 is refused although the double
    // 0.0 is accepted.
    const Case cases[] = {
        { QVariant(u"1999/12/31"_s), false, QString() },
        { QVariant(u"2025/01/31"_s), true, u"20250131"_s },
        { QVariant(u"2025-01-31 10:30:00"_s), true, u"20250131"_s },
        { QVariant(u"114/01/31"_s), true, u"20250131"_s },
        { QVariant(u"0114/01/31"_s), true, u"20250131"_s },
        { QVariant(u"20250131"_s), true, u"20250131"_s },
        { QVariant(u"2025/02/30"_s), false, QString() },
        { QVariant(u"abc/de/fg"_s), false, QString() },
        { QVariant(u"2025/01/31T10:00"_s), false, QString() },
        { QVariant(u"  "_s), true, QString() },
        { QVariant(1140131.0), true, u"20250131"_s },
        { QVariant(20250131.0), true, u"20250131"_s },
        { QVariant(45688.0), true, u"20250131"_s }, // a date value
        { QVariant(0.0), true, QString() },
        { QVariant(1e12), false, QString() },
        { QVariant(QDate(2025, 1, 31)), true, u"20250131"_s },
        { QVariant(QDateTime(QDate(2025, 1, 31), QTime(23, 59))), true, u"20250131"_s },
        { QVariant(QDate(1899, 12, 30)), true, QString() },
        { QVariant(QByteArray("20250131")), true, u"20250131"_s },
        { QVariant(QByteArray("20251331")), false, QString() },
        { QVariant(QByteArray("2025/01/31")), true, u"20250131"_s },
        { QVariant(20250131), true, u"20250131"_s },
        { QVariant(qint64(0)), false, QString() },
        { QVariant::fromValue(nullptr), true, QString() },
        { QVariant(), true, QString() },
    };
    for (const Case &c : cases) {
        // Starts with a wrong text, so that a call which returns without setting its output is
        // caught, on failure and on an empty cell alike.
        QString ymd = u"junk"_s;
        EXPECT_EQ(CellValue2Date(c.cell, ymd), c.ok) << "CellValue2Date(" << described(c.cell) << ")";
        EXPECT_EQ(ymd, c.ymd) << "CellValue2Date(" << described(c.cell) << ")";
    }
}

TEST(DateKinds, CellValue2FloatAndInteger)
{
    // Records the message boxes instead of showing them, so the tests can read their text and need
    // no one to close them.
    plat::ScopedHeadlessMessages boxes;
    struct FloatCase {
        QVariant cell;
        bool ok;
        double value;
        QString message;
    };
    // Text and bytes follow different rules: the text abc counts as 0 and succeeds, while the same
    // bytes fail with a message. Percent texts are likewise read from text alone, 12.5% giving
    // 0.125 and the bytes 5% being refused.
    const FloatCase floats[] = {
        { QVariant(), true, 0, {} },
        { QVariant::fromValue(nullptr), true, 0, {} },
        { QVariant(QString()), true, 0, {} },
        { QVariant(u"   "_s), true, 0, {} },
        { QVariant(u"N/A"_s), true, 0, {} },
        { QVariant(12.5), true, 12.5, {} },
        { QVariant(u"12.5"_s), true, 12.5, {} },
        { QVariant(u"12.5%"_s), true, 0.125, {} },
        { QVariant(u"abc"_s), true, 0, {} },
        { QVariant(7), true, 7, {} },
        { QVariant(QByteArray("3.25")), true, 3.25, {} },
        { QVariant(QByteArray("abc")), false, 0, u"CellValue2Float ERROR. Data:abc"_s },
        { QVariant(QByteArray("5%")), false, 0, u"CellValue2Float ERROR. Data:5%"_s },
    };
    for (const FloatCase &c : floats) {
        // Without this, first() below would still return the message of an earlier row.
        boxes->clear();
        // Neither table expects -1, so a value left unset shows up; a failed conversion must set
        // 0.
        double value = -1;
        EXPECT_EQ(CellValue2Float(c.cell, value), c.ok) << "CellValue2Float(" << described(c.cell) << ")";
        EXPECT_DOUBLE_EQ(value, c.value) << "CellValue2Float(" << described(c.cell) << ")";
        // An empty list stands for no message, and the test for it comes first because first()
        // needs an entry.
        const QString shown
            = boxes->recorded().isEmpty() ? QString() : boxes->recorded().first().request.text;
        EXPECT_EQ(shown, c.message) << "CellValue2Float(" << described(c.cell) << ")";
    }

    struct IntCase {
        QVariant cell;
        bool ok;
        int value;
        QString message;
    };
    // Stricter than the float version: the text abc fails here. A double must be whole, so 12.0
    // passes and 12.5 is refused rather than rounded, and 5000000000 is refused because it exceeds
    // the int limit of 2147483647.
    const IntCase ints[] = {
        { QVariant(), true, 0, {} },
        { QVariant::fromValue(nullptr), true, 0, {} },
        { QVariant(QString()), true, 0, {} },
        { QVariant(QByteArray()), true, 0, {} },
        { QVariant(5), true, 5, {} },
        { QVariant(qint64(-123)), true, -123, {} },
        { QVariant(u"42"_s), true, 42, {} },
        { QVariant(12.0), true, 12, {} },
        { QVariant(12.5), false, 0, u"CellValue2Integer ERROR. Data:12.5"_s },
        { QVariant(u"abc"_s), false, 0, u"CellValue2Integer ERROR. Data:abc"_s },
        { QVariant(qint64(5000000000)), false, 0, u"CellValue2Integer ERROR. Data:5000000000"_s },
    };
    for (const IntCase &c : ints) {
        boxes->clear();
        int value = -1;
        EXPECT_EQ(CellValue2Integer(c.cell, value), c.ok) << "CellValue2Integer(" << described(c.cell) << ")";
        EXPECT_EQ(value, c.value) << "CellValue2Integer(" << described(c.cell) << ")";
        const QString shown
            = boxes->recorded().isEmpty() ? QString() : boxes->recorded().first().request.text;
        EXPECT_EQ(shown, c.message) << "CellValue2Integer(" << described(c.cell) << ")";
    }
}
