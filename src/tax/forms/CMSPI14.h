// Tax registrations (TAXMA): one row per declaring company with its business
// number, tax registration number, name, addresses and the filer's data.
#pragma once
#include "forms/frmSingle.h"

class TztCheckBox;
class TztComboBox;
class TztDBEdit;

class QN_UI_EXPORT TfrmCMSPI14 : public TfrmSingle {
    Q_OBJECT
public:
    explicit TfrmCMSPI14(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
    ~TfrmCMSPI14() override;

    TztDBEdit *MA001 = nullptr, *MA002 = nullptr, *MA003 = nullptr, *MA004 = nullptr, *MA005 = nullptr,
              *MA006 = nullptr, *MA007 = nullptr, *MA008 = nullptr, *MA009 = nullptr, *MA010 = nullptr,
              *MA013 = nullptr, *MA017 = nullptr, *MA011 = nullptr, *MA012 = nullptr;
    TztCheckBox *chkMA014 = nullptr;
    TztDBEdit *edMA019 = nullptr, *edMA020 = nullptr, *edMA022 = nullptr, *edMA021 = nullptr;
    QWidget *tsAdv = nullptr; // "申報註記"
    TztComboBox *cboMA015 = nullptr;
    TztDBEdit *edMA016 = nullptr, *edMA029 = nullptr, *edMA030 = nullptr, *edMA031 = nullptr;

    bool Init() override;
    void DefaultMaster() override;
    void qryMasterAfterOpen() override;

    void qryMasterMA001Validate(TField &Sender);
    void qryMasterMA002Validate(TField &Sender);
    void qryMasterMA003Validate(TField &Sender);
    // The address lookup of MA007, MA008, MA011 and MA012 ("[F2]地址資料查詢").
    void AddressAOpenWinClick(const QString &xField);

private:
    void buildControls();
};
