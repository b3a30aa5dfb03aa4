// The invoice re-edit dialog of a confirmed sales slip: the invoice fields of
// the owner's header; OK checks them, writes the header and records the
// invoice track's last number; the slip stays confirmed.
#pragma once
#include "forms/frmBaseDlg.h"

class TfrmCOPPI08;
class QTabWidget;

class QN_UI_EXPORT TfrmCOPPI08DF : public TfrmBaseDlg {
    Q_OBJECT
public:
    explicit TfrmCOPPI08DF(TfrmCOPPI08 *xOwner, TdmBase *xDm = nullptr);
    ~TfrmCOPPI08DF() override;

    int FKind = 0;
    QVariant Return; // never filled by this dialog

    void SetKind(int Value);
    // Binds the controls to the owner's header (kind 1).
    void GetValue();
    // The invoice date, number, issuer and code: locked for a slip without uniform invoice.
    virtual void SetTG016State();
    void FormShow() override;
    // xOk: the checks, then the header written and DoTAXMB008; False keeps the
    // dialog open. Without OK the owner's header edits are cancelled.
    bool FormCloseQuery(bool xOk);
    void btnOkClick() override;
    void edTG018AOpenWinClick();

    QTabWidget *PageControl1 = nullptr;

private:
    void setEditable(const QString &xField, bool xOn, const QColor &xColour);
    TfrmCOPPI08 *m_owner;
};

// Shows the dialog of kind xKind for the owner; True when it closed with OK.
QN_UI_EXPORT bool ShowCOPPI08DF(TfrmCOPPI08 *xOwner, int xKind, QVariant &xReturn);
