// The form of the A0301 rejected invoices received by the seller (TAXPB86Job):
// the A0302 confirmation opens its program, and the hidden "產生處理結果"
// opens the Turnkey data query of the run's batch.
#pragma once
#include "exchange/forms/ReceiveBatch.h"

class QLabel;
class QPushButton;

class QN_UI_EXPORT TfrmTAXPB86 : public TfrmReceiveBatch {
    Q_OBJECT
public:
    explicit TfrmTAXPB86(QWidget *parent = nullptr, TdmBase *xDm = nullptr);

    TztCheckBox *chkSend = nullptr;
    QLabel *lblExcel = nullptr;
    QPushButton *btnTAXAQ300 = nullptr; // "產生處理結果", hidden
    void btnTAXAQ300Click();
};
