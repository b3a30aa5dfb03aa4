// The zero-rate sales list (TAXPR06): the zero-rated output vouchers of the
// chosen companies and months, split by proof method, with their totals and
// the numbers of proof documents typed on the form.
#pragma once
#include "forms/frmBaseReport.h"

class TZTMultiSelect;
class TZTRange;
class TztComboBox;
class TztDBEdit;

class QN_UI_EXPORT TfrmTAXPR06 : public TfrmBaseReport {
    Q_OBJECT
public:
    explicit TfrmTAXPR06(QWidget *parent = nullptr, TdmBase *xDm = nullptr);

    TZTMultiSelect *msMC001 = nullptr; // "申報公司"
    TZTRange *MC002 = nullptr; // "申報年月"
    TZTMultiSelect *msMC004 = nullptr; // "銷項格式代號"
    TZTRange *rgMC007 = nullptr; // "發票(開立)日期"
    TztDBEdit *edMC008 = nullptr; // "統一編號"
    TztComboBox *cboMC027 = nullptr; // "證明方式"
    TztDBEdit *ed03 = nullptr; // "輸入外匯證明文件份數"
    TztDBEdit *ed04 = nullptr; // "輸入其他證明文件份數"

    bool Init() override;
    bool DoPrepare() override;
    void frReport1BeginDoc() override;

    // "%.0n": whole numbers with thousands separators.
    static QString Total(double xValue);
};
