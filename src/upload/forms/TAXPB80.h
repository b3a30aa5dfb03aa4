// The form of the C0401 platform storage upload from cashier bills (TAXPB80Job).
#pragma once
#include "mig/forms/MigBatch.h"

class QPushButton;

class QN_UI_EXPORT TfrmTAXPB80 : public TfrmMigBatch {
    Q_OBJECT
public:
    explicit TfrmTAXPB80(QWidget *parent = nullptr, TdmBase *xDm = nullptr);

    TZTRange *sp01 = nullptr; // "選擇發票日期" on DATE1
    TZTMultiSelect *msPOSMC = nullptr; // "選擇門市"
    TZTMultiSelect *sp03 = nullptr; // "選擇發票號碼"
    TZTRange *sp04 = nullptr; // "選擇發票號碼"
    TztCheckBox *chkCancel = nullptr;
    TztCheckBox *chkTG263ABC = nullptr;
    QPushButton *btnCancelCorrect = nullptr; // "修正作廢碼" on the test tab

    // The cancel correction alone, with the current conditions.
    void btnCancelCorrectClick();
};
