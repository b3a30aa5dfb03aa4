// The e-invoice sales slip: the sales slip form with the e-invoice block of the
// header on the page "電子發票", the void button that asks for a reason, the
// slip void that waits for the invoice's, the invoice detail dialog and two
// jumps by invoice number. The rules live in EInvoiceSlipRules.
#pragma once
#include "sales/EInvoiceSlipRules.h"
#include "sales/forms/COPPI08.h"

class QTabWidget;

class QN_UI_EXPORT TfrmCOPPI80 : public TfrmCOPPI08, public EInvoiceSlipView {
    Q_OBJECT
public:
    explicit TfrmCOPPI80(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
    ~TfrmCOPPI80() override;

    EInvoiceSlipRules &ERules() { return static_cast<EInvoiceSlipRules &>(*m_rules); }

    // ----- framework
    void SetToolBar() override;
    bool DoMyEdit() override;
    bool DoMyNoUse() override;
    void qryMasterAfterOpen() override;

    // ----- buttons and menus
    void btnReConfirmClick() override;
    void btnTG030Click() override;
    void mnuCOPPI09Click(); // "&A.以發票號碼找銷退單(COPPI09)"
    void mnuTAXPI80Click(); // "&B.以發票號碼找折讓單(TAXPI80)"
    QAction *mnuCOPPI09 = nullptr, *mnuTAXPI80 = nullptr;
    QWidget *tsEInvoice = nullptr; // the page "電子發票"

    // ----- EInvoiceSlipView
    void SetEInvoiceControls(bool xBuyerOpen) override;
    void SetInvoiceNumberEditEnabled() override;
    void ShowEInvoicePage() override;

private:
    void buildEInvoiceControls();
    void setControlOpen(const QString &xField, bool xOn);
};
