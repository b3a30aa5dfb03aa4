// The form of the B0201 B2B allowance void send (TAXPB93Job).
#pragma once
#include "mig/forms/MigBatch.h"

class QLabel;

class QN_UI_EXPORT TfrmTAXPB93 : public TfrmMigBatch {
    Q_OBJECT
public:
    explicit TfrmTAXPB93(QWidget *parent = nullptr, TdmBase *xDm = nullptr);

    TztComboBox *cboMC004 = nullptr; // "格式代號"
    TZTRange *rgMC007 = nullptr; // "開立日期"
    TZTRange *rgMC260 = nullptr; // "選擇折讓單作廢日期(MC260)"
    TZTRange *rgMC010 = nullptr; // "選擇發票號碼"
    TZTMultiSelect *msMC010 = nullptr; // "選擇發票號碼"
    QLabel *lblSide = nullptr; // "由買方上傳"
};
