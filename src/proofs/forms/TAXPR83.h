// Report forms of returns and allowances: the proof of a sales return or
// allowance from the allowance vouchers (TAXPR83) and the allowance or
// full-return slip of one cashier bill in two copies (POSPR08).
#pragma once
#include "forms/frmBaseReport.h"

class TZTBtnEdit;
class TZTMultiSelect;
class TZTRange;

class QN_UI_EXPORT TfrmTAXPR83 : public TfrmBaseReport {
    Q_OBJECT
public:
    explicit TfrmTAXPR83(QWidget *parent = nullptr, TdmBase *xDm = nullptr);

    TZTMultiSelect *msMC001 = nullptr; // "申報公司"
    TZTRange *rgMC007 = nullptr; // "選擇折讓單開立日期"
    TZTRange *rgMC010 = nullptr; // "選擇發票號碼"
    TZTMultiSelect *msMC010 = nullptr; // "選擇發票號碼"

    bool Init() override;
    bool DoPrepare() override;
};

class QN_UI_EXPORT TfrmPOSPR08 : public TfrmBaseReport {
    Q_OBJECT
public:
    explicit TfrmPOSPR08(QWidget *parent = nullptr, TdmBase *xDm = nullptr);

    TZTBtnEdit *edPOSNO = nullptr; // "收銀-單號"
    TZTRange *rgDate = nullptr; // hidden; no part of the selection

    bool Init() override;
    bool DoPrepare() override;
    virtual void DoGetMySQL() { }
};
