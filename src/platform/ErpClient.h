// The ERP client installed on the workstation: its registry values (read from
// the settings store), its settings file "ConductorS.ini", and its objects.
// The objects come from the installed ErpClient; the default one has none and
// answers every call with a clear "not available" error, so the callers'
// failure paths run.
#pragma once
#include "qn_export.h"

#include <QString>
#include <QVariant>
#include <memory>

namespace plat::erp {

// Registry key of the ERP client (read-only) and its values.
QN_CORE_EXPORT QString registryKey(); // HKEY_LOCAL_MACHINE\Software\DSC\Conductor
QN_CORE_EXPORT QString clientPath(); // value "ClientPath"; empty when missing
QN_CORE_EXPORT QString version(); // value "Version"; empty when missing

// The three settings the system reads of "ConductorS.ini" in the client's folder.
struct QN_CORE_EXPORT ConductorSettings {
    QString mainServerName; // "DBE Setting" "MainServerName"
    QString mainDBName; // "DBE Setting" "MainDBName"
    QString serverPort; // "DBPasswordCtrl" "ServerPort", "211" when missing
};
QN_CORE_EXPORT QString conductorFileName(); // "ConductorS.ini"
// Reads the settings file in folder (the client's program folder); a missing
// file or key gives the defaults.
QN_CORE_EXPORT ConductorSettings readConductorSettings(const QString &folder);

// The client's application-server object "SystemControlS.Class1".
class QN_CORE_EXPORT SystemControl {
public:
    virtual ~SystemControl() = default;
    // The password of the database login "sa".
    virtual QString GetSaPassWord() = 0;
};

// A confirmation object of the client (a class named in DSCMC, else
// "TransManager.TxnManager").
class QN_CORE_EXPORT ConfirmObject {
public:
    virtual ~ConfirmObject() = default;
    virtual bool DoIt(const QVariant &data) = 0;
    virtual QString ErrorDescript() = 0;
    virtual void CloseCom() = 0;
};

class QN_CORE_EXPORT ErpClient {
public:
    virtual ~ErpClient() = default;
    // Connects to "SystemControlS.Class1" on the host and port over a socket
    // connection; raises plat::Error when it cannot.
    virtual std::shared_ptr<SystemControl> connectSystemControl(
        const QString &host, int port, bool supportCallbacks);
    // "LeaderWorkCenter.Manager" ExecWork: parameters [user, company, program
    // code, window handle], a Null value, options [0, 127, empty], flag 1; the
    // integer it returns (-4: the client is not running). Raises when the
    // object cannot be created.
    virtual int ExecWork(const QVariant &params, const QVariant &nullValue, const QVariant &options, int flag,
        QVariant &result);
    // Creates the confirmation object of a class; raises when it cannot.
    virtual std::shared_ptr<ConfirmObject> createConfirmObject(const QString &className);
};

// The installed client (the default one until another is installed).
QN_CORE_EXPORT ErpClient &client();
// Installs a client (nullptr restores the default one); returns the previous one.
QN_CORE_EXPORT std::shared_ptr<ErpClient> installClient(std::shared_ptr<ErpClient> client);

} // namespace plat::erp
