// TfrmTAXPR87, the monthly e-invoice statistics over the branch and store
// allocations: the blank numbers of each range, or the allocation details
// beside the head office's range. The counts go into the report rows only.
#pragma once
#include "forms/frmBaseReport.h"

class TZTBtnEdit;
class TZTMultiSelect;
class TZTRange;

class QN_UI_EXPORT TfrmTAXPR87 : public TfrmBaseReport {
    Q_OBJECT
public:
    explicit TfrmTAXPR87(QWidget *parent = nullptr, TdmBase *xDm = nullptr);

    TZTBtnEdit *edMonth = nullptr; // "發票期別(雙月)", required
    TZTMultiSelect *msSalerId = nullptr; // "賣方統一編號"
    TZTRange *rgMonth = nullptr; // "發票年月", hidden, not read

    bool Init() override;
    bool DoPrepare() override;
    // Writes the computed counts into every row, then returns to the first.
    void qryMainAfterOpen() override;
};
