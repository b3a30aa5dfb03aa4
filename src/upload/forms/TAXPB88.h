// The form of the A0401 platform invoice upload (TAXPB88Job).
#pragma once
#include "mig/forms/MigBatch.h"

class QN_UI_EXPORT TfrmTAXPB88 : public TfrmMigBatch {
    Q_OBJECT
public:
    explicit TfrmTAXPB88(QWidget *parent = nullptr, TdmBase *xDm = nullptr);

    TZTRange *sp01 = nullptr; // "選擇發票日期"
    TZTMultiSelect *sp02 = nullptr; // "選擇銷貨單別"
    TZTMultiSelect *sp03 = nullptr; // "選擇發票號碼"
    TZTRange *sp04 = nullptr; // "選擇發票號碼"
    TztCheckBox *chkTG263 = nullptr; // "確認碼作廢也要上傳"
};
