// The closing bill with an electronic uniform invoice (kinds 7 and 8): the
// e-invoice columns, read-only on the form, the issue time and random code
// drawn once an invoice number exists, the void mark of the e-invoice and the
// last used number of the invoice track.
#pragma once
#include "receivables/forms/ACRPI02.h"

class TztCheckBox;
class TztComboBox;

class QN_UI_EXPORT TfrmACRPI80 : public TfrmACRPI02 {
    Q_OBJECT
public:
    explicit TfrmACRPI80(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
    ~TfrmACRPI80() override;

    QWidget *tsEInvoice = nullptr; // the page "電子發票"
    TztDBEdit *edTA251 = nullptr, *edTA253 = nullptr, *edTA254 = nullptr, *edTA255 = nullptr,
              *edTA256 = nullptr, *edTA258 = nullptr, *edTA260 = nullptr, *edTA261 = nullptr,
              *edTA262 = nullptr, *edTA265 = nullptr, *edTA266 = nullptr, *edTA267 = nullptr,
              *edTA268 = nullptr, *edTA269 = nullptr, *edTA270 = nullptr, *edTA015C = nullptr;
    TztComboBox *cboTA252 = nullptr, *cboTA272 = nullptr;
    TztCheckBox *chkTA257 = nullptr, *chkTA259 = nullptr, *chkTA263 = nullptr, *chkTA264 = nullptr,
                *chkTA271 = nullptr, *chkTA300 = nullptr;
    TADOQuery UpdateTAXMB; // the track's last used number

    bool Init() override;
    bool CheckDataSet(TDataSet *xDataSet) override;
    void DefaultMaster() override;
    void SetToolBar() override;
    bool DoMyEdit() override;
    bool DoMyOk() override;
    void SetTA011State(const QString &mValue) override;
    void qryMasterAfterOpen() override;
    void qryMasterTA007Validate(TField &Sender) override;
    void qryMasterTA015Validate(TField &Sender) override;
    void qryMasterTA263Validate(TField &Sender);
    void BtnReConfirmClick() override;
    // The states of the e-invoice controls; the issue time and random code of
    // a bill being entered with an invoice number.
    void SetTA011();
    // Records the bill's invoice number as the last used number of its track
    // (unless the track holds a higher one), on xConnection when given; a
    // database error raises.
    void DoTAXMB008(TADOConnection *xConnection = nullptr);
    // An empty issue time and random code filled in (the bill edited with an invoice number).
    void FillIssueData();

private:
    void buildEInvoicePage();
};
