// The form of the F0401 platform storage issue uploads (TAXZB03Job): the
// invoice dates and numbers, and the three choices the jobs read. A job's form
// derives from it and sets its job.
#pragma once
#include "mig/forms/MigBatch.h"

class QN_UI_EXPORT TfrmTAXZB03 : public TfrmMigBatch {
    Q_OBJECT
public:
    explicit TfrmTAXZB03(QWidget *parent = nullptr, TdmBase *xDm = nullptr);

    TZTRange *sp01 = nullptr; // "選擇發票日期"
    TZTMultiSelect *sp03 = nullptr; // "選擇發票號碼"
    TZTRange *sp04 = nullptr; // "選擇發票號碼"
    TztCheckBox *chkB2C2B = nullptr; // always ticked
    TztCheckBox *chkTG272 = nullptr; // "已註銷重新產生(TG272=y)"
    TztCheckBox *chkTG263 = nullptr; // "已發票作廢也能產生,且確認碼＝Y(TG263)"
};
