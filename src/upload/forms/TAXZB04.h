// The form of the F0701 platform storage cancellation uploads (TAXZB04Job):
// the invoice dates and numbers, the cancel reason and "不管開立上傳碼"; no queue
// or schedule button. A job's form derives from it and sets its job.
#pragma once
#include "mig/forms/MigBatch.h"

class QN_UI_EXPORT TfrmTAXZB04 : public TfrmMigBatch {
    Q_OBJECT
public:
    explicit TfrmTAXZB04(QWidget *parent = nullptr, TdmBase *xDm = nullptr);

    TZTRange *sp01 = nullptr; // "選擇發票日期" (always required)
    TZTMultiSelect *sp03 = nullptr; // "選擇發票號碼"
    TZTRange *sp04 = nullptr; // "選擇發票號碼"
    TZTBtnEdit *edReason = nullptr; // "註銷原因": required, a phrase
    TztCheckBox *chkTG259 = nullptr; // "不管開立上傳碼"
};
