// The e-invoice proof of a cashier bill, with the rules of a store counter:
// no reprint at the front desk for some customers, no proof of a carrier
// invoice without the buyer's number or of a donated invoice, and a
// zero-amount invoice printed as details only.
#pragma once
#include "forms/frmBaseReport.h"

class QGroupBox;
class QLabel;
class TZTBtnEdit;
class TZTRange;
class TztCheckBox;

class QN_UI_EXPORT TfrmPOSPR01 : public TfrmBaseReport {
    Q_OBJECT
public:
    explicit TfrmPOSPR01(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
    ~TfrmPOSPR01() override;

    TZTBtnEdit *edPOSNO = nullptr; // "收銀-單號"
    TztComboBox *cboKind = nullptr; // "列印方式:"
    TztCheckBox *chkRangePrint = nullptr; // "整批列印"
    QGroupBox *grpRange = nullptr;
    TZTRange *rgTAXNO = nullptr; // "發票號碼"
    QPushButton *BitBtn2 = nullptr; // "整批直接列印"
    QPushButton *BitBtn1 = nullptr; // "直接列印" (no action)
    TZTBtnEdit *edTAXNO = nullptr; // hidden: the invoice of one range entry
    TztCheckBox *chkBuyerID = nullptr;
    TztCheckBox *chkTG257 = nullptr; // "可重印"
    TztCheckBox *chkXP = nullptr; // "XP模式"
    QWidget *tsAdvanced = nullptr; // "進階選項"
    TztCheckBox *chkPrintAgain = nullptr; // "重印不要補印字樣"
    TADOQuery qryTemp; // the print-count update

    QString FFile1, FFile2;
    int FPrintType = 0;

    bool Init() override;
    QString NoRowsHint() const override;
    bool DoPrepare() override;
    void DoUpdatePrintCount(plat::report::ReportPage *xPage) override;
    virtual void PrintCount();
    virtual void PrintCountNoCheck();
    bool LoadAllData(QStringList &xList);

    void qryMainAfterOpen() override;
    void frReport1BeginDoc() override;
    void edPOSNOAOpenWinClick();
    void BitBtn2Click();
    void chkBuyerIDClick();
    void chkRangePrintClick();
    void chkTG257Click();

    // The users who may reprint at the front desk (site parameter, comma list).
    QString ReprintUsers();

private:
    void buildControls();
    bool detailsOnly() const;
};
