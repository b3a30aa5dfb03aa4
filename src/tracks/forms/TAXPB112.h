// The form of the automatic store allocation (TAXPB112Job); "更新" shows the
// first number of the chosen head-office allocation.
#pragma once
#include "forms/frmBatch.h"

class QLabel;
class QPushButton;
class TZTBtnEdit;
class TZTMultiSelect;
class TztComboBox;
class TztDBEdit;

class QN_UI_EXPORT TfrmTAXPB112 : public TfrmBatch {
    Q_OBJECT
public:
    explicit TfrmTAXPB112(QWidget *parent = nullptr, TdmBase *xDm = nullptr);

    TZTBtnEdit *ed01 = nullptr; // "選擇總公司統一編號"
    TztComboBox *cbo05 = nullptr; // "申報方式"
    TztDBEdit *me02 = nullptr; // "選擇發票期別(雙月)"
    TztDBEdit *ed03 = nullptr; // "發票字軌"
    TztDBEdit *ed04 = nullptr; // "總公司發票起號", shown only
    QPushButton *btnUpdate = nullptr; // "更新"
    TZTMultiSelect *msPOSMC = nullptr; // "選擇門市"
    QLabel *lblMsg = nullptr;
    QLabel *Label1 = nullptr;

    void btnUpdateClick();
};
