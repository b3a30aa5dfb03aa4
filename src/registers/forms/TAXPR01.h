// TfrmTAXPR01, the input invoice register over the tax vouchers, as a short
// list or with each voucher's item lines under it.
#pragma once
#include "forms/frmBaseReport.h"

class TZTMultiSelect;
class TZTRadioGroup;
class TZTRange;

class QN_UI_EXPORT TfrmTAXPR01 : public TfrmBaseReport {
    Q_OBJECT
public:
    explicit TfrmTAXPR01(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
    ~TfrmTAXPR01() override;

    TZTMultiSelect *msMC001 = nullptr; // "申報公司"
    TZTRange *rgMC002 = nullptr; // "申報年月", required
    TZTMultiSelect *msMC004 = nullptr; // "進項格式代號", required
    TZTRadioGroup *rdoOrder = nullptr; // "列印排序"

    bool Init() override;
    bool DoPrepare() override;
    // With item lines: the current voucher's lines in qryDetail.
    void qryMainAfterScroll();

private:
    bool m_withLines = false;
};
