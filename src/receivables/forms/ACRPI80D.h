// The invoice dialog of the e-invoice closing bills: the dialog of the closing
// bill with the e-invoice data (donation and carrier of consumer sales, issue
// time and random code, the void of the e-invoice); on OK the bill and the last
// used number of its invoice track are written together.
#pragma once
#include "receivables/forms/ACRPI02D.h"

class TfrmACRPI80;

class QN_UI_EXPORT TfrmACRPI80D : public TfrmACRPI02D {
    Q_OBJECT
public:
    explicit TfrmACRPI80D(TfrmACRPI80 *xOwner);
    ~TfrmACRPI80D() override;

    TfrmACRPI80 *Owner80 = nullptr;
    TztComboBox *cboTA252 = nullptr, *cboTA272 = nullptr;
    TztDBEdit *edTA251 = nullptr, *edTA253 = nullptr, *edTA254 = nullptr, *edTA255 = nullptr,
              *edTA256 = nullptr, *edTA258 = nullptr, *edTA260 = nullptr, *edTA261 = nullptr,
              *edTA265 = nullptr, *edTA266 = nullptr, *edTA267 = nullptr, *edTA268 = nullptr,
              *edTA269 = nullptr, *edTA270 = nullptr;
    TZTBtnEdit *edTA262 = nullptr;
    TztCheckBox *chkTA257 = nullptr, *chkTA259 = nullptr, *chkTA263 = nullptr, *chkTA264 = nullptr,
                *chkTA271 = nullptr, *ztCheckBox1 = nullptr;

    void FormShow() override;
    // The states of the e-invoice controls on the owner's bill.
    void SetTA011();
    void TA015Exit();

protected:
    QStringList InvoiceKindItems() const override;
    bool ApplyInvoicePage() override;
};

QN_UI_EXPORT bool ShowACRPI80D(TfrmACRPI80 *xOwner, int xKind, QVariant &xReturn, int xHeight, int xWidth);
