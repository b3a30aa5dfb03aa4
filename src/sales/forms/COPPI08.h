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

protected:
    std::unique_ptr<SalesSlipRules> m_rules;

private:
    void buildControls();
    void setEditable(const QString &xField, bool xOn, const QColor &xColour);
};
