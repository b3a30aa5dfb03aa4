// The form of the C0701 platform storage annulment upload (TAXPB99Job).
#pragma once
#include "mig/forms/MigBatch.h"

class QN_UI_EXPORT TfrmTAXPB99 : public TfrmMigBatch {
    Q_OBJECT
public:
    explicit TfrmTAXPB99(QWidget *parent = nullptr, TdmBase *xDm = nullptr);

    TZTRange *sp01 = nullptr; // "選擇發票日期" (always required)
    TZTMultiSelect *sp02 = nullptr; // "選擇銷貨單別"
    TZTMultiSelect *sp03 = nullptr; // "選擇發票號碼"
    TZTRange *sp04 = nullptr; // "選擇發票號碼"
    TZTBtnEdit *edReason = nullptr; // "註銷原因": required, a phrase
};
