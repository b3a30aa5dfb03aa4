// The form of the B0501 platform storage void of allowances (TAXPB96Job).
#pragma once
#include "mig/forms/MigBatch.h"

class QN_UI_EXPORT TfrmTAXPB96 : public TfrmMigBatch {
    Q_OBJECT
public:
    explicit TfrmTAXPB96(QWidget *parent = nullptr, TdmBase *xDm = nullptr);

    TztComboBox *cboMC004 = nullptr; // "格式代號"
    TZTRange *rgMC007 = nullptr; // "開立日期"
    TZTRange *rgMC260 = nullptr; // "選擇折讓單作廢日期"
    TZTRange *rgMC010 = nullptr; // "選擇發票號碼"
    TZTMultiSelect *msMC010 = nullptr; // "選擇發票號碼"
};
