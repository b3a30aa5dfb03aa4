/*
 * Narrows the user maintenance to the logged-in user's own row. Init sets the row condition and
 * hides the buttons for moving, querying, inserting, deleting and copying, while SetToolBar keeps
 * them disabled. Saving stays with the inherited DoMyOk, which calls back into AcceptNewPassword
 * here to compare the old password.
 */
#include "shell/ADMPI83.h"

#include "core/Messages.h"
#include "core/SqlBuilders.h"
#include "data/dmBase.h"
#include "forms/FormRegistry.h"
#include "platform/TrimText.h"

#include <QAction>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

} // namespace

TfrmADMPI83::TfrmADMPI83(QWidget *parent, TdmBase *xDm) : TfrmADMI10(parent, xDm)
{
    setWindowTitle(u"登入者密碼MAIL變更作業(ADMPI83)"_s);
    edOldPassword = new QLineEdit(tsData);
    edOldPassword->setObjectName(u"edOldPassword"_s);
    edOldPassword->setEchoMode(QLineEdit::Password);
    // Looks up the row of the new password box, which the base constructor has already placed, so
    // that the old password goes directly above it.
    const int row = [this] {
        int at = 0;
        QFormLayout::ItemRole role;
        editForm()->getWidgetPosition(edPassword, &at, &role);
        return at;
    }();
    editForm()->insertRow(row, new QLabel(LangText(u"舊密碼"_s, u"Old password"_s), tsData), edOldPassword);
}

void TfrmADMPI83::BeforeSetPower()
{
    // Every user may change his own password.
    CheckPower = false;
}

bool TfrmADMPI83::Init()
{
    DefMasterWhere = u" UserID= "_s + QuotedStr(dm->FUserID);
    if (!TfrmADMI10::Init())
        return false;
    for (QAction *hidden : { btnFirst, btnPrior, btnNext, btnLast, btnQuery, btnInsert, btnDelete })
        hidden->setVisible(false);
    btnImport->setVisible(false);
    btnExport->setVisible(false);
    SetToolBar();
    return true;
}

void TfrmADMPI83::FormShow()
{
    TfrmADMI10::FormShow();
    // Applies the same condition again once the base form has been shown.
    SetTableIndex(&qryMaster, DefMasterWhere, QString());
}

void TfrmADMPI83::SetToolBar()
{
    TfrmADMI10::SetToolBar();
    // Runs after the base version, so whatever state that gave these buttons is overridden on each
    // call.
    for (QAction *off : { btnFirst, btnPrior, btnNext, btnLast, btnQuery, btnInsert, btnDelete })
        off->setEnabled(false);
    btnImport->setEnabled(false);
    btnExport->setEnabled(false);
}

void TfrmADMPI83::qryMasterAfterOpen()
{
    TfrmADMI10::qryMasterAfterOpen();
    // Password and EMAIL are not in this list, so they stay as the base form left them; DoMyOk has
    // to write the Password field.
    for (const QString &name : { u"UserID"_s, u"UserName"_s, u"PS"_s, u"CUSTOMER"_s, u"VENDOR"_s, u"WA008"_s,
             u"WA009"_s, u"WA010"_s, u"WA011"_s, u"WA012"_s })
        if (TField *field = qryMaster.findField(name))
            field->readOnly = true;
}

// Reached only when a new password was typed, so changing the mail address alone asks for no old
// one. An entry of "abc " matches a stored "ABC".
bool TfrmADMPI83::AcceptNewPassword(const QString &xNewPassword)
{
    (void)xNewPassword;
    // Compared as the login compares: trimmed, without regard to case.
    const QString stored = plat::trim(qryMaster.fieldByName(u"Password"_s).asString());
    if (plat::trim(edOldPassword->text()).toUpper() == stored.toUpper())
        return true;
    ShowMessage(
        LangText(u"舊密碼錯誤,密碼未變更."_s, u"The old password is wrong: the password is not changed."_s));
    // Only the old password is emptied; the new one stays typed for the next try.
    edOldPassword->clear();
    return false;
}

void TfrmADMPI83::ClearPasswordBoxes()
{
    TfrmADMI10::ClearPasswordBoxes();
    edOldPassword->clear();
}

QN_REGISTER_FORM(TfrmADMPI83)

#include "moc_ADMPI83.cpp"
