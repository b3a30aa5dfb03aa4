// The form of the allowance vouchers for cashier exchanges at a lower value
// (TAXPB111Job): the bill dates and the stores.
#pragma once
#include "forms/frmBatch.h"

class QPlainTextEdit;
class TZTMultiSelect;
class TZTRange;

class QN_UI_EXPORT TfrmTAXPB111 : public TfrmBatch {
    Q_OBJECT
public:
    explicit TfrmTAXPB111(QWidget *parent = nullptr, TdmBase *xDm = nullptr);

    TZTRange *sp01 = nullptr; // "選擇收銀日期"
    TZTMultiSelect *msPOSMC = nullptr; // "選擇門市"
    QPlainTextEdit *Memo2 = nullptr;

    // The schedule button is shown.
    bool Init() override;
};
