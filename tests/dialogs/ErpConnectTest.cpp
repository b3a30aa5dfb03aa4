// The ERP connection form on the offscreen platform: the settings file of the
// client's folder, the password service of a client installed for the test,
// and connections proven through the SQLite ODBC driver standing in for the
// SQL Server driver.
#include "dialogs/ErpConnect.h"

#include "data/dmBase.h"
#include "platform/ErpClient.h"
#include "platform/Ini.h"
#include "platform/MessageService.h"
#include "platform/SettingsStore.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The ERP client's password service.
class PasswordClient : public plat::erp::ErpClient {
public:
    struct Control : plat::erp::SystemControl {
        QString password;
        QString GetSaPassWord() override { return password; }
    };
    // The semicolon separates the parts of a connection string, so this password forces the form
    // to quote it.
    QString password = u"s;cret"_s;
    QString host;
    int port = 0;
    std::shared_ptr<plat::erp::SystemControl> connectSystemControl(
        const QString &xHost, int xPort, bool) override
    {
        // Kept so that a test can check which host and port the form really asked for.
        host = xHost;
        port = xPort;
        // A new control takes the password as it is at this moment, so changing client->password
        // affects the next connection and not one already made.
        auto control = std::make_shared<Control>();
        control->password = password;
        return control;
    }
};

// Gives every test its own settings file and client folder under a temporary root. The password
// client is created but not installed, so a test that skips installClient runs as if the ERP
// client were absent.
class ErpConnect : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        // Has to come before the first write, or the driver setting would land in the settings
        // store in use until then.
        plat::settings::setFile(root.path() + u"/registry.ini"_s);
        // The SQL Server provider's strings go to the SQLite ODBC driver: the
        // catalog is the database file.
        plat::settings::write(u"ODBC"_s, u"SqlServerDriver"_s, u"SQLite3"_s);
        clientFolder = root.path() + u"/DSC/"_s;
        ASSERT_TRUE(QDir().mkpath(clientFolder));
        // SQLite creates a missing database file but not a missing folder, so this path connects
        // although nothing has created the file.
        database = root.path() + u"/erp.db"_s;
    }
    void TearDown() override
    {
        // The runners capture locals of the test by reference and these hooks are static, so they
        // must be gone before another test can call them.
        TfrmErpConnect::modalRunner = nullptr;
        TdmBase::erpConnectString = nullptr;
        plat::erp::installClient(nullptr);
        plat::settings::setFile(QString());
    }
    void writeConductor(const QString &server, const QString &db, const QString &port)
    {
        const QString file = clientFolder + u"ConductorS.ini"_s;
        ASSERT_TRUE(plat::ini::writeString(file, u"DBE Setting"_s, u"MainServerName"_s, server));
        ASSERT_TRUE(plat::ini::writeString(file, u"DBE Setting"_s, u"MainDBName"_s, db));
        // An empty port leaves the key out altogether, which is different from writing an empty
        // value.
        if (!port.isEmpty()) {
            ASSERT_TRUE(plat::ini::writeString(file, u"DBPasswordCtrl"_s, u"ServerPort"_s, port));
        }
    }
    // The client's folder as the start-up finds it: through the settings store.
    void registerClient()
    {
        plat::settings::write(plat::erp::registryKey(), u"ClientPath"_s, clientFolder);
        plat::settings::write(plat::erp::registryKey(), u"Version"_s, u"9.1"_s);
        // Read back through the settings store, so the two writes above have to come first.
        glb.glb.WFERP_ClientPath = plat::erp::clientPath();
    }
    // The password goes in exactly as given; a caller that expects quoting passes the quotes
    // along.
    QString expected(const QString &password, const QString &db, const QString &server) const
    {
        return u"Provider=SQLOLEDB.1;Persist Security Info=True;User ID=sa;Initial Catalog="_s + db
            + u";Password="_s + password + u";Data Source="_s + server;
    }
    QStringList texts()
    {
        QStringList result;
        for (const plat::RecordedMessage &m : messages->recorded())
            result.append(m.request.text);
        return result;
    }

    QTemporaryDir root;
    QString clientFolder, database;
    qntest::ScopedGlb glb;
    plat::ScopedHeadlessMessages messages;
    std::shared_ptr<PasswordClient> client = std::make_shared<PasswordClient>();
};

} // namespace

TEST_F(ErpConnect, FetchedPasswordConnectsWithoutShowingTheForm)
{
    plat::erp::installClient(client);
    writeConductor(u"erp-host"_s, database, u"2345"_s);
    registerClient();
    EXPECT_EQ(plat::erp::version(), u"9.1"_s);
    int shown = 0;
    // Counts the showings and returns mrOk through the comma operator; the count must stay 0 when
    // the fetched password already connects.
    TfrmErpConnect::modalRunner = [&](TfrmErpConnect &) { return ++shown, plat::mrOk; };

    QString connectString;
    ASSERT_TRUE(GetERPConnectString(false, connectString)) << texts().join(u" / "_s).toStdString();
    EXPECT_EQ(shown, 0);
    // The password holds ";": it stays one quoted value.
    EXPECT_EQ(connectString, expected(u"\"s;cret\""_s, database, u"erp-host"_s));
    // Besides filling connectString, a successful call leaves the server and database names in
    // Glb.
    EXPECT_EQ(Glb->SQLServer, u"erp-host"_s);
    EXPECT_EQ(Glb->SYSDBName, database);
    EXPECT_EQ(client->host, u"erp-host"_s);
    EXPECT_EQ(client->port, 2345);
    EXPECT_EQ(texts(), QStringList());

    InstallErpConnectString();
    // Changed between two calls: the new password in the second string shows that it is fetched
    // again and not remembered. Without a special character it also stays unquoted.
    client->password = u"pw"_s;
    ASSERT_TRUE(TdmBase::erpConnectString);
    ASSERT_TRUE(TdmBase::erpConnectString(false, connectString));
    EXPECT_EQ(connectString, expected(u"pw"_s, database, u"erp-host"_s));
}

TEST_F(ErpConnect, ShownFormKeepsThePasswordMaskedAndCancelReturnsFalse)
{
    plat::erp::installClient(client);
    writeConductor(u"erp-host"_s, database, u"not a port"_s);
    registerClient();
    QString seenPassword;
    // Takes the place of the modal loop: it inspects the form, clicks a button as the user would
    // and turns the dialog's result into the code the caller expects.
    TfrmErpConnect::modalRunner = [&](TfrmErpConnect &form) {
        EXPECT_EQ(form.windowTitle(), u"ERP連結設定(ErpConnect)"_s);
        EXPECT_EQ(form.edMainServerName->text(), u"erp-host"_s);
        EXPECT_EQ(form.edMainDBName->text(), database);
        EXPECT_EQ(form.edPort->text(), u"not a port"_s);
        EXPECT_EQ(form.edPassword->echoMode(), QLineEdit::Password);
        // Copied out because the form is not reachable once the call returns. echoMode masks the
        // display only; text() still gives the real password.
        seenPassword = form.edPassword->text();
        form.btnCancel->click();
        return form.result() == QDialog::Accepted ? plat::mrOk : plat::mrCancel;
    };
    // A value to recognise: cancelling must leave the caller's string as it was.
    QString connectString = u"unchanged"_s;
    EXPECT_FALSE(GetERPConnectString(true, connectString));
    EXPECT_EQ(connectString, u"unchanged"_s);
    EXPECT_EQ(seenPassword, u"s;cret"_s);
    // The box shows the unusable port text as it stands, but the password service is asked on port
    // 211.
    EXPECT_EQ(client->port, 211);
}

TEST_F(ErpConnect, ClientNotAvailableLetsTheUserTypeThePassword)
{
    // No client is installed here, so the fetch fails, its error is reported and the form comes up
    // for the password to be typed.
    writeConductor(u"erp-host"_s, database, QString());
    registerClient();
    TfrmErpConnect::modalRunner = [&](TfrmErpConnect &form) {
        form.edPassword->setText(u"typed"_s);
        form.btnOk->click();
        return form.result() == QDialog::Accepted ? plat::mrOk : plat::mrCancel;
    };
    QString connectString;
    ASSERT_TRUE(GetERPConnectString(false, connectString));
    EXPECT_EQ(connectString, expected(u"typed"_s, database, u"erp-host"_s));
    ASSERT_EQ(texts().size(), 1);
    EXPECT_TRUE(texts()[0].startsWith(u"get password error:"_s)) << texts()[0].toStdString();
    EXPECT_TRUE(texts()[0].contains(u"not available"_s)) << texts()[0].toStdString();
}

TEST_F(ErpConnect, MissingSettingsFileShowsTheFormSilently)
{
    glb.glb.WFERP_ClientPath = clientFolder; // no ConductorS.ini there
    // A leftover from before: the call clears it even though the form is then cancelled, as the
    // check on Glb->SQLServer shows.
    glb.glb.SQLServer = u"old"_s;
    int shown = 0;
    TfrmErpConnect::modalRunner = [&](TfrmErpConnect &form) {
        ++shown;
        EXPECT_EQ(form.edPort->text(), u"211"_s);
        return int(plat::mrCancel);
    };
    QString connectString;
    EXPECT_FALSE(GetERPConnectString(false, connectString));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(Glb->SQLServer, QString());
    EXPECT_EQ(texts(), QStringList());

    // Without a screen nothing answers the form: cancelled, nothing blocks.
    TfrmErpConnect::modalRunner = nullptr;
    EXPECT_FALSE(GetERPConnectString(false, connectString));
}

TEST_F(ErpConnect, TestConnectionButton)
{
    plat::erp::installClient(client);
    TfrmErpConnect form;
    struct Case {
        QString server, db, shown;
    };
    const Case cases[] = {
        // No server: no password fetch, no connection.
        { QString(), database, u"XXX ConnectString Test Fault!"_s },
        { u"erp-host"_s, database, u"ConnectString Test OK!"_s },
    };
    for (const Case &c : cases) {
        messages->clear();
        form.edMainServerName->setText(c.server);
        form.edMainDBName->setText(c.db);
        form.btnConnect->click();
        // Comparing the whole list also proves that a click gives exactly one message.
        EXPECT_EQ(texts(), QStringList { c.shown }) << "btnConnectClick(" << c.server.toStdString() << ")";
    }

    // A refused connection: reported without the password.
    messages->clear();
    // The folder does not exist, so the driver cannot create the database and the connection
    // fails.
    form.edMainDBName->setText(root.path() + u"/no/such/folder/erp.db"_s);
    form.btnConnect->click();
    ASSERT_EQ(texts().size(), 1);
    EXPECT_FALSE(texts()[0].contains(client->password)) << texts()[0].toStdString();
    EXPECT_FALSE(texts()[0].contains(u"Test OK"_s));
    QString connectString;
    // MakeConnectString passes the failure on as an exception and leaves its output empty, while
    // the button turns it into a message.
    EXPECT_THROW(form.MakeConnectString(connectString), plat::Error);
    EXPECT_EQ(connectString, QString());
}
