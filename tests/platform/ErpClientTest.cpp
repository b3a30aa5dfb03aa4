// The ERP client's settings and the default client, which has no objects.
#include "platform/ErpClient.h"
#include "platform/Errors.h"
#include "platform/Ini.h"
#include "platform/Paths.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace plat;

// The settings are asked for by a Windows path but written by a local one. With the drives root
// set to the temporary folder, "C:\DSC\Client" becomes C/DSC/Client below it, so both name the
// same folder.
TEST(ErpClient, ConductorSettingsOfAWindowsFolder)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    paths::setDrivesRoot(root.path());
    const QString folder = root.path() + u"/C/DSC/Client"_s;
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(
        ini::writeString(folder + u"/ConductorS.ini"_s, u"DBE Setting"_s, u"MainServerName"_s, u"ERPSRV"_s));
    ASSERT_TRUE(
        ini::writeString(folder + u"/ConductorS.ini"_s, u"DBE Setting"_s, u"MainDBName"_s, u"DSCSYS"_s));

    const erp::ConductorSettings read = erp::readConductorSettings(u"C:\\DSC\\Client"_s);
    EXPECT_EQ(read.mainServerName, u"ERPSRV"_s);
    EXPECT_EQ(read.mainDBName, u"DSCSYS"_s);
    // The INI has no port, so 211 is the default that is answered, and it is text here, not a
    // number.
    EXPECT_EQ(read.serverPort, u"211"_s);

    // No folder: nothing is read, not even a file of that name where the program runs.
    const erp::ConductorSettings none = erp::readConductorSettings(QString());
    EXPECT_EQ(none.mainServerName, QString());
    EXPECT_EQ(none.serverPort, u"211"_s);
    // The drives root is shared by the whole process. Clearing it keeps later tests from mapping
    // drives into a folder that is deleted with this test.
    paths::setDrivesRoot(QString());
}

TEST(ErpClient, DefaultClientIsNotAvailable)
{
    erp::ErpClient &client = erp::client();
    QVariant result;
    // Wrapping the calls lets one loop demand the same error of them. ADD_FAILURE doesn't leave
    // the test, so the remaining calls are still tried.
    const std::function<void()> calls[] = {
        [&] { client.connectSystemControl(u"ERPSRV"_s, 211, false); },
        [&] {
            client.ExecWork(
                QVariantList { u"DS"_s, u"DEMO"_s, u"INVI02"_s, 0 }, QVariant(), QVariantList(), 1, result);
        },
        [&] { client.createConfirmObject(u"TransManager.TxnManager"_s); },
    };
    int index = 0;
    for (const auto &call : calls) {
        try {
            call();
            ADD_FAILURE() << "call " << index << " did not fail";
        } catch (const Error &e) {
            EXPECT_TRUE(e.message().contains(u"not available"_s))
                << "call " << index << ": " << e.message().toStdString();
        }
        ++index;
    }
}
