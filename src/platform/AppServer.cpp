/*
 * Gives the server object its default behaviour, keeps the registry of extra classes and opens
 * connections to the in-process server. A base object raises from each of its service methods, so
 * a subclass overrides just what it offers. Factories registered by class name are held in one
 * process-wide map. A connection needs its host, serverName and inProcessServer set before open();
 * it then holds a share of the object until close().
 */
#include "platform/AppServer.h"

#include "platform/Errors.h"

#include <QMap>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(plat::AppServerObjectPtr)

namespace plat {

// ----- server objects

AppServerObject::AppServerObject(QString className) : m_className(std::move(className)) { }

AppServerObject::~AppServerObject() = default;

// Ends in a throw and is declared noreturn, which lets the value-returning methods below call it
// without a return statement.
void AppServerObject::notOffered(const QString &method) const
{
    throw Error(u"The application-server object %1 does not offer the method %2"_s.arg(m_className, method));
}

void AppServerObject::Connected(const QString &, QString &)
{
    notOffered(u"Connected"_s);
}

void AppServerObject::DoConnect(const QVariant &)
{
    notOffered(u"DoConnect"_s);
}

QVariant AppServerObject::GetService(QString &, QVariant &, const QVariant &)
{
    notOffered(u"GetService"_s);
}

db::Connection *AppServerObject::Provider(const QString &)
{
    notOffered(u"Provider"_s);
}

QVariant AppServerObject::DoIt(const QVariant &)
{
    notOffered(u"DoIt"_s);
}

QString AppServerObject::ErrorDescript()
{
    notOffered(u"ErrorDescript"_s);
}

QVariant AppServerObject::ErrorCode()
{
    notOffered(u"ErrorCode"_s);
}

QVariant AppServerObject::ResultDesc()
{
    notOffered(u"ResultDesc"_s);
}

QVariant AppServerObject::ReturnSeq()
{
    notOffered(u"ReturnSeq"_s);
}

void AppServerObject::CloseCom()
{
    notOffered(u"CloseCom"_s);
}

int AppServerObject::Init(QVariant &)
{
    notOffered(u"Init"_s);
}

int AppServerObject::CheckIn(QVariant &, QVariant &)
{
    notOffered(u"CheckIn"_s);
}

int AppServerObject::CheckOut(QVariant &, QVariant &)
{
    notOffered(u"CheckOut"_s);
}

void AppServerObject::Invalidate(const QVariant &)
{
    notOffered(u"Invalidate"_s);
}

int AppServerObject::FSTStart(bool, QString &, int &)
{
    notOffered(u"FSTStart"_s);
}

int AppServerObject::FSTDivision(bool, int &, QVariant &, int &)
{
    notOffered(u"FSTDivision"_s);
}

int AppServerObject::FSTFinish(bool, int &, int &)
{
    notOffered(u"FSTFinish"_s);
}

QVariant appServerVariant(const AppServerObjectPtr &object)
{
    // A missing object travels as a variant of the nullptr type, not as an empty shared pointer;
    // appServerObject turns it back into null.
    if (!object)
        return QVariant::fromValue(nullptr);
    return QVariant::fromValue(object);
}

AppServerObjectPtr appServerObject(const QVariant &value)
{
    // The type must match exactly: no conversion is tried, so a text or a number gives null.
    if (value.metaType() != QMetaType::fromType<AppServerObjectPtr>())
        return nullptr;
    return value.value<AppServerObjectPtr>();
}

// ----- the in-process host and its registered classes

QString inProcessAppServerName()
{
    return u"(in-process)"_s;
}

bool isInProcessAppServer(const QString &host)
{
    return host.trimmed().compare(inProcessAppServerName(), Qt::CaseInsensitive) == 0;
}

namespace {

QMap<QString, AppServerClassFactory> &registeredClasses()
{
    // Built at the first call, so a class can be registered while other static objects are still
    // being set up.
    static QMap<QString, AppServerClassFactory> classes;
    return classes;
}

} // namespace

void registerAppServerClass(const QString &className, AppServerClassFactory factory)
{
    // The lookup normalises names in the same way, so " tFoo" and "TFOO" are one entry;
    // registering a name again replaces its factory.
    const QString key = className.trimmed().toUpper();
    if (factory)
        registeredClasses().insert(key, std::move(factory));
    else
        registeredClasses().remove(key);
}

AppServerObjectPtr createRegisteredAppServerObject(const QString &className)
{
    const auto found = registeredClasses().constFind(className.trimmed().toUpper());
    return found == registeredClasses().cend() ? nullptr : (*found)();
}

// ----- the socket connection

void SocketConnection::open()
{
    // An open connection keeps its object; a changed host or serverName takes effect after close()
    // and another open().
    if (m_object)
        return;
    if (!isInProcessAppServer(host))
        throw Error(u"No application server can be reached at %1:%2: this program has no DataSnap socket "
                    u"client (the host \"%3\" selects the in-process server)"_s.arg(
                        host, QString::number(port), inProcessAppServerName()));
    if (!inProcessServer)
        throw Error(u"No in-process application server is available to this connection"_s);
    AppServerObjectPtr object = inProcessServer->createObject(serverName);
    if (!object)
        throw Error(u"The in-process application server does not publish the class %1"_s.arg(serverName));
    // Set last, so an open() that raised leaves the connection closed.
    m_object = std::move(object);
}

void SocketConnection::close()
{
    // Gives up this connection's share; the object lives on while another holder still has one.
    m_object.reset();
}

} // namespace plat
