// The company invoice ranges (TAXMB): per filing company, month span, invoice
// type and usage sequence, the first, last and last used invoice number.
#pragma once
#include "forms/frmSingle.h"

class TZTBtnEdit;
class TztComboBox;
class TztDBEdit;

class QN_UI_EXPORT TfrmTAXPI02 : public TfrmSingle {
    Q_OBJECT
public:
    explicit TfrmTAXPI02(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
    ~TfrmTAXPI02() override;

    TZTBtnEdit *MB001 = nullptr, *MB009 = nullptr;
    TztDBEdit *MB001C = nullptr, *MB002 = nullptr, *MB003 = nullptr, *MB005 = nullptr, *MB006 = nullptr,
              *MB007 = nullptr, *MB008 = nullptr;
    TztComboBox *MB004 = nullptr;

    bool Init() override;
    bool CheckDataSet(TDataSet *xDataSet) override;
    void DefaultMaster() override;
    void SetToolBar() override;
    void qryMasterAfterOpen() override;

    // Start, end and used number share their track; else message 100149 and an abort.
    void CheckVoice();

private:
    QString Caption(const QString &xName);
    QString S(const QString &xName);
};
