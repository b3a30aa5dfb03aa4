/*
 * Loads a stored summary statement by the chosen kind and limits it by company number and invoice
 * date. DoMyQuery empties the old statement before it decides whether the kind can run, so an
 * early return leaves nothing behind in qryResult. The conditions grow in a local copy of SQLWhere
 * and enter the prepared text through its marker.
 */
#include "registers/forms/TAXPQ87.h"

#include "controls/ChoiceControls.h"
#include "controls/RangeControls.h"
#include "forms/FormRegistry.h"
#include "registers/forms/RegisterControls.h"

#include <QFormLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace registerforms;

TfrmTAXPQ87::TfrmTAXPQ87(QWidget *parent, TdmBase *xDm) : TfrmBaseQry(parent, xDm)
{
    setWindowTitle(u"[停用]電子發票彙總查詢(TAXPQ87)"_s);
    auto *fields = new QFormLayout;
    cboKind = choice(fields, ts01, u"cboKind"_s, u"種類"_s,
        { u"1.金額與張數日報表"_s, u"2.張數日報表"_s, u"3.金額日報表"_s, u"4.金額與張數月報表"_s,
            u"5.張數月報表"_s, u"6.金額月報表"_s, u"7.金額與張數期報表(兩個月)"_s, u"8.張數期報表(兩個月)"_s,
            u"9.金額期報表(兩個月)"_s });
    conditionLayout()->addLayout(fields);
    msWK001 = valueList(ts01, u"msWK001"_s, u"統一編號"_s, u"TAXMA"_s, u"W03"_s);
    // The single quotes are part of the value, so the parameter is already a quoted SQL literal.
    msWK001->AOpenWinParams = QVariantList { u"'3'"_s };
    rgWK002 = range(ts01, u"rgWK002"_s, u"選擇發票日期"_s, vt_Date);
    rgWK002->SetARequired(true);
    rgWK002YM = range(ts01, u"rgWK002YM"_s, u"申報年月"_s, vt_YYMM);
    rgWK002YM->hide();
    for (QWidget *control : std::initializer_list<QWidget *> { msWK001, rgWK002, rgWK002YM })
        conditionLayout()->addWidget(control);
}

bool TfrmTAXPQ87::Init()
{
    return TfrmBaseQry::Init();
}

bool TfrmTAXPQ87::DoMyQuery()
{
    if (!TfrmBaseQry::DoMyQuery())
        return false;
    // The combo counts from 0 and the stored queries from 1: index 0 loads W01 and index 6 loads
    // W07, while index 7 becomes kind 8 and stops at the test below.
    const int kind = cboKind->ItemIndex() + 1;
    // The last two kinds have no statement of their own; the previous one must not run again.
    qryResult.setSQL(QString());
    if (kind > 7) {
        ShowMessage(cboKind->currentText() + u" 沒有查詢語法!"_s);
        return false;
    }
    SQLSelect.clear();
    SQLWhere.clear();
    if (!GetOpenWin(u"TAXPQ87"_s, u"W0"_s + QString::number(kind)))
        return false;
    QString where = SQLWhere;
    msWK001->AddWhere(where, u"WK001"_s);
    rgWK002->AddWhere(where, u"WK002"_s, u" AND "_s);
    if (!PrepareSQL(&qryResult, SQLSelect))
        return false;
    // The marker is replaced in the text read back from qryResult, so this has to follow
    // PrepareSQL.
    qryResult.setSQL(replaceMarker(qryResult.sqlText(), u"/*WHERE*/"_s, where));
    return true;
}

QN_REGISTER_FORM(TfrmTAXPQ87)

#include "moc_TAXPQ87.cpp"
