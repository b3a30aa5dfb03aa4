/*
 * Adapts a loaded proof layout to one invoice and drives the printing of a range for the proof
 * forms. The display functions turn raw field texts into the printed period, number and time, and
 * the Set functions change objects and pages of the report in place, so they must run before its
 * pages are built. For a range, LoadEntries reads the numbers into a list and PrintEach feeds them
 * back to the form one at a time. Nothing is stored here between calls; the forms own the query,
 * the report and the print type passed in.
 */
#include "proofs/forms/ProofReport.h"

#include "core/TextUtils.h"
#include "forms/frmBase.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "report/ReportEngine.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "controls/RangeControls.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace proof {

using plat::report::Report;
using plat::report::ReportPage;

ReportPage *ProofPage(Report &xReport)
{
    // Pages are counted from 0. The name is tested as well, so a layout with some other second
    // page is not resized or hidden as if it were the proof.
    ReportPage *page = xReport.layout.page(1);
    return page && page->name.compare(u"Page1"_s, Qt::CaseInsensitive) == 0 ? page : nullptr;
}

ReportPage *DetailPage(Report &xReport)
{
    // Taken by position alone; unlike the proof page, its name is not tested.
    return xReport.layout.page(2);
}

namespace {

// The digits of a date text ("2026/12/14" and "20261214" alike).
QString digitsOf(const QString &xText)
{
    QString digits;
    for (const QChar c : xText)
        if (c.isDigit())
            digits += c;
    return digits;
}

QString fieldText(const TDataSet &xData, const QString &xName)
{
    // A field the query lacks reads as empty, which lets the display fields work with queries that
    // do not supply all their sources.
    const TField *field = xData.findField(xName);
    return field ? field->asString().trimmed() : QString();
}

} // namespace

// Invoice periods are pairs of months ending in an even one. "2026/12/14" gives "202612", the year
// 2026 - 1911 = 115 and the months 11-12; November is odd, so month % 2 adds 1 and gives the same
// pair.
QString ProofPeriod(const QString &xDate, const QString &xYearMonth)
{
    QString ym = digitsOf(xDate);
    ym = ym.size() == 8 ? ym.left(6) : digitsOf(xYearMonth);
    if (ym.size() != 6)
        return QString();
    const int year = ym.left(4).toInt();
    const int month = ym.mid(4, 2).toInt();
    // Years up to 1911 have no positive ROC number, and a month outside 1 to 12 has no period, so
    // both give an empty text.
    if (year <= 1911 || month < 1 || month > 12)
        return QString();
    const int last = month + month % 2;
    return u"%1年%2-%3月"_s.arg(year - 1911).arg(last - 1, 2, 10, QChar(u'0')).arg(last, 2, 10, QChar(u'0'));
}

QString ProofNumber(const QString &xNumber)
{
    const QString number = xNumber.trimmed();
    // Only two letters followed by eight digits get the hyphen. Any other text comes back trimmed,
    // so a number that already has its hyphen does not get a second one.
    static const QRegularExpression kNumber(u"^[A-Za-z]{2}[0-9]{8}$"_s);
    return kNumber.match(number).hasMatch() ? number.left(2) + u'-' + number.mid(2) : number;
}

QString ProofDateTime(const QString &xDate, const QString &xTime)
{
    const QString date = digitsOf(xDate);
    // A date without exactly eight digits is returned as written, and the time is then left off.
    if (date.size() != 8)
        return xDate.trimmed();
    QString text = date.left(4) + u'-' + date.mid(4, 2) + u'-' + date.mid(6, 2);
    const QString time = digitsOf(xTime);
    // "10:20:30" and "102030" both hold six digits and print alike. A shorter time such as "10:20"
    // is appended as it stands.
    if (time.size() == 6)
        text += u' ' + time.left(2) + u':' + time.mid(2, 2) + u':' + time.mid(4, 2);
    else if (!xTime.trimmed().isEmpty())
        text += u' ' + xTime.trimmed();
    return text;
}

bool IsBusinessBuyer(const QString &xBuyer)
{
    const QString buyer = xBuyer.trimmed();
    return !buyer.isEmpty() && buyer != u"00000000"_s;
}

void AddDisplayFields(TDataSet &xMain)
{
    for (const QString &name :
        { u"證明聯期別"_s, u"證明聯號碼"_s, u"證明聯時間"_s, u"證明聯格式"_s, u"證明聯買方"_s })
        xMain.addField(name, plat::db::FieldType::String, 40, plat::db::FieldKind::Calculated);
    // The handler already on the dataset is kept and run first, so installing these fields does
    // not switch off the form's own calculations.
    auto previous = xMain.onCalcFields;
    xMain.onCalcFields = [previous](TDataSet &xData) {
        if (previous)
            previous(xData);
        const QString date = fieldText(xData, u"發票日期F"_s);
        const QString buyer = fieldText(xData, u"買方統一編號"_s);
        const bool business = IsBusinessBuyer(buyer);
        xData.fieldByName(u"證明聯期別"_s).setAsString(ProofPeriod(date, fieldText(xData, u"發票年月"_s)));
        xData.fieldByName(u"證明聯號碼"_s).setAsString(ProofNumber(fieldText(xData, u"發票號碼F"_s)));
        xData.fieldByName(u"證明聯時間"_s).setAsString(ProofDateTime(date, fieldText(xData, u"時間"_s)));
        xData.fieldByName(u"證明聯格式"_s).setAsString(business ? u"格式:25"_s : QString());
        xData.fieldByName(u"證明聯買方"_s).setAsString(business ? u"買方:"_s + buyer : QString());
    };
}

void SetCaption(Report &xReport, const QString &xText, double xFontSize)
{
    if (plat::report::ReportObject *caption = xReport.findObject(u"meCaption"_s)) {
        caption->text = xText;
        caption->fontSize = xFontSize;
    }
}

void SetLogo(Report &xReport, const QString &xFolder, const QString &xSeller)
{
    const QString file = plat::paths::toLocal(JoinPath(xFolder, xSeller.trimmed() + u".JPG"_s));
    // A blank seller would give the file name ".JPG", so it is ruled out separately from the file
    // test.
    const bool logo = !xSeller.trimmed().isEmpty() && QFileInfo(file).isFile();
    if (logo)
        if (plat::report::ReportObject *picture = xReport.findObject(u"picTitle"_s))
            picture->loadFromFile(file);
    // Logo and name are set both ways on each call, so a report used again for another seller does
    // not keep the earlier choice.
    xReport.setObjectVisible(u"picTitle"_s, logo);
    xReport.setObjectPrintable(u"picTitle"_s, logo);
    xReport.setObjectVisible(u"meTitle"_s, !logo);
    xReport.setObjectPrintable(u"meTitle"_s, !logo);
}

void LoadQRPictures(Report &xReport, const QString &xFile1, const QString &xFile2)
{
    if (plat::report::ReportObject *picture = xReport.findObject(u"picQR1"_s))
        picture->loadFromFile(plat::paths::toLocal(xFile1));
    if (plat::report::ReportObject *picture = xReport.findObject(u"picQR2"_s))
        picture->loadFromFile(plat::paths::toLocal(xFile2));
}

void SetQRMode(Report &xReport, bool xPictures, const QString &xFile1, const QString &xFile2)
{
    for (const QString &name : { u"Barcode2D1"_s, u"Barcode2D2"_s }) {
        xReport.setObjectVisible(name, !xPictures);
        xReport.setObjectPrintable(name, !xPictures);
    }
    for (const QString &name : { u"picQR1"_s, u"picQR2"_s }) {
        xReport.setObjectVisible(name, xPictures);
        xReport.setObjectPrintable(name, xPictures);
    }
    // The files are read only in picture mode; with barcode objects the bitmaps are not needed.
    if (xPictures)
        LoadQRPictures(xReport, xFile1, xFile2);
}

// One hit anywhere in the layout is enough. Texts and field names are searched for the words
// BARCODE and QRCODE because a code can also be printed through an ordinary text object; a plain
// label holding either word counts too.
bool PrintsCodes(const Report &xReport)
{
    using plat::report::ObjectType;
    for (const auto &page : xReport.layout.pages)
        for (const auto &band : page->bands)
            for (const auto &object : band->objects) {
                if (object->type == ObjectType::Barcode39 || object->type == ObjectType::QrCode)
                    return true;
                if (object->name.compare(u"picQR1"_s, Qt::CaseInsensitive) == 0
                    || object->name.compare(u"picQR2"_s, Qt::CaseInsensitive) == 0)
                    return true;
                for (const QString &code : { u"BARCODE"_s, u"QRCODE"_s })
                    if (object->text.contains(code, Qt::CaseInsensitive)
                        || object->field.contains(code, Qt::CaseInsensitive))
                        return true;
            }
    return false;
}

// Each row adds 10 mm to a fixed part: 3 rows make a proof with details 200 mm high, or a detail
// page 110 mm. A call sets one of the two pages, so a form that needs both calls it twice.
void SetPageHeights(Report &xReport, int xRows, bool xProofWithDetails)
{
    if (xProofWithDetails) {
        if (ReportPage *page = ProofPage(xReport))
            page->paperHeight = 10.0 * xRows + 170;
    } else if (ReportPage *page = DetailPage(xReport)) {
        page->paperHeight = 10.0 * xRows + 80;
    }
}

void SetPrintMode(Report &xReport, int xMode, bool xProofPageOnly)
{
    // Mode 0 shows both pages, mode 1 hides the details and mode 2 hides the proof. Setting the
    // flag in both directions brings back a page hidden by an earlier run.
    if (ReportPage *page = ProofPage(xReport))
        page->visible = xMode != DetailOnly;
    if (xProofPageOnly)
        return;
    if (ReportPage *page = DetailPage(xReport))
        page->visible = xMode != ProofOnly;
}

void PrintEach(int &xPrintType, const std::function<bool(QStringList &)> &xLoad,
    const std::function<void(const QString &)> &xEnter, const std::function<void()> &xPrint)
{
    // The caller's variable is changed through the reference, and xLoad depends on it to build the
    // list selection. It has to be 0 again before the first print, or the prints would select the
    // range list instead of one invoice. The catch block does the same for a failed load before
    // passing the error on.
    xPrintType = 1;
    QStringList list;
    bool loaded = false;
    try {
        loaded = xLoad(list);
    } catch (...) {
        xPrintType = 0;
        throw;
    }
    xPrintType = 0;
    if (!loaded)
        return;
    // The list is complete before printing starts, because the prints use the same query that
    // produced it.
    for (const QString &entry : list) {
        xEnter(entry);
        xPrint();
    }
    xEnter(QString());
}

void SwitchRange(bool xOn, TZTBtnEdit *xSingle, TZTRange *xRange, QWidget *xGroup)
{
    xSingle->SetARequired(!xOn);
    xRange->SetARequired(xOn);
    xGroup->setEnabled(xOn);
    // Old bounds are dropped on leaving, so they do not return when range mode is next switched
    // on.
    if (!xOn) {
        xRange->edA->clear();
        xRange->edB->clear();
    }
}

// The widgets get xPage or the group as parent and the layouts are added to others, so Qt deletes
// them with the page; the returned struct only points at them.
RangePrint AddRangePrint(QWidget *xPage, QBoxLayout *xLayout, const QString &xRangeName,
    const QString &xTable, const QString &xItem)
{
    RangePrint r;
    r.check = new TztCheckBox(QStringLiteral("整批列印"), xPage);
    r.check->setObjectName(QStringLiteral("chkRangePrint"));
    xLayout->addWidget(r.check);
    r.group = new QGroupBox(QStringLiteral("整批列印"), xPage);
    r.group->setObjectName(QStringLiteral("grpRange"));
    auto *box = new QVBoxLayout(r.group);
    r.range = new TZTRange(r.group);
    r.range->setObjectName(xRangeName);
    r.range->SetCaption(QStringLiteral("發票號碼"));
    r.range->AMainTable = xTable;
    r.range->AItem = xItem;
    box->addWidget(r.range);
    r.buttons = new QHBoxLayout;
    r.printAll = new QPushButton(QStringLiteral("整批直接列印"), r.group);
    r.printAll->setObjectName(QStringLiteral("BitBtn2"));
    r.print = new QPushButton(QStringLiteral("直接列印"), r.group);
    r.print->setObjectName(QStringLiteral("BitBtn1"));
    r.buttons->addWidget(r.printAll);
    r.buttons->addWidget(r.print);
    r.buttons->addStretch();
    box->addLayout(r.buttons);
    // Matches the unticked check box; SwitchRange enables the group later.
    r.group->setEnabled(false);
    xLayout->addWidget(r.group);
    return r;
}

bool LoadEntries(TfrmBase &xForm, TADOQuery &xMain, const std::function<bool()> &xPrepare,
    const std::function<QString()> &xEntry, QStringList &xList)
{
    xList.clear();
    bool prepared = false;
    try {
        // Only an Abort is treated as a refused selection. Other exceptions pass through to
        // PrintEach, which resets the print type.
        prepared = xPrepare();
    } catch (const plat::Abort &) {
        // The refusal was shown; the message below says the selection failed.
    }
    if (!prepared) {
        xForm.addResult(u"SQL 組成有誤!"_s);
        xForm.ShowMessage(u"SQL 組成有誤!"_s);
        return false;
    }
    xMain.open();
    // The query is tested for being open on each step, since a handler run by the opening may have
    // closed it again.
    for (xMain.first(); xMain.active() && !xMain.eof(); xMain.next())
        xList << xEntry();
    // The placeholder keeps the list from being empty, so PrintEach still makes one print attempt
    // instead of ending without a word.
    if (xList.isEmpty())
        xList << u"NODATA"_s;
    // Closed here so that the prints that follow can prepare the query afresh.
    xMain.close();
    return true;
}

void CountPrint(TfrmBase &xForm, TADOQuery &xTemp, const QString &xSql, const QVariantList &xKey)
{
    const bool rebuild = xForm.IsReBuildSQL;
    // The flag belongs to the whole form, so it is off only while this update is prepared and then
    // gets its former value back, whether or not the preparation succeeded.
    xForm.IsReBuildSQL = false;
    const bool prepared = xForm.PrepareSQL(&xTemp, xSql);
    xForm.IsReBuildSQL = rebuild;
    if (prepared)
        xForm.RunSQL(&xTemp, xKey, 0, false);
}

} // namespace proof
