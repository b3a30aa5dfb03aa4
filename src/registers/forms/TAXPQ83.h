// TfrmTAXPQ83, the sales-slip invoice query: slip headers, issued, voided,
// returned, annulled and skipped invoices and the monthly counts per seller,
// each kind from its stored query "TAXPQ83"/"V0n".
#pragma once
#include "forms/frmBaseQry.h"

class TZTMultiSelect;
class TZTRange;
class TztComboBox;

class QN_UI_EXPORT TfrmTAXPQ83 : public TfrmBaseQry {
    Q_OBJECT
public:
    explicit TfrmTAXPQ83(QWidget *parent = nullptr, TdmBase *xDm = nullptr);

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

    bool Init() override;
    bool DoMyQuery() override;
    // The void date for kind (2) only.
    void cboKindChange();
};
