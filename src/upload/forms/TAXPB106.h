// The form of the C0501 platform storage void of cashier bills (TAXPB106Job).
#pragma once
#include "mig/forms/MigBatch.h"

class QN_UI_EXPORT TfrmTAXPB106 : public TfrmMigBatch {
    Q_OBJECT
public:
    explicit TfrmTAXPB106(QWidget *parent = nullptr, TdmBase *xDm = nullptr);

    TZTRange *sp01 = nullptr; // "選擇發票日期" on DATE1
    TZTRange *rgTG260 = nullptr; // "選擇發票作廢日期", required unless "已上傳重新產生"
    TZTMultiSelect *msPOSMC = nullptr; // "選擇門市"
    TZTMultiSelect *sp03 = nullptr; // "選擇發票號碼"
    TZTRange *sp04 = nullptr; // "選擇發票號碼"
};
