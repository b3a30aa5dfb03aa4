// Site parameters of the company database (CMSKB): key, value, type and description.
#pragma once
#include "forms/frmSingle.h"

class TztComboBox;
class TztDBEdit;

class QN_UI_EXPORT TfrmCMSKI01 : public TfrmSingle {
    Q_OBJECT
public:
    explicit TfrmCMSKI01(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
    ~TfrmCMSKI01() override;

    TztDBEdit *edKB001 = nullptr, *edKB002 = nullptr, *edKB004 = nullptr;
    TztComboBox *cboKB003 = nullptr;

    bool Init() override;
    void DefaultMaster() override;
    void qryMasterAfterOpen() override;

private:
    void buildControls();
};
