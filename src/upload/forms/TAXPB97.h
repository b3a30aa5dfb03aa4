// The form of the C0401 platform storage upload from sales slips (TAXPB97Job).
#pragma once
#include "mig/forms/MigBatch.h"

class QN_UI_EXPORT TfrmTAXPB97 : public TfrmMigBatch {
    Q_OBJECT
public:
    explicit TfrmTAXPB97(QWidget *parent = nullptr, TdmBase *xDm = nullptr);

    TZTRange *sp01 = nullptr; // "選擇發票日期"
    TZTMultiSelect *sp02 = nullptr; // "選擇銷貨單別"
    TZTMultiSelect *sp03 = nullptr; // "選擇發票號碼"
    TZTRange *sp04 = nullptr; // "選擇發票號碼"
    TztCheckBox *chkTG263ABC = nullptr; // voided slips whose invoice was issued too
    TztCheckBox *chkB2C2B = nullptr; // always included: shown ticked and disabled
    TztCheckBox *chkTG263 = nullptr;
    TztCheckBox *chkTG272 = nullptr; // hidden
};
