// The store invoice ranges (POSMD) kept by hand; they are normally derived from
// the branch allocation rows.
#pragma once
#include "forms/frmSingle.h"

class TZTBtnEdit;
class TztComboBox;
class TztDBEdit;

class QN_UI_EXPORT TfrmPOSPI21 : public TfrmSingle {
    Q_OBJECT
public:
    explicit TfrmPOSPI21(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
    ~TfrmPOSPI21() override;

    TZTBtnEdit *MD001 = nullptr, *MD012 = nullptr;
    TztDBEdit *MD001C = nullptr, *MD003 = nullptr, *MD004 = nullptr, *MD011 = nullptr, *MD005 = nullptr,
              *MD006 = nullptr, *MD007 = nullptr, *MD008 = nullptr, *MD009 = nullptr, *MD012C = nullptr;
    TztComboBox *MD002 = nullptr;

    bool Init() override;
    bool CheckDataSet(TDataSet *xDataSet) override;
    void DefaultMaster() override;
    void qryMasterAfterOpen() override;

private:
    QString S(const QString &xName);
    QString Caption(const QString &xName);
    // Shows the numbered message with the captions of the two fields and refuses the change.
    [[noreturn]] void refuse(const QString &xCode, const QString &xFirst, const QString &xSecond);
};
