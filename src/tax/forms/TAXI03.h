// Tax vouchers kept by hand, where a return's or allowance's invoice number is
// checked once more against its original voucher.
#pragma once
#include "tax/forms/TAXPI03.h"

class QN_UI_EXPORT TfrmTAXI03 : public TfrmTAXPI03 {
    Q_OBJECT
public:
    explicit TfrmTAXI03(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
    ~TfrmTAXI03() override;

    void qryMasterMC010Validate(TField &Sender) override;
};
