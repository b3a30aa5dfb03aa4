// TfrmCOPPI08: the copy of a sales slip and the choice of the order or
// quotation to import; the values and the imports live in SalesSlipRules.
#include "sales/forms/COPPI08.h"

#include "controls/DBGrid.h"
#include "controls/EditControls.h"
#include "core/DataSetHelpers.h"
#include "platform/Errors.h"
#include "platform/TrimText.h"

#include <functional>

using namespace Qt::StringLiterals;

// The base form makes the copy, and its answer is what the caller gets. The steps afterwards run
// through their own error report, so a failure in the totals or in CheckFTH004 shows a message but
// still returns the result of the copy.
bool TfrmCOPPI08::DoMyCopy()
{
    // Both switches must be set before the base copy starts, because the rules are asked for
    // values while they hold. The report helper swallows Abort and shows other standard
    // exceptions, so control still reaches the lines that set the switches back.
    m_rules->G_Valid2 = false;
    m_rules->FIsCopySelf = true;
    bool copied = false;
    // Every way out of the copy restores the switches and, on a new slip, its totals.
    const auto report = [this](const std::function<void()> &xStep) {
        try {
            xStep();
        } catch (const plat::Abort &) {
        } catch (const std::exception &e) {
            ShowMessage(plat::errorText(e));
        }
    };
    report([&] {
        copied = TfrmDouble::DoMyCopy();
        if (MyState == msInsert)
            SetField(&qryMaster.fieldByName(u"TG055"_s), u"N"_s, true);
    });
    m_rules->FIsCopySelf = false;
    m_rules->G_Valid = true;
    m_rules->G_Valid2 = true;
    if (MyState == msInsert)
        report([this] {
            // The cursor goes to the first line only when the lines are in browse state, so a line
            // still being edited is not left by the move.
            OnBodySumTotal();
            if (qryDetail.active() && !qryDetail.isEmpty()
                && qryDetail.state() == plat::db::DataSetState::Browse)
                qryDetail.first();
            m_rules->CheckFTH004();
        });
    SetToolBar();
    return copied;
}

QVariant TfrmCOPPI08::MainDataToCopy(TField *xField)
{
    const QVariant value = TfrmDouble::MainDataToCopy(xField);
    return xField ? m_rules->MainDataToCopy(xField->fieldName(), value) : value;
}

QVariant TfrmCOPPI08::DetailDataToCopy(TField *xField)
{
    const QVariant value = TfrmDouble::DetailDataToCopy(xField);
    return xField ? m_rules->DetailDataToCopy(xField->fieldName(), value) : value;
}

void TfrmCOPPI08::btnSelfCopyClick()
{
    DoMyCopy();
}

void TfrmCOPPI08::btnCopyClick()
{
    // Moving the focus makes the control being typed in lose it before the customer code is read
    // from the header below.
    if (QWidget *remark = findChild<QWidget *>(u"edTG020"_s); remark && remark->isEnabled())
        remark->setFocus();
    TField &customer = qryMaster.fieldByName(u"TG004"_s);
    m_rules->qryMasterTG004Validate(customer);
    const QString code = plat::trim(customer.asString());
    const QVariant chosen = code.isEmpty()
        ? F2OpenWin0(u"COPTC"_s, u"W05"_s, QVariantList { QString(), QString() }, QString(), false)
        : F2OpenWin0(u"COPTC"_s, u"W06"_s,
            QVariantList { code, plat::trim(qryMaster.fieldByName(u"TG010"_s).asString()),
                plat::trim(qryMaster.fieldByName(u"TG011"_s).asString()) },
            QString(), false);
    const QVariantList rows = chosen.toList();
    if (rows.isEmpty())
        return;
    const QVariantList row = rows.first().toList();
    // The values are read at positions 1 and 2, so slot 0 stays blank: a chosen row of A and 001
    // becomes blank, A, 001.
    m_rules->F001002 = { QVariant(), row.value(0), row.value(1) };
    CopyFromCOPTC();
}

void TfrmCOPPI08::btnCopyCOPTAClick()
{
    const auto *customer = findChild<TztDBEdit *>(u"edTG004"_s);
    const QVariant chosen = F2OpenWin0(u"COPTA"_s, u"W04"_s, QVariantList { QString(), QString() },
        customer ? customer->text() : QString(), false);
    const QVariantList rows = chosen.toList();
    if (rows.isEmpty())
        return;
    const QVariantList row = rows.first().toList();
    m_rules->F001002 = { QVariant(), row.value(0), row.value(1) };
    CopyFromCOPTA();
}

void TfrmCOPPI08::SetLinesDetached(bool xDetached)
{
    if (grdDetail)
        grdDetail->setUpdatesEnabled(!xDetached);
}
