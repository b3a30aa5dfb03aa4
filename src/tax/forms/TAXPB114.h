// The form of the output vouchers from cashier bills (TAXPB114Job): the filing
// companies, the months and the fixed switch of issued and uploaded e-invoices.
#pragma once
#include "forms/frmBatch.h"

class QLabel;
class TZTMultiSelect;
class TZTRange;
class TztCheckBox;

class QN_UI_EXPORT TfrmTAXPB114 : public TfrmBatch {
    Q_OBJECT
public:
    explicit TfrmTAXPB114(QWidget *parent = nullptr, TdmBase *xDm = nullptr);

    TZTMultiSelect *msTG265 = nullptr; // "申報公司"
    TZTRange *rgMonth = nullptr; // "申報年月"
    TztCheckBox *chkETAX = nullptr; // "只產生電子發票開立且上傳", disabled
    QLabel *Label1 = nullptr; // the red note
};
