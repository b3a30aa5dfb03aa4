/*
 * Reads the ERP client's settings from two stores and holds the one ErpClient object that callers
 * use. Registry values pass through settings::read, the ini values through paths::toLocal and
 * ini::readString. The default object throws plat::Error from each of its three calls, until
 * installClient puts another in its place.
 */
#include "platform/ErpClient.h"

#include "platform/Errors.h"
#include "platform/Ini.h"
#include "platform/Paths.h"
#include "platform/SettingsStore.h"

using namespace Qt::StringLiterals;

namespace plat::erp {

QString registryKey()
{
    return u"HKEY_LOCAL_MACHINE\\Software\\DSC\\Conductor"_s;
}

QString clientPath()
{
    return settings::read(registryKey(), u"ClientPath"_s).toString();
}

QString version()
{
    return settings::read(registryKey(), u"Version"_s).toString();
}

QString conductorFileName()
{
    return u"ConductorS.ini"_s;
}

ConductorSettings readConductorSettings(const QString &folder)
{
    ConductorSettings result;
    // Set before the folder check, so a blank folder also yields port 211 with both names empty.
    result.serverPort = u"211"_s;
    // Without the client's folder there is no file to read (a bare name would
    // be looked for wherever the program happens to run).
    if (folder.trimmed().isEmpty())
        return result;
    // Either slash counts as an ending: "C:\X" and "C:\X\" both lead to "C:\X\ConductorS.ini"
    // before toLocal.
    const bool slash = folder.endsWith(u'\\') || folder.endsWith(u'/');
    const QString file = paths::toLocal(folder + (slash ? QString() : u"\\"_s) + conductorFileName());
    result.mainServerName = ini::readString(file, u"DBE Setting"_s, u"MainServerName"_s, QString());
    result.mainDBName = ini::readString(file, u"DBE Setting"_s, u"MainDBName"_s, QString());
    result.serverPort = ini::readString(file, u"DBPasswordCtrl"_s, u"ServerPort"_s, u"211"_s);
    return result;
}

// ----- the default client: nothing installed

std::shared_ptr<SystemControl> ErpClient::connectSystemControl(const QString &host, int port, bool)
{
    throw Error(
        u"The ERP client's application server (SystemControlS.Class1) is not available at %1:%2"_s.arg(
            host, QString::number(port)));
}

int ErpClient::ExecWork(const QVariant &, const QVariant &, const QVariant &, int, QVariant &)
{
    throw Error(u"The ERP client object LeaderWorkCenter.Manager is not available"_s);
}

std::shared_ptr<ConfirmObject> ErpClient::createConfirmObject(const QString &className)
{
    throw Error(u"The ERP client's confirmation object %1 is not available"_s.arg(className));
}

namespace {
std::shared_ptr<ErpClient> &currentErpClient()
{
    // Built on the first call and never left null, which client() relies on when it dereferences
    // it.
    static std::shared_ptr<ErpClient> installed = std::make_shared<ErpClient>();
    return installed;
}
} // namespace

ErpClient &client()
{
    // The reference owns nothing: it holds only while this object stays installed or somebody
    // keeps its shared pointer.
    return *currentErpClient();
}

std::shared_ptr<ErpClient> installClient(std::shared_ptr<ErpClient> client)
{
    // Copied before the assignment, so the replaced client outlives the swap and can be passed
    // back to restore it.
    std::shared_ptr<ErpClient> previous = currentErpClient();
    currentErpClient() = client ? std::move(client) : std::make_shared<ErpClient>();
    return previous;
}

} // namespace plat::erp
