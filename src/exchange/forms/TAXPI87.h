// The buyer's list of confirmed A0101 invoices whose confirmation (A0102) is
// not sent yet (TAXWC/TAXWD).
#pragma once
#include "forms/frmDouble.h"

class TztCheckBox;
class TztDBEdit;

class QN_UI_EXPORT TfrmTAXPI87 : public TfrmDouble {
    Q_OBJECT
public:
    explicit TfrmTAXPI87(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
    ~TfrmTAXPI87() override;

    TztDBEdit *edWC001 = nullptr, *edWC002 = nullptr, *edWC003 = nullptr, *edWC090 = nullptr,
              *edWC004 = nullptr;
    TztCheckBox *chkWC083 = nullptr; // "A0101接收確認"
    TztCheckBox *chkWC085 = nullptr; // "A0102確認上傳碼"

    bool Init() override;
    void qryMasterAfterOpen() override;
};
