// The sales slip entry form: header COPTG and lines COPTH on the two-level
// maintenance form. Its field rules, tax, save checks, confirm gate and prints'
// values live in SalesSlipRules; the form binds its controls and buttons to them.
#pragma once
#include "forms/frmDouble.h"
#include "sales/SalesSlipRules.h"

#include <memory>

class TztDBEdit;

class QN_UI_EXPORT TfrmCOPPI08 : public TfrmDouble, public SalesSlipView {
    Q_OBJECT
public:
    explicit TfrmCOPPI08(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
    ~TfrmCOPPI08() override;

    SalesSlipRules &Rules() { return *m_rules; }

    // ----- framework
    bool Init() override;
    void SetEnvironment() override;
    bool DoCallConfirm(TConfirmAction xAction) override;
    bool CheckDataSet(TDataSet *xDataSet) override;
    void DefaultMaster() override;
    // The slip type numbers the slips (the rules decide at the type's entry).
    bool NumbersItself() const override;
    void SetToolBar() override;
    bool DoMyInsert() override;
    bool DoMyEdit() override;
    bool DoMyOk() override;
    void DoBeforePrint() override;
    void OnBodySumTotal() override;
    void DefaultDetail() override;
    void qryMasterAfterOpen() override;
    void DoDetailOpen() override;
    void grdMasterCalcCellColors(TField *Field, QColor &AFont, QColor &ABrush) override;
    void qryDetailBeforePost() override;
    void qryDetailAfterScroll() override;
    void qryDetailAfterEdit() override;
    void grdDetailColEnter(TField *xField) override;
    void grdDetailColExit(TField *xField) override;
    bool DoMyCopy() override;
    QVariant MainDataToCopy(TField *xField) override;
    QVariant DetailDataToCopy(TField *xField) override;

    // ----- copies and imports (COPPI08Copy.cpp)
    void btnSelfCopyClick(); // "複製"
    void btnCopyClick(); // "匯入訂單"
    void btnCopyCOPTAClick(); // "匯入報價單"
    virtual void CopyFromCOPTC() { m_rules->CopyFromCOPTC(); }
    virtual void CopyFromCOPTA() { m_rules->CopyFromCOPTA(); }
    virtual void CopyFromINVTF() { m_rules->CopyFromINVTF(); }

    // ----- lookups of the header and line fields (COPPI08Lookups.cpp)
    void edTG001AOpenWinClick();
    void edTG008AOpenWinClick();
    void edTG012AOpenWinClick();
    void edTG014AOpenWinClick();
    void edTG015AOpenWinClick();
    void edTG018AOpenWinClick();
    void edTG039AOpenWinClick();
    // The lookup of a line column (F2 or the button in the line grid).
    virtual void grdDetailOpenWin(const QString &xField);
    void btnHistoryClick(); // "歷史單價"
    QAction *btnHistory = nullptr;

    // ----- buttons and menus
    virtual void btnReConfirmClick(); // "發票"
    virtual void btnTG030Click(); // "發票作廢"
    void btnPrint2Click(); // "印發票"
    void COPPI011Click(); // "客戶基本資料(COPPI01)"
    void INVPI021Click(); // "品號基本資料(INVPI02)"
    QAction *btnReConfirm = nullptr, *btnTG030 = nullptr, *btnPrint2 = nullptr;
    QAction *btnImportQuote = nullptr, *btnImportOrder = nullptr;
    QAction *mnuCOPPI01 = nullptr, *mnuINVPI02 = nullptr;
    // The hints of the void button at positions 12 and 13 of the hidden list.
    QStringList PriceKinds;

    // ----- SalesSlipView
    void FocusField(const QString &xField) override;
    void SetInvoiceEditsEnabled(bool xOn) override;
    void SetFilingMonthEditable(bool xOn) override;
    void SetReConfirmEnabled(bool xOn) override;
    QString DetailFocusedField() override;
    void SetLinesDetached(bool xDetached) override;

protected:
    std::unique_ptr<SalesSlipRules> m_rules;

private:
    void buildControls();
    void bindLookups();
    // The order lines chosen (several at once) become new lines.
    void orderLinesToNewLines();
    void setEditable(const QString &xField, bool xOn, const QColor &xColour);
};
