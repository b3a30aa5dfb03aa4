// The form of the E0402 blank unused-track file (TAXPB103Job).
#pragma once
#include "mig/forms/MigBatch.h"

class QLabel;

class QN_UI_EXPORT TfrmTAXPB103 : public TfrmMigBatch {
    Q_OBJECT
public:
    explicit TfrmTAXPB103(QWidget *parent = nullptr, TdmBase *xDm = nullptr);

    TZTBtnEdit *edWE001 = nullptr; // "總公司統一編號"
    TZTRange *rgWF002 = nullptr; // "分支機構統一編號"
    TztComboBox *cboWE003 = nullptr; // "發票類別"
    TZTBtnEdit *edWE004 = nullptr; // "發票期別(雙月)"; blank: every period
    TZTRange *rgWE005 = nullptr; // "發票字軌"
    QWidget *tsAdvanced = nullptr; // "進階選項"
    TztCheckBox *chkWF034 = nullptr; // "空白跳號已轉作廢也匯出"
    QLabel *lblNote = nullptr;
};
