// The forms of the F0401 platform storage issue of sales slips (TAXPB140Job)
// and of cashier bills (TAXPB141Job) on the F0401 form.
#pragma once
#include "upload/forms/TAXZB03.h"

class QN_UI_EXPORT TfrmTAXPB140 : public TfrmTAXZB03 {
    Q_OBJECT
public:
    explicit TfrmTAXPB140(QWidget *parent = nullptr, TdmBase *xDm = nullptr);

    TztCheckBox *chkTG263ABC = nullptr; // "銷貨作廢+發票開立+發票作廢也上傳"
    TZTMultiSelect *sp02 = nullptr; // "選擇銷貨單別"
};

class QN_UI_EXPORT TfrmTAXPB141 : public TfrmTAXZB03 {
    Q_OBJECT
public:
    explicit TfrmTAXPB141(QWidget *parent = nullptr, TdmBase *xDm = nullptr);

    TztCheckBox *chkTG263ABC = nullptr; // "收銀單作廢+發票開立+發票作廢也上傳"
    TztCheckBox *chkCancel = nullptr; // "收銀作廢也上傳(因為發票沒拿回來.可能會對到獎)"
    TZTMultiSelect *msPOSMC = nullptr; // "選擇門市"
};
