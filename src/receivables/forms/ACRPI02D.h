// The invoice dialog of a confirmed closing bill: it edits the bill of the form
// that opened it in place (page 0 the invoice data, page 1 a line's account and
// department) and, on OK, checks the new invoice data and writes the bill.
#pragma once
#include "forms/frmBaseDlg.h"

class QTabWidget;
class TfrmACRPI02;
class TztCheckBox;
class TztComboBox;
class TztDBEdit;
class TZTBtnEdit;

class QN_UI_EXPORT TfrmACRPI02D : public TfrmBaseDlg {
    Q_OBJECT
public:
    explicit TfrmACRPI02D(TfrmACRPI02 *xOwner);
    ~TfrmACRPI02D() override;

    TfrmACRPI02 *Owner = nullptr;
    int FKind = 0; // the page: 0 invoice data, 1 line
    QVariant Return; // handed back on OK; the dialog itself never fills it
    bool IsOk = false;

    QTabWidget *PageControl1 = nullptr;
    QWidget *TabSheet1 = nullptr, *TabSheet2 = nullptr;
    TZTBtnEdit *edTA016 = nullptr, *edTA015 = nullptr, *edTA008 = nullptr, *edTB013 = nullptr,
               *edTB021 = nullptr;
    TztDBEdit *edTA007 = nullptr, *edTA056 = nullptr, *edTA057 = nullptr, *edTA032 = nullptr,
              *edTA017 = nullptr, *edTA018 = nullptr, *edTA018C = nullptr, *txtTB013C = nullptr,
              *txtTB021C = nullptr;
    TztComboBox *cboTA011 = nullptr, *cboTA014 = nullptr, *cboTA012 = nullptr;
    TztCheckBox *chkTA019 = nullptr;

    void SetKind(int xKind);
    // Binds the controls of the active page to the owner's header (kind 0) or lines (kind 1).
    void GetValue();
    void FormShow() override;
    void btnOkClick() override;
    void TA015AOpenWinClick();
    // Whether the dialog may close: with OK the checks and the bill's write,
    // otherwise the owner's changes are cancelled.
    virtual bool FormCloseQuery();
    void btnCancelClick();

protected:
    // The items of the invoice-kind list.
    virtual QStringList InvoiceKindItems() const;
    // OK on the invoice page once the invoice checks passed: the bill written.
    virtual bool ApplyInvoicePage();
    // The owner's header and its values.
    TDataSet &Master() const;
    QString MS(const QString &xName) const;
    QString Label(const QString &xName) const;
    void closeEvent(QCloseEvent *event) override;
    QWidget *m_invoicePage = nullptr; // the form layout's parent of page 0
    class QFormLayout *m_invoiceLayout = nullptr;

private:
    void buildControls();
    bool m_closing = false;
};

// Opens the dialog for the owner's bill on page xKind with the given size;
// True when it closed with OK (xReturn then holds the dialog's Return).
QN_UI_EXPORT bool ShowACRPI02D(TfrmACRPI02 *xOwner, int xKind, QVariant &xReturn, int xHeight, int xWidth);
// Shows a created invoice dialog as ShowACRPI02D does.
QN_UI_EXPORT bool RunInvoiceDialog(
    TfrmACRPI02D &xDialog, int xKind, QVariant &xReturn, int xHeight, int xWidth);
