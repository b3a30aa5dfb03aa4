// The form of the daily e-invoice summary (TAXPB116Job).
#pragma once
#include "forms/frmBatch.h"

class QPlainTextEdit;
class TZTMultiSelect;
class TZTRange;
class TztCheckBox;

class QN_UI_EXPORT TfrmTAXPB116 : public TfrmBatch {
    Q_OBJECT
public:
    explicit TfrmTAXPB116(QWidget *parent = nullptr, TdmBase *xDm = nullptr);

    TZTRange *rgWK002 = nullptr; // "選擇發票日期"
    TZTMultiSelect *msWK001 = nullptr; // "統一編號"
    TztCheckBox *btnReload = nullptr; // "已上傳重新產生", not read
    QPlainTextEdit *Memo2 = nullptr;
};
