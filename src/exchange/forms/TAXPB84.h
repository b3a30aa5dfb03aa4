// The form of the A0201 B2B invoice void send (TAXPB84Job).
#pragma once
#include "mig/forms/MigBatch.h"

class QN_UI_EXPORT TfrmTAXPB84 : public TfrmMigBatch {
    Q_OBJECT
public:
    explicit TfrmTAXPB84(QWidget *parent = nullptr, TdmBase *xDm = nullptr);

    TZTRange *sp01 = nullptr; // "選擇發票日期"
    TZTRange *sp05 = nullptr; // "選擇發票作廢日期"
    TZTMultiSelect *sp02 = nullptr; // "選擇銷貨單別"
    TZTMultiSelect *sp03 = nullptr; // "選擇發票號碼"
    TZTRange *sp04 = nullptr; // "選擇發票號碼"
};
