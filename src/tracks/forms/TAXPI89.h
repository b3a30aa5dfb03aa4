// The allocation and skipped-number rows (TAXWF) kept by hand: mostly the
// skipped numbers the blank and skipped numbers job writes.
#pragma once
#include "forms/frmSingle.h"

class TZTBtnEdit;
class TztComboBox;
class TztDBEdit;

class QN_UI_EXPORT TfrmTAXPI89 : public TfrmSingle {
    Q_OBJECT
public:
    explicit TfrmTAXPI89(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
    ~TfrmTAXPI89() override;

    TZTBtnEdit *WF001 = nullptr, *WF002 = nullptr, *WF012 = nullptr, *WF017 = nullptr;
    TztDBEdit *WF004 = nullptr, *WF007 = nullptr, *WF016 = nullptr, *WF009 = nullptr, *WF010 = nullptr,
              *WF006 = nullptr, *WF008 = nullptr, *WF011 = nullptr, *WF019 = nullptr, *WF020 = nullptr,
              *WF021 = nullptr;
    TztComboBox *WF003 = nullptr, *WF013G = nullptr, *WF014 = nullptr, *WF034 = nullptr;

    bool Init() override;
    bool CheckDataSet(TDataSet *xDataSet) override;
    void DefaultMaster() override;
    void qryMasterAfterOpen() override;

    // The serial after the highest one of the head office, branch, type, period, track and sequence.
    void DoWF006();

private:
    QString S(const QString &xName);
    QString Caption(const QString &xName);
    void companyValidate(TField &Sender, const QString &xName);
};
