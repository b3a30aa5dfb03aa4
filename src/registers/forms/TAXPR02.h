// TfrmTAXPR02, the output invoice register over the tax vouchers, from the
// stored query "TAXPR02"/"W01".
#pragma once
#include "forms/frmBaseReport.h"

class TZTMultiSelect;
class TZTRadioGroup;
class TZTRange;

class QN_UI_EXPORT TfrmTAXPR02 : public TfrmBaseReport {
    Q_OBJECT
public:
    explicit TfrmTAXPR02(QWidget *parent = nullptr, TdmBase *xDm = nullptr);

    TZTMultiSelect *msMC001 = nullptr; // "申報公司"
    TZTRange *rgMC002 = nullptr; // "申報年月", required
    TZTRadioGroup *rdoOrder = nullptr; // "列印排序"
    TZTMultiSelect *msMC004 = nullptr; // "銷項格式代號", required

    bool Init() override;
    bool DoPrepare() override;
};
