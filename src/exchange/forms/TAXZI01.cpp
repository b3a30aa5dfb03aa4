/*
 * Provides a common TAXWC/TAXWD form and a family of descendants that vary it through protected
 * settings instead of new logic. A descendant's constructor sets the default condition, message
 * type, mark buttons and locked fields; Init and SetToolBar apply them later. Confirming goes from
 * DoWC083 through confirmCurrent, which marks and saves row by row, whereas DoA0301 marks a row
 * and leaves it open for the user. Constructors run from the base down, so the most derived
 * assignment to a setting is the one that counts.
 */
#include "exchange/forms/TAXZI01.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "core/DateFields.h"
#include "exchange/ExchangeMarks.h"
#include "forms/FormRegistry.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Each entry is "text<TAB>value": the part before the tab is shown, the part after it is the
// stored code. An entry ending in the tab stands for a blank value.
const QStringList kWC015 = { u"1:可扣抵之進貨及費用\t1"_s, u"2:可扣抵之固定資產\t2"_s,
    u"3:不可扣抵之進貨及費用\t3"_s, u"4:不可扣抵之固定資產\t4"_s };
const QStringList kWC083 = { u"N:未確認\tN"_s, u"Y:確認接收\tY"_s, u"B:退回發票\tB"_s, u"<空白>\t"_s };
const QStringList kWC090 = { u"1:傳送\t1"_s, u"2:接收\t2"_s, u"<空白>\t"_s };
const QStringList kWC059 = { u"1:買方開立折讓證明單\t1"_s, u"2:賣方折讓證明單通知\t2"_s };

// The display text of a stored value in a choice list ("text<TAB>value").
QString choiceText(const QStringList &xItems, const QString &xValue)
{
    // The stored value is trimmed before comparing, so "Y " finds "Y:確認接收<TAB>Y" and yields
    // "Y:確認接收".
    for (const QString &item : xItems)
        if (item.section(u'\t', 1) == xValue.trimmed())
            return item.section(u'\t', 0, 0);
    // A code missing from the list is shown as stored instead of being blanked.
    return xValue;
}

} // namespace

TfrmTAXZI01::TfrmTAXZI01(QWidget *parent, TdmBase *xDm)
    : TfrmTAXZI01(parent, xDm, u"TURNKEY上傳/接收祖先(TAXZI01)"_s)
{
}

// The constructor descendants use. It creates every control and action for the whole family;
// descendants only lock, show or name them.
TfrmTAXZI01::TfrmTAXZI01(QWidget *parent, TdmBase *xDm, const QString &xCaption) : TfrmDouble(parent, xDm)
{
    setWindowTitle(xCaption);
    // As written the statement selects nothing because of WHERE 0=1, so rows appear only once
    // another condition takes its place.
    qryMaster.setSQL(
        { u"SELECT TOP 1000 TAXWC.*,WO002 AS WC002C"_s, u"FROM TAXWC"_s, u"LEFT JOIN TAXWO ON WO001=WC002"_s,
            u"/*WHERE*/ WHERE 0=1"_s, u"/*ORDER*/ ORDER BY WC001,WC002,WC003,WC090"_s });
    qryDetail.setSQLText(
        u"SELECT * FROM TAXWD WHERE WD001=:WC001 AND WD002=:WC002 AND WD003=:WC003 AND WD090=:WC090 ORDER BY WD004"_s);
    buildControls();
    // These action names are what descendants list in FMarkButtons; a renamed action would no
    // longer be matched in Init and would stay hidden.
    btnWC083 = AddToolAction(u"btnWC083"_s, u"接收確認"_s, [this] { DoWC083(false); });
    btnWC083All = AddToolAction(u"btnWC083All"_s, u"全部接收確認"_s, [this] { DoWC083(true); });
    btnA0301 = AddToolAction(u"btnA0301"_s, u"退回發票"_s, [this] { DoA0301(); });
    for (QAction *action : { btnWC083, btnWC083All, btnA0301 })
        action->setVisible(false);
}

TfrmTAXZI01::~TfrmTAXZI01() = default;

void TfrmTAXZI01::buildControls()
{
    // Two columns: the message and its parties, then the marks and the dates.
    auto *left = new QFormLayout;
    auto *right = new QFormLayout;
    // Both lambdas capture this pointer by reference, so pointing it at the other layout sends the
    // rows that follow to the right column.
    QFormLayout *fields = left;
    const auto edit = [&](const QString &xField, const QString &xCaption) {
        return ZtAddFieldRow(fields, new TztDBEdit(tsData), &qryMaster, xField, xCaption);
    };
    const auto choice = [&](const QString &xField, const QString &xCaption, const QStringList &xItems) {
        auto *combo = new TztComboBox(tsData);
        combo->MapList = true;
        combo->SetItems(xItems);
        // The "cbo" prefix matters: SetShownOnly finds the combo box by this object name.
        return ZtAddFieldRow(fields, combo, &qryMaster, xField, xCaption, u"cbo"_s + xField);
    };
    edWC001 = edit(u"WC001"_s, u"發票/折讓單號碼"_s);
    edWC002 = edit(u"WC002"_s, u"訊息類別"_s);
    edWC002C = edit(u"WC002C"_s, QString());
    edWC003 = edit(u"WC003"_s, u"申報年月"_s);
    edWC004 = edit(u"WC004"_s, u"開立日期"_s);
    // Created by hand under a "chk" name, which SetShownOnly does not search, so listing WC085
    // there would have no effect.
    chkWC085 = new TztCheckBox(u"確認上傳碼"_s, tsData);
    chkWC085->setObjectName(u"chkWC085"_s);
    chkWC085->SetDataSource(&qryMaster);
    chkWC085->SetDataField(u"WC085"_s);
    fields->addRow(QString(), chkWC085);
    edWC005 = edit(u"WC005"_s, u"買方統一編號"_s);
    edWC006 = edit(u"WC006"_s, u"賣方統一編號"_s);
    edWC016 = edit(u"WC016"_s, u"賣方名稱"_s);
    edWC022 = edit(u"WC022"_s, u"買方名稱"_s);
    edWC045 = edit(u"WC045"_s, u"接收日期"_s);
    edWC046 = edit(u"WC046"_s, u"接收時間"_s);
    fields = right;
    cboWC015 = choice(u"WC015"_s, u"扣抵代號"_s, kWC015);
    cboWC083 = choice(u"WC083"_s, u"接收確認"_s, kWC083);
    edWC068 = edit(u"WC068"_s, u"退回原因"_s);
    cboWC090 = choice(u"WC090"_s, u"傳送或接收"_s, kWC090);
    edWC088 = edit(u"WC088"_s, u"發票退回時間"_s);
    edWC087 = edit(u"WC087"_s, u"發票退回日期"_s);
    edWC039 = edit(u"WC039"_s, u"發票/折讓單作廢日期"_s);
    edWC040 = edit(u"WC040"_s, u"發票/折讓單作廢時間"_s);
    edWC044 = edit(u"WC044"_s, u"發票/折讓單作廢原因"_s);
    cboWC059 = choice(u"WC059"_s, u"折讓種類"_s, kWC059);
    edWC063 = edit(u"WC063"_s, u"營業稅額"_s);
    edWC064 = edit(u"WC064"_s, u"總計"_s);
    // The totals are hidden together with their captions; TfrmTAXPI93 shows them again for itself
    // and its descendants.
    for (TztDBEdit *total : { edWC063, edWC064 }) {
        total->setVisible(false);
        total->captionLabel()->setVisible(false);
    }
    auto *columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);
    dataLayout()->insertLayout(0, columns);
    // Has to follow the creation of the controls, as they are looked up by name.
    SetShownOnly({ u"WC002C"_s, u"WC005"_s, u"WC006"_s, u"WC016"_s, u"WC022"_s, u"WC045"_s, u"WC046"_s,
        u"WC090"_s, u"WC088"_s, u"WC087"_s, u"WC039"_s, u"WC040"_s, u"WC059"_s, u"WC063"_s, u"WC064"_s });
}

// Only ever locks, never unlocks, so a descendant's call adds to the fields the base has locked. A
// name that matches neither an edit nor a combo box is skipped silently.
void TfrmTAXZI01::SetShownOnly(const QStringList &xFields)
{
    for (const QString &field : xFields) {
        if (auto *edit = findChild<TztDBEdit *>(u"ed"_s + field))
            edit->SetDisplayOnly(true);
        else if (auto *combo = findChild<TztComboBox *>(u"cbo"_s + field))
            combo->SetDisplayOnly(true);
    }
}

// Keeps the type for confirmCurrent and builds the matching condition. For "B0201" with " AND
// WC085='N' " the result is " WC090='2' AND WC002='B0201' AND WC085='N' "; xClosing has to bring
// its own leading blank and AND.
void TfrmTAXZI01::SetTypedCondition(const QString &xType, const QString &xClosing)
{
    FWC002 = xType;
    DefMasterWhere = u" WC090='2' AND WC002='"_s + xType + u'\'' + xClosing;
}

bool TfrmTAXZI01::Init()
{
    CheckPower = true;
    MasterTable = u"TAXWC"_s;
    MasterKeys = u"WC001,WC002,WC003,WC090"_s;
    DetailTable = u"TAXWD"_s;
    SetDetailKeys(u"WD001,WD002,WD003,WD090,WD004"_s);
    SetDetailAutoSeq(false);
    FirstFocus = u"WC001"_s;
    EditFocus = u"WC004"_s;
    // The rows of the default condition are listed on showing, or only when asked for.
    const QString where = DefMasterWhere;
    // Without FListOnShow the base Init runs with an empty condition. The real one is put back
    // right afterwards, whatever Init returned, so it is still there when the user asks for it.
    if (!FListOnShow)
        DefMasterWhere.clear();
    const bool ok = TfrmDouble::Init();
    DefMasterWhere = where;
    // Rows are only edited here.
    btnInsert->setVisible(false);
    btnDelete->setVisible(false);
    // Visibility is decided here and not in the constructor, because FMarkButtons is filled by
    // descendants only after the base constructor has finished.
    for (QAction *button : { btnWC083, btnWC083All, btnA0301 })
        button->setVisible(FMarkButtons.contains(button->objectName()));
    SetToolBar();
    return ok;
}

void TfrmTAXZI01::qryMasterAfterOpen()
{
    TfrmDouble::qryMasterAfterOpen();
    if (TField *period = qryMaster.findField(u"WC003"_s)) {
        period->onGetText = [this](TField &f, QString &t, bool d) { YearMonthFieldGetText(f, t, d); };
        period->onSetText = [this](TField &f, const QString &t) { YearMonthFieldSetText(f, t); };
    }
    for (const QString &name : { u"WC045"_s, u"WC087"_s })
        BindDateField(qryMaster.findField(name));
    // The grid shows the receive confirmation and the direction by their texts.
    for (const auto &[name, items] : { std::pair { u"WC083"_s, kWC083 }, std::pair { u"WC090"_s, kWC090 } })
        if (TField *field = qryMaster.findField(name))
            field->onGetText = [list = items](TField &f, QString &t, bool displayText) {
                // The long text is for display only; otherwise the bare code is returned, so an
                // editor works with "Y" and not "Y:確認接收". The handler holds its own copy of the
                // list, as it outlives the loop.
                t = displayText ? choiceText(list, f.asString()) : f.asString();
            };
}

// The check covers a call made before the mark actions exist. With FMarkWhileBrowsing set, the
// actions are disabled during an edit; without it they are enabled in either state.
void TfrmTAXZI01::SetToolBar()
{
    TfrmDouble::SetToolBar();
    if (!btnWC083)
        return;
    const bool enabled = !FMarkWhileBrowsing || !isEditing();
    btnWC083->setEnabled(enabled);
    btnWC083All->setEnabled(enabled);
    btnA0301->setEnabled(enabled);
}

// The return check applies only where FReturnCheck is set, to the master, and while it is being
// edited. CheckReturn supplies the message, and false reports the row as not acceptable.
bool TfrmTAXZI01::CheckDataSet(TDataSet *xDataSet)
{
    if (!TfrmDouble::CheckDataSet(xDataSet))
        return false;
    QString message;
    if (FReturnCheck && xDataSet == &qryMaster && IsEditing(qryMaster)
        && !ExchangeMarks::CheckReturn(qryMaster, message)) {
        ShowMessage(message);
        return false;
    }
    return true;
}

bool TfrmTAXZI01::confirmCurrent()
{
    // A row that cannot be confirmed counts as success, so a run over many rows passes over it
    // instead of stopping.
    if (!ExchangeMarks::CanConfirm(qryMaster, FWC002))
        return true;
    if (!DoMyEdit())
        return false;
    ExchangeMarks::SetConfirmed(qryMaster);
    // The flag reaches WriteWithSave during DoMyOk and is cleared straight after, so an ordinary
    // save of a B0201 row does not write the allowance void.
    m_voidWithSave = FWC002 == u"B0201"_s;
    const bool saved = DoMyOk();
    m_voidWithSave = false;
    return saved;
}

// An empty or closed master is nothing to do and returns true. For the whole list the run ends at
// the first failure with that row current: if the third of five rows fails, the first two have
// been handled and the last two are not visited.
bool TfrmTAXZI01::DoWC083(bool xAll)
{
    if (!qryMaster.active() || qryMaster.isEmpty())
        return true;
    if (!xAll)
        return confirmCurrent();
    for (qryMaster.first(); !qryMaster.eof(); qryMaster.next())
        if (!confirmCurrent())
            return false;
    return true;
}

// Unlike confirming, this does not save. The row stays in edit with its return marks and the
// cursor in WC068 for the reason; where FReturnCheck is set, CheckDataSet tests the entry later.
// An empty master returns false here.
bool TfrmTAXZI01::DoA0301()
{
    if (!qryMaster.active() || qryMaster.isEmpty() || !DoMyEdit())
        return false;
    ExchangeMarks::SetReturned(qryMaster);
    FocusControl(u"edWC068"_s);
    return true;
}

// The extra write uses the connection it is handed and happens only for a save started by
// confirmCurrent with type "B0201".
void TfrmTAXZI01::WriteWithSave(TADOConnection &xConnection)
{
    if (m_voidWithSave)
        ExchangeMarks::WriteAllowanceVoid(*dm, xConnection, qryMaster);
}

// ----- the family

TfrmTAXPI83::TfrmTAXPI83(QWidget *parent, TdmBase *xDm)
    : TfrmTAXZI01(parent, xDm, u"TURNKEY傳送/接收資料維護(TAXPI83)"_s)
{
}

TfrmTAXPI93::TfrmTAXPI93(QWidget *parent, TdmBase *xDm)
    : TfrmTAXPI93(parent, xDm, u"TURNKEY接收資料維護(TAXPI93)"_s)
{
}

// Restricts the default condition to WC090 '2' without a message type and locks three key fields
// on top of those the base locks.
TfrmTAXPI93::TfrmTAXPI93(QWidget *parent, TdmBase *xDm, const QString &xCaption)
    : TfrmTAXZI01(parent, xDm, xCaption)
{
    DefMasterWhere = u" WC090='2' "_s;
    SetShownOnly({ u"WC001"_s, u"WC002"_s, u"WC003"_s });
    for (TztDBEdit *total : { edWC063, edWC064 }) {
        total->setVisible(true);
        if (QLabel *label = total->captionLabel())
            label->setVisible(true);
    }
    // Keeps the mark actions disabled while a row is being edited; descendants inherit this.
    FMarkWhileBrowsing = true;
}

TfrmTAXPI95::TfrmTAXPI95(QWidget *parent, TdmBase *xDm)
    : TfrmTAXPI95(parent, xDm, u"TURNKEY接收待確認作業(TAXPI95)"_s)
{
}

// Replaces the condition set by TfrmTAXPI93 and has the rows listed on showing. FReturnCheck is
// switched on here and so also holds for TfrmTAXPI94.
TfrmTAXPI95::TfrmTAXPI95(QWidget *parent, TdmBase *xDm, const QString &xCaption)
    : TfrmTAXPI93(parent, xDm, xCaption)
{
    DefMasterWhere = u" WC090='2' AND WC083='N' "_s;
    FListOnShow = true;
    FReturnCheck = true;
}

TfrmTAXPI94::TfrmTAXPI94(QWidget *parent, TdmBase *xDm)
    : TfrmTAXPI95(parent, xDm, u"A0101 B2B交換開立買方接收確認作業(TAXPI94) "_s)
{
    // Set directly and not through SetTypedCondition. The condition tests WC085 and no longer
    // WC083, so rows already confirmed or returned remain listed as long as WC085 is 'N'.
    FWC002 = u"A0101"_s;
    DefMasterWhere = u" WC090='2' AND WC002='A0101' AND WC085='N' "_s;
    // The only form of the family that offers btnA0301; the others with mark buttons can only
    // confirm.
    FMarkButtons = { u"btnWC083"_s, u"btnWC083All"_s, u"btnA0301"_s };
}

TfrmTAXPI96::TfrmTAXPI96(QWidget *parent, TdmBase *xDm)
    : TfrmTAXPI96(parent, xDm, u"A0301 B2B交換退回[賣方]接收後確認作業(TAXPI96)"_s, u"A0301"_s)
{
}

// Base of the forms for one message type: xType drives both the condition and the test in
// confirmCurrent, and xClosing narrows the list further.
TfrmTAXPI96::TfrmTAXPI96(
    QWidget *parent, TdmBase *xDm, const QString &xCaption, const QString &xType, const QString &xClosing)
    : TfrmTAXPI93(parent, xDm, xCaption)
{
    SetTypedCondition(xType, xClosing);
    FListOnShow = true;
    FMarkButtons = { u"btnWC083"_s, u"btnWC083All"_s };
}

// Differs from TfrmTAXPI96 only in caption and message type.
TfrmTAXPI97::TfrmTAXPI97(QWidget *parent, TdmBase *xDm)
    : TfrmTAXPI96(parent, xDm, u"A0201 B2B交換作廢[買方]接收後確認作業(TAXPI97)"_s, u"A0201"_s)
{
}

TfrmTAXPI98::TfrmTAXPI98(QWidget *parent, TdmBase *xDm)
    : TfrmTAXPI98(parent, xDm, u"B0101 B2B交換開立折讓證明單通知[買方]接收後確認作業(TAXPI98)"_s, u"B0101"_s,
        u" AND WC085='N' "_s)
{
}

TfrmTAXPI98::TfrmTAXPI98(
    QWidget *parent, TdmBase *xDm, const QString &xCaption, const QString &xType, const QString &xClosing)
    : TfrmTAXPI96(parent, xDm, xCaption, xType, xClosing)
{
    // Locks the deduction code and both reasons as well, in addition to the fields already locked
    // further up.
    SetShownOnly({ u"WC015"_s, u"WC068"_s, u"WC044"_s });
}

// Same type as TfrmTAXPI98 but limited to WC059 '1'. TfrmTAXPI98 does not test WC059, so such a
// row is matched by both forms.
TfrmTAXPI99::TfrmTAXPI99(QWidget *parent, TdmBase *xDm)
    : TfrmTAXPI98(parent, xDm, u"B0101 B2B交換開立折讓證明單通知[賣方]接收後確認作業(TAXPI99)"_s, u"B0101"_s,
        u" AND WC085='N' AND WC059='1' "_s)
{
}

// "B0201" is the type confirmCurrent looks for, so confirming on this form also has WriteWithSave
// write the allowance void.
TfrmTAXPI100::TfrmTAXPI100(QWidget *parent, TdmBase *xDm)
    : TfrmTAXPI98(parent, xDm, u"B0201 B2B交換作廢折讓證明單[賣方]接收後確認作業(TAXPI100)"_s, u"B0201"_s,
        u" AND WC085='N' "_s)
{
}

QN_REGISTER_FORM(TfrmTAXPI83)
QN_REGISTER_FORM(TfrmTAXPI93)
QN_REGISTER_FORM(TfrmTAXPI94)
QN_REGISTER_FORM(TfrmTAXPI95)
QN_REGISTER_FORM(TfrmTAXPI96)
QN_REGISTER_FORM(TfrmTAXPI97)
QN_REGISTER_FORM(TfrmTAXPI98)
QN_REGISTER_FORM(TfrmTAXPI99)
QN_REGISTER_FORM(TfrmTAXPI100)

#include "moc_TAXZI01.cpp"
