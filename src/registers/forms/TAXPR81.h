// TfrmTAXPR81, the daily e-invoice statistics and void lists of cashier bills,
// sales slips and allowance vouchers, and the counts of generated, uploaded
// and stored invoices, each type from its stored query "TAXPR81"/"V0n".
#pragma once
#include "forms/frmBaseReport.h"

class TZTMultiSelect;
class TZTRange;
class TztCheckBox;
class TztComboBox;

class QN_UI_EXPORT TfrmTAXPR81 : public TfrmBaseReport {
    Q_OBJECT
public:
    explicit TfrmTAXPR81(QWidget *parent = nullptr, TdmBase *xDm = nullptr);

    TZTMultiSelect *msMC029 = nullptr; // "賣方統一編號"
    TZTMultiSelect *msMC001 = nullptr; // "選擇部門"
    TZTRange *rgDate = nullptr; // "發票/產生日期"
    TZTRange *rgDateO = nullptr; // "原發票日期"
    TztCheckBox *chkError = nullptr; // "只顯示張數錯誤"
    TztComboBox *cboUpload = nullptr; // "是否上傳"

    bool Init() override;
    bool DoPrepare() override;
    // Captions, visibility and the required flag of the date ranges by report type.
    void cboReportTypeChange();

private:
    // " AND (column='N') " or " AND (column='Y') " by cboUpload; nothing for all.
    QString uploadTest(const QString &xColumn) const;
};
