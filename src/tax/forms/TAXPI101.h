// The void of uploaded e-invoice allowances (format 33): voided with a reason,
// or the void taken back while it is not yet uploaded.
#pragma once
#include "tax/forms/TAXPI80.h"

class QN_UI_EXPORT TfrmTAXPI101 : public TfrmTAXPI80 {
    Q_OBJECT
public:
    explicit TfrmTAXPI101(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
    ~TfrmTAXPI101() override;

    QAction *btnMC263 = nullptr; // "折讓單作廢"

    bool Init() override;
    void FormShow() override;
    void btnMC263Click();

private:
    // Posts the voucher in edit and writes it at once.
    bool PostNow();
};
