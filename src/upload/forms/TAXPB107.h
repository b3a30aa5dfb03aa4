// The form of the C0701 platform storage cancel of cashier bills (TAXPB107Job).
#pragma once
#include "mig/forms/MigBatch.h"

class QLabel;

class QN_UI_EXPORT TfrmTAXPB107 : public TfrmMigBatch {
    Q_OBJECT
public:
    explicit TfrmTAXPB107(QWidget *parent = nullptr, TdmBase *xDm = nullptr);

    TZTRange *sp01 = nullptr; // "選擇發票日期" (always required)
    TZTMultiSelect *msPOSMC = nullptr; // "選擇門市"
    TZTMultiSelect *sp03 = nullptr; // "選擇發票號碼"
    TZTRange *sp04 = nullptr; // "選擇發票號碼"
    TztDBEdit *edWhere = nullptr; // "自訂SQL條件": one condition over the bill's columns
    TZTBtnEdit *edReason = nullptr; // "註銷原因": required, a phrase
    TztCheckBox *chkTG259 = nullptr; // "不管開立上傳碼"
    QLabel *lblNote = nullptr;
};
