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
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace proof {

using plat::report::Report;
using plat::report::ReportPage;

ReportPage *ProofPage(Report &xReport)
{
    ReportPage *page = xReport.layout.page(1);
    return page && page->name.compare(u"Page1"_s, Qt::CaseInsensitive) == 0 ? page : nullptr;
}

ReportPage *DetailPage(Report &xReport)
{
    return xReport.layout.page(2);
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
    const bool logo = !xSeller.trimmed().isEmpty() && QFileInfo(file).isFile();
    if (logo)
        if (plat::report::ReportObject *picture = xReport.findObject(u"picTitle"_s))
            picture->loadFromFile(file);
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
    if (xPictures)
        LoadQRPictures(xReport, xFile1, xFile2);
}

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
    if (!xOn) {
        xRange->edA->clear();
        xRange->edB->clear();
    }
}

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
    for (xMain.first(); xMain.active() && !xMain.eof(); xMain.next())
        xList << xEntry();
    if (xList.isEmpty())
        xList << u"NODATA"_s;
    xMain.close();
    return true;
}

void CountPrint(TfrmBase &xForm, TADOQuery &xTemp, const QString &xSql, const QVariantList &xKey)
{
    const bool rebuild = xForm.IsReBuildSQL;
    xForm.IsReBuildSQL = false;
    const bool prepared = xForm.PrepareSQL(&xTemp, xSql);
    xForm.IsReBuildSQL = rebuild;
    if (prepared)
        xForm.RunSQL(&xTemp, xKey, 0, false);
}

} // namespace proof
