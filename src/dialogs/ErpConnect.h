// The connection to the ERP client's system database: server and database from
// the client's "ConductorS.ini", the "sa" password from the client's
// application server, proven by connecting. The data module reaches it through
// TdmBase::erpConnectString (InstallErpConnectString).
#pragma once
#include "core/DbTypes.h"
#include "qn_export.h"

#include <QDialog>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace plat::erp {
class SystemControl;
}

class QN_UI_EXPORT TfrmErpConnect : public QDialog {
public:
    explicit TfrmErpConnect(QWidget *parent = nullptr);
    ~TfrmErpConnect() override;

    // Fetches the "sa" password into edPassword; false (with a message unless
    // the server name is empty) when it cannot.
    bool DoGetPassword();
    // Builds the connection string from the form and proves it by connecting:
    // the string when it connected, else empty. A failing connection attempt raises.
    void MakeConnectString(QString &xConnectString);
    void btnGetPasswordClick();
    void btnConnectClick();

    // Shows the form modally; a plat::ModalResult. Without a screen (offscreen
    // or minimal platform) nothing can answer it: cancelled without showing.
    int ShowModal();
    // Replaces the modal loop (tests: fill the form and press a button).
    static std::function<int(TfrmErpConnect &)> modalRunner;

    QLabel *Label1, *Label2, *Label3, *Label4;
    QLineEdit *edMainServerName, *edMainDBName, *edPort, *edPassword;
    QPushButton *btnGetPassword, *btnConnect, *btnOk, *btnCancel;
    TADOConnection SysConnection;
    // The ERP client's application-server object once connected.
    std::shared_ptr<plat::erp::SystemControl> SystemControl;
};

// The connection string of the ERP client's system database; false only when
// the user cancels the form.
QN_UI_EXPORT bool GetERPConnectString(bool xShow, QString &xConnectString);

// Lets the data module's start-up reach GetERPConnectString.
QN_UI_EXPORT void InstallErpConnectString();
