// The return data (TAXME): per declaring company and return period the figures
// the vouchers cannot give, read by the return jobs and partly written back by them.
#pragma once
#include "forms/frmSingle.h"

class TDsRadioGroup;
class TztCheckBox;
class TztDBEdit;

class QN_UI_EXPORT TfrmTAXPI04 : public TfrmSingle {
    Q_OBJECT
public:
    explicit TfrmTAXPI04(QWidget *parent = nullptr, TdmBase *xDm = nullptr);

    QWidget *ts403 = nullptr; // "403報表"
    TDsRadioGroup *rgRefund = nullptr; // "退稅方式", not bound
    TztCheckBox *chkME131 = nullptr;

    bool Init() override;
    void DefaultMaster() override;
    bool CheckDataSet(TDataSet *xDataSet) override;
    void qryMasterAfterOpen() override;

    void qryMasterME001Validate(TField &Sender);
    void qryMasterME002Validate(TField &Sender);

private:
    void buildControls();
};
