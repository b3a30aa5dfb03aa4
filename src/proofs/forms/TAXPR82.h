// The e-invoice proof of invoices in the print staging table (TAXWH/TAXWI):
// one invoice, a range, or a list of lines "format,invoice,mode" typed,
// loaded from a file or handed over by a calling program; and the export of
// the staging table as text. TfrmTAXPR84 prints the same in its A4 layout.
#pragma once
#include "forms/frmBaseReport.h"

class QGroupBox;
class QLabel;
class TZTBtnEdit;
class TZTRange;
class TztCheckBox;
class TztDBEdit;

class QN_UI_EXPORT TfrmTAXPR82 : public TfrmBaseReport {
    Q_OBJECT
public:
    explicit TfrmTAXPR82(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
    ~TfrmTAXPR82() override;

    TZTBtnEdit *edWH001 = nullptr; // "發票號碼"
    TztComboBox *cboKind = nullptr; // "列印方式:" (null in the A4 form)
    TztCheckBox *chkRangePrint = nullptr; // "整批列印"
    QGroupBox *grpRange = nullptr;
    TZTRange *rgTG014 = nullptr; // "發票號碼"
    QPushButton *BitBtn2 = nullptr; // "整批直接列印"
    QPushButton *BitBtn1 = nullptr; // "直接列印" (no action)
    TztCheckBox *chkBuyerID = nullptr; // hidden (null in the A4 form)
    TztCheckBox *chkTG257 = nullptr; // "可重印": changes nothing
    TztCheckBox *chkXP = nullptr; // "XP模式"
    QWidget *tsMemo = nullptr; // "多選列印"
    QPlainTextEdit *meTAXNO = nullptr; // one invoice a line
    QPushButton *btnPrintMemo = nullptr; // "多選整批直接列印"
    TztDBEdit *edFile = nullptr; // "檔案名稱"
    QPushButton *btnExportCSV = nullptr; // "匯出CSV" (null in the A4 form)
    TADOQuery qryTemp;

    QString FFile1, FFile2;
    int FPrintType = 0;

    bool Init() override;
    bool DoPrepare() override;
    void SetCallWork() override;
    void DoUpdatePrintCount(plat::report::ReportPage *xPage) override;
    virtual void PrintCount();
    bool LoadAllData(QStringList &xList);
    void DoPrintMemo();

    void qryMainAfterOpen() override;
    void frReport1BeginDoc() override;
    void edFileChange();
    void BitBtn2Click();
    void btnExportCSVClick();
    void chkBuyerIDClick();
    void chkRangePrintClick();

protected:
    // xA4: the single A4 layout of TfrmTAXPR84.
    TfrmTAXPR82(QWidget *parent, TdmBase *xDm, bool xA4);
    bool isA4() const { return m_a4; }
    int printMode() const;

private:
    bool m_a4 = false;
    void buildControls();
};

class QN_UI_EXPORT TfrmTAXPR84 : public TfrmTAXPR82 {
    Q_OBJECT
public:
    explicit TfrmTAXPR84(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
};
