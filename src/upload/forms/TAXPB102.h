// The form of the E0401 branch number-allocation file (TAXPB102Job).
#pragma once
#include "mig/forms/MigBatch.h"

class QN_UI_EXPORT TfrmTAXPB102 : public TfrmMigBatch {
    Q_OBJECT
public:
    explicit TfrmTAXPB102(QWidget *parent = nullptr, TdmBase *xDm = nullptr);

    TZTBtnEdit *edWF001 = nullptr; // "總公司統一編號"
    TZTRange *rgWF002 = nullptr; // "分支機構統一編號"
    TztComboBox *cboWF003 = nullptr; // "發票類別"
    TZTRange *rgWF004 = nullptr; // "發票期別", required
    TZTRange *rgWF005 = nullptr; // "發票字軌"
    TztCheckBox *chkNoMother = nullptr; // "總公司不需上傳配號"
};
