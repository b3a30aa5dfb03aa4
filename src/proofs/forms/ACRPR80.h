// The e-invoice proof of a closing bill: its print count is kept on the
// closing bill and on every sales slip of the same invoice number and date.
#pragma once
#include "forms/frmBaseReport.h"

class QGroupBox;
class TZTBtnEdit;
class TZTRange;
class TztCheckBox;

class QN_UI_EXPORT TfrmACRPR80 : public TfrmBaseReport {
    Q_OBJECT
public:
    explicit TfrmACRPR80(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
    ~TfrmACRPR80() override;

    TZTBtnEdit *edTA001C = nullptr; // "結帳-單號"
    TztComboBox *cboKind = nullptr; // "列印方式:"
    TztCheckBox *chkRangePrint = nullptr; // "整批列印"
    QGroupBox *grpRange = nullptr;
    TZTRange *rgTA015 = nullptr; // "發票號碼"
    QPushButton *BitBtn2 = nullptr; // "整批直接列印"
    QPushButton *BitBtn1 = nullptr; // "直接列印" (no action)
    TztCheckBox *chkXP = nullptr; // "XP模式" (no effect)
    TztCheckBox *chkTA257 = nullptr; // "可重印"
    QWidget *tsSystem = nullptr; // "系統選項"
    TADOQuery qryTemp; // the print-count updates
    TADOQuery SelectCOPTJ;

    QString FFile1, FFile2;
    int FPrintType = 0;

    bool Init() override;
    QString NoRowsHint() const override;
    bool DoPrepare() override;
    void DoUpdatePrintCount(plat::report::ReportPage *xPage) override;
    bool LoadAllData(QStringList &xList);
    void PrintCount();
    void DoDetail();

    void qryMainAfterOpen() override;
    void frReport1BeginDoc() override;
    void BitBtn2Click();
    void chkRangePrintClick();

private:
    void buildControls();
};
