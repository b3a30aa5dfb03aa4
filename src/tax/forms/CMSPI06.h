// Currencies (CMSMF) with their dated exchange rates (CMSMG).
#pragma once
#include "forms/frmDouble.h"

class TztComboBox;
class TztDBEdit;

// Each override runs the TfrmDouble version and adds the currency form's own keys, captions and
// field handlers to it.
class QN_UI_EXPORT TfrmCMSPI06 : public TfrmDouble {
    Q_OBJECT
public:
    explicit TfrmCMSPI06(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
    ~TfrmCMSPI06() override;

    // Null only until the constructor has run buildControls.
    TztDBEdit *MF001 = nullptr, *MF002 = nullptr, *MF007 = nullptr;
    TztComboBox *cboMF003 = nullptr, *cboMF004 = nullptr, *cboMF005 = nullptr, *cboMF006 = nullptr;

    bool Init() override;
    void qryMasterAfterOpen() override;
    void DoDetailOpen() override;

    // Field handlers, attached when the queries open and run by the fields.
    void qryMasterMF001Validate(TField &Sender);
    void qryDetailMG002Validate(TField &Sender);
    void qryDetailMG003SetText(TField &Sender, const QString &Text);

private:
    void buildControls();
};
