// Application-server connections and services. Every service call opens the
// socket connection and closes it again; an open connection older than two
// minutes (time of day of its age) is opened afresh.
#include "data/dmBase.h"

#include "data/InProcessAppServer.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/Errors.h"

#include <cmath>
#include <exception>

using namespace Qt::StringLiterals;

namespace {

// [database, database, connection string] of the calls after connecting.
QVariant databaseInfo(const QString &database)
{
    return QVariantList { database, database, Glb->ApConnectionString };
}

QVariant nullObject()
{
    return QVariant::fromValue(nullptr);
}

// Seconds of the time-of-day part of the time since connectTime; whole days do not count.
qint64 connectionAge(double connectTime)
{
    // The absolute value keeps the age positive when the clock has been set back since
    // connectTime.
    const double elapsed = std::fabs(plat::toTDateTime(plat::now()) - connectTime);
    // The fraction of a day becomes milliseconds: 0.002 gives 172800, hence 172 seconds. The
    // remainder turns a fraction that rounds up to a full 86400000 into 0.
    const qint64 msecs = std::llround((elapsed - std::floor(elapsed)) * 86400000.0) % 86400000;
    return msecs / 1000;
}

// Runs a function when the scope ends, however it ends.
template<typename F> class Finally {
public:
    explicit Finally(F f) : m_f(std::move(f)) { }
    ~Finally() { m_f(); }
    // A copy would run the function a second time at the end of its own scope.
    Finally(const Finally &) = delete;
    Finally &operator=(const Finally &) = delete;

private:
    F m_f;
};

} // namespace

// Created on first use and then shared: prepareSocket hands the same host to each socket it sets
// up.
std::shared_ptr<plat::AppServerHost> TdmBase::InProcessAppServer()
{
    if (!FInProcessAppServer)
        FInProcessAppServer = CreateInProcessAppServer(*this);
    return FInProcessAppServer;
}

// Copies the current global settings into the socket, so it has to run before open(). A change of
// host or port in Glb reaches a socket only through the next call of this method.
void TdmBase::prepareSocket(TSocketConnection &xSocket, const QString &xServerName)
{
    xSocket.host = Glb->ZTAppServer;
    xSocket.port = Glb->AppServerPort;
    xSocket.supportCallbacks = Glb->SupportCallback;
    xSocket.serverName = xServerName;
    xSocket.inProcessServer = InProcessAppServer();
}

// ----- MIDAS: the service object

bool TdmBase::DoSocketConnect()
{
    if (Glb->ZTAppServer.isEmpty()) {
        ShowMessage(u"錯誤:BaseD.DoSocketConnect _AppServer 未設定!"_s);
        return false;
    }
    if (Glb->AppServerPort == 0)
        Glb->AppServerPort = 211;
    // Must come before the connected() test, which would otherwise keep an aged connection. An age
    // of 120 seconds is still accepted, 121 is not. FConnectTime is stamped by logOnSocket for
    // MIDAS and MyMidas alike.
    if (connectionAge(FConnectTime) > 120)
        DoSocketClose();
    if (MIDAS.connected())
        return true;
    try {
        // The default class applies only when no class is set; the one DoApService stored stays in
        // force.
        if (Glb->ZTServiceClassName.isEmpty())
            Glb->ZTServiceClassName = AppServerServiceClass;
        Glb->ZTServiceObject = plat::appServerVariant(logOnSocket(MIDAS, Glb->ZTServiceClassName));
        return true;
    } catch (const std::exception &e) {
        // A connection whose log-on failed is not kept for the next call.
        DoSocketClose();
        reportSocketConnectError(e);
        return false;
    }
}

// Opens the socket and logs the user on to the application database. Errors are left to the
// caller, which must close the socket, since it may already be open when the log-on throws.
plat::AppServerObjectPtr TdmBase::logOnSocket(TSocketConnection &xSocket, const QString &xServerName)
{
    prepareSocket(xSocket, xServerName);
    xSocket.open();
    const plat::AppServerObjectPtr server = xSocket.appServer();
    // A local copy is passed, so Glb->ApDBName keeps its value whatever the call does with its
    // argument.
    QString database = Glb->ApDBName;
    server->Connected(FUserID, database);
    server->DoConnect(databaseInfo(Glb->ApDBName));
    // Stamped only after the log-on succeeded; a failed attempt leaves the previous time in place.
    FConnectTime = plat::toTDateTime(plat::now());
    return server;
}

void TdmBase::reportSocketConnectError(const std::exception &e)
{
    const QString text = u"XXX Socket Connect ERROR:"_s + plat::errorText(e) + u"\r"_s + u"ClassName:"_s
        + Glb->ZTServiceClassName + u"Host:"_s + Glb->ZTAppServer + u" Time:"_s + GetNowDate() + u" "_s
        + GetNowTime();
    WriteToAlertFile(u"*BaseD.DoSocketConnect"_s, text);
    ShowMessage(text);
}

// Closes MIDAS and drops the service object with it, so that nobody goes on calling an object
// whose connection is gone. Does nothing when MIDAS is not connected.
void TdmBase::DoSocketClose()
{
    if (!MIDAS.connected())
        return;
    MIDAS.close();
    Glb->ZTServiceObject = nullObject();
}

// Runs one service on the class xServiceCom and returns its answer. A failed connection or a
// failed call returns false instead, so a caller has to tell that apart from an answer of the
// service.
QVariant TdmBase::DoApService(
    const QString &xService, const QVariant &xInput, const QString &xDBName, const QString &xServiceCom)
{
    Glb->ZTServiceClassName = xServiceCom;
    // Declared before connecting, so that the connection is closed on each way out; the return
    // value is already built by then.
    Finally closeAfterwards([this] { DoSocketClose(); });
    const bool connected = DoSocketConnect();
    const plat::AppServerObjectPtr server = connected ? plat::appServerObject(Glb->ZTServiceObject) : nullptr;
    if (!server) {
        ShowMessage(u"XXX BaseD SocketConnect 後,ZTServiceObject仍Null."_s);
        // False when connecting failed, true when the connection stood but gave no object.
        return connected;
    }
    try {
        // Working copies: the caller's service name and input stay unchanged.
        QString service = xService;
        QVariant input = xInput;
        return server->GetService(service, input, databaseInfo(xDBName));
    } catch (const std::exception &e) {
        const QString text = u"Error B:BaseD.Call ZTServiceObject.GetService:"_s + xService + u" ERROR: "_s
            + plat::errorText(e);
        ShowMessage(text);
        WriteToAlertFile(u"*BaseD.DoZTService"_s, text);
        // The call failed: not the connect step's True.
        return false;
    }
}

// Logs the already connected service object on to another database. It opens nothing itself, so
// DoSocketConnect must have succeeded before; without an object it shows the error and returns
// false.
bool TdmBase::DoSocketDB(const QString &xApDBName)
{
    if (xApDBName.isEmpty())
        return false;
    try {
        const plat::AppServerObjectPtr server = plat::appServerObject(Glb->ZTServiceObject);
        // Thrown only to reach the handler below, which gives a missing object and a failed log-on
        // the same message.
        if (!server)
            throw plat::Error(u"ZTServiceObject is Null"_s);
        QString database = xApDBName;
        server->Connected(FUserID, database);
        server->DoConnect(databaseInfo(xApDBName));
        return true;
    } catch (const std::exception &) {
        ShowMessage(u"BaseD.DoSocketDB error!"_s);
        return false;
    }
}

// ----- MyMidas: the providers of the client datasets

bool TdmBase::DoMyMidasConnect()
{
    if (Glb->ZTAppServer.isEmpty()) {
        ShowMessage(u"錯誤:BaseD.myMidasConnect _AppServer 未設定!"_s);
        return false;
    }
    if (Glb->AppServerPort == 0)
        Glb->AppServerPort = 211;
    if (connectionAge(FConnectTime) > 120)
        myMidasClose();
    if (MyMidas.connected())
        return true;
    try {
        // Set before the log-on because reportSocketConnectError takes the class name for its text
        // from here.
        Glb->ZTServiceClassName = AppServerInstructClass;
        logOnSocket(MyMidas, AppServerInstructClass);
        return true;
    } catch (const std::exception &e) {
        myMidasClose();
        reportSocketConnectError(e);
        return false;
    }
}

// Leaves Glb->ZTServiceObject alone, as that object belongs to MIDAS.
void TdmBase::myMidasClose()
{
    if (MyMidas.connected())
        MyMidas.close();
}

// ----- sysMidas: the system database

bool TdmBase::sysMidasConnect()
{
    if (Glb->ZTAppServer.isEmpty()) {
        ShowMessage(u"錯誤:BaseD.DoSocketConnect _AppServer 未設定!"_s);
        return false;
    }
    if (Glb->AppServerPort == 0)
        Glb->AppServerPort = 211;
    if (Glb->ApSYSDBName.isEmpty() || sysMidas.connected())
        return false;
    try {
        prepareSocket(sysMidas, AppServerInstructClass);
        sysMidas.open();
        const plat::AppServerObjectPtr server = sysMidas.appServer();
        // Stored before the log-on; if that throws, sysMidasClose in the handler replaces it with
        // the null object.
        sysServiceObject = plat::appServerVariant(server);
        QString database = Glb->ApSYSDBName;
        server->Connected(FUserID, database);
        server->DoConnect(databaseInfo(Glb->ApSYSDBName));
        return true;
    } catch (const std::exception &e) {
        // Not kept half connected: the next call tries again.
        sysMidasClose();
        ShowMessage(u"錯誤!ZT_InstructS SYSDB 連接失敗!"_s + plat::errorText(e) + u" HostName:"_s
            + sysMidas.host + u"Port:"_s + QString::number(sysMidas.port));
        return false;
    }
}

void TdmBase::sysMidasClose()
{
    if (!sysMidas.connected())
        return;
    sysMidas.close();
    sysServiceObject = nullObject();
}

// ----- three-tier confirmation

bool TdmBase::Do3TierConfirm(
    const QVariant &xValue, QObject *Owner, QString &xDescript, QVariant &xMsg, TztClientDataSet *xDataSet)
{
    (void)Owner, (void)xDataSet;
    xMsg = QVariant();
    // A value that is not a list gives an empty one, and value(n) beyond the end gives an empty
    // QVariant, so short input still yields the six entries of DoIt.
    const QVariantList values = xValue.toList();
    const QString code = values.value(0).toString().toUpper();

    plat::AppServerObjectPtr confirm;
    try {
        // A connection to another host or class is opened afresh.
        if (SocketConfirm.connected()
            && (SocketConfirm.host != Glb->ZTAppServer || SocketConfirm.port != Glb->AppServerPort
                || SocketConfirm.serverName != Glb->ConfirmClassName))
            SocketConfirm.close();
        // Has to follow the comparison above, since it overwrites the host, port and class that
        // are compared.
        prepareSocket(SocketConfirm, Glb->ConfirmClassName);
        SocketConfirm.open();
        confirm = SocketConfirm.appServer();
    } catch (const std::exception &e) {
        SocketConfirm.close();
        xDescript = u"XXX 3層確認 ConnectToServer("_s + Glb->ZTAppServer + u":"_s
            + QString::number(Glb->AppServerPort) + u" class:"_s + Glb->ConfirmClassName + u") ERROR: "_s
            + plat::errorText(e);
        return false;
    }

    bool result = false;
    try {
        confirm->DoIt(QVariantList {
            code, values.value(1), values.value(2), values.value(3), values.value(4), values.value(5) });
        xDescript = confirm->ErrorDescript();
        confirm->ErrorCode();
        xMsg = confirm->ResultDesc();
        confirm->ReturnSeq();
        // Reached only when DoIt and the four reads went through; an exception in one of the reads
        // also counts as a failed confirmation.
        result = true;
    } catch (const std::exception &) {
        // What the object can still tell about the failure.
        try {
            // The message and the description come first, so they are kept when one of the later
            // reads throws.
            xMsg = confirm->ResultDesc();
            xDescript = confirm->ErrorDescript();
            confirm->ErrorCode();
            confirm->ReturnSeq();
        } catch (const std::exception &) {
        }
    }
    try {
        // Tried after success and failure alike; an error in it does not change the result.
        confirm->CloseCom();
    } catch (const std::exception &) {
    }
    return result;
}

// ----- company queries

void TdmBase::qryCounterBeforeOpen(TDataSet &DataSet)
{
    // Runs on the dataset's name before the query opens, and the connection is then opened on
    // demand, so the query finds ADOConnection1 ready.
    TransSqlCommand(DataSet.name);
    if (!ADOConnection1.isOpen())
        ADOConnection1.open();
}
