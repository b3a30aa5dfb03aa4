// Date kinds: stored date texts ("YYYYMMDD", "YYYYMM", "YYYY", "MMDD", "HHMM"),
// date values and the display texts of the five date kinds (1 Y/M/D, 2 M/D/Y,
// 3 D/M/Y, 4 and 5 ROC year/M/D), the input masks, the ROC texts of the tax
// forms and the reading of spreadsheet cells.
#pragma once
#include "qn_export.h"

#include <QLatin1StringView>
#include <QString>
#include <QVariant>

// Days since 1899-12-30, the time of day as the fraction; 0 means "no date".
using TDateTime = double;

// Input masks; those with a date part follow Glb->DateKind and Glb->DateSymbol.
QN_CORE_EXPORT QString YearEditMask();
QN_CORE_EXPORT QString DateEditMask();
QN_CORE_EXPORT QString YearMonthEditMask();
QN_CORE_EXPORT QString YearMonthEditMask2();
QN_CORE_EXPORT QString MonthDayEditMask();
inline constexpr QLatin1StringView TimeEditMask { "99:99;1; " };
inline constexpr QLatin1StringView PercentEditMask { "###.##%;1; " };

// Stored texts to and from the display texts of Glb->DateKind / Glb->DateSymbol.
QN_CORE_EXPORT QString YmdToDisplay(const QString &ymd);
QN_CORE_EXPORT QString DisplayToYmd(const QString &text);
QN_CORE_EXPORT QString YmToDisplay(const QString &ym);
QN_CORE_EXPORT QString DisplayToYm(const QString &text);
QN_CORE_EXPORT QString YearToDisplay(const QString &year);
QN_CORE_EXPORT QString DisplayToYear(const QString &text);
QN_CORE_EXPORT QString DisplayToMonthDay(const QString &text);
QN_CORE_EXPORT QString DisplayToHHMM(const QString &text);
// "12.50%" -> 0.125; 0 for anything unreadable.
QN_CORE_EXPORT double PercentTextToFloat(const QString &text);
// As PercentTextToFloat, telling whether the text read: False (value 0) for a text it cannot read.
QN_CORE_EXPORT bool TryPercentTextToFloat(const QString &text, double &value);
// The Chinese weekday character of a short ROC date "YY/MM/DD".
QN_CORE_EXPORT QString WeekdayText(const QString &text);

// Explicit kind and separator.
QN_CORE_EXPORT QString DateToStrByKind(int kind, const QString &symbol, TDateTime date);
QN_CORE_EXPORT QString YearMonthToStrByKind(int kind, const QString &symbol, TDateTime date);
QN_CORE_EXPORT TDateTime StrToDateByKind(const QString &text, int kind, const QString &symbol);
QN_CORE_EXPORT TDateTime StrToYearMonthByKind(const QString &text, int kind, const QString &symbol);
QN_CORE_EXPORT TDateTime StrToYearByKind(const QString &text, int kind);
// "YYYYMMDD" (not checked against the calendar), or "0". Without a separator the
// text is cut as SplitCompactDate cuts it; kind 1 and kinds outside 1-5 at fixed
// positions (1-4, 5-6, 7-8).
QN_CORE_EXPORT QString DisplayToYmdByKind(const QString &text, int kind, const QString &symbol);
// The year, month and day texts of a date written without separators in the
// order of its kind: kinds 1, 4 and 5 the year first (all but the last four
// characters, so a ROC year of two or three digits), then MMDD; kind 2 MMDD then
// the year, kind 3 DDMM then the year; any other kind gives empty texts.
QN_CORE_EXPORT void SplitCompactDate(
    const QString &text, int kind, QString &year, QString &month, QString &day);

// "YYYYMMDD" to a date value; 0 when it is not an existing date.
QN_CORE_EXPORT TDateTime YmdToDate(const QString &ymd);
QN_CORE_EXPORT bool IsValidYmd(const QString &text);
QN_CORE_EXPORT bool IsValidYmdParts(const QString &text);
// "YYYY/MM/DD HH:NN:SS".
QN_CORE_EXPORT QString DateTimeToSlashStr(TDateTime date);

// ROC calendar texts (year - 1911).
QN_CORE_EXPORT QString DateToRocStr(TDateTime date);
QN_CORE_EXPORT QString YmdToRoc(const QString &ymd, const QString &sep);
QN_CORE_EXPORT QString YmdToRocCode(const QString &ymd);
QN_CORE_EXPORT QString RocDateToYmd(const QString &text);
QN_CORE_EXPORT QString RocYmToYm(const QString &text);
QN_CORE_EXPORT QString RocYearToYear(const QString &text);
QN_CORE_EXPORT TDateTime ShortRocToDate(const QString &text);
// "YYYY-MM-DD" or "YYYY/MM/DD" to "YYYYMMDD"; any other text unchanged.
QN_CORE_EXPORT QString NormalizeYmd(const QString &text);

// Spreadsheet cell values: invalid = empty, std::nullptr_t = null, int/qint64,
// double, QDate/QDateTime = date, QByteArray = ANSI (CP950) text, QString = Unicode text.
QN_CORE_EXPORT bool CellValue2Date(const QVariant &cell, QString &ymd);
QN_CORE_EXPORT bool CellValue2Float(const QVariant &cell, double &value);
QN_CORE_EXPORT bool CellValue2Integer(const QVariant &cell, int &value);
