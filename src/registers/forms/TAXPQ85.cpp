/*
 * Runs one of three stored allocation queries, picked by cboKind, and narrows it by branch, period
 * and track. The constructor builds the inputs. DoMyQuery lets the base class go first, loads the
 * stored statement into SQLSelect and SQLWhere, prepares it on qryResult and then swaps the marker
 * in its text for the finished conditions. A false return from any of these steps ends the query.
 */
#include "registers/forms/TAXPQ85.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "controls/RangeControls.h"
#include "forms/FormRegistry.h"
#include "registers/forms/RegisterControls.h"

#include <QFormLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace registerforms;

TfrmTAXPQ85::TfrmTAXPQ85(QWidget *parent, TdmBase *xDm) : TfrmBaseQry(parent, xDm)
{
    setWindowTitle(u"電子發票配號查詢(TAXPQ85)"_s);
    auto *fields = new QFormLayout;
    cboKind = choice(fields, ts01, u"cboKind"_s, u"方式"_s,
        { u"(0).分支機構配號明細[TAXPI81]"_s, u"(1).門市配號明細"_s, u"(2).銷貨配號明細"_s });
    edWE004 = edit(fields, ts01, u"edWE004"_s, u"選擇發票期別(雙月)"_s, vt_YYMM);
    edWE004->SetARequired(true);
    edWE005 = edit(fields, ts01, u"edWE005"_s, u"字軌"_s, vt_String);
    conditionLayout()->addLayout(fields);
    msWF002 = valueList(ts01, u"msWF002"_s, u"分支機構統編"_s, u"TAXMA"_s, u"W01"_s);
    conditionLayout()->addWidget(msWF002);
}

bool TfrmTAXPQ85::Init()
{
    return TfrmBaseQry::Init();
}

bool TfrmTAXPQ85::DoMyQuery()
{
    if (!TfrmBaseQry::DoMyQuery())
        return false;
    FooterTotalFields.clear();
    static const char16_t *const columns[3][4] = {
        { u"V01", u"WF002", u"WE004", u"WE005" },
        { u"V02", u"MD012", u"MD005", u"WD006" },
        { u"V03", u"TAXMA.MA003", u"TAXMB.MB003", u"SUBSTRING(MB006,1,2)" },
    };
    // Each row holds the query name, then its columns for branch, period and track. The bound
    // turns an index of -1 into 0, so the lookup stays inside the table; index 1 gives V02 with
    // MD012, MD005 and WD006.
    const auto &c = columns[qBound(0, cboKind->ItemIndex(), 2)];
    SQLSelect.clear();
    SQLWhere.clear();
    if (!GetOpenWin(u"TAXPQ85"_s, QString::fromUtf16(c[0])))
        return false;
    // The inputs extend a copy, so SQLWhere keeps the conditions as they were loaded.
    QString where = SQLWhere;
    msWF002->AddWhere(where, QString::fromUtf16(c[1]));
    edWE004->AddWhere(where, QString::fromUtf16(c[2]), u" = "_s);
    edWE005->AddWhere(where, QString::fromUtf16(c[3]), u" = "_s);
    if (!PrepareSQL(&qryResult, SQLSelect))
        return false;
    qryResult.setSQL(replaceMarker(qryResult.sqlText(), u"/*WHERE*/"_s, where));
    return true;
}

QN_REGISTER_FORM(TfrmTAXPQ85)

#include "moc_TAXPQ85.cpp"
