// The form of the blank and skipped numbers to issued-and-voided invoices
// (TAXPB104Job). It runs from the job queue or a schedule: its Execute button is
// shown disabled.
#pragma once
#include "mig/forms/MigBatch.h"

class QN_UI_EXPORT TfrmTAXPB104 : public TfrmMigBatch {
    Q_OBJECT
public:
    explicit TfrmTAXPB104(QWidget *parent = nullptr, TdmBase *xDm = nullptr);

    TztDBEdit *me03 = nullptr; // "選擇發票期別(雙月)"
    TZTMultiSelect *sp03 = nullptr; // "選擇發票號碼"
    TZTRange *sp04 = nullptr; // "發票號碼(選項未完成)", disabled
    TZTBtnEdit *edPathC0401 = nullptr; // "匯出開立(C0401)XML路徑"
    TztCheckBox *chkTAXWF = nullptr; // "先產生到進銷項維護檔"
    TztCheckBox *chkWF034 = nullptr; // "已產生作廢發票不要再產生（TAXWF.WF034）"
    TztCheckBox *chkC0401XML = nullptr; // "產生 開立(C0401) TURNKEY"
    TztCheckBox *chkC0501XML = nullptr; // "產生 作廢(C0501) TURNKEY"

    void edPathC0401AOpenWinClick();
};
