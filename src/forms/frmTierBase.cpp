/*
 * Connects forms to an application server and runs their queries through it. The connection is
 * made on demand: pointing a dataset at a provider asks for the provider's connection, which first
 * connects the form's one socket if it is down. A query run closes the old result, saves the
 * conditions, opens the dataset with its parameter values and then turns to the result page. The
 * socket is closed when the form's close is accepted, and again, harmlessly, on destruction.
 */
#include "forms/frmTierBase.h"

#include "controls/DBGrid.h"
#include "controls/DatasetModel.h"
#include "data/dmBase.h"
#include "platform/Errors.h"
#include "platform/MessageService.h"

#include <QCloseEvent>
#include <QTabWidget>

using namespace Qt::StringLiterals;

namespace {

const QString kInstructClass = u"ZT_InstructS.Class1"_s;

} // namespace

// ----- TfrmTierBase

TfrmTierBase::TfrmTierBase(QWidget *parent, TdmBase *xDm) : TfrmBase(parent, xDm)
{
    Is3Tier = true;
}

TfrmTierBase::~TfrmTierBase()
{
    MyMidasClose();
}

bool TfrmTierBase::Init()
{
    Is3Tier = true;
    if (!TfrmBase::Init())
        return false;
    return DoMyMidasConnect();
}

bool TfrmTierBase::DoMyMidasConnect()
{
    // An open connection is reused without a second logon, so each provider request can call this
    // first.
    if (MyMidas.connected())
        return true;
    if (Glb->ZTAppServer.trimmed().isEmpty()) {
        ShowMessage(u"錯誤:_AppServer 未設定!"_s);
        return false;
    }
    try {
        MyMidas.host = Glb->ZTAppServer;
        // A port of 0 counts as not set and becomes 211; a setting of 3000 stays 3000.
        MyMidas.port = Glb->AppServerPort == 0 ? 211 : Glb->AppServerPort;
        MyMidas.supportCallbacks = Glb->SupportCallback;
        MyMidas.serverName = kInstructClass;
        MyMidas.inProcessServer = dm->InProcessAppServer();
        MyMidas.open();
        const plat::AppServerObjectPtr server = MyMidas.appServer();
        QString database = Glb->ApDBName;
        server->Connected(FUserID, database);
        server->DoConnect(QVariantList { Glb->ApDBName, Glb->ApDBName, Glb->ApConnectionString });
        return true;
    } catch (const std::exception &e) {
        // Not kept half connected: the next call tries again.
        MyMidasClose();
        ShowMessage(u"XXX Socket Connect ERROR:"_s + plat::errorText(e) + u"\rClassName:"_s + kInstructClass
            + u" Host:"_s + Glb->ZTAppServer);
        return false;
    }
}

void TfrmTierBase::MyMidasClose()
{
    if (MyMidas.connected())
        MyMidas.close();
}

plat::db::Connection *TfrmTierBase::ProviderConnection(const QString &xProviderName)
{
    if (!DoMyMidasConnect())
        return nullptr;
    try {
        // A null provider and an exception both end in null with a log line; a failed connect
        // returned earlier, having shown its own message.
        if (plat::db::Connection *connection = MyMidas.appServer()->Provider(xProviderName))
            return connection;
        addResultError(u"Provider:"_s + xProviderName);
    } catch (const std::exception &e) {
        addResultError(plat::errorText(e));
    }
    return nullptr;
}

bool TfrmTierBase::SetProvider(TztClientDataSet *xDataSet, const QString &xProviderName)
{
    plat::db::Connection *connection = ProviderConnection(xProviderName);
    if (!connection)
        return false;
    xDataSet->setProviderConnection(connection);
    return true;
}

void TfrmTierBase::closeEvent(QCloseEvent *event)
{
    // The base handler decides first: if it refuses the close, the form stays open and still needs
    // its connection.
    TfrmBase::closeEvent(event);
    if (event->isAccepted())
        MyMidasClose();
}

// ----- TfrmTierQuery

TfrmTierQuery::TfrmTierQuery(QWidget *parent, TdmBase *xDm) : TfrmTierBase(parent, xDm)
{
    buildQueryForm(this, qryResult, handlersOf(this));
}

TfrmTierQuery::~TfrmTierQuery()
{
    // Runs while qryResult still exists; the member is destroyed next, and only then does the base
    // destructor close the socket.
    releaseQueryForm(qryResult);
}

bool TfrmTierQuery::Init()
{
    PageControl1->setCurrentWidget(ts01);
    // The provider is set only once the base Init has succeeded.
    return TfrmTierBase::Init() && SetProvider(&qryResult);
}

void TfrmTierQuery::FormShow()
{
    TfrmTierBase::FormShow();
}

TDataSet *TfrmTierQuery::FindDataSet(const QString &xName)
{
    return xName.compare(qryResult.name, Qt::CaseInsensitive) == 0 ? &qryResult : nullptr;
}

bool TfrmTierQuery::DoMyQuery()
{
    // Leaves the dataset inactive, which is how DoMyRun knows it still has to open it; an override
    // that opens it itself skips that step.
    qryResult.close();
    showFooter(qryResult);
    SetStatusPanel(1, QString());
    SaveConditions();
    return true;
}

bool TfrmTierQuery::DoMyRun()
{
    plat::messages().setWaitCursor(true);
    bool ok = false;
    try {
        ok = DoMyQuery();
        if (ok && !qryResult.active()) {
            QVariantList terms;
            // Values go in parameter order, so parameters holding A and 5 give the terms A, 5.
            for (int i = 0; i < qryResult.Params().count(); ++i)
                terms.append(qryResult.Params()[i].value);
            ok = RunSQL(&qryResult, terms, 0, false);
        }
    } catch (const plat::Abort &) {
        // An abort ends the run quietly, with no log line or message from here, unlike the branch
        // below.
        ok = false;
    } catch (const std::exception &e) {
        addResultError(plat::errorText(e));
        ShowMessage(plat::errorText(e));
        ok = false;
    }
    // Both catch branches fall through to here, so the wait cursor is also taken back after a
    // failure.
    plat::messages().setWaitCursor(false);
    if (ok)
        PageControl1->setCurrentWidget(tsResult);
    return ok;
}

void TfrmTierQuery::SetNumberFieldDisplay()
{
    SetNumberDisplay(qryResult, [this](const QString &name) { return NumberDecimals(qryResult.name, name); });
}

void TfrmTierQuery::qryResultAfterOpen()
{
    SetNumberFieldDisplay();
    resultOpened(qryResult);
}

void TfrmTierQuery::mnuAdminClick()
{
    TfrmTierBase::mnuAdminClick();
    setAdminGrid(AdminMode);
}

void TfrmTierQuery::btnSaveResultClick()
{
    if (const QString error = saveResultRows(qryResult); !error.isEmpty())
        addResultError(error);
}

#include "moc_frmTierBase.cpp"
