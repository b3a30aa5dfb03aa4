// The login dialog over the login's data (TLoginData): company, user,
// password and personal menu.
#pragma once
#include "qn_export.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TLoginData;

class QN_UI_EXPORT TfrmLogin : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLogin(TLoginData &data, QWidget *parent = nullptr);

    QLabel *lblCompany, *Label2, *txtMB002;
    QComboBox *cboCompany;
    QLabel *lblUser, *lblUser1;
    QLineEdit *edUser;
    QPushButton *btnUser;
    QComboBox *cboUser;
    QLabel *lblPassword;
    QLineEdit *edPassword;
    QLabel *lblMenu;
    QComboBox *cboMenu;
    QCheckBox *chkOnLine;
    QComboBox *cboApServer;
    QPushButton *btnOK, *btnCancel, *btnTouchKB, *SpeedButton1;
    QLabel *lblFileDate, *lblSysDate, *lblUnicode, *lblSYSDB, *lblADOTest;

    void btnOKClick();
    // Enter in an entry box: the quick login "user.password.menu" in the user
    // or password box, else the next box.
    void handleEnter(QWidget *xSender);
    // Replaces the user id box by the user list.
    void showUserList();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillCompanies();
    void fillUsers();
    void companyChanged();
    void formShow();
    bool quickLogin(const QString &xText);

    TLoginData &m_data;
    QWidget *LastControl = nullptr;
    bool m_shown = false;
};

// The modal login dialog, the administrator's first password and the password
// prompt: installs the login's dialog hooks (the program calls it at start-up
// when it has a screen).
QN_UI_EXPORT void RegisterLoginDialogs();
