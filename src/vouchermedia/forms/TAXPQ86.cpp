/*
 * Collects the conditions of a media query and turns them into SQL for one of several query kinds.
 * The chosen kind selects a stored statement through MediaQuery::Item; MediaQuery::Where then
 * builds the filter, which is placed into the prepared text before the base form opens the query.
 * Column captions are applied only after opening, from the display text fetched with the
 * statement.
 */
#include "vouchermedia/forms/TAXPQ86.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "controls/RangeControls.h"
#include "core/SqlBuilders.h"
#include "data/dmBase.h"
#include "forms/ConditionControls.h"
#include "forms/FormRegistry.h"
#include "vouchermedia/MediaQuery.h"

#include <QFormLayout>
#include <QListWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

using conditionforms::choice;
using conditionforms::range;
using conditionforms::valueList;

TfrmTAXPQ86::TfrmTAXPQ86(QWidget *parent, TdmBase *xDm) : TfrmBaseQry(parent, xDm)
{
    setWindowTitle(u"媒體申報查詢(TAXPQ86)"_s);
    auto *fields = new QFormLayout;
    // The position is used directly as the query kind in Conditions, so entries must keep their
    // order and the reserved one must stay to hold position 0.
    cboKind = choice(fields, ts01, u"cboKind"_s, u"查詢方式"_s,
        { u"(0).保留"_s, u"(1).中間檔明細"_s, u"(2).中間檔比對申報檔"_s, u"(3).申報檔比對中間檔"_s,
            u"(4).中間檔統計"_s });
    cboKind->SetItemIndex(1);
    rgMonth = range(ts01, u"rgMonth"_s, u"申報年月"_s, vt_YYMM);
    rgMonth->SetRequired(true);
    rgWJ009 = range(ts01, u"rgWJ009"_s, u"發票號碼"_s, vt_String);
    rgWJ009->AMainTable = u"TAXWC"_s;
    rgWJ009->AItem = u"W01"_s;
    msWJ009 = valueList(ts01, u"msWJ009"_s, u"發票號碼"_s, u"TAXWC"_s, u"W01"_s);
    msWJ001 = valueList(ts01, u"msWJ001"_s, u"申報公司"_s, u"TAXMA"_s, u"W03"_s);
    msWJ003A = valueList(ts01, u"msWJ003A"_s, u"進項格式代號"_s, u"TAXMC"_s, u"W80"_s);
    msWJ003B = valueList(ts01, u"msWJ003B"_s, u"銷項格式代號"_s, u"TAXMC"_s, u"W81"_s);
    chkError = new TztCheckBox(u"只列出異常"_s, ts01);
    chkError->setObjectName(u"chkError"_s);
    // Starts hidden; cboKindChange shows it for the kinds that offer it.
    chkError->setVisible(false);
    auto *more = new QFormLayout;
    cboF = choice(more, ts01, u"cboF"_s, u"作廢發票"_s,
        { u"(1).含作廢與開立"_s, u"(2).只含作廢"_s, u"(3).不含作廢"_s });
    cboWJ003 = choice(
        more, ts01, u"cboWJ003"_s, u"進銷項"_s, { u"(1).全部"_s, u"(2).只含銷項"_s, u"(3).只含進項"_s });
    cboWJ003->SetItemIndex(1);
    QVBoxLayout *layout = conditionLayout();
    layout->addLayout(fields);
    for (QWidget *control :
        std::initializer_list<QWidget *> { rgMonth, rgWJ009, msWJ009, msWJ001, msWJ003A, msWJ003B, chkError })
        layout->addWidget(control);
    layout->addLayout(more);
    for (TztComboBox *combo : { cboKind, cboF, cboWJ003 })
        connect(combo, &QComboBox::currentIndexChanged, this, [this] { cboKindChange(); });
}

// A snapshot of the controls. The months are converted to their stored form, while the invoice
// numbers are taken as typed.
MediaQueryConditions TfrmTAXPQ86::Conditions() const
{
    MediaQueryConditions c;
    c.Kind = cboKind->ItemIndex();
    c.Companies = msWJ001->Values();
    c.NumberFrom = rgWJ009->edA->text();
    c.NumberTo = rgWJ009->edB->text();
    c.Numbers = msWJ009->Values();
    c.InputFormats = msWJ003A->Values();
    c.OutputFormats = msWJ003B->Values();
    ZtStoredValue(vt_YYMM, rgMonth->edA->text().trimmed(), c.MonthFrom);
    ZtStoredValue(vt_YYMM, rgMonth->edB->text().trimmed(), c.MonthTo);
    // The tick survives when the box is hidden by a change of kind, so it counts only if the
    // current kind offers it.
    c.OnlyErrors = chkError->isChecked() && MediaQuery::OffersOnlyErrors(c.Kind);
    // These two choices count from one. cboWJ003 starts at position 1, so Side is 2, output
    // vouchers only, until the user changes it.
    c.Void = cboF->ItemIndex() + 1;
    c.Side = cboWJ003->ItemIndex() + 1;
    return c;
}

void TfrmTAXPQ86::cboKindChange()
{
    chkError->setVisible(MediaQuery::OffersOnlyErrors(cboKind->ItemIndex()));
}

bool TfrmTAXPQ86::DoMyQuery()
{
    if (!TfrmBaseQry::DoMyQuery())
        return false;
    // Cleared before the early return below, so a kind without a statement does not keep the
    // previous kind's totals.
    FooterTotalFields.clear();
    const MediaQueryConditions c = Conditions();
    const QString item = MediaQuery::Item(c.Kind);
    // A kind without a stored statement counts as success, but no new SQL is prepared.
    if (item.isEmpty())
        return true;
    QString ps, map;
    // Emptied so that no text of an earlier query is carried into this one.
    SQLSelect.clear();
    SQLWhere.clear();
    dm->GetMySQL(u"TAXPQ86"_s, item, SQLSelect, SQLReturn, SQLWhere, SQLOrder, ps, SQLDisplay, map);
    QString where = SQLWhere, refusal;
    // The refusal text also decides where the user is sent: one beginning with 申報年月 points to the
    // from-month, any other to the to-month.
    if (!MediaQuery::Where(c, where, refusal))
        ZtRefuse(refusal.startsWith(u"申報年月"_s) ? static_cast<QWidget *>(rgMonth->edA)
                                                   : static_cast<QWidget *>(rgMonth->edB),
            refusal);
    FooterTotalFields = MediaQuery::FooterFields(c.Kind);
    // The statement has to be prepared first, because the filter is inserted into the text the
    // query then holds.
    PrepareSQL(&qryResult, SQLSelect);
    qryResult.setSQL(MediaQuery::PlaceWhere(qryResult.sqlText(), where));
    return true;
}

void TfrmTAXPQ86::qryResultAfterOpen()
{
    TfrmBaseQry::qryResultAfterOpen();
    // The captions need the columns of the opened result, and SQLDisplay was filled by DoMyQuery.
    SetMyDisplayLabel(&qryResult, SQLDisplay);
}

QN_REGISTER_FORM(TfrmTAXPQ86)

#include "moc_TAXPQ86.cpp"
