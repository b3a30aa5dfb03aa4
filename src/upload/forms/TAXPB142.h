// The forms of the F0701 platform storage annulments of sales slips
// (TAXPB142Job) and of cashier bills (TAXPB143Job) on the F0701 form.
#pragma once
#include "upload/forms/TAXZB04.h"

class QN_UI_EXPORT TfrmTAXPB142 : public TfrmTAXZB04 {
    Q_OBJECT
public:
    explicit TfrmTAXPB142(QWidget *parent = nullptr, TdmBase *xDm = nullptr);

    TZTMultiSelect *sp02 = nullptr; // "選擇銷貨單別"
};

class QN_UI_EXPORT TfrmTAXPB143 : public TfrmTAXZB04 {
    Q_OBJECT
public:
    explicit TfrmTAXPB143(QWidget *parent = nullptr, TdmBase *xDm = nullptr);

    TZTMultiSelect *msPOSMC = nullptr; // "選擇門市"
    TztDBEdit *edWhere = nullptr; // "自訂SQL條件"
};
