// The media query (媒體申報查詢): the declared vouchers of TAXWJ alone, against
// the company's vouchers and back, or their totals, each through its stored
// query of OpenWin ("TAXPQ86", "V01".."V04") with the conditions appended.
#pragma once
#include "forms/frmBaseQry.h"

struct MediaQueryConditions;
class TZTMultiSelect;
class TZTRange;
class TztCheckBox;
class TztComboBox;

class QN_UI_EXPORT TfrmTAXPQ86 : public TfrmBaseQry {
    Q_OBJECT
public:
    explicit TfrmTAXPQ86(QWidget *parent = nullptr, TdmBase *xDm = nullptr);

    TztComboBox *cboKind = nullptr; // "查詢方式"
    TZTRange *rgMonth = nullptr; // "申報年月"
    TZTRange *rgWJ009 = nullptr; // "發票號碼"
    TZTMultiSelect *msWJ009 = nullptr, *msWJ001 = nullptr, *msWJ003A = nullptr, *msWJ003B = nullptr;
    TztCheckBox *chkError = nullptr; // "只列出異常", kinds 2 and 3
    TztComboBox *cboF = nullptr; // "作廢發票"
    TztComboBox *cboWJ003 = nullptr; // "進銷項"

    QString SQLSelect, SQLWhere, SQLOrder, SQLReturn, SQLDisplay;

    bool DoMyQuery() override;
    void qryResultAfterOpen() override;
    void cboKindChange();
    MediaQueryConditions Conditions() const;
};
