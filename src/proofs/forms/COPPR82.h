// The e-invoice proof of a sales slip: one slip (or a range of invoice
// numbers) printed through the proof layouts with barcode, QR codes, logo and
// reprint caption, counting every print of its proof page on the slip; the
// receipt-printer route ("指令列印") and today's invoice range. The older twin
// TfrmCOPPR83 shares this frame without the receipt printer.
#pragma once
#include "forms/frmBaseReport.h"

class QGroupBox;
class QLabel;
class TZTBtnEdit;
class TZTRange;
class TztCheckBox;

class QN_UI_EXPORT TfrmCOPPR82 : public TfrmBaseReport {
    Q_OBJECT
public:
    explicit TfrmCOPPR82(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
    ~TfrmCOPPR82() override;

    TZTBtnEdit *edTG001C = nullptr; // "銷貨-單號"
    TztComboBox *cboKind = nullptr; // "列印方式:"
    TztCheckBox *chkRangePrint = nullptr; // "整批列印"
    QGroupBox *grpRange = nullptr;
    TZTRange *rgTG014 = nullptr; // "發票號碼"
    QPushButton *BitBtn2 = nullptr; // "整批直接列印"
    QPushButton *BitBtn1 = nullptr; // "直接列印" (no action)
    QPushButton *btnToday = nullptr; // "設今日發票起迄"
    TZTBtnEdit *edTG014 = nullptr; // hidden: the invoice of one range entry
    TztCheckBox *chkBuyerID = nullptr;
    TztCheckBox *chkTG257 = nullptr; // "可重印"
    TztCheckBox *chkXP = nullptr; // "XP模式"
    QLabel *Label1 = nullptr;
    QWidget *tsAdvanced = nullptr; // "進階選項"
    TztCheckBox *chkPrintAgain = nullptr; // "重印不要補印字樣"
    QPushButton *btnPosPrint = nullptr; // "指令列印"
    QPlainTextEdit *mePosPrint = nullptr; // the receipt text
    TADOQuery qryTemp; // the print-count update

    QString FFile1, FFile2; // the left and right QR bitmaps
    int FPrintType = 0; // 1 while the range list is collected

    bool Init() override;
    QString NoRowsHint() const override;
    bool DoPrepare() override;
    void DoUpdatePrintCount(plat::report::ReportPage *xPage) override;
    void DoPosPrint() override;
    // Hook of the report start for the B2B exchange; nothing here.
    virtual void CheckB2BExchange() { }
    void PrintCount();
    // The invoice numbers of the range, "NODATA" for none; false when the
    // selection could not be built.
    bool LoadAllData(QStringList &xList);

    void frReport1BeginDoc() override;
    void BitBtn2Click();
    void chkRangePrintClick();
    void chkBuyerIDClick();
    void chkTG257Click();
    void btnPosPrintClick();
    void btnTodayClick();

protected:
    void closeEvent(QCloseEvent *event) override;
    // xReceipt: the receipt-printer route, the today button and the advanced page.
    TfrmCOPPR82(QWidget *parent, TdmBase *xDm, bool xReceipt);
    bool isReceiptForm() const { return m_receipt; }

private:
    bool m_receipt = true;
    bool m_ownPosRoute = false; // "指令列印" set the call record's action
    void buildControls();
};
