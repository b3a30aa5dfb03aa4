/*
 * Prints the zero-rate sales kept in TAXMC for the chosen companies, months and formats, with the
 * company data of TAXMA on each row. DoPrepare() joins the two tables, adds the conditions of the
 * filters and collects some of their texts in ReportRange. When the report begins,
 * frReport1BeginDoc() runs through the finished query once to add up the amounts, then hands the
 * totals and the two document counts to the report as variables.
 */
#include "taxreturn/forms/TAXPR06.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "controls/RangeControls.h"
#include "core/Global.h"
#include "core/SqlBuilders.h"
#include "core/TextUtils.h"
#include "forms/FormRegistry.h"
#include "platform/FormatText.h"
#include "platform/TrimText.h"

#include <QFormLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmTAXPR06::TfrmTAXPR06(QWidget *parent, TdmBase *xDm) : TfrmBaseReport(parent, xDm)
{
    setWindowTitle(u"零稅率銷售額清單<套>(TAXPR06)"_s);
    msMC001 = new TZTMultiSelect(ts01);
    msMC001->setObjectName(u"msMC001"_s);
    msMC001->SetCaption(u"申報公司"_s);
    msMC001->AMainTable = u"TAXMA"_s;
    msMC001->AItem = u"W01"_s;
    msMC001->SetARequired(true);
    MC002 = new TZTRange(ts01);
    MC002->setObjectName(u"MC002"_s);
    MC002->SetCaption(u"申報年月"_s);
    MC002->AValueType = vt_YYMM;
    MC002->SetARequired(true);
    msMC004 = new TZTMultiSelect(ts01);
    msMC004->setObjectName(u"msMC004"_s);
    msMC004->SetCaption(u"銷項格式代號"_s);
    msMC004->AMainTable = u"TAXMC"_s;
    msMC004->AItem = u"W81"_s;
    msMC004->SetARequired(true);
    rgMC007 = new TZTRange(ts01);
    rgMC007->setObjectName(u"rgMC007"_s);
    rgMC007->SetCaption(u"發票(開立)日期"_s);
    rgMC007->AValueType = vt_Date;
    for (QWidget *control : std::initializer_list<QWidget *> { msMC001, MC002, msMC004, rgMC007 })
        conditionLayout()->addWidget(control);
    auto *fields = new QFormLayout;
    edMC008 = ZtAddFieldRow(fields, new TztDBEdit(ts01), nullptr, QString(), QString(), u"edMC008"_s);
    edMC008->SetCaption(u"統一編號"_s);
    cboMC027 = ZtAddFieldRow(fields, new TztComboBox(ts01), nullptr, QString(), QString(), u"cboMC027"_s);
    cboMC027->SetCaption(u"證明方式"_s);
    cboMC027->MapList = true;
    // The text after the tab is the value behind the entry. The third entry has none and is the
    // default; DoPrepare() recognises it by index 2 and adds no condition on MC027.
    cboMC027->SetItems({ u"1.非經海關\t1"_s, u"2.經海關\t2"_s, u"3.全部\t"_s });
    cboMC027->SetItemIndex(2);
    ed03 = ZtAddFieldRow(fields, new TztDBEdit(ts01), nullptr, QString(), QString(), u"ed03"_s);
    ed03->SetCaption(u"輸入外匯證明文件份數"_s);
    ed03->setMaxLength(4);
    ed04 = ZtAddFieldRow(fields, new TztDBEdit(ts01), nullptr, QString(), QString(), u"ed04"_s);
    ed04->SetCaption(u"輸入其他證明文件份數"_s);
    ed04->setMaxLength(4);
    conditionLayout()->addLayout(fields);
}

bool TfrmTAXPR06::Init()
{
    if (!TfrmBaseReport::Init())
        return false;
    ReportID = u"TAXPR06"_s;
    initReportType(ReportID);
    return true;
}

bool TfrmTAXPR06::DoPrepare()
{
    if (!TfrmBaseReport::DoPrepare())
        return false;
    const QString sign = Glb->DateSymbol;
    // The second part of each end of the range is printed as the month: 2024/02 and 2024/04, with
    // a slash as the date symbol, give 02 and 04.
    const QString from = GetToken(plat::trim(MC002->edA->text()), sign, 2);
    const QString to = GetToken(plat::trim(MC002->edB->text()), sign, 2);
    MaxCountField = 6;
    AutoSubTotal = true;
    // Years are converted by arithmetic on the stored text: 20240215 becomes 113-02-15, and an
    // empty MC031 stays empty. MC011 is split over two columns, MC011A when MC027 is '1' and
    // MC011B when it is '2', with 0 in the other, so that each can be totalled separately.
    const QString select
        = u"SELECT MA003,MA004,MA005 AS MA005A,MA005 AS MA005B,MA006, MA007,MA008,MA010,MA011 AS "
          u"MA011A,MA012,"
          u"MA013,MC007,MC010,MC023, CAST(CAST(SUBSTRING(MC007,1,4) AS INTEGER)-1911 AS CHAR(3))+'-'+"
          u"SUBSTRING(MC007,5,2)+'-'+SUBSTRING(MC007,7,2) AS MC007C, CASE MC031 WHEN '' THEN '' ELSE "
          u"CAST(CAST(SUBSTRING(MC031,1,4) AS INTEGER)-1911 AS CHAR(3))+'-'+SUBSTRING(MC031,5,2)+'-'+"
          u"SUBSTRING(MC031,7,2) END AS MC031C,CAST(CAST(SUBSTRING(MC002,1,4) AS INTEGER)-1911 AS CHAR(3)) "
          u"AS "
          u"YEAR1,"_s
        + QuotedStr(from) + u" AS MONTH11, "_s + QuotedStr(to) + u" AS MONTH12, "_s
        + u" MC008,MC024,MC025,MC026,MC028,MC030 AS MC030A,CASE MC027 WHEN '1' THEN MC011 ELSE 0 END AS "
          u"MC011A, MC029,MC030 AS MC030B,CASE MC027 WHEN '2' THEN MC011 ELSE 0 END  AS MC011B,MC031,MC018,"
          u"MA011 AS MA011B, MC001,MC027,SUBSTRING(MC004,1,1),MA001,1 AS MC011AB  FROM TAXMA  LEFT JOIN "
          u"TAXMC "
          u"ON MA001=MC001 "_s;
    // The condition on MC012 also drops the rows the left join makes for companies without a TAXMC
    // record, as their MC012 is null.
    QString where = u" WHERE (MC012 = '2')  AND NOT(MC026='4' AND MC027='1' AND MC004='36') "_s;
    const QString order = u" ORDER BY MA003,MC026,MC007,MC010 "_s;
    msMC001->AddWhere(where, u"MC001"_s);
    msMC004->AddWhere(where, u"MC004"_s);
    MC002->AddWhere(where, u"MC002"_s, u" AND "_s);
    rgMC007->AddWhere(where, u"MC007"_s, u" AND "_s);
    edMC008->AddWhere(where, u"MC008"_s, u"="_s);
    const bool all = cboMC027->ItemIndex() == 2;
    if (!all)
        cboMC027->AddWhere(where, u"MC027"_s);
    rgMC007->AddRange(ReportRange);
    const QString buyer = plat::trim(edMC008->text());
    if (!buyer.isEmpty())
        ReportRange += u" "_s + edMC008->GetCaption() + u": "_s + buyer;
    if (!all)
        cboMC027->AddRange(ReportRange);
    DoMySelect();
    return PrepareSQL(&qryMain, select + where + order);
}

QString TfrmTAXPR06::Total(double xValue)
{
    return plat::format(u"%.0n"_s, { xValue });
}

void TfrmTAXPR06::frReport1BeginDoc()
{
    TfrmBaseReport::frReport1BeginDoc();
    frReport1.setVariable(u"ED03"_s, ed03->text());
    frReport1.setVariable(u"ED04"_s, ed04->text());
    // A row of 100 with MC027 '1' and one of 50 with '2' give 100, 50 and 150 for the three
    // totals.
    double a = 0, b = 0;
    // The loop starts at the current record and not with first(), so the query must stand on its
    // first row when the report begins.
    for (; !qryMain.eof(); qryMain.next()) {
        a += qryMain.fieldByName(u"MC011A"_s).asFloat();
        b += qryMain.fieldByName(u"MC011B"_s).asFloat();
    }
    // The loop ends past the last record; without going back, the report would find the query at
    // its end.
    qryMain.first();
    frReport1.setVariable(u"MC011A_T"_s, Total(a));
    frReport1.setVariable(u"MC011B_T"_s, Total(b));
    frReport1.setVariable(u"MC011AB_T"_s, Total(a + b));
}

QN_REGISTER_FORM(TfrmTAXPR06)

#include "moc_TAXPR06.cpp"
