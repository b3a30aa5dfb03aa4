// TfrmTAXPR80, the monthly invoice review over the number statuses of TAXWG
// that the skipped- and blank-number job prepares.
#pragma once
#include "forms/frmBaseReport.h"

class TZTBtnEdit;
class TZTRange;
class TztCheckBox;
class TztComboBox;

class QN_UI_EXPORT TfrmTAXPR80 : public TfrmBaseReport {
    Q_OBJECT
public:
    explicit TfrmTAXPR80(QWidget *parent = nullptr, TdmBase *xDm = nullptr);

    TZTBtnEdit *ed01 = nullptr; // "選擇分支機構統一編號"
    TztComboBox *cbo02 = nullptr; // "申報方式"
    TZTBtnEdit *me03 = nullptr; // "選擇發票期別", required
    TZTRange *rgWG014 = nullptr; // "選擇發票日期"
    TZTRange *rgWG009 = nullptr; // "選擇發票號碼"
    // The group "發票狀況": chk04 .. chk13.
    TztCheckBox *chk04 = nullptr, *chk05 = nullptr, *chk06 = nullptr, *chk07 = nullptr, *chk08 = nullptr,
                *chk09 = nullptr, *chk10 = nullptr, *chk11 = nullptr, *chk12 = nullptr, *chk13 = nullptr;

    bool Init() override;
    bool DoPrepare() override;
    // The checked status boxes' tests joined by " OR "; empty when none is checked.
    QString StatusTests() const;
};
