/*
 * Builds the controls that the branch track forms share and hides the frame's two boxes they do
 * not use. The create functions return the control for the form to keep; CreateBranchRange adds it
 * to no layout, so its caller must place it.
 */
#include "upload/forms/BranchTrackForms.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "controls/RangeControls.h"
#include "controls/ZtControls.h"
#include "mig/forms/MigBatch.h"

#include <QFormLayout>

using namespace Qt::StringLiterals;

TZTBtnEdit *CreateHeadOffice(QFormLayout *xLayout, QWidget *xParent, const QString &xName)
{
    auto *edit = ZtAddFieldRow(xLayout, new TZTBtnEdit(xParent), nullptr, QString(), QString(), xName);
    edit->setToolTip(u"[F2]總公司統一編號查詢"_s);
    edit->AMainTable = u"TAXWE"_s;
    edit->AItem = u"W01"_s;
    return edit;
}

TZTRange *CreateBranchRange(QWidget *xParent)
{
    auto *range = new TZTRange(xParent);
    range->setObjectName(u"rgWF002"_s);
    range->AMainTable = u"TAXWE"_s;
    range->AItem = u"W02"_s;
    return range;
}

TztComboBox *CreateInvoiceType(
    QFormLayout *xLayout, QWidget *xParent, const QString &xName, const QStringList &xItems)
{
    auto *combo = ZtAddFieldRow(xLayout, new TztComboBox(xParent), nullptr, QString(), QString(), xName);
    combo->SetItems(xItems);
    // The index counts from zero, so 6 chooses the seventh item; the callers' lists must keep that
    // order.
    combo->SetItemIndex(6);
    return combo;
}

void HideSendParts(TfrmMigBatch &xForm)
{
    xForm.btnReload->setVisible(false);
    xForm.chkUPDATE->setVisible(false);
}
