// The form of the G0501 platform storage void of allowances (TAXPB147Job).
#pragma once
#include "mig/forms/MigBatch.h"

class QN_UI_EXPORT TfrmTAXPB147 : public TfrmMigBatch {
    Q_OBJECT
public:
    explicit TfrmTAXPB147(QWidget *parent = nullptr, TdmBase *xDm = nullptr);

    TztComboBox *cboMC004 = nullptr; // "格式代號"
    TZTRange *rgMC007 = nullptr; // "開立日期" (optional)
    TZTRange *rgMC260 = nullptr; // "作廢日期"
    TZTRange *rgMC010 = nullptr; // "選擇發票號碼"
    TZTMultiSelect *msMC010 = nullptr; // "選擇發票號碼"
};
