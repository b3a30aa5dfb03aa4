// The forms of the F0501 platform storage voids of sales slips (TAXPB144Job)
// and of cashier bills (TAXPB145Job) on the F0501 form.
#pragma once
#include "upload/forms/TAXZB05.h"

class QN_UI_EXPORT TfrmTAXPB144 : public TfrmTAXZB05 {
    Q_OBJECT
public:
    explicit TfrmTAXPB144(QWidget *parent = nullptr, TdmBase *xDm = nullptr);

    TZTMultiSelect *sp02 = nullptr; // "選擇銷貨單別"
};

class QN_UI_EXPORT TfrmTAXPB145 : public TfrmTAXZB05 {
    Q_OBJECT
public:
    explicit TfrmTAXPB145(QWidget *parent = nullptr, TdmBase *xDm = nullptr);

    TZTMultiSelect *msPOSMC = nullptr; // "選擇門市"
};
