// The password prompt that guards single actions, and the entry of the first
// administrator's password.
#pragma once
#include "qn_export.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class QN_UI_EXPORT TPasswordDlg : public QDialog {
    Q_OBJECT
public:
    explicit TPasswordDlg(QWidget *parent = nullptr);

    QLabel *Label1;
    QLineEdit *Password; // hidden entry, upper case
    QPushButton *OKBtn, *CancelBtn;
};

// True when the user types the expected password (compared upper-cased)
// within xTries attempts; false on cancel or after the last wrong one.
QN_UI_EXPORT bool AskPassword(const QString &xCaption, const QString &xPassword, int xTries);

// The first administrator's password, typed twice; false when cancelled.
class QN_UI_EXPORT TfrmAdminPassword : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAdminPassword(QWidget *parent = nullptr);

    QLineEdit *edPassword, *edConfirm;
    QPushButton *btnOK, *btnCancel;

    void btnOKClick();
};

QN_UI_EXPORT bool AskNewAdminPassword(QString &xPassword);
