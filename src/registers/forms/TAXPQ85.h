// TfrmTAXPQ85, the number allocation query: the branch, store and sales
// allocations of a period from the stored queries "TAXPQ85"/"V01".."V03".
#pragma once
#include "forms/frmBaseQry.h"

class TZTBtnEdit;
class TZTMultiSelect;
class TztComboBox;

class QN_UI_EXPORT TfrmTAXPQ85 : public TfrmBaseQry {
    Q_OBJECT
public:
    explicit TfrmTAXPQ85(QWidget *parent = nullptr, TdmBase *xDm = nullptr);

    TztComboBox *cboKind = nullptr; // "方式"
    TZTMultiSelect *msWF002 = nullptr; // "分支機構統編"
    TZTBtnEdit *edWE004 = nullptr; // "選擇發票期別(雙月)", required
    TZTBtnEdit *edWE005 = nullptr; // "字軌"

    bool Init() override;
    bool DoMyQuery() override;
};
