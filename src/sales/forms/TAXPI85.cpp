/*
 * Narrows the e-invoice slip form by hiding toolbar actions once at construction, and rearranges
 * the browse grid's columns whenever qryMaster has opened. HideSlipEntryButtons is shared with
 * TAXPI88.
 */
#include "sales/forms/TAXPI85.h"

#include "controls/DBGrid.h"
#include "controls/DatasetModel.h"
#include "forms/FormRegistry.h"

#include <QAction>
#include <QHeaderView>

using namespace Qt::StringLiterals;

// Call it after the base constructor has made the actions; a null action is skipped. Only
// visibility changes, the handlers stay connected.
void HideSlipEntryButtons(TfrmCOPPI80 &xForm, bool xUnConfirm, bool xVoid)
{
    for (QAction *button : { xForm.btnEdit, xForm.btnInsert, xForm.btnDelete, xForm.btnConfirm, xForm.btnCopy,
             xForm.btnImportQuote, xForm.btnImportOrder })
        if (button)
            button->setVisible(false);
    if (xUnConfirm && xForm.btnUnConfirm)
        xForm.btnUnConfirm->setVisible(false);
    if (xVoid && xForm.btnNoUse)
        xForm.btnNoUse->setVisible(false);
}

TfrmTAXPI85::TfrmTAXPI85(QWidget *parent, TdmBase *xDm) : TfrmCOPPI80(parent, xDm)
{
    setWindowTitle(u"銷貨單電子發票作業(TAXPI85)"_s);
    HideSlipEntryButtons(*this, true, true);
}

TfrmTAXPI85::~TfrmTAXPI85() = default;

void TfrmTAXPI85::qryMasterAfterOpen()
{
    TfrmCOPPI80::qryMasterAfterOpen();
    DatasetModel *model = grdMaster ? grdMaster->datasetModel() : nullptr;
    if (!model)
        return;
    QHeaderView *header = grdMaster->horizontalHeader();
    int visual = 0;
    for (const QString &name : { u"TG014"_s, u"TG003"_s, u"TG042"_s, u"TG004"_s, u"TG004C1"_s, u"TG070"_s,
             u"TG068"_s, u"TG005"_s, u"TG005C1"_s, u"TG006"_s, u"TG006C1"_s, u"TG007"_s, u"TG008"_s,
             u"TG009"_s, u"TG010"_s, u"TG010C1"_s, u"TG011"_s, u"TG011C1"_s, u"TG012"_s, u"TG013"_s }) {
        // moveSection wants positions on screen, so the model column is translated first. A field
        // without a column takes no position: if TG003 is missing, TG042 follows TG014 at position
        // 1. Unlisted columns end up behind, in their old order.
        const int column = model->columnOf(name);
        if (column >= 0)
            header->moveSection(header->visualIndex(column), visual++);
    }
}

QN_REGISTER_FORM(TfrmTAXPI85)

#include "moc_TAXPI85.cpp"
