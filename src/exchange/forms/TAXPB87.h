// The form of the A0302 reject-confirmation send (TAXPB87Job): without
// "已上傳重新產生" and without the marking of the sources.
#pragma once
#include "mig/forms/MigBatch.h"

class QN_UI_EXPORT TfrmTAXPB87 : public TfrmMigBatch {
    Q_OBJECT
public:
    explicit TfrmTAXPB87(QWidget *parent = nullptr, TdmBase *xDm = nullptr);

    TZTRange *sp01 = nullptr; // "選擇發票日期"
    TZTRange *sp05 = nullptr; // "選擇退回(拒收)日期"
    TZTMultiSelect *sp02 = nullptr; // "選擇銷貨單別"
    TZTMultiSelect *sp03 = nullptr; // "選擇發票號碼"
    TZTRange *sp04 = nullptr; // "選擇發票號碼"
};
