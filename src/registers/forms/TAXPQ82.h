// TfrmTAXPQ82, the cashier invoice query: bill headers, issued, voided,
// returned, annulled and skipped invoices and the monthly counts per seller,
// each kind from its stored query "TAXPQ82"/"V0n".
#pragma once
#include "forms/frmBaseQry.h"

class TZTMultiSelect;
class TZTRange;
class TztCheckBox;
class TztComboBox;

class QN_UI_EXPORT TfrmTAXPQ82 : public TfrmBaseQry {
    Q_OBJECT
public:
    explicit TfrmTAXPQ82(QWidget *parent = nullptr, TdmBase *xDm = nullptr);

    TztComboBox *cboKind = nullptr; // "查詢方式"
    TZTRange *rgTAXNO = nullptr; // "發票號碼"
    TZTMultiSelect *msTAXNO = nullptr; // "發票號碼"
    TZTRange *rgDATE1 = nullptr; // "發票日期"
    TZTRange *rgMonth = nullptr; // "申報年月", required
    TZTRange *rgTG260 = nullptr; // "作廢日期", kind (2) only
    TZTMultiSelect *msPOSTG265 = nullptr; // "賣方/送方統編"
    TZTMultiSelect *msCONO = nullptr; // "買方/收方統編"
    TztComboBox *cboUpload = nullptr; // "上傳碼"
    TztComboBox *cboCONO = nullptr; // "類型"
    TztComboBox *cboTG266 = nullptr; // "發票狀態", kind (0) only
    TztCheckBox *chkTG266 = nullptr; // "重計發票狀態"
    TZTRange *rgBillNo = nullptr; // "收銀單號"

    bool Init() override;
    bool DoMyQuery() override;
    // The void date for kind (2) only, the invoice state for kind (0) only.
    void cboKindChange();
};
