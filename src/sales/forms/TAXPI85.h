// The e-invoice sales slip work: the e-invoice sales slip without entry,
// deletion, confirming or copies; its browse grid lists the invoice number first.
#pragma once
#include "sales/forms/COPPI80.h"

class QN_UI_EXPORT TfrmTAXPI85 : public TfrmCOPPI80 {
    Q_OBJECT
public:
    explicit TfrmTAXPI85(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
    ~TfrmTAXPI85() override;

    void qryMasterAfterOpen() override;
};

// Hides the entry, deletion, confirm and copy buttons of an e-invoice slip form
// (the void buttons with xVoid, the confirm's undo with xUnConfirm).
QN_UI_EXPORT void HideSlipEntryButtons(TfrmCOPPI80 &xForm, bool xUnConfirm, bool xVoid);
