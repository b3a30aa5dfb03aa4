/*
 * Obtains the ERP system database connection string, from a settings file and an application
 * server, with a dialog as the fallback. The settings prefill the form, DoGetPassword fetches the
 * password into its edit, and MakeConnectString builds the string from the edits and hands it out
 * only after a trial open. The edits are the shared state between these steps, so they must be
 * filled before either method runs. The dialog's buttons run the same two methods, and
 * InstallErpConnectString hooks the whole sequence into TdmBase.
 */
#include "dialogs/ErpConnect.h"

#include "core/Global.h"
#include "data/dmBase.h"
#include "platform/ErpClient.h"
#include "platform/Errors.h"
#include "platform/MessageService.h"
#include "platform/NumberText.h"
#include "platform/db/ConnectionString.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

using namespace Qt::StringLiterals;

// While this is empty, ShowModal runs the real dialog; once set, it supplies the modal result
// instead.
std::function<int(TfrmErpConnect &)> TfrmErpConnect::modalRunner;

namespace {

// The port of the ERP client's application server, as read from its settings
// file; kept for the life of the program.
QString erpServerPort;

} // namespace

TfrmErpConnect::TfrmErpConnect(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(u"ERP連結設定(ErpConnect)"_s);
    setModal(true);
    Label1 = new QLabel(u"SQL主機名稱(MainServerName):"_s, this);
    Label2 = new QLabel(u"系統資料庫(MainDBName):"_s, this);
    Label3 = new QLabel(u"Socket Port:"_s, this);
    Label4 = new QLabel(u"sa密碼:"_s, this);
    edMainServerName = new QLineEdit(this);
    edMainDBName = new QLineEdit(this);
    edPort = new QLineEdit(u"211"_s, this);
    // The database administrator's password is never shown in clear.
    edPassword = new QLineEdit(this);
    edPassword->setEchoMode(QLineEdit::Password);
    btnGetPassword = new QPushButton(u"取得密碼"_s, this);
    btnConnect = new QPushButton(u"測試連線"_s, this);
    btnOk = new QPushButton(u"確定"_s, this);
    btnCancel = new QPushButton(u"取消"_s, this);

    auto *fields = new QGridLayout;
    const std::pair<QLabel *, QLineEdit *> rows[] = { { Label1, edMainServerName }, { Label2, edMainDBName },
        { Label3, edPort }, { Label4, edPassword } };
    int row = 0;
    for (const auto &[label, edit] : rows) {
        label->setBuddy(edit);
        fields->addWidget(label, row, 0);
        fields->addWidget(edit, row, 1);
        ++row;
    }
    // Row 3 is the password row, the last of the four numbered from 0, so the button sits beside
    // that edit.
    fields->addWidget(btnGetPassword, 3, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnConnect);
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    SysConnection.commandTimeout = 300;
    SysConnection.connectionTimeout = 30;

    connect(btnGetPassword, &QPushButton::clicked, this, [this] { btnGetPasswordClick(); });
    connect(btnConnect, &QPushButton::clicked, this, [this] { btnConnectClick(); });
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmErpConnect::~TfrmErpConnect() = default;

// Returns false without a message when the server name is empty, and with a message when the call
// throws. In both cases the password edit keeps its former text; success overwrites whatever was
// typed there.
bool TfrmErpConnect::DoGetPassword()
{
    if (edMainServerName->text().isEmpty())
        return false;
    try {
        // Text that is no number, such as an empty port from the settings, gives 211.
        const int port = plat::strToIntDef(edPort->text(), 211);
        SystemControl
            = plat::erp::client().connectSystemControl(edMainServerName->text(), port, Glb->SupportCallback);
        edPassword->setText(SystemControl->GetSaPassWord());
        return true;
    } catch (const std::exception &e) {
        plat::showText(u"get password error:"_s + plat::errorText(e));
        return false;
    }
}

// An empty xConnectString is the failure signal. It is cleared first, so a failed or throwing open
// can't leave an earlier string behind.
void TfrmErpConnect::MakeConnectString(QString &xConnectString)
{
    xConnectString.clear();
    // Built as a connection string, so that a value holding ";" stays one value.
    plat::db::ConnectionString connection;
    connection.setValue(u"Provider"_s, u"SQLOLEDB.1"_s);
    connection.setValue(u"Persist Security Info"_s, u"True"_s);
    connection.setValue(u"User ID"_s, u"sa"_s);
    connection.setValue(u"Initial Catalog"_s, edMainDBName->text());
    connection.setValue(u"Password"_s, edPassword->text());
    connection.setValue(u"Data Source"_s, edMainServerName->text());
    const QString text = connection.toString();
    SysConnection.setConnectionString(text);
    SysConnection.open();
    if (SysConnection.isOpen()) {
        xConnectString = text;
        // The open was only a trial; the caller receives the text, not a live connection.
        SysConnection.close();
    } else {
        // The redacted form is shown because text contains the password.
        plat::showText(u"XXX ConnectString 無法連線:"_s + connection.redacted());
    }
}

void TfrmErpConnect::btnGetPasswordClick()
{
    DoGetPassword();
}

// The connection is tried only after a successful password fetch; a failed fetch leaves
// connectString empty and so reports the fault message.
void TfrmErpConnect::btnConnectClick()
{
    try {
        QString connectString;
        if (DoGetPassword())
            MakeConnectString(connectString);
        plat::showText(
            connectString.isEmpty() ? u"XXX ConnectString Test Fault!"_s : u"ConnectString Test OK!"_s);
    } catch (const std::exception &e) {
        // A refused connection, as the application reports an exception of a click.
        plat::showText(plat::errorText(e));
    }
}

int TfrmErpConnect::ShowModal()
{
    if (modalRunner)
        return modalRunner(*this);
    const QString platform = QGuiApplication::platformName();
    // These Qt platforms have no visible window, so exec() would wait for a click that can't come;
    // the answer is cancel.
    if (platform == u"offscreen" || platform == u"minimal")
        return plat::mrCancel;
    return exec() == QDialog::Accepted ? plat::mrOk : plat::mrCancel;
}

// Returns false only when the dialog ends without OK, leaving xConnectString untouched. Glb must
// exist before the call, since its client path is read and its server and database names are
// written.
bool GetERPConnectString(bool xShow, QString &xConnectString)
{
    const plat::erp::ConductorSettings settings = plat::erp::readConductorSettings(Glb->WFERP_ClientPath);
    Glb->SQLServer = settings.mainServerName;
    Glb->SYSDBName = settings.mainDBName;
    erpServerPort = settings.serverPort;

    TfrmErpConnect form;
    form.edMainServerName->setText(settings.mainServerName);
    form.edMainDBName->setText(settings.mainDBName);
    form.edPort->setText(erpServerPort);
    // The fetch stands first so that it runs even when xShow is true and the dialog opens with the
    // password filled in. With xShow false and a successful fetch, no dialog appears.
    if (!form.DoGetPassword() || xShow) {
        if (form.ShowModal() != plat::mrOk)
            return false;
    }
    QString connectString;
    form.MakeConnectString(connectString);
    xConnectString = connectString;
    return true;
}

// Only stores the function; nothing is read or connected until TdmBase's hook is called.
void InstallErpConnectString()
{
    TdmBase::erpConnectString = GetERPConnectString;
}
