// The form of the B0401 platform storage allowance upload (TAXPB95Job).
#pragma once
#include "mig/forms/MigBatch.h"

class QN_UI_EXPORT TfrmTAXPB95 : public TfrmMigBatch {
    Q_OBJECT
public:
    explicit TfrmTAXPB95(QWidget *parent = nullptr, TdmBase *xDm = nullptr);

    TztComboBox *cboMC004 = nullptr; // "格式代號"
    TZTRange *rgMC007 = nullptr; // "開立日期"
    TZTRange *rgMC010 = nullptr; // "發票號碼"
    TZTMultiSelect *msMC010 = nullptr; // "發票號碼"
};
