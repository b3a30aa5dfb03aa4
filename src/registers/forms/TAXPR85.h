// TfrmTAXPR85, the e-invoice detail list over the staging table TAXWC, with
// lines ("TAXPR85"/"V01") or short ("V02").
#pragma once
#include "forms/frmBaseReport.h"

class TZTRange;
class TztComboBox;

class QN_UI_EXPORT TfrmTAXPR85 : public TfrmBaseReport {
    Q_OBJECT
public:
    explicit TfrmTAXPR85(QWidget *parent = nullptr, TdmBase *xDm = nullptr);

    TZTRange *rgMonth = nullptr; // "申報年月", required
    TZTRange *rgWC001 = nullptr; // "發票號碼" (text)
    TZTRange *rgWC004 = nullptr; // "發票開立日期"
    TztComboBox *cboFrom = nullptr; // "資料來源:", not read

    bool Init() override;
    bool DoPrepare() override;
};
