// The form of the blank and skipped numbers of a period (TAXPB110Job); it also
// runs from the job queue or a schedule.
#pragma once
#include "forms/frmBatch.h"

class QPlainTextEdit;
class TZTBtnEdit;
class TztCheckBox;
class TztComboBox;
class TztDBEdit;

class QN_UI_EXPORT TfrmTAXPB110 : public TfrmBatch {
    Q_OBJECT
public:
    explicit TfrmTAXPB110(QWidget *parent = nullptr, TdmBase *xDm = nullptr);

    TztDBEdit *me03 = nullptr; // "選擇發票期別(雙月)"
    TztComboBox *cbo02 = nullptr; // "申報方式"
    TZTBtnEdit *edWF002 = nullptr; // "分支機構統一編號"
    TztDBEdit *edWE005 = nullptr; // "發票字軌"
    TztCheckBox *chk04 = nullptr; // "加檢查發票超過已用編號"
    TztCheckBox *chk05 = nullptr; // "回寫發票空白起迄號及跳號"
    QPlainTextEdit *Memo2 = nullptr;

    bool Init() override;
};
