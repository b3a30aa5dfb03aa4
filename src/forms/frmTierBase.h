// TfrmTierBase and TfrmTierQuery, the form bases over the application server.
//
// TfrmTierBase holds the form's socket connection MyMidas to the application
// server (host and port of the site, server class "ZT_InstructS.Class1"); Init
// connects it and logs on with the user and the server's database. The
// form's client datasets take a provider of the server ("pvdF2WinData", the
// generic one) through SetProvider: their statements run on the server and
// their rows come back from it.
//
// TfrmTierQuery is the query form over the server: the pages of TfrmBaseQry
// with qryResult a client dataset on "pvdF2WinData". A statement the server
// cannot run adds an error line to the log and leaves qryResult closed; the
// operation goes on.
#pragma once
#include "forms/frmBaseQry.h"

#include "core/ClientDataSet.h"
#include "platform/AppServer.h"

class QN_UI_EXPORT TfrmTierBase : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmTierBase(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
    ~TfrmTierBase() override;

    plat::SocketConnection MyMidas;

    // The rights, saved conditions and environment, then the connection to the server.
    bool Init() override;
    // Connects MyMidas when it is not connected; False with a message when it cannot.
    bool DoMyMidasConnect();
    void MyMidasClose();
    // The connection of a provider of the server; null with an error line when there is none.
    plat::db::Connection *ProviderConnection(const QString &xProviderName = QStringLiteral("pvdF2WinData"));
    // Points the client dataset at the provider; False when the provider is not there.
    bool SetProvider(
        TztClientDataSet *xDataSet, const QString &xProviderName = QStringLiteral("pvdF2WinData"));

protected:
    void closeEvent(QCloseEvent *event) override;
};

class QN_UI_EXPORT TfrmTierQuery : public TfrmTierBase, public TQueryPages {
    Q_OBJECT
public:
    explicit TfrmTierQuery(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
    ~TfrmTierQuery() override;

    TztClientDataSet qryResult; // on the server's "pvdF2WinData"

    bool Init() override;
    void FormShow() override;
    // Closes qryResult and saves the conditions; True.
    virtual bool DoMyQuery();
    // DoMyQuery, then qryResult opened on the server (unless the form opened it) and the result page shown.
    virtual bool DoMyRun();
    virtual void SetNumberFieldDisplay();
    virtual void qryResultAfterOpen();
    virtual void MyTimerTimer() { }
    void btnQueryClick() { DoMyRun(); }
    void btnSaveResultClick();
    void mnuAdminClick() override;

protected:
    QPlainTextEdit *resultMemo() const override { return meLog; }
    TDataSet *FindDataSet(const QString &xName) override;
    void queryMessage(const QString &xText) override { ShowMessage(xText); }
};
