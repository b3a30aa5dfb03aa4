// The family's application server: a program that publishes objects by class
// name on a host and port. The client opens a socket connection, asks for the
// object of a class and calls its methods late-bound; a method the object does
// not offer raises.
//
// There is no DataSnap socket client in this program. A connection whose host
// is the in-process name "(in-process)" (compared without regard to case and
// surrounding blanks) is served by the in-process server its owner gives it;
// any other host fails to connect with a clear error.
#pragma once
#include "qn_export.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

namespace plat::db {
class Connection;
}

namespace plat {

// One object of the application server.
class QN_CORE_EXPORT AppServerObject {
public:
    explicit AppServerObject(QString className);
    virtual ~AppServerObject();
    AppServerObject(const AppServerObject &) = delete;
    AppServerObject &operator=(const AppServerObject &) = delete;
    const QString &className() const { return m_className; }

    // Service objects: the user and database after connecting, then the
    // database information [database, database, connection string].
    virtual void Connected(const QString &userID, QString &dbName);
    virtual void DoConnect(const QVariant &dbInfo);
    // One named service; dbInfo as for DoConnect.
    virtual QVariant GetService(QString &service, QVariant &input, const QVariant &dbInfo);
    // The connection a provider ("pvdF2WinData", "pvdMaster", ...) runs the
    // statements of its client dataset on and writes its changes to.
    virtual db::Connection *Provider(const QString &providerName);

    // Confirmation objects.
    virtual QVariant DoIt(const QVariant &data);
    virtual QString ErrorDescript();
    virtual QVariant ErrorCode();
    virtual QVariant ResultDesc();
    virtual QVariant ReturnSeq();
    virtual void CloseCom();

    // Document service: documents with revisions and their file store, moved in blocks.
    virtual int Init(QVariant &data);
    virtual int CheckIn(QVariant &input, QVariant &output);
    virtual int CheckOut(QVariant &input, QVariant &output);
    virtual void Invalidate(const QVariant &data);
    virtual int FSTStart(bool upload, QString &remoteName, int &handle);
    virtual int FSTDivision(bool upload, int &handle, QVariant &data, int &count);
    virtual int FSTFinish(bool upload, int &handle, int &size);

protected:
    [[noreturn]] void notOffered(const QString &method) const;

private:
    QString m_className;
};

using AppServerObjectPtr = std::shared_ptr<AppServerObject>;

// The object as a variant (the server object fields of the global context) and back.
QN_CORE_EXPORT QVariant appServerVariant(const AppServerObjectPtr &object);
// The object a variant holds; null for Null, Empty and any other value.
QN_CORE_EXPORT AppServerObjectPtr appServerObject(const QVariant &value);

// A server program: the object of a class it publishes; raises for any other class.
class QN_CORE_EXPORT AppServerHost {
public:
    virtual ~AppServerHost() = default;
    virtual AppServerObjectPtr createObject(const QString &className) = 0;
};

// The host name that selects the in-process server.
QN_CORE_EXPORT QString inProcessAppServerName();
QN_CORE_EXPORT bool isInProcessAppServer(const QString &host);

// Classes an in-process server publishes besides its own (confirmation objects
// named by the site); a null factory removes the class. Names match without regard to case.
using AppServerClassFactory = std::function<AppServerObjectPtr()>;
QN_CORE_EXPORT void registerAppServerClass(const QString &className, AppServerClassFactory factory);
// The object of a registered class; null when the class is not registered.
QN_CORE_EXPORT AppServerObjectPtr createRegisteredAppServerObject(const QString &className);

// The socket connection to a server (host, port, server class, callbacks flag;
// no object broker).
class QN_CORE_EXPORT SocketConnection {
public:
    QString host;
    int port = 211;
    QString serverName; // the class whose object the connection takes
    bool supportCallbacks = false;
    // The server behind the in-process host name (set by the connection's owner).
    std::shared_ptr<AppServerHost> inProcessServer;

    // Connects and takes the object of serverName; raises plat::Error when it cannot.
    void open();
    // Drops the object; nothing when closed.
    void close();
    bool connected() const { return m_object != nullptr; }
    // The server object while connected; null otherwise.
    AppServerObjectPtr appServer() const { return m_object; }

private:
    AppServerObjectPtr m_object;
};

} // namespace plat
