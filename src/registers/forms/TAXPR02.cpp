/*
 * Lists output vouchers from a stored statement that carries one marker for the conditions and one
 * for the order. DoPrepare loads it, adds the inputs to the loaded SQLWhere, prepares the
 * statement on qryMain and fills both markers last. The month range is also added to ReportRange.
 */
#include "registers/forms/TAXPR02.h"

#include "controls/ChoiceControls.h"
#include "controls/RangeControls.h"
#include "forms/FormRegistry.h"
#include "registers/forms/RegisterControls.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace registerforms;

TfrmTAXPR02::TfrmTAXPR02(QWidget *parent, TdmBase *xDm) : TfrmBaseReport(parent, xDm)
{
    setWindowTitle(u"銷項發票明細表(TAXPR02)"_s);
    msMC001 = valueList(ts01, u"msMC001"_s, u"申報公司"_s, u"TAXMA"_s, u"W01"_s);
    rgMC002 = range(ts01, u"rgMC002"_s, u"申報年月"_s, vt_YYMM);
    rgMC002->SetARequired(true);
    rdoOrder = radios(ts01, u"rdoOrder"_s, u"列印排序"_s, { u"依格式代號"_s, u"依流水號"_s });
    msMC004 = valueList(ts01, u"msMC004"_s, u"銷項格式代號"_s, u"TAXMC"_s, u"W81"_s);
    msMC004->SetARequired(true);
    for (QWidget *control : std::initializer_list<QWidget *> { msMC001, rgMC002, rdoOrder, msMC004 })
        conditionLayout()->addWidget(control);
}

bool TfrmTAXPR02::Init()
{
    if (!TfrmBaseReport::Init())
        return false;
    ReportID = u"TAXPR02"_s;
    MonthFields = u"MC002"_s;
    DateFields = u"MC007"_s;
    return true;
}

bool TfrmTAXPR02::DoPrepare()
{
    if (!TfrmBaseReport::DoPrepare())
        return false;
    if (!GetOpenWin(u"TAXPR02"_s, u"W01"_s))
        return false;
    // Index 1 sorts by MC006 within the company; any other index, including -1, sorts by format
    // code first.
    SQLOrder = rdoOrder->ItemIndex() == 1 ? u" ORDER BY MC001, MC006 "_s
                                          : u" ORDER BY MC001, MC004, MC002, MC007, MC010 "_s;
    // These calls extend the SQLWhere that GetOpenWin has just loaded, so they can't move above
    // it.
    msMC001->AddWhere(SQLWhere, u"MC001"_s);
    msMC004->AddWhere(SQLWhere, u"MC004"_s);
    rgMC002->AddWhere(SQLWhere, u"MC002"_s, u" AND "_s);
    rgMC002->AddRange(ReportRange);
    DoMySelect();
    if (!PrepareSQL(&qryMain, SQLSelect))
        return false;
    // Both replacements wait until PrepareSQL has taken the statement with its markers still in
    // it.
    ReplaceSQL(u"/*WHERE*/"_s, SQLWhere);
    ReplaceSQL(u"/*ORDER*/"_s, SQLOrder);
    return true;
}

QN_REGISTER_FORM(TfrmTAXPR02)

#include "moc_TAXPR02.cpp"
