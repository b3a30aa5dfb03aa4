/*
 * Lists input vouchers from a statement built in code, with the item lines of the current voucher
 * as an option. DoPrepare puts select, conditions and order together for qryMain and, for the
 * second report type, also prepares qryDetail and sets m_withLines. From then on each scroll of
 * qryMain reruns qryDetail with the keys of the new row. The flag ties the two together: without
 * it the scroll handler does nothing.
 */
#include "registers/forms/TAXPR01.h"

#include "controls/ChoiceControls.h"
#include "controls/RangeControls.h"
#include "forms/FormRegistry.h"
#include "registers/forms/RegisterControls.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace registerforms;

TfrmTAXPR01::TfrmTAXPR01(QWidget *parent, TdmBase *xDm) : TfrmBaseReport(parent, xDm)
{
    setWindowTitle(u"進項發票明細表(TAXPR01)"_s);
    cboReportType->SetItems({ u"1.簡表"_s, u"2.含單身明細(2)"_s });
    cboReportType->setCurrentIndex(0);
    msMC001 = valueList(ts01, u"msMC001"_s, u"申報公司"_s, u"TAXMA"_s, u"W01"_s);
    rgMC002 = range(ts01, u"rgMC002"_s, u"申報年月"_s, vt_YYMM);
    rgMC002->SetARequired(true);
    msMC004 = valueList(ts01, u"msMC004"_s, u"進項格式代號"_s, u"TAXMC"_s, u"W80"_s);
    msMC004->SetARequired(true);
    rdoOrder = radios(ts01, u"rdoOrder"_s, u"列印排序"_s, { u"依格式代號"_s, u"依流水號"_s });
    for (QWidget *control : std::initializer_list<QWidget *> { msMC001, rgMC002, msMC004, rdoOrder })
        conditionLayout()->addWidget(control);
    qryMain.afterScroll = [this](TDataSet &) { qryMainAfterScroll(); };
}

TfrmTAXPR01::~TfrmTAXPR01()
{
    // The handler captures this and reads m_withLines. It is detached before the members of this
    // class go, so that a scroll during the base class's destruction can't call into them.
    qryMain.afterScroll = nullptr;
}

bool TfrmTAXPR01::Init()
{
    if (!TfrmBaseReport::Init())
        return false;
    ReportID = u"TAXPR01"_s;
    MonthFields = u"MC002"_s;
    DateFields = u"MC007"_s;
    return true;
}

bool TfrmTAXPR01::DoPrepare()
{
    // Cleared before anything can fail, so a scroll never runs lines left from an earlier report.
    // It is set again only once qryDetail is prepared.
    m_withLines = false;
    if (!TfrmBaseReport::DoPrepare())
        return false;
    // MC004C is null for a code outside 21 to 26, while an unlisted MC012 passes through
    // unchanged. The last column keeps the tax in MC013 only where MC014 is at most '2': a tax of
    // 50 shows as 50 with MC014 '1' and as 0 with '3' or null.
    SQLSelect
        = u"SELECT MC001, MA002,(CASE MC004 WHEN '21' THEN '三聯式' WHEN '22' THEN '二聯式' WHEN '23' "
          u"THEN '折讓單' WHEN '24' THEN '折讓單' WHEN '25' THEN '收銀機'  WHEN '26' THEN '免用發票' END) "
          u"AS MC004C, MC005, MC006, CAST(MC002 AS VARCHAR) AS MC002, CAST(MC007 AS VARCHAR) AS MC007, "
          u"MC010, MC008, MC009, MC011, MC013, MC014, MC018,  (CASE MC012 WHEN '0' THEN '應稅內含' "
          u"WHEN '1' THEN '應稅外加' WHEN '2' THEN '零稅率' WHEN '3' THEN '免稅' WHEN 'D' THEN '作廢' "
          u"WHEN 'F' THEN '作廢' ELSE MC012 END) AS MC012,  (CASE WHEN MC014<='2' THEN MC013 ELSE 0 END) "
          u"AS [可扣抵稅額]FROM TAXMC LEFT JOIN TAXMA ON MA001=MC001 "_s;
    // The text opens with its own WHERE and a first condition, and the inputs below add theirs to
    // it.
    SQLWhere = u" WHERE SUBSTRING(MC004,1,1)= '2'  "_s;
    msMC001->AddWhere(SQLWhere, u"MC001"_s);
    msMC004->AddWhere(SQLWhere, u"MC004"_s);
    rgMC002->AddWhere(SQLWhere, u"MC002"_s, u" AND "_s);
    SQLOrder = rdoOrder->ItemIndex() == 1 ? u" ORDER BY MC001, MC006 "_s
                                          : u" ORDER BY MC001, MC004, MC002, MC007, MC010 "_s;
    DoMySelect();
    if (!PrepareSQL(&qryMain, SQLSelect + u"\r\n"_s + SQLWhere + u"\r\n"_s + SQLOrder))
        return false;
    if (cboReportType->ItemIndex() == 1) {
        if (!PrepareSQL(&qryDetail,
                u"  SELECT MD007 AS [品名],MD008 AS [數量],MD009 AS [單價],MD010 AS [金額],MD006    序號 "
                u"FROM "
                u"TAXMD WHERE MD001=:A AND MD002=:B AND MD004=:C ORDER BY MD006 "_s))
            return false;
        m_withLines = true;
    }
    return true;
}

void TfrmTAXPR01::qryMainAfterScroll()
{
    if (!m_withLines || !qryMain.active() || qryMain.isEmpty())
        return;
    qryDetail.close();
    // The values are matched by position to :A, :B and :C of the detail statement, which test
    // MD001, MD002 and MD004. The order here must follow that statement.
    RunSQL(&qryDetail,
        QVariantList { qryMain.fieldByName(u"MC001"_s).asString(), qryMain.fieldByName(u"MC002"_s).asString(),
            qryMain.fieldByName(u"MC006"_s).asString() },
        0, false);
}

QN_REGISTER_FORM(TfrmTAXPR01)

#include "moc_TAXPR01.cpp"
