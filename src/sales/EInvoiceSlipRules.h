// The rules of the e-invoice sales slip: the sales slip's rules with the
// e-invoice block of the header (TG251 to TG272): the issue stamp, the carrier
// check, the coupled invoice void flags and the void write, the block on voiding
// a slip whose uploaded invoice is not voided, and the save and re-edit checks.
// Operations of the same name take the place of the sales slip's.
#pragma once
#include "sales/SalesSlipRules.h"

// What the e-invoice rules ask of the screen; nothing by default.
class QN_CORE_EXPORT EInvoiceSlipView {
public:
    virtual ~EInvoiceSlipView();
    // The invoice-date edit enabled; the e-invoice edits, lists and flag check
    // boxes locked, the donation and carrier controls (TG252 to TG256) open
    // again when xBuyerOpen.
    virtual void SetEInvoiceControls(bool xBuyerOpen) { (void)xBuyerOpen; }
    // The invoice-number edit alone: enabled and white.
    virtual void SetInvoiceNumberEditEnabled() { }
    // Brings the page "電子發票" to front.
    virtual void ShowEInvoicePage() { }
};

class QN_CORE_EXPORT EInvoiceSlipRules : public SalesSlipRules {
public:
    // Takes over the context and switches of the sales slip's rules.
    explicit EInvoiceSlipRules(const SalesSlipRules &xBase);
    ~EInvoiceSlipRules() override;

    EInvoiceSlipView *EView = nullptr;

    // The labels of the e-invoice columns.
    static QString EInvoiceLabel(const QString &xField);

    void Bind() override;
    void DefaultMaster() override;
    bool CheckDataSet(TDataSet *xDataSet) override;
    void SetTG016State(const QString &mValue) override;
    void SetTG030(const QString &xReason) override;
    bool CheckReEditOk() override;
    QString SlipTypeInvoiceDate() override;
    // A copied slip: the base's value, then the e-invoice columns reset.
    QVariant MainDataToCopy(const QString &xField, const QVariant &xValue) override;

    // The carrier check of a carrier type and id; xShow: the refusal as a message.
    bool Do254Check(const QString &xType, const QString &xId, bool xShow);
    // The control enabling (and the issue stamp while editing).
    void SetTG016();
    // The issue stamp: invoice date, issue time and random code where empty.
    void setTG258();

    // The void button "發票作廢": cancels the void, or asks for a reason and voids.
    void VoidButton();
    // The slip's own void must wait for the invoice's: the message shown, True.
    bool SlipVoidBlocked();
    // The caption of the void button.
    QString VoidButtonCaption();

    void qryMasterTG014Validate(TField &Sender) override;
    void qryMasterTG015Validate(TField &Sender) override;
    virtual void qryMasterTG030Validate(TField &Sender);
    virtual void qryMasterTG263Validate(TField &Sender);
    virtual void qryMasterTG255Validate(TField &Sender);
    virtual void qryMasterTG256Validate(TField &Sender);
};
