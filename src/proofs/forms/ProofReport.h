// What the e-invoice proof forms do alike to their report at the start of a
// run: the proof caption, the seller's logo, the QR codes as 2D-barcode
// objects or as pictures, the paper heights and the pages of the print mode.
// A proof layout holds a data page first, then the proof page "Page1", then
// the detail page "Page2"; objects missing from a layout are skipped.
#pragma once
#include "core/DbTypes.h"
#include "qn_export.h"

#include <QString>
#include <QStringList>

#include <functional>

class QBoxLayout;
class TfrmBase;
class QGroupBox;
class QHBoxLayout;
class QPushButton;
class QWidget;
class TZTBtnEdit;
class TZTRange;
class TztCheckBox;

namespace plat::report {
class Report;
class ReportPage;
} // namespace plat::report

namespace proof {

// The proof's display fields, added to the print query as calculated fields
// for the layouts (the query's own fields keep their meaning):
//   "證明聯期別"  the period as the ROC year and its two months, "115年11-12月"
//   "證明聯號碼"  the number with a hyphen after the track, "AB-00000010"
//   "證明聯時間"  the date and time, "2026-12-14 10:20:30"
//   "證明聯格式"  "格式:25" for a business buyer, else empty
//   "證明聯買方"  "買方:" and the buyer's number for a business buyer, else empty
// A query without the fields they are made of leaves them empty.
QN_UI_EXPORT void AddDisplayFields(TDataSet &xMain);
// The texts of these fields: the period from the date "YYYYMMDD" (or, when it
// is not one, from the year-month "YYYYMM"); the time as "hh:mm:ss" or six digits.
QN_UI_EXPORT QString ProofPeriod(const QString &xDate, const QString &xYearMonth);
QN_UI_EXPORT QString ProofNumber(const QString &xNumber);
QN_UI_EXPORT QString ProofDateTime(const QString &xDate, const QString &xTime);
// A buyer number other than blank or "00000000".
QN_UI_EXPORT bool IsBusinessBuyer(const QString &xBuyer);

// The three print modes of the "列印方式:" combo, by item index.
enum PrintMode { ProofAndDetail = 0, ProofOnly = 1, DetailOnly = 2 };

// The hint after "無符合資料!" while printed proofs are left out.
inline QString ReprintHint()
{
    return QStringLiteral("已列印過的發票不在其中: 勾選「可重印」即可重印。");
}

inline QString CaptionNormal()
{
    return QStringLiteral("電子發票證明聯");
}
inline QString CaptionReprint()
{
    return QStringLiteral("電子發票證明聯補印");
}

// The proof page (the second page, when it is named "Page1") and the detail
// page (the third page); null when the layout has none.
QN_UI_EXPORT plat::report::ReportPage *ProofPage(plat::report::Report &xReport);
QN_UI_EXPORT plat::report::ReportPage *DetailPage(plat::report::Report &xReport);

// "meCaption" gets the text in that font size.
QN_UI_EXPORT void SetCaption(plat::report::Report &xReport, const QString &xText, double xFontSize);
// The logo xFolder/<seller>.JPG in "picTitle" when the file exists, else the
// seller's name "meTitle".
QN_UI_EXPORT void SetLogo(plat::report::Report &xReport, const QString &xFolder, const QString &xSeller);
// XP mode: the QR codes as the pictures "picQR1" and "picQR2" loaded from the
// two bitmap files; otherwise the 2D-barcode objects "Barcode2D1", "Barcode2D2".
QN_UI_EXPORT void SetQRMode(
    plat::report::Report &xReport, bool xPictures, const QString &xFile1, const QString &xFile2);
// Whether the layout prints a barcode or a QR code (a code object, the QR pictures or a text of
// the code fields); a format without codes needs no QR key.
QN_UI_EXPORT bool PrintsCodes(const plat::report::Report &xReport);
// The pictures "picQR1" and "picQR2", when present, load the two bitmap files.
QN_UI_EXPORT void LoadQRPictures(plat::report::Report &xReport, const QString &xFile1, const QString &xFile2);
// Paper heights for n rows: the proof page of a proof-with-details layout
// 10 n + 170 mm; otherwise the detail page, when there is one, 10 n + 80 mm.
QN_UI_EXPORT void SetPageHeights(plat::report::Report &xReport, int xRows, bool xProofWithDetails);
// The visible pages of the print mode; with xProofPageOnly the detail page is left alone.
QN_UI_EXPORT void SetPrintMode(plat::report::Report &xReport, int xMode, bool xProofPageOnly);

// The "整批列印" switch and its group, added to xLayout on xPage: the range of
// invoice numbers xRangeName (lookup xTable/xItem) and the buttons
// "整批直接列印" and "直接列印" in the row xButtons; the group starts disabled.
struct RangePrint {
    TztCheckBox *check = nullptr;
    QGroupBox *group = nullptr;
    TZTRange *range = nullptr;
    QHBoxLayout *buttons = nullptr;
    QPushButton *printAll = nullptr, *print = nullptr;
};
QN_UI_EXPORT RangePrint AddRangePrint(QWidget *xPage, QBoxLayout *xLayout, const QString &xRangeName,
    const QString &xTable, const QString &xItem);

// Range mode on or off: the single document's edit xSingle is required only
// outside it, the range only inside it; the group follows; leaving it empties the range.
QN_UI_EXPORT void SwitchRange(bool xOn, TZTBtnEdit *xSingle, TZTRange *xRange, QWidget *xGroup);

// The print of every document of the range: xLoad lists them while xPrintType
// is 1 (0 again afterwards, also when it fails); each is entered with xEnter
// and printed with xPrint; the entry is emptied at the end.
QN_UI_EXPORT void PrintEach(int &xPrintType, const std::function<bool(QStringList &)> &xLoad,
    const std::function<void(const QString &)> &xEnter, const std::function<void()> &xPrint);

// The list PrintEach walks: xEntry of each row of the conditions' selection (made by
// xPrepare into xMain), "NODATA" when there is none. False, with the message
// "SQL 組成有誤!", when the selection cannot be made.
QN_UI_EXPORT bool LoadEntries(TfrmBase &xForm, TADOQuery &xMain, const std::function<bool()> &xPrepare,
    const std::function<QString()> &xEntry, QStringList &xList);
// Counts a print: the update run on xTemp with the key, without the audit columns.
QN_UI_EXPORT void CountPrint(
    TfrmBase &xForm, TADOQuery &xTemp, const QString &xSql, const QVariantList &xKey);

} // namespace proof
