// The form of the G0401 platform storage allowance upload (TAXPB146Job).
#pragma once
#include "mig/forms/MigBatch.h"

class QN_UI_EXPORT TfrmTAXPB146 : public TfrmMigBatch {
    Q_OBJECT
public:
    explicit TfrmTAXPB146(QWidget *parent = nullptr, TdmBase *xDm = nullptr);

    TztComboBox *cboMC004 = nullptr; // "格式代號"
    TZTRange *rgMC007 = nullptr; // "折讓開立日期"
    TZTRange *rgMC010 = nullptr; // "發票號碼"
    TZTMultiSelect *msMC010 = nullptr; // "發票號碼"
};
