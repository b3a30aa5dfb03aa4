/*
 * Sets up two independent report forms for returns and allowances, which share no state. In both,
 * the constructor builds the condition controls, Init() sets the report's fixed values after the
 * base has started, and DoPrepare() turns the controls into the WHERE part of the query. They
 * differ in where the SQL comes from: one uses GetOpenWin(), the other asks the data module and
 * offers a hook before the text is prepared.
 */
#include "proofs/forms/TAXPR83.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "controls/RangeControls.h"
#include "data/dmBase.h"
#include "forms/FormRegistry.h"

#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmTAXPR83::TfrmTAXPR83(QWidget *parent, TdmBase *xDm) : TfrmBaseReport(parent, xDm)
{
    setWindowTitle(u"銷貨退回或折讓證明單(TAXPR83)"_s);
    PageControl1->setTabText(PageControl1->indexOf(ts01), u"列印範圍選項"_s);
    cboReportType->SetItems({ u"(1).銷退格式"_s, u"(2).收銀格式"_s, u"(3).銷退客製格式"_s,
        u"(4).收銀客製格式"_s, u"(5).進銷項憑證維護之折讓單"_s, u"(6).進銷項憑證維護之折讓單[客製格式]"_s });
    cboReportType->setCurrentIndex(0);
    msMC001 = new TZTMultiSelect(ts01);
    msMC001->setObjectName(u"msMC001"_s);
    msMC001->SetCaption(u"申報公司"_s);
    msMC001->AMainTable = u"TAXMA"_s;
    msMC001->AItem = u"W01"_s;
    rgMC007 = new TZTRange(ts01);
    rgMC007->setObjectName(u"rgMC007"_s);
    rgMC007->SetCaption(u"選擇折讓單開立日期"_s);
    rgMC007->AValueType = vt_Date;
    rgMC007->SetARequired(true);
    rgMC010 = new TZTRange(ts01);
    rgMC010->setObjectName(u"rgMC010"_s);
    rgMC010->SetCaption(u"選擇發票號碼"_s);
    rgMC010->AMainTable = u"TAXMC"_s;
    rgMC010->AItem = u"W84"_s;
    // Filters the same column, MC010, as the range above, but with picked values in place of a
    // from and to.
    msMC010 = new TZTMultiSelect(ts01);
    msMC010->setObjectName(u"msMC010"_s);
    msMC010->SetCaption(u"選擇發票號碼"_s);
    msMC010->AMainTable = u"COPTG"_s;
    msMC010->AItem = u"W84"_s;
    msMC010->AOpenWinParams = QVariantList { u"'3'"_s };
    // The order in this list is the order of the controls on the page.
    for (QWidget *control : std::initializer_list<QWidget *> { msMC001, rgMC007, rgMC010, msMC010 })
        conditionLayout()->addWidget(control);
    for (const QString &text : { u"只限33:一般稅額計算之電子發票之銷貨退回或折讓證明單"_s,
             u"38.特種稅額計算之電子發票之銷貨退回或折讓證明單"_s, u"銷退可用COPPR39"_s })
        conditionLayout()->addWidget(new QLabel(text, ts01));
}

bool TfrmTAXPR83::Init()
{
    if (!TfrmBaseReport::Init())
        return false;
    ReportID = u"TAXPR83"_s;
    DateFields = u"原發票開立日期"_s;
    return true;
}

bool TfrmTAXPR83::DoPrepare()
{
    if (!TfrmBaseReport::DoPrepare())
        return false;
    if (!GetOpenWin(u"TAXPR83"_s, u"V01"_s) || !PrepareSQL(&qryMain, SQLSelect))
        return false;
    // All four conditions are gathered in a copy of SQLWhere and enter the query together at the
    // marker. One added after ReplaceSQL() would have no effect.
    QString where = SQLWhere;
    msMC001->AddWhere(where, u"MC001"_s);
    rgMC007->AddWhere(where, u"MC007"_s, u" AND "_s);
    rgMC010->AddWhere(where, u"MC010"_s, u" AND "_s);
    msMC010->AddWhere(where, u"MC010"_s);
    ReplaceSQL(u"/*WHERE*/"_s, where);
    return true;
}

TfrmPOSPR08::TfrmPOSPR08(QWidget *parent, TdmBase *xDm) : TfrmBaseReport(parent, xDm)
{
    setWindowTitle(u"收銀單銷退/折讓列印(POSPR08)"_s);
    cboReportType->SetItems({ u"(1).折讓單"_s, u"(2).全額退貨單"_s });
    cboReportType->setCurrentIndex(0);
    cboReportType->setEnabled(false);
    auto *fields = new QFormLayout;
    edPOSNO = ZtAddFieldRow(fields, new TZTBtnEdit(ts01), nullptr, QString(), u"收銀-單號"_s, u"edPOSNO"_s);
    edPOSNO->AMainTable = u"POSTA"_s;
    edPOSNO->AItem = u"W09"_s;
    edPOSNO->SetARequired(true);
    conditionLayout()->addLayout(fields);
    rgDate = new TZTRange(ts01);
    rgDate->setObjectName(u"rgDate"_s);
    rgDate->SetCaption(u"(為了紙張長度只能單張印)折讓單開立日期"_s);
    rgDate->hide();
    conditionLayout()->addWidget(rgDate);
}

bool TfrmPOSPR08::Init()
{
    // Set ahead of the base Init(), unlike the values below, so the base finds the printer name
    // already there.
    FDefaultPrinter = u"電子發票機"_s;
    if (!TfrmBaseReport::Init())
        return false;
    ReportID = PRID;
    DateFields = u"原開立日期,單據日期"_s;
    frReport1.setCopies(2);
    chkEndlessHeight->setChecked(true);
    return true;
}

// The steps depend on each other: load the SQL texts, let the hook run, prepare the query, put in
// the condition, then call DoMySelect(). A failure in loading or preparing stops the print.
bool TfrmPOSPR08::DoPrepare()
{
    if (!TfrmBaseReport::DoPrepare())
        return false;
    // Every print is made of two copies, whatever the layout says.
    frReport1.setCopies(2);
    if (!dm->GetMySQL(
            ReportID, u"V01"_s, SQLSelect, SQLReturn, SQLWhere, SQLOrder, SQLPS, SQLDisplay, SQLMap))
        return false;
    // Empty in this class; a derived class can override it to adjust the loaded texts before
    // SQLSelect is prepared.
    DoGetMySQL();
    if (!PrepareSQL(&qryMain, SQLSelect))
        return false;
    QString where = SQLWhere;
    // Store and bill number are compared as one joined text, so edPOSNO has to hold both: store 01
    // with bill 0001 is matched by "01-0001".
    edPOSNO->AddWhere(where, u"POSTA.STORENO+'-'+POSTA.POSNO"_s, u"="_s);
    ReplaceSQL(u"/*WHERE*/"_s, where);
    DoMySelect();
    return true;
}

QN_REGISTER_FORM(TfrmTAXPR83)
QN_REGISTER_FORM(TfrmPOSPR08)

#include "moc_TAXPR83.cpp"
