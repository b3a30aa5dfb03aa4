// The e-invoice detail dialog of a confirmed e-invoice sales slip: the invoice
// fields and the e-invoice block of the owner's header; OK checks them, writes
// the header and records the invoice track's last number.
#pragma once
#include "forms/frmBaseDlg.h"

class TfrmCOPPI80;
class QTabWidget;

class QN_UI_EXPORT TfrmCOPPI80DF : public TfrmBaseDlg {
    Q_OBJECT
public:
    explicit TfrmCOPPI80DF(TfrmCOPPI80 *xOwner, TdmBase *xDm = nullptr);
    ~TfrmCOPPI80DF() override;

    int FKind = 0;
    QVariant Return; // never filled by this dialog

    // Shows the page of index xKind (1: the page with the controls).
    void SetKind(int Value);
    // Kind 1: the controls bound to the owner's header.
    void GetValue();
    // Which controls may be typed in, by the owner's invoice kind and cash sale.
    virtual void SetTG016State();
    // An e-invoice without number gets today's date; the issue time and stamp.
    void SetTG016();
    void FormShow() override;
    // xOk: the checks, then the header written and DoTAXMB008; False keeps the
    // dialog open. Without OK the owner's header edits are cancelled.
    bool FormCloseQuery(bool xOk);
    void btnOkClick() override;
    void cboTG016Exit();
    void edTG018AOpenWinClick();

    QTabWidget *PageControl2 = nullptr;

protected:
    bool eventFilter(QObject *xWatched, QEvent *xEvent) override;

private:
    void setOpen(const QString &xField, bool xOn, bool xGrey = true);
    TfrmCOPPI80 *m_owner;
};

// Shows the dialog of kind xKind for the owner; True when it closed with OK.
QN_UI_EXPORT bool ShowCOPPI80DF(TfrmCOPPI80 *xOwner, int xKind, QVariant &xReturn);
