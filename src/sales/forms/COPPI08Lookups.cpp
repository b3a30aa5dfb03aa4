// TfrmCOPPI08: the lookups of the header and line fields that pass the slip's
// values, write several columns back or show a value dialog, and the price
// history button.
#include "sales/forms/COPPI08.h"

#include "controls/DBGrid.h"
#include "controls/EditControls.h"
#include "core/DataSetHelpers.h"
#include "platform/Errors.h"
#include "platform/TrimText.h"

#include <QAction>
#include <QScopeGuard>

using namespace Qt::StringLiterals;

namespace {

// A column the dataset does not have reads as empty text, so lookups can pass optional columns
// without testing for them first.
QString slipFieldText(TDataSet &xData, const QString &xField)
{
    TField *field = xData.findField(xField);
    return field ? plat::trim(field->asString()) : QString();
}

// The first chosen row of a lookup answer (column 1 at index 0); empty when cancelled.
QVariantList firstChosenRow(const QVariant &xChosen)
{
    const QVariantList rows = xChosen.toList();
    return rows.isEmpty() ? QVariantList() : rows.first().toList();
}

} // namespace

// Controls are found by their object name, "ed" plus the field name, so TG001 is bound through
// edTG001. A control that is not on the form is passed over. The controls must exist before this
// runs, otherwise their buttons stay without a handler.
void TfrmCOPPI08::bindLookups()
{
    const QList<std::pair<QString, void (TfrmCOPPI08::*)()>> handlers {
        { u"TG001"_s, &TfrmCOPPI08::edTG001AOpenWinClick },
        { u"TG008"_s, &TfrmCOPPI08::edTG008AOpenWinClick },
        { u"TG012"_s, &TfrmCOPPI08::edTG012AOpenWinClick },
        { u"TG014"_s, &TfrmCOPPI08::edTG014AOpenWinClick },
        { u"TG015"_s, &TfrmCOPPI08::edTG015AOpenWinClick },
        { u"TG018"_s, &TfrmCOPPI08::edTG018AOpenWinClick },
        { u"TG039"_s, &TfrmCOPPI08::edTG039AOpenWinClick },
    };
    for (const auto &[field, handler] : handlers)
        if (auto *box = findChild<TZTBtnEdit *>(u"ed"_s + field))
            box->OnAOpenWinClick = [this, handler](QWidget *, QLineEdit *) {
                // The method pointer is captured by value because the click comes long after the
                // local table is gone.
                RunClick([this, handler] { (this->*handler)(); });
            };
    // The salespeople are looked up among the staff of sales duties.
    for (const QString &field : { u"TG006"_s, u"TG026"_s })
        if (auto *box = findChild<TZTBtnEdit *>(u"ed"_s + field)) {
            box->AMainTable = u"CMSMK"_s;
            box->AOpenWinParams = QVariantList { u"3"_s, u"3"_s };
        }
    if (grdDetail)
        grdDetail->OnAOpenWinClick
            = [this](const QString &xField, int) { RunClick([this, xField] { grdDetailOpenWin(xField); }); };
}

// ----- header

void TfrmCOPPI08::edTG001AOpenWinClick()
{
    // The answer is written into TG001 by F2WinData itself; the parameters limit the choice and
    // include the current user's id.
    F2WinData(
        &qryMaster.fieldByName(u"TG001"_s), u"CMSMQ"_s, u"W05"_s, QVariantList { u"23"_s, u"28"_s, FUserID });
}

void TfrmCOPPI08::edTG008AOpenWinClick()
{
    // The chosen row is handled here because its third column is conditional: TG008 and TG009 are
    // overwritten by each choice, but TG066 keeps its present value when the third column is
    // blank.
    const QVariantList row = firstChosenRow(F2OpenWin0(
        u"COPMD"_s, u"W01"_s, QVariantList { slipFieldText(qryMaster, u"TG004"_s) }, QString(), false));
    if (row.isEmpty())
        return;
    SetField(&qryMaster.fieldByName(u"TG008"_s), row.value(0).toString(), true);
    SetField(&qryMaster.fieldByName(u"TG009"_s), row.value(1).toString(), true);
    if (!plat::trim(row.value(2).toString()).isEmpty())
        SetField(&qryMaster.fieldByName(u"TG066"_s), row.value(2).toString(), true);
}

void TfrmCOPPI08::edTG012AOpenWinClick()
{
    F2WinData(&qryMaster.fieldByName(u"TG012"_s), u"CMSMG"_s, u"W02"_s,
        QVariantList { slipFieldText(qryMaster, u"TG011"_s) });
}

void TfrmCOPPI08::edTG014AOpenWinClick()
{
    // Only the first six characters of the invoice date are passed, so 20240315 asks for the month
    // 202403.
    const QVariant chosen = F2OpenWin1(u"TAXMB"_s, u"W01"_s,
        QVariantList { slipFieldText(qryMaster, u"TG021"_s).left(6), slipFieldText(qryMaster, u"TG016"_s),
            slipFieldText(qryMaster, u"TG001C4"_s), u"0"_s },
        QString(), false);
    const QVariantList rows = chosen.toList();
    if (rows.isEmpty())
        return;
    // The answer is a row of columns and not a finished number; the rules work out the next number
    // from the whole row.
    const QString number = SalesSlipRules::NextInvoiceNumber(rows.first().toList());
    // G_Valid is down only while the number is written. The scope guard raises it again on each
    // way out, also when SetField throws.
    m_rules->G_Valid = false;
    const auto restore = qScopeGuard([this] { m_rules->G_Valid = true; });
    SetField(&qryMaster.fieldByName(u"TG014"_s), number, true);
}

void TfrmCOPPI08::edTG015AOpenWinClick()
{
    // The switch has to go down before the lookup opens, because F2WinDatas writes the four header
    // fields itself before it returns. InvoiceBuyerCode is also asked while it is down.
    m_rules->G_Valid = false;
    const auto restore = qScopeGuard([this] { m_rules->G_Valid = true; });
    const QString code = m_rules->InvoiceBuyerCode();
    F2WinDatas(&qryMaster.fieldByName(u"TG015"_s), u"TG015,TG007,TG018,TG019"_s, u"COPMD"_s, u"W02"_s,
        QVariantList { code, code }, false, false);
}

void TfrmCOPPI08::edTG018AOpenWinClick()
{
    F2WinDatas(&qryMaster.fieldByName(u"TG018"_s), u"TG018,TG019,,TG007,TG015"_s, u"COPMD"_s, u"W01"_s,
        QVariantList { slipFieldText(qryMaster, u"TG004"_s) }, false, false);
}

void TfrmCOPPI08::edTG039AOpenWinClick()
{
    F2WinData(&qryMaster.fieldByName(u"TG039"_s), u"EPSTF"_s, u"W02"_s,
        QVariantList { slipFieldText(qryMaster, u"TG004"_s), slipFieldText(qryMaster, u"TG010"_s),
            slipFieldText(qryMaster, u"TG011"_s) });
}

// ----- lines

void TfrmCOPPI08::grdDetailOpenWin(const QString &xField)
{
    // The name comes from the grid, so a column unknown to the line dataset ends quietly here.
    // Columns without a branch below do nothing either.
    TField *field = qryDetail.findField(xField);
    if (!field)
        return;
    const QString name = xField.toUpper();
    // M reads the header and L the current line, both trimmed and empty for a missing column. They
    // read at the moment of the call, so a value written earlier in a branch is seen by a later
    // read.
    const auto M = [this](const QString &xName) { return slipFieldText(qryMaster, xName); };
    const auto L = [this](const QString &xName) { return slipFieldText(qryDetail, xName); };
    if (name == u"TH004"_s) {
        F2WinData(field, u"INVMB"_s, u"W01"_s, QVariant());
    } else if (name == u"TH007"_s) {
        F2WinData(field, u"CMSMC"_s, u"W01"_s, QVariantList { M(u"TG010"_s) });
    } else if (name == u"TH008"_s) {
        // Stock by lot for a lot-managed item, else by warehouse.
        const bool lots = L(u"TH017C"_s) == u"Y"_s || L(u"TH017C"_s) == u"T"_s;
        // Both lookups start from the line's present warehouse and return the warehouse in the
        // first column. Only the lot lookup has a lot in the second, so TH017 is written for
        // lot-managed items alone.
        const QVariantList row = lots
            ? firstChosenRow(F2OpenWin0(u"INVMF"_s, u"W02"_s,
                QVariantList { L(u"TH004"_s), M(u"TG042"_s), M(u"TG010"_s) }, L(u"TH007"_s), false))
            : firstChosenRow(F2OpenWin0(
                u"INVMC"_s, u"W01"_s, QVariantList { L(u"TH004"_s), M(u"TG010"_s) }, L(u"TH007"_s), false));
        if (row.isEmpty())
            return;
        SetField(&qryDetail.fieldByName(u"TH007"_s), row.value(0).toString(), true);
        if (lots)
            SetField(&qryDetail.fieldByName(u"TH017"_s), row.value(1).toString(), true);
    } else if (name == u"TH009"_s) {
        // The lookup stays shut when system value 24 is 2 and the rules have FTH004 set; either
        // one alone does not stop it.
        if (GetSysValue(24) == u"2"_s && m_rules->FTH004)
            return;
        F2WinData(field, u"INVMD"_s, u"W01"_s, QVariantList { L(u"TH004"_s), L(u"TH004"_s) });
    } else if (name == u"TH012"_s) {
        QVariantList before, after;
        m_rules->PriceListValues(before, after);
        // The first three texts of PriceKinds are passed apart from the next nine, at indexes 3 to
        // 11. Later entries of the list serve other purposes and must stay behind these twelve.
        F2Array2(field, { PriceKinds.value(0), PriceKinds.value(1), PriceKinds.value(2) },
            PriceKinds.mid(3, 9), before, after);
    } else if (name == u"TH013"_s) {
        QVariant pick;
        // A display only: the captions must stay in the order of CreditValues, and the pick is not
        // used afterwards.
        F2Metric({ u"應收票據"_s, u"應收帳款"_s, u"未結帳銷貨"_s, u"訂貨金額"_s, u"合    計"_s, u"信用額度"_s,
                     u"可超出信用額度"_s, u"信用餘額"_s },
            m_rules->CreditValues(), pick);
    } else if (name == u"TH014"_s) {
        // For type 28 one chosen order line fills the three order columns of the current line. For
        // other types several can be chosen and each becomes a line of its own.
        if (M(u"MQ003C"_s) == u"28"_s)
            F2WinDatas(field, u"TH014,TH015,TH016"_s, u"COPTD"_s, u"W10"_s,
                QVariantList { M(u"TG004"_s), M(u"TG005"_s), M(u"TG010"_s), M(u"TG011"_s), M(u"TG017"_s),
                    L(u"TH004"_s), M(u"TG048"_s), M(u"TG049"_s), M(u"TG060"_s) },
                false, false);
        else
            orderLinesToNewLines();
    } else if (name == u"TH017"_s) {
        F2WinData(field, u"INVMF"_s, u"W01"_s, QVariantList { L(u"TH004"_s), L(u"TH007"_s), M(u"TG010"_s) });
    } else if (name == u"TH019"_s) {
        const QVariantList row = firstChosenRow(
            F2OpenWin0(u"COPMG"_s, u"W01"_s, QVariantList { M(u"TG004"_s) }, field->asString(), false));
        if (row.isEmpty())
            return;
        // The item goes in first, while G_Valid is still as it was. The switch is lowered only for
        // writing TH019, so that this second write runs with it down.
        SetField(&qryDetail.fieldByName(u"TH004"_s), row.value(1).toString(), true);
        m_rules->G_Valid = false;
        const auto restore = qScopeGuard([this] { m_rules->G_Valid = true; });
        SetField(field, row.value(0).toString(), true);
    } else if (name == u"TH030"_s) {
        F2WinData(field, u"INVLD"_s, u"W01"_s, QVariantList { L(u"TH004"_s) });
    }
}

void TfrmCOPPI08::orderLinesToNewLines()
{
    const auto M = [this](const QString &xName) { return slipFieldText(qryMaster, xName); };
    // The current line's item and order number are read for the lookup here, before the line may
    // be cancelled below. A cancelled lookup returns early and leaves the unsaved line untouched.
    const QVariantList rows = F2OpenWin0(u"COPTD"_s, u"W09"_s,
        QVariantList { M(u"TG004"_s), M(u"TG005"_s), M(u"TG010"_s), M(u"TG011"_s), M(u"TG017"_s),
            slipFieldText(qryDetail, u"TH004"_s), M(u"TG048"_s), M(u"TG049"_s) },
        slipFieldText(qryDetail, u"TH014"_s), true)
                                  .toList();
    if (rows.isEmpty())
        return;
    // The unsaved line being edited gives way to the chosen order lines.
    if (qryDetail.state() != plat::db::DataSetState::Browse)
        qryDetail.cancel();
    for (const QVariant &row : rows) {
        const QVariantList columns = row.toList();
        // Each order line is appended, filled and posted before the next begins. An exception in
        // one stops the loop, and the lines already posted remain.
        qryDetail.append();
        // The field name is built from the index: 0, 1 and 2 give TH014, TH015 and TH016, in the
        // order of the answer's columns.
        for (int i = 0; i < 3; ++i)
            SetField(&qryDetail.fieldByName(u"TH01"_s + QString::number(4 + i)), columns.value(i).toString(),
                true);
        qryDetail.post();
    }
}

void TfrmCOPPI08::btnHistoryClick()
{
    // No program of this system answers to INVPQ02: the presets are what it would receive.
    const auto L = [this](const QString &xName) {
        // Unlike the header, the lines may be closed or empty, and then the item and warehouse
        // presets are passed as empty text.
        return qryDetail.active() && !qryDetail.isEmpty() ? slipFieldText(qryDetail, xName) : QString();
    };
    QString message;
    // The presets are name=value pairs joined by two bars, for example
    // cboKind=1||edMB001=A01||edCOPMA001=C01||edstoreno=W1.
    CallWorkQuery(u"QUERY"_s, u"INVPQ02"_s, u"(INVPQ02)"_s,
        u"cboKind=1||edMB001="_s + L(u"TH004"_s) + u"||edCOPMA001="_s + slipFieldText(qryMaster, u"TG004"_s)
            + u"||edstoreno="_s + L(u"TH007"_s),
        message);
}
