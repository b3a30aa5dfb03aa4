/*
 * Lists e-invoices in full or in short form, each from its own stored statement. DoPrepare loads
 * and prepares the statement first, then adds the number, date and month ranges to SQLWhere, and
 * replaces the marker as the last step. The same three ranges are added to ReportRange.
 */
#include "registers/forms/TAXPR85.h"

#include "controls/ChoiceControls.h"
#include "controls/RangeControls.h"
#include "forms/FormRegistry.h"
#include "registers/forms/RegisterControls.h"

#include <QFormLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace registerforms;

TfrmTAXPR85::TfrmTAXPR85(QWidget *parent, TdmBase *xDm) : TfrmBaseReport(parent, xDm)
{
    setWindowTitle(u"電子發票明細報表[含單身](TAXPR85)"_s);
    cboReportType->SetItems({ u"(1).開立明細"_s, u"(2).開立簡表"_s });
    cboReportType->setCurrentIndex(0);
    rgMonth = range(ts01, u"rgMonth"_s, u"申報年月"_s, vt_YYMM);
    rgMonth->SetARequired(true);
    rgWC001 = range(ts01, u"rgWC001"_s, u"發票號碼"_s, vt_String);
    rgWC004 = range(ts01, u"rgWC004"_s, u"發票開立日期"_s, vt_Date);
    auto *fields = new QFormLayout;
    cboFrom = choice(fields, ts01, u"cboFrom"_s, u"資料來源:"_s,
        { u"(1).上傳暫存檔[TAXWC.TAXWD]"_s, u"(2).申報檔<未完成>[TAXMC.TAXMD]"_s });
    for (QWidget *control : std::initializer_list<QWidget *> { rgMonth, rgWC001, rgWC004 })
        conditionLayout()->addWidget(control);
    conditionLayout()->addLayout(fields);
}

bool TfrmTAXPR85::Init()
{
    if (!TfrmBaseReport::Init())
        return false;
    ReportID = u"TAXPR85"_s;
    MonthFields = u"申報年月"_s;
    DateFields = u"開立日期"_s;
    return true;
}

bool TfrmTAXPR85::DoPrepare()
{
    if (!TfrmBaseReport::DoPrepare())
        return false;
    // Index 1 loads the short list V02; any other index, including -1, falls back to the detailed
    // V01.
    if (!GetOpenWin(u"TAXPR85"_s, cboReportType->ItemIndex() == 1 ? u"V02"_s : u"V01"_s))
        return false;
    if (!PrepareSQL(&qryMain, SQLSelect))
        return false;
    // SQLSelect is already prepared here, but SQLWhere can still grow because it reaches the
    // statement only through the marker below.
    rgWC001->AddWhere(SQLWhere, u"WC001"_s, u" AND "_s);
    rgWC004->AddWhere(SQLWhere, u"WC004"_s, u" AND "_s);
    rgMonth->AddWhere(SQLWhere, u"WC003"_s, u" AND "_s);
    rgWC001->AddRange(ReportRange);
    rgWC004->AddRange(ReportRange);
    rgMonth->AddRange(ReportRange);
    DoMySelect();
    // This must stay behind the three AddWhere calls, since a condition added later would miss the
    // statement.
    ReplaceSQL(u"/*WHERE*/"_s, SQLWhere);
    return true;
}

QN_REGISTER_FORM(TfrmTAXPR85)

#include "moc_TAXPR85.cpp"
