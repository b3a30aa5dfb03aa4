/*
 * Converts dates between stored digit texts, date values and display texts, builds the matching
 * input masks, and reads dates and numbers out of spreadsheet cells. The masks and the
 * stored-to-display pairs take the date kind and separator from Glb, which must exist before they
 * are called; the ByKind functions get both from their caller, and full dates of the first group
 * are passed on to them. Texts are cut by separator or by fixed position, read through readNum and
 * rebuilt with zero padding. Cells are first sorted by CellKind, then read along that kind's path,
 * and a cell date must pass IsValidYmd before it is handed out.
 */
#include "core/DateKinds.h"

#include "core/TextUtils.h"

#include "core/Global.h"
#include "platform/Clock.h"
#include "platform/Codepage.h"
#include "platform/DateTime.h"
#include "platform/MessageService.h"
#include "platform/NumberText.h"
#include "platform/TrimText.h"

#include <QDate>
#include <QDateTime>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Copy(s, from, count) with a 1-based start.
QString copy(const QString &s, int from, int count)
{
    return s.mid(from - 1, count);
}

// A part of a date text: trimmed and read as a whole number, `bad` when it is not one.
int readNum(const QString &part, int bad)
{
    // The caller picks `bad` to suit its next check: -1 or 0 is caught by a "not above 0" test,
    // while YmdToRoc passes 1911 so that an unreadable year comes out as ROC year 0. Trimming lets
    // a part half filled in a mask, such as "5 ", read as 5.
    int value = 0;
    return plat::tryStrToInt(plat::trim(part), value) ? value : bad;
}

QString pad(qint64 value, int digits)
{
    return plat::formatZeroPad(value, digits);
}

// A text padded with zeros on the left to at least `width` characters.
QString padText(const QString &text, int width)
{
    return text.size() >= width ? text : QString(width - text.size(), u'0') + text;
}

// Greater than "0" in an ordinal text comparison (empty and "0" are not).
bool aboveZeroText(const QString &text)
{
    // The comparison goes character by character, so "00" counts as above "0" because it is
    // longer, and " 5" does not because a blank sorts before "0". Callers that may hold blanks
    // trim first, as DisplayToYm does.
    return text > u"0"_s;
}

// The kinds that can be read back from text. DateToStrByKind also writes kinds 8 and 9, which the
// reading functions refuse.
bool isDisplayKind(int kind)
{
    return kind >= 1 && kind <= 5;
}

// The parts are 64-bit so that adding 1911 to any typed int cannot overflow before the range is
// checked.
struct Ymd {
    qint64 year = 0;
    qint64 month = 0;
    qint64 day = 0;
};

// Year, month and day from the three parts of a full date in the order of `kind`.
Ymd orderParts(int kind, qint64 first, qint64 second, qint64 third)
{
    // Nothing is checked here. Kind 4 or 5 with 114, 1, 31 gives 2025, 1, 31; kind 2 with 1, 31,
    // 2025 gives the same date. Kinds outside 1-5 fall to the year-first order, which
    // DisplayToYmdByKind relies on.
    switch (kind) {
    case 2:
        return { third, first, second };
    case 3:
        return { third, second, first };
    case 4:
    case 5:
        return { first + 1911, second, third };
    default:
        return { first, second, third };
    }
}

// Four digits at most keep a stored date at eight characters, and the lower bound matters because
// QDate has no year 0. The test also makes the later narrowing to int harmless.
bool yearInRange(qint64 year)
{
    return year >= 1 && year <= 9999;
}

QString yearPart(int kind)
{
    switch (kind) {
    case 1:
    case 2:
    case 3:
        return u"9999"_s;
    case 4:
    case 5:
        // A ROC year from 100 on has three digits, in kind 4 too.
        return u"999"_s;
    default:
        return QString();
    }
}

QString monthName(int month)
{
    // `month` must be 1 to 12, as the index is not checked; DateToStrByKind passes the month of a
    // QDate it has already found valid.
    static const char *const names[]
        = { "JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC" };
    return QString::fromLatin1(names[month - 1]);
}

// "yyyymmdd" of a date.
QString ymdOf(const QDate &date)
{
    return pad(date.year(), 4) + pad(date.month(), 2) + pad(date.day(), 2);
}

// A real "YYYYMMDD" (IsValidYmd also passes the empty text).
bool isYmdText(const QString &text)
{
    // The length test is what shuts out the empty text, so a cell reader can tell "no date found"
    // from "blank cell".
    return text.size() == 8 && IsValidYmd(text);
}

} // namespace

// ---- edit masks ----

QString YearEditMask()
{
    return yearPart(Glb->DateKind) + u";1; "_s;
}

QString DateEditMask()
{
    // Kinds 2 and 3 share one mask, since month and day are both two digits and only their meaning
    // differs. With "/" they give 99/99/9999, kind 1 gives 9999/99/99, and kinds 4 and 5 give
    // 999/99/99.
    const int kind = Glb->DateKind;
    const QString &s = Glb->DateSymbol;
    if (kind == 2 || kind == 3)
        return u"99"_s + s + u"99"_s + s + yearPart(kind) + u";1; "_s;
    return yearPart(kind) + s + u"99"_s + s + u"99"_s + u";1; "_s;
}

QString YearMonthEditMask()
{
    const int kind = Glb->DateKind;
    const QString &s = Glb->DateSymbol;
    if (kind == 2 || kind == 3)
        return u"99"_s + s + yearPart(kind) + u";1; "_s;
    return yearPart(kind) + s + u"99"_s + u";1; "_s;
}

QString YearMonthEditMask2()
{
    return YearMonthEditMask();
}

QString MonthDayEditMask()
{
    return u"99"_s + Glb->DateSymbol + u"99"_s + u";1; "_s;
}

// ---- display texts of the current kind ----

QString YmdToDisplay(const QString &ymd)
{
    // Going through a date value filters the text: "20250230" is no existing date, becomes 0 and
    // is shown as empty.
    return DateToStrByKind(Glb->DateKind, Glb->DateSymbol, YmdToDate(ymd));
}

QString DisplayToYmd(const QString &text)
{
    // The "0" that marks an unreadable text becomes empty here. The calendar is not consulted, so
    // in kind 1 "2025/02/30" returns "20250230"; a caller that needs a real date must run
    // IsValidYmd on the result.
    const QString ymd = DisplayToYmdByKind(text, Glb->DateKind, Glb->DateSymbol);
    return ymd == u"0"_s ? QString() : ymd;
}

QString YmToDisplay(const QString &ym)
{
    if (plat::trim(ym).isEmpty())
        return QString();
    // Works on the text alone, without a date value. "202501" gives "2025/01" in kind 1, "01/2025"
    // in kinds 2 and 3, and "114/01" in kinds 4 and 5 (2025 - 1911 = 114).
    const QString yearText = copy(ym, 1, 4);
    const QString monthText = copy(ym, 5, 2);
    const int kind = Glb->DateKind;
    if (!aboveZeroText(yearText) || !aboveZeroText(monthText) || !isDisplayKind(kind))
        return QString();
    const QString &s = Glb->DateSymbol;
    const qint64 year = readNum(yearText, 0);
    switch (kind) {
    case 1:
        return pad(year, 4) + s + padText(monthText, 2);
    case 2:
    case 3:
        return pad(readNum(monthText, 0), 2) + s + pad(year, 4);
    case 4:
        return pad(year - 1911, 2) + s + padText(monthText, 2);
    default:
        return pad(year - 1911, 3) + s + padText(monthText, 2);
    }
}

QString DisplayToYm(const QString &text)
{
    if (plat::trim(text).isEmpty())
        return QString();
    const QString &s = Glb->DateSymbol;
    // The parts are trimmed before aboveZeroText sees them, because a leading blank from the mask
    // would make a good month look like zero. In kind 5 "114/1" becomes 114 + 1911 = 2025 and
    // "01", so "202501". The month is not compared with 12 here.
    const QString first = plat::trim(GetToken(text, s, 1));
    const QString second = plat::trim(GetToken(text, s, 2));
    const int kind = Glb->DateKind;
    if (!aboveZeroText(first) || !aboveZeroText(second) || !isDisplayKind(kind))
        return QString();
    switch (kind) {
    case 1:
        return pad(readNum(first, 0), 4) + padText(second, 2);
    case 2:
    case 3:
        return pad(readNum(second, 0), 4) + padText(first, 2);
    default:
        return pad(qint64(readNum(first, 0)) + 1911, 4) + padText(second, 2);
    }
}

QString YearToDisplay(const QString &year)
{
    // Only the first four characters count, so a stored "YYYYMM" or "YYYYMMDD" can be passed as
    // well as a bare year.
    const QString yearText = copy(year, 1, 4);
    if (!aboveZeroText(yearText))
        return QString();
    const qint64 value = readNum(yearText, 0);
    switch (Glb->DateKind) {
    case 1:
        return pad(value, 4);
    case 2:
    case 3:
        return yearText;
    case 4:
        return pad(value - 1911, 2);
    case 5:
        return pad(value - 1911, 3);
    default:
        return QString();
    }
}

QString DisplayToYear(const QString &text)
{
    if (plat::trim(text).isEmpty())
        return QString();
    const QString &s = Glb->DateSymbol;
    switch (Glb->DateKind) {
    case 1:
        // In the year-first kinds the year is the first part, so a full date, a year-month and a
        // bare year all read alike.
        return pad(readNum(GetToken(text, s, 1), 0), 4);
    case 2:
    case 3: {
        // The year of a full date is its third part; a bare year is the whole text.
        const bool fullDate = !s.isEmpty() && text.contains(s);
        return pad(readNum(fullDate ? GetToken(text, s, 3) : text, 0), 4);
    }
    case 4:
    case 5:
        return pad(qint64(readNum(GetToken(text, s, 1), 0)) + 1911, 4);
    default:
        return QString();
    }
}

QString DisplayToMonthDay(const QString &text)
{
    // Cuts at fixed positions, so both parts need two characters and the separator exactly one:
    // "01/31" gives "0131". The character in third place is dropped whatever it is.
    return copy(text, 1, 2) + copy(text, 4, 2);
}

QString DisplayToHHMM(const QString &text)
{
    // A mask left with blanks around the colon reads as "0000"; callers that
    // mean "no time" pass it trimmed.
    if (text.isEmpty() || text == u":"_s)
        return QString();
    // Each side is padded on its own, so "9:5" gives "0905". An unreadable side counts as 0, and
    // hours and minutes are not held to a range.
    return pad(readNum(GetToken(text, u":"_s, 1), 0), 2) + pad(readNum(GetToken(text, u":"_s, 2), 0), 2);
}

double PercentTextToFloat(const QString &text)
{
    double value = 0;
    return TryPercentTextToFloat(text, value) ? value : 0;
}

bool TryPercentTextToFloat(const QString &text, double &value)
{
    value = 0;
    // Reading goes into a separate variable so that `value` stays 0 on each failing return.
    double read = 0;
    const qsizetype percent = text.indexOf(u'%');
    if (percent < 0) {
        // A text without a percent sign is taken as the fraction itself: "0.125" gives 0.125 and
        // is not divided by 100.
        if (!plat::tryStrToFloat(text, read))
            return false;
        value = read;
        return true;
    }
    // With a percent sign the form is strict: a point must come before it, so "12%" is refused.
    const qsizetype dot = text.indexOf(u'.');
    if (dot < 0)
        return false;
    const qsizetype end = text.indexOf(u'%', dot + 1);
    if (end < 0)
        return false;
    // Trimming the whole part removes the blanks the mask leaves before a short number. "12.50%"
    // is rebuilt as "12.50", read as 12.5 and divided by 100 to give 0.125.
    const QString number = plat::trim(text.left(dot)) + u'.' + text.mid(dot + 1, end - dot - 1);
    if (!plat::tryStrToFloat(number, read))
        return false;
    value = read / 100;
    return true;
}

QString WeekdayText(const QString &text)
{
    static const char16_t days[] = u"一二三四五六日"; // Monday first, as QDate::dayOfWeek
    // ShortRocToDate falls back to the current date, so a text it cannot read yields today's
    // weekday, not an empty text.
    const QDate date = plat::dateFromTDateTime(ShortRocToDate(text));
    return date.isValid() ? QString(QChar(days[date.dayOfWeek() - 1])) : QString();
}

// ---- explicit kind and separator ----

QString DateToStrByKind(int kind, const QString &symbol, TDateTime date)
{
    if (date == 0)
        return QString();
    const QDate d = plat::dateFromTDateTime(date);
    if (!d.isValid())
        return QString();
    // Only the first character of the separator is written; an empty one joins the parts directly.
    const QString s = symbol.left(1);
    const QString yyyy = pad(d.year(), 4);
    const QString mm = pad(d.month(), 2);
    const QString dd = pad(d.day(), 2);
    switch (kind) {
    case 1:
        return yyyy + s + mm + s + dd;
    case 2:
        return mm + s + dd + s + yyyy;
    case 3:
        return dd + s + mm + s + yyyy;
    case 4:
        return pad(d.year() - 1911, 2) + s + mm + s + dd;
    case 5:
        return pad(d.year() - 1911, 3) + s + mm + s + dd;
    case 8:
        // Kinds 8 and 9 ignore the separator and use fixed blanks: 31 January 2025 is " 31  JAN
        // 2025" here and "JAN  31 2025" in kind 9.
        return u" "_s + dd + u"  "_s + monthName(d.month()) + u" "_s + yyyy;
    case 9:
        return monthName(d.month()) + u"  "_s + dd + u" "_s + yyyy;
    default:
        return QString();
    }
}

QString YearMonthToStrByKind(int kind, const QString &symbol, TDateTime date)
{
    if (date == 0)
        return QString();
    const QDate d = plat::dateFromTDateTime(date);
    if (!d.isValid())
        return QString();
    // Kinds 8 and 9 have no year-month form and end in the empty default.
    const QString s = symbol.left(1);
    const QString mm = pad(d.month(), 2);
    switch (kind) {
    case 1:
        return pad(d.year(), 4) + s + mm;
    case 2:
    case 3:
        return mm + s + pad(d.year(), 4);
    case 4:
        return pad(d.year() - 1911, 2) + s + mm;
    case 5:
        return pad(d.year() - 1911, 3) + s + mm;
    default:
        return QString();
    }
}

TDateTime StrToDateByKind(const QString &text, int kind, const QString &symbol)
{
    if (plat::trim(text).isEmpty())
        return 0;
    // An unreadable part becomes -1 and is caught by the same test as zero and negative parts, so
    // all three must be positive before they are put in order.
    const int first = readNum(GetToken(text, symbol, 1), -1);
    const int second = readNum(GetToken(text, symbol, 2), -1);
    const int third = readNum(GetToken(text, symbol, 3), -1);
    if (first <= 0 || second <= 0 || third <= 0 || !isDisplayKind(kind))
        return 0;
    const Ymd p = orderParts(kind, first, second, third);
    if (p.month > 12 || !yearInRange(p.year))
        return 0;
    // A day past the month's end runs on into the following months.
    const TDateTime date = plat::toTDateTime(QDate(int(p.year), int(p.month), 1)) + double(p.day - 1);
    return plat::dateFromTDateTime(date).isValid() ? date : 0;
}

TDateTime StrToYearMonthByKind(const QString &text, int kind, const QString &symbol)
{
    if (plat::trim(text).isEmpty())
        return 0;
    const qint64 first = readNum(GetToken(text, symbol, 1), -1);
    const qint64 second = readNum(GetToken(text, symbol, 2), -1);
    if (first <= 0 || second <= 0 || !isDisplayKind(kind))
        return 0;
    // The year-month stands for the first day of its month, so "01/2025" in kind 2 returns 1
    // January 2025.
    qint64 year = first;
    qint64 month = second;
    if (kind == 2 || kind == 3) {
        year = second;
        month = first;
    } else if (kind == 4 || kind == 5) {
        year = first + 1911;
    }
    if (month > 12 || !yearInRange(year))
        return 0;
    return plat::toTDateTime(QDate(int(year), int(month), 1));
}

TDateTime StrToYearByKind(const QString &text, int kind)
{
    const qint64 n = readNum(text, -1);
    if (n <= 0 || !isDisplayKind(kind))
        return 0;
    // The kind is already known to be 1 to 5, so the test means 4 or 5. "114" gives 1 January
    // 2025.
    const qint64 year = kind >= 4 ? n + 1911 : n;
    return yearInRange(year) ? plat::toTDateTime(QDate(int(year), 1, 1)) : 0;
}

QString DisplayToYmdByKind(const QString &text, int kind, const QString &symbol)
{
    if (plat::trim(text).isEmpty())
        return u"0"_s;
    Ymd p;
    // Kind 1 is left out because its year has a fixed four digits and the positions in the other
    // branch fit it. The ROC kinds need SplitCompactDate, as their year may have two or three
    // digits: "1140131" gives 114, 01, 31 and then "20250131".
    if (symbol.isEmpty() && isDisplayKind(kind) && kind != 1) {
        // Written without separators in the kind's order.
        QString year, month, day;
        SplitCompactDate(plat::trim(text), kind, year, month, day);
        p = { readNum(year, 0), readNum(month, 0), readNum(day, 0) };
        if (p.year <= 0 || p.month <= 0 || p.day <= 0)
            return u"0"_s;
        if (kind >= 4)
            p.year += 1911;
    } else {
        // The second and third parts start at 5 and 7 only when there is no separator; with one,
        // the lengths of the parts are free.
        const bool cut = !symbol.isEmpty();
        const int first = readNum(cut ? GetToken(text, symbol, 1) : copy(text, 1, 4), 0);
        const int second = readNum(cut ? GetToken(text, symbol, 2) : copy(text, 5, 2), 0);
        const int third = readNum(cut ? GetToken(text, symbol, 3) : copy(text, 7, 2), 0);
        if (first <= 0 || second <= 0 || third <= 0)
            return u"0"_s;
        // Here orderParts adds the 1911 for the ROC kinds; the branch above adds it itself, so
        // neither path may do both.
        p = orderParts(kind, first, second, third);
    }
    return pad(p.year, 4) + pad(p.month, 2) + pad(p.day, 2);
}

// The three results must be strings other than `text`, since `year` is assigned while `text` is
// still being read.
void SplitCompactDate(const QString &text, int kind, QString &year, QString &month, QString &day)
{
    const qsizetype n = text.size();
    switch (kind) {
    case 1:
    case 4:
    case 5:
        // Clamping at 0 matters for texts under four characters: QString::left with a negative
        // count returns the whole text, which would then pass as a year. "990131" gives "99" and
        // "1140131" gives "114".
        year = text.left(std::max<qsizetype>(0, n - 4));
        month = text.mid(std::max<qsizetype>(0, n - 4), 2);
        day = text.right(2);
        break;
    case 2:
        year = text.mid(4);
        month = text.left(2);
        day = text.mid(2, 2);
        break;
    case 3:
        year = text.mid(4);
        month = text.mid(2, 2);
        day = text.left(2);
        break;
    default:
        // The results are emptied so that the caller's old contents do not pass for parts of this
        // date.
        year.clear();
        month.clear();
        day.clear();
    }
}

// ---- stored dates ----

TDateTime YmdToDate(const QString &ymd)
{
    // The exact length is required first because the parts are cut by position. Unreadable parts
    // become 0 and are refused with the rest, so a failure comes back as the same 0 that means "no
    // date".
    if (ymd.size() != 8)
        return 0;
    const int year = readNum(copy(ymd, 1, 4), 0);
    const int month = readNum(copy(ymd, 5, 2), 0);
    const int day = readNum(copy(ymd, 7, 2), 0);
    if (year <= 0 || month <= 0 || day <= 0 || month > 12 || day > 31 || !QDate::isValid(year, month, day))
        return 0;
    return plat::toTDateTime(QDate(year, month, day));
}

bool IsValidYmdParts(const QString &text)
{
    if (text.isEmpty())
        return true;
    // Looks at the first eight characters only, so "20250131 10:00" passes here and fails in
    // IsValidYmd. The empty text passes both, as a blank date is allowed.
    const int year = readNum(copy(text, 1, 4), 0);
    return yearInRange(year)
        && QDate::isValid(year, readNum(copy(text, 5, 2), 0), readNum(copy(text, 7, 2), 0));
}

bool IsValidYmd(const QString &text)
{
    return text.isEmpty() || (text.size() == 8 && IsValidYmdParts(text));
}

QString DateTimeToSlashStr(TDateTime date)
{
    // Unlike DateToStrByKind this has no test for 0, so a caller for whom 0 means "no date" must
    // check before calling.
    const QDateTime dt = plat::fromTDateTime(date);
    if (!dt.isValid())
        return QString();
    const QDate d = dt.date();
    const QTime t = dt.time();
    return pad(d.year(), 4) + u'/' + pad(d.month(), 2) + u'/' + pad(d.day(), 2) + u' ' + pad(t.hour(), 2)
        + u':' + pad(t.minute(), 2) + u':' + pad(t.second(), 2);
}

// ---- ROC texts ----

QString DateToRocStr(TDateTime date)
{
    const QDate d = plat::dateFromTDateTime(date);
    if (!d.isValid())
        return QString();
    QString year = QString::number(d.year() - 1911);
    // Brings two-digit years to three: 2010 gives "099", while 2025 gives "114" unchanged.
    if (year.size() == 2)
        year.prepend(u'0');
    return year + u'/' + pad(d.month(), 2) + u'/' + pad(d.day(), 2);
}

QString YmdToRoc(const QString &ymd, const QString &sep)
{
    if (ymd.isEmpty())
        return QString();
    // The year is not padded, unlike in DateToRocStr: "20100131" with "/" gives "99/01/31". Month
    // and day are copied without a check.
    return QString::number(readNum(copy(ymd, 1, 4), 1911) - 1911) + sep + copy(ymd, 5, 2) + sep
        + copy(ymd, 7, 2);
}

QString YmdToRocCode(const QString &ymd)
{
    const int roc = readNum(copy(ymd, 1, 4), 0) - 1911;
    // From 100 on the tens become a letter: 10 "A", 11 "B", ...
    const QString year = roc < 100 ? pad(roc, 2) : QString(QChar(55 + roc / 10) + QString::number(roc % 10));
    return year + copy(ymd, 5, 4);
}

QString RocDateToYmd(const QString &text)
{
    QString year, month, day;
    // The length picks the form, and a slash is required at 8 so that a stored "YYYYMMDD" is
    // returned as it is. Month and day are only copied, so a caller that needs a real date checks
    // the result, as the cell readers do.
    if (text.size() == 9 && text.contains(u'/')) { // YYY/MM/DD
        year = copy(text, 1, 3);
        month = copy(text, 5, 2);
        day = copy(text, 8, 2);
    } else if (text.size() == 8 && text.contains(u'/')) { // YY/MM/DD
        year = copy(text, 1, 2);
        month = copy(text, 4, 2);
        day = copy(text, 7, 2);
    } else if (text.size() == 7) { // YYYMMDD
        year = copy(text, 1, 3);
        month = copy(text, 4, 2);
        day = copy(text, 6, 2);
    } else {
        return text;
    }
    int roc = 0;
    if (!plat::tryStrToInt(plat::trim(year), roc))
        return QString();
    return pad(qint64(roc) + 1911, 4) + month + day;
}

QString RocYmToYm(const QString &text)
{
    QString month;
    // The length alone picks the form, so a six-character text is always cut as YYY/MM. Both
    // "11401" and "114/01" give "202501".
    if (text.size() == 5) // YYYMM
        month = copy(text, 4, 2);
    else if (text.size() == 6) // YYY/MM
        month = copy(text, 5, 2);
    else
        return text;
    int roc = 0;
    if (!plat::tryStrToInt(plat::trim(copy(text, 1, 3)), roc))
        return QString();
    return pad(roc + 1911, 4) + month;
}

QString RocYearToYear(const QString &text)
{
    // Three digits mark a ROC year: "114" gives "2025" and "099" gives "2010", while a four-digit
    // year passes through.
    if (text.size() != 3)
        return text;
    int roc = 0;
    return plat::tryStrToInt(plat::trim(text), roc) ? QString::number(roc + 1911) : QString();
}

TDateTime ShortRocToDate(const QString &text)
{
    // The clock is read once so that year, month and day of a fallback come from the same moment,
    // even around midnight.
    const QDateTime now = plat::now();
    if (text.size() != 8)
        return plat::toTDateTime(now);
    const QDate today = now.date();
    const int roc = readNum(copy(text, 1, 2), 0);
    // Year 00 means the current year: "00/03/05" is 5 March of this year. This holds only while
    // month and day are usable.
    int year = roc == 0 ? today.year() : roc + 1911;
    int month = readNum(copy(text, 4, 2), 0);
    int day = readNum(copy(text, 7, 2), 0);
    // A bad month replaces the whole date by today, not just the month; mixing typed and current
    // parts would make up a date nobody entered. The day test below does the same.
    if (month == 0 || month > 12) {
        year = today.year();
        month = today.month();
        day = today.day();
    }
    if (day == 0 || day > 31) {
        year = today.year();
        month = today.month();
        day = today.day();
    }
    // Catches days the single tests let through, such as 30 February. This return and the one for
    // a wrong length carry the time of day, whereas a date that was read is at midnight.
    if (!QDate::isValid(year, month, day))
        return plat::toTDateTime(now);
    return plat::toTDateTime(QDate(year, month, day));
}

QString NormalizeYmd(const QString &text)
{
    if (text.size() != 10)
        return text;
    const QChar a = text.at(4);
    const QChar b = text.at(7);
    // Both separators must be the same character, so "2025/01-31" is returned unchanged. The
    // digits themselves are not checked.
    if ((a == u'-' && b == u'-') || (a == u'/' && b == u'/'))
        return copy(text, 1, 4) + copy(text, 6, 2) + copy(text, 9, 2);
    return text;
}

// ---- spreadsheet cells ----

namespace {

// Decides how a cell is read. Whole numbers are kept apart from Float because only a Float is
// tried as a day count by CellValue2Date.
enum class CellKind { Empty, Null, Integer, Float, Date, Ansi, Unicode, Other };

CellKind cellKind(const QVariant &cell)
{
    // An invalid QVariant has no type of its own and would otherwise end in Other.
    if (!cell.isValid())
        return CellKind::Empty;
    switch (cell.typeId()) {
    case QMetaType::Nullptr:
        return CellKind::Null;
    case QMetaType::Int:
    case QMetaType::LongLong:
        return CellKind::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return CellKind::Float;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return CellKind::Date;
    case QMetaType::QByteArray:
        return CellKind::Ansi;
    case QMetaType::QString:
        return CellKind::Unicode;
    default:
        return CellKind::Other;
    }
}

TDateTime cellDateValue(const QVariant &cell)
{
    // A QDate holds no time and becomes midnight; a QDateTime keeps its time as the fraction.
    return cell.typeId() == QMetaType::QDate ? plat::toTDateTime(cell.toDate())
                                             : plat::toTDateTime(cell.toDateTime());
}

// The text of a cell value.
QString cellText(const QVariant &cell)
{
    switch (cellKind(cell)) {
    case CellKind::Empty:
    case CellKind::Null:
        return QString();
    case CellKind::Float:
        return plat::floatToStr(cell.toDouble());
    case CellKind::Date:
        return DateTimeToSlashStr(cellDateValue(cell));
    case CellKind::Ansi:
        return plat::codepage::fromAnsi(cell.toByteArray());
    default:
        // QVariant would write a Bool in lower case; this gives the capitalised form, which also
        // appears in the error messages.
        if (cell.typeId() == QMetaType::Bool)
            return cell.toBool() ? u"True"_s : u"False"_s;
        return cell.toString();
    }
}

// A date text of any other form: eight characters as they are, else characters 1-4, 6-7 and 9-10.
QString plainDateText(const QString &text)
{
    const QString t = plat::trim(text);
    // The characters in places 5 and 8 are dropped unseen, so "2025/01/31" and "2025-01-31" both
    // give "20250131". Short texts give short results that IsValidYmd then refuses, and an empty
    // one stays empty.
    return t.size() == 8 ? t : copy(t, 1, 4) + copy(t, 6, 2) + copy(t, 9, 2);
}

// A date value as "yyyymmdd", empty for 0; false when it is no date.
bool dateValueText(TDateTime value, QString &ymd)
{
    // `ymd` is not touched for 0, so it must be empty on entry, as it is in CellValue2Date.
    if (value == 0)
        return true;
    const QDate date = plat::dateFromTDateTime(value);
    if (!date.isValid())
        return false;
    ymd = ymdOf(date);
    return true;
}

bool floatCellDate(double value, QString &ymd)
{
    QString text = plat::floatToStr(value);
    // A number may be a date written as digits. 1140131 has seven characters and starts with 1, so
    // it is read as ROC year 114 and gives "20250131"; 20250131 passes as it is.
    if (text.size() == 7 && text.startsWith(u'1'))
        text = RocDateToYmd(text);
    if (isYmdText(text)) {
        ymd = text;
        return true;
    }
    // What is no digit date is taken as a day count: 45688 gives "20250131". The original value is
    // used, since `text` may have been rewritten above.
    return dateValueText(value, ymd);
}

// Unicode text: a time part after the first blank is dropped.
bool unicodeCellDate(const QString &raw, QString &ymd)
{
    QString cut = plat::trim(raw);
    const qsizetype blank = cut.indexOf(u' ');
    if (blank >= 0)
        cut.truncate(blank);
    if (cut.isEmpty())
        return true;
    if (cut.size() > 10)
        return false;
    QString converted;
    switch (cut.size()) {
    case 9: // 114/01/31
        // Without its slashes the text has the seven-digit form that RocDateToYmd reads.
        converted = RocDateToYmd(QString(cut).remove(u'/'));
        break;
    case 8:
        converted = raw;
        break;
    case 10:
        // A ROC year padded to four digits starts with "01": "0114/01/31" gives 114 + 1911 = 2025.
        // Otherwise only years starting with "20" are accepted at this length.
        if (cut.startsWith(u"01"_s)) // 0114/01/31
            converted
                = pad(qint64(readNum(copy(cut, 1, 4), 0)) + 1911, 4) + copy(cut, 6, 2) + copy(cut, 9, 2);
        else if (cut.startsWith(u"20"_s))
            converted = copy(cut, 1, 4) + copy(cut, 6, 2) + copy(cut, 9, 2);
        else
            return false;
        break;
    default:
        // Seven characters or fewer can yield at most six here, so the check below refuses them.
        converted = copy(cut, 1, 4) + copy(cut, 6, 2) + copy(cut, 9, 2);
        break;
    }
    if (!isYmdText(converted))
        return false;
    ymd = converted;
    return true;
}

void showCellError(const QString &prefix, const QString &text)
{
    plat::MessageRequest request;
    request.text = prefix + text;
    plat::messages().show(request);
}

} // namespace

bool CellValue2Date(const QVariant &cell, QString &ymd)
{
    // Cleared first, so `ymd` is empty whenever the function returns false. A blank cell returns
    // true with an empty `ymd`, and callers must tell the two apart by the result. Unlike the
    // number readers, this one shows no message.
    ymd.clear();
    QString result;
    bool ok = true;
    switch (cellKind(cell)) {
    case CellKind::Ansi: {
        const QByteArray bytes = cell.toByteArray();
        const QString text = plat::codepage::fromAnsi(bytes);
        // Any other length is read like a text of unknown kind rather than dropped.
        result = bytes.size() == 8 ? text : plainDateText(text);
        break;
    }
    case CellKind::Float:
        ok = floatCellDate(cell.toDouble(), result);
        break;
    case CellKind::Date:
        ok = dateValueText(cellDateValue(cell), result);
        break;
    case CellKind::Unicode:
        ok = unicodeCellDate(cell.toString(), result);
        break;
    default:
        // Whole-number cells come here and are read by their digits: 20250131 is accepted, but
        // 45688 is not taken as a day count. Empty and null cells give an empty text, which passes
        // below.
        result = plainDateText(cellText(cell));
        break;
    }
    if (!ok || !IsValidYmd(result))
        return false;
    ymd = result;
    return true;
}

bool CellValue2Float(const QVariant &cell, double &value)
{
    value = 0;
    const CellKind kind = cellKind(cell);
    if (kind == CellKind::Empty || kind == CellKind::Null)
        return true;
    if (kind == CellKind::Float) {
        value = cell.toDouble();
        return true;
    }
    // Whole numbers, dates and texts are all read through their text form from here on.
    const QString text = cellText(cell);
    if (text.isEmpty() || text == u"N/A"_s)
        return true;
    if (kind == CellKind::Unicode) {
        if (plat::trim(text).isEmpty())
            return true;
        const qsizetype percent = text.indexOf(u'%');
        // Unicode text never fails: what cannot be read counts as 0 and the result is still true.
        // "12%" gives 0.12, with no decimal point needed, unlike in TryPercentTextToFloat. An
        // unreadable cell of another kind shows a message and returns false.
        value = percent < 0 ? plat::strToFloatDef(text, 0) : plat::strToFloatDef(text.left(percent), 0) / 100;
        return true;
    }
    if (plat::tryStrToFloat(text, value))
        return true;
    value = 0;
    showCellError(u"CellValue2Float ERROR. Data:"_s, text);
    return false;
}

bool CellValue2Integer(const QVariant &cell, int &value)
{
    value = 0;
    const CellKind kind = cellKind(cell);
    if (kind == CellKind::Empty || kind == CellKind::Null)
        return true;
    if (kind == CellKind::Integer) {
        const qint64 v = cell.toLongLong();
        // The range is tested before the cast, because narrowing a larger 64-bit value would
        // silently change the number.
        if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) {
            value = int(v);
            return true;
        }
    }
    // Other cells, and 64-bit values beyond the Integer range, go through their text.
    const QString text = cellText(cell);
    if (text.isEmpty())
        return true;
    // A Double goes this way too, so 3.5 is refused and not rounded. "N/A" also fails here, though
    // CellValue2Float reads it as 0.
    if (plat::tryStrToInt(text, value))
        return true;
    // Sets the result back to 0, whatever the failed read left in it, before the message is shown.
    value = 0;
    showCellError(u"CellValue2Integer ERROR. Data:"_s, text);
    return false;
}
