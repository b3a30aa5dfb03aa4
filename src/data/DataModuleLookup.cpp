// Lookup windows, stored queries and validation: the operations of
// LookupService; the application server's side stays on the module's own
// MIDAS connection and cdsMaster.
#include "data/dmBase.h"

#include "core/RestReturn.h"
#include "data/LookupService.h"
#include "platform/TrimText.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Closes the application-server connection when the scope ends.
class SocketCloser {
public:
    // Made only after DoSocketConnect has succeeded, so a failed connect is not followed by
    // DoSocketClose. It keeps a reference, so the data module has to outlive the guard.
    explicit SocketCloser(TdmBase &dm) : m_dm(dm) { }
    ~SocketCloser()
    {
        try {
            m_dm.DoSocketClose();
        } catch (...) {
            // A destructor: closing never hides the call's own outcome.
        }
    }
    // A copy would call DoSocketClose a second time when it went out of scope.
    SocketCloser(const SocketCloser &) = delete;
    SocketCloser &operator=(const SocketCloser &) = delete;

private:
    TdmBase &m_dm;
};

// A client dataset on the provider of the server object for the scope.
class ProviderScope {
public:
    // The initialiser list reads the dataset's present provider into m_saved before the body
    // replaces it; the other way round, the old provider would be lost.
    ProviderScope(TztClientDataSet &cds, plat::db::Connection *provider)
        : m_cds(cds), m_saved(cds.providerConnection())
    {
        cds.setProviderConnection(provider);
    }
    // Puts the old provider back on each way out of the scope, a throwing read included, so the
    // next user of the dataset finds it as it was before.
    ~ProviderScope() { m_cds.setProviderConnection(m_saved); }
    ProviderScope(const ProviderScope &) = delete;
    ProviderScope &operator=(const ProviderScope &) = delete;

private:
    TztClientDataSet &m_cds;
    plat::db::Connection *m_saved;
};

} // namespace

// Builds the service on the first call and keeps it in FLookup, so later calls share one object.
// The hooks capture this: messages, the read through the application server and service calls all
// come back to this module, which therefore has to outlive the service.
LookupService &TdmBase::lookup()
{
    if (!FLookup)
        FLookup = std::make_unique<LookupService>(FContext,
            LookupService::Hooks { [this](const QString &xMsg) { ShowMessage(xMsg); },
                [this](
                    const QString &xSQL, const QVariant &xOpt, const std::function<void(TDataSet &)> &read) {
                    // Without a connection the hook returns false before cdsMaster is touched, and
                    // read is not called.
                    if (!DoSocketConnect())
                        return false;
                    SocketCloser closer(*this);
                    // Declared after closer, so it is destroyed first: cdsMaster gets its old
                    // provider back while the connection is still open. It stays empty when MIDAS
                    // gives no server object, and cdsMaster then runs on the provider it already
                    // has.
                    std::optional<ProviderScope> provider;
                    if (const plat::AppServerObjectPtr server = MIDAS.appServer())
                        provider.emplace(cdsMaster, server->Provider(u"pvdMaster"_s));
                    PrepareSQL(&cdsMaster, xSQL, false);
                    // Start index 0 binds the values of xOpt from its first element.
                    RunCdsSQL(&cdsMaster, xOpt, 0, true);
                    // The callback runs while the connection is open and the provider is still
                    // switched, so it must take what it needs from cdsMaster before it returns.
                    read(cdsMaster);
                    return true;
                },
                [this](const QString &xService, const QVariant &xInput, const QString &xDBName,
                    const QString &xServiceCom) {
                    return DoApService(xService, xInput, xDBName, xServiceCom);
                } });
    return *FLookup;
}

bool TdmBase::GetMySQL(const QString &xKind, const QString &xID, QString &xSQL, QString &xReturn,
    QString &xWhere, QString &xOrder, QString &xPS, QString &xDisplay, QString &xMap)
{
    return lookup().GetMySQL(xKind, xID, xSQL, xReturn, xWhere, xOrder, xPS, xDisplay, xMap);
}

bool TdmBase::GetOpenWin(const QString &xKind, const QString &xID)
{
    // The module's own seven SQL fields serve as the output arguments, so a caller has to use or
    // copy the texts of one entry before it asks for the next.
    return GetMySQL(xKind, xID, SQLSelect, SQLReturn, SQLWhere, SQLOrder, SQLPS, SQLDisplay, SQLMap);
}

// Stays here: it reads its entries through GetOpenWin into the module's SQLSelect fields.
bool TdmBase::GetCustomID_OpenWin()
{
    // CustomID is taken from SQLSelect here because the second GetOpenWin below works on the same
    // field. A blank entry leaves Glb->CustomID as it was.
    if (GetOpenWin(u"_CUSTOMID"_s, u"001"_s)) {
        const QString customID = plat::trim(SQLSelect);
        if (!customID.isEmpty())
            Glb->CustomID = customID;
    }
    // The test for an empty ExeFile is needed because contains() is true for an empty string,
    // which would switch the login menu on for any entry. The match is a case-sensitive substring:
    // "POS.exe" is found in "ERP.exe,POS.exe".
    if (GetOpenWin(u"_SHOWLOGINMENU"_s, u"001"_s) && !Glb->ExeFile.isEmpty()
        && SQLSelect.contains(Glb->ExeFile))
        Glb->ShowLoginMenu = true;
    // The result is false whatever was found; the findings are in Glb->CustomID and
    // Glb->ShowLoginMenu.
    return false;
}

bool TdmBase::DoGetData1(const QString &xKind, const QString &xID, const QString &xReturnField,
    const QVariant &xOpt, QVariant &xReturn, bool x3Tier)
{
    return lookup().DoGetData1(xKind, xID, xReturnField, xOpt, xReturn, x3Tier);
}

bool TdmBase::DoGetData0(const QString &xKind, const QString &xID, const QString &xReturnField,
    const QVariant &xOpt, QVariant &xReturn, bool x3Tier)
{
    return lookup().DoGetData0(xKind, xID, xReturnField, xOpt, xReturn, x3Tier);
}

bool TdmBase::DoValidate(TField *xSender, const QString &xKind, const QString &xID, const QString &xSetField,
    const QString &xReturnField, const QVariant &xOpt, QVariant &xOut, const QString &xShow, bool x3Tier)
{
    return lookup().DoValidate(xSender, xKind, xID, xSetField, xReturnField, xOpt, xOut, xShow, x3Tier);
}

bool TdmBase::GetCheckData(TField *xField, const QString &xCheckName, const QString &xCheckType,
    const QVariant &xAllValues, bool Is3Tier, QVariant &xOut)
{
    return lookup().GetCheckData(xField, xCheckName, xCheckType, xAllValues, Is3Tier, xOut);
}

bool TdmBase::SimpleCheck(TField *xField, const QString &xTableName, const QString &xWhere,
    const QString &xKeyFields, const QString &xPutFields, const QString &xReturnFields,
    const QVariant &xAllValues, const QString &xShow, bool xCheckZero)
{
    return lookup().SimpleCheck(
        xField, xTableName, xWhere, xKeyFields, xPutFields, xReturnFields, xAllValues, xShow, xCheckZero);
}

bool TdmBase::DoJSONOpenWin(
    const QString &xKind, const QString &xID, const QVariant &xOpt, QString &xMsg, QString &xJSON)
{
    return lookup().DoJSONOpenWin(xKind, xID, xOpt, xMsg, xJSON);
}

bool TdmBase::DoJSONValidate(const QString &xKind, const QString &xID, const QString &xReturnField,
    const QVariant &xOpt, QString &xMsg, QString &xJSON)
{
    return lookup().DoJSONValidate(xKind, xID, xReturnField, xOpt, xMsg, xJSON);
}

bool TdmBase::DoJSONValidate(const QString &xKind, const QString &xID, const QString &xReturnField,
    const QString &xOptJSON, QString &xMsg, QString &xJSON)
{
    // The parsed values are wrapped in a QVariant to select the overload above, which does the
    // work; passing xOptJSON on as a QString would call this method again.
    return DoJSONValidate(xKind, xID, xReturnField, QVariant(JsonToVarArray(xOptJSON)), xMsg, xJSON);
}
