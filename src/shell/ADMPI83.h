// TfrmADMPI83, where every user changes his own password and mail address:
// the user maintenance on the logged-in user's row alone, without inserting,
// deleting or querying. A new password is taken only with the old one.
#pragma once
#include "shell/ADMI10.h"

class QN_UI_EXPORT TfrmADMPI83 : public TfrmADMI10 {
    Q_OBJECT
public:
    explicit TfrmADMPI83(QWidget *parent = nullptr, TdmBase *xDm = nullptr);

    void BeforeSetPower() override;
    bool Init() override;
    void FormShow() override;
    void SetToolBar() override;
    void qryMasterAfterOpen() override;
    bool DoMyInsert() override { return false; }
    bool DoMyDel() override { return false; }
    bool DoMyQuery() override { return false; }

    QLineEdit *edOldPassword = nullptr; // the current password, masked

protected:
    bool AcceptNewPassword(const QString &xNewPassword) override;
    void ClearPasswordBoxes() override;
};
