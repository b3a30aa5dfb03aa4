// The password prompt and the first administrator's password.
#include "dialogs/PasswordDlg.h"

#include "core/Messages.h"
#include "platform/MessageService.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QHBoxLayout *buttonRow(QPushButton *ok, QPushButton *cancel)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    ok->setDefault(true);
    return row;
}

} // namespace

TPasswordDlg::TPasswordDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"PasswordDlg"_s);
    auto *layout = new QVBoxLayout(this);
    Label1 = new QLabel(u"輸入密碼"_s, this);
    Password = new QLineEdit(this);
    Password->setEchoMode(QLineEdit::Password);
    connect(Password, &QLineEdit::textEdited, this, [this](const QString &text) {
        const int at = Password->cursorPosition();
        Password->setText(text.toUpper());
        Password->setCursorPosition(at);
    });
    OKBtn = new QPushButton(u"確定"_s, this);
    CancelBtn = new QPushButton(u"取消"_s, this);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(Label1);
    layout->addWidget(Password);
    layout->addLayout(buttonRow(OKBtn, CancelBtn));
}

bool AskPassword(const QString &xCaption, const QString &xPassword, int xTries)
{
    TPasswordDlg dialog;
    dialog.setWindowTitle(xCaption);
    for (int attempt = 1; attempt <= xTries; ++attempt) {
        if (dialog.exec() != QDialog::Accepted)
            return false;
        if (dialog.Password->text() == xPassword.toUpper())
            return true;
        dialog.Password->clear();
        plat::showText(u"密碼錯誤."_s);
    }
    return false;
}

TfrmAdminPassword::TfrmAdminPassword(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"frmAdminPassword"_s);
    setWindowTitle(LangText(u"設定系統管理員(ADMIN)密碼"_s, u"Administrator (ADMIN) password"_s));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    edPassword = new QLineEdit(this);
    edConfirm = new QLineEdit(this);
    for (QLineEdit *edit : { edPassword, edConfirm }) {
        edit->setEchoMode(QLineEdit::Password);
        edit->setMaxLength(36);
    }
    form->addRow(LangText(u"新密碼:"_s, u"New password:"_s), edPassword);
    form->addRow(LangText(u"再輸入一次:"_s, u"Once more:"_s), edConfirm);
    layout->addLayout(form);
    btnOK = new QPushButton(LangText(u"確定"_s, u"OK"_s), this);
    btnCancel = new QPushButton(LangText(u"取消"_s, u"Cancel"_s), this);
    connect(btnOK, &QPushButton::clicked, this, &TfrmAdminPassword::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addLayout(buttonRow(btnOK, btnCancel));
}

void TfrmAdminPassword::btnOKClick()
{
    if (edPassword->text().trimmed().isEmpty()) {
        plat::showText(LangText(u"密碼不可空白."_s, u"The password cannot be blank."_s));
    } else if (edPassword->text() != edConfirm->text()) {
        plat::showText(LangText(u"兩次輸入的密碼不同."_s, u"The two passwords differ."_s));
        edConfirm->clear();
    } else {
        accept();
        return;
    }
    edPassword->setFocus();
}

bool AskNewAdminPassword(QString &xPassword)
{
    TfrmAdminPassword dialog;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    xPassword = dialog.edPassword->text();
    return true;
}

#include "moc_PasswordDlg.cpp"
