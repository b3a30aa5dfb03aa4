// TfrmTAXPQ87, the daily e-invoice summary query over TAXWK by day, month or
// period, from the stored queries "TAXPQ87"/"W01".."W07".
#pragma once
#include "forms/frmBaseQry.h"

class TZTMultiSelect;
class TZTRange;
class TztComboBox;

class QN_UI_EXPORT TfrmTAXPQ87 : public TfrmBaseQry {
    Q_OBJECT
public:
    explicit TfrmTAXPQ87(QWidget *parent = nullptr, TdmBase *xDm = nullptr);

    TztComboBox *cboKind = nullptr; // "種類"
    TZTMultiSelect *msWK001 = nullptr; // "統一編號"
    TZTRange *rgWK002 = nullptr; // "選擇發票日期", required
    TZTRange *rgWK002YM = nullptr; // "申報年月", hidden, not read

    bool Init() override;
    // Kinds 8 and 9 have no stored query: they say so and run nothing.
    bool DoMyQuery() override;
};
