// The closing bills with e-invoice as a browse: no entry, confirming, voiding
// or printing here; the e-invoice data are changed through the "發票" button.
#pragma once
#include "receivables/forms/ACRPI80.h"

class QN_UI_EXPORT TfrmTAXPI86 : public TfrmACRPI80 {
    Q_OBJECT
public:
    explicit TfrmTAXPI86(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
    ~TfrmTAXPI86() override;

    void SetToolBar() override;
};
