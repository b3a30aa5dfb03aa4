// The form of the F0501 platform storage void uploads (TAXZB05Job): the void
// dates, the invoice dates and numbers. A job's form derives from it and sets its job.
#pragma once
#include "mig/forms/MigBatch.h"

class QN_UI_EXPORT TfrmTAXZB05 : public TfrmMigBatch {
    Q_OBJECT
public:
    explicit TfrmTAXZB05(QWidget *parent = nullptr, TdmBase *xDm = nullptr);

    TZTRange *rgTG260 = nullptr; // "選擇發票作廢日期"
    TZTRange *sp01 = nullptr; // "選擇發票日期"
    TZTMultiSelect *sp03 = nullptr; // "選擇發票號碼"
    TZTRange *sp04 = nullptr; // "選擇發票號碼"
};
