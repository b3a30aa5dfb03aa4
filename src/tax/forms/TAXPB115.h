// The form of the allowance vouchers from sales returns (TAXPB115Job): the
// return dates, customers, types and numbers, and the notes on what is taken.
#pragma once
#include "forms/frmBatch.h"

class QPlainTextEdit;
class TZTMultiSelect;
class TZTRange;

class QN_UI_EXPORT TfrmTAXPB115 : public TfrmBatch {
    Q_OBJECT
public:
    explicit TfrmTAXPB115(QWidget *parent = nullptr, TdmBase *xDm = nullptr);

    TZTRange *sp01 = nullptr; // "選擇銷退日期"
    TZTMultiSelect *msTI004 = nullptr; // "選擇客戶"
    TZTRange *rgTI001 = nullptr; // "銷退單別"
    TZTRange *rgTI002 = nullptr; // "銷退單號"
    QPlainTextEdit *Memo2 = nullptr;

    // The schedule button is shown.
    bool Init() override;
};
