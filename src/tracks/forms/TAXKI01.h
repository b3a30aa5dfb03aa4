// The tracks valid in a month (TAXWA): year-month, track and input/output code.
#pragma once
#include "forms/frmSingle.h"

class TztComboBox;
class TztDBEdit;

class QN_UI_EXPORT TfrmTAXKI01 : public TfrmSingle {
    Q_OBJECT
public:
    explicit TfrmTAXKI01(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
    ~TfrmTAXKI01() override;

    TztDBEdit *WA001 = nullptr, *WA002 = nullptr;
    TztComboBox *WA003 = nullptr;

    bool Init() override;
    void DefaultMaster() override;
    void qryMasterAfterOpen() override;

    void qryMasterWA002Validate(TField &Sender);
};
