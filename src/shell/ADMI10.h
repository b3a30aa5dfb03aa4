// TfrmADMI10, the users who may log in (SYSUser), with each user's ERP row in
// DSCMA kept in step on every save, the import of the ERP users and the copy
// of the users into the ERP.
//
// A password is never shown: the grid hides the column and the entry box is
// empty and masked; a password typed there replaces the stored one on save,
// trimmed, as the login compares it.
#pragma once
#include "forms/frmSingle.h"

class QFormLayout;
class QLineEdit;
class QPushButton;
class TztDBEdit;

class QN_UI_EXPORT TfrmADMI10 : public TfrmSingle {
    Q_OBJECT
public:
    explicit TfrmADMI10(QWidget *parent = nullptr, TdmBase *xDm = nullptr);

    void BeforeSetPower() override;
    bool Init() override;
    void SetLanguageCaption() override;
    void qryMasterAfterOpen() override;
    // The typed password and the save, then the ERP user brought in step.
    bool DoMyOk() override;
    bool DoMyCancel() override;

    // Writes the user's name into DSCMA, or adds the ERP user with an empty
    // password; a failure is shown and ignored.
    void SyncErpUser();
    // "DSCMA匯入": adds the ERP users missing here, optionally taking over the
    // passwords; false when it stopped.
    bool btnImportClick();
    // "複製到DSCMA": adds the users missing in the ERP, without password.
    bool btnExportClick();

    QPushButton *btnImport = nullptr, *btnExport = nullptr;
    QLineEdit *edPassword = nullptr; // the new password, masked; empty keeps the stored one
    TztDBEdit *edUserID = nullptr, *edUserName = nullptr, *edEMAIL = nullptr, *edPS = nullptr;

protected:
    // True when the new password may be taken (the form's message shown otherwise).
    virtual bool AcceptNewPassword(const QString &xNewPassword);
    // Empties the password boxes.
    virtual void ClearPasswordBoxes();
    QFormLayout *editForm() const { return m_form; }

private:
    void buildControls();
    void bindFieldEvents();
    QStringList existingIds(const QString &xSql);
    QFormLayout *m_form = nullptr;
};
