// A demo installation made once per test suite by the setup program (ADMIN's
// password kPassword), and the program's context over it for each test: its
// own settings file, the global context of its program folder, message boxes
// recorded. The tests create the data module or the main window they need.
#pragma once
#include "core/Global.h"
#include "counters/ModiCounter.h"
#include "data/dmBase.h"
#include "platform/AppServer.h"
#include "platform/MessageService.h"
#include "platform/SettingsStore.h"
#include "setup/EmbeddedSetup.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qntest {

class DemoInstallationTest : public ::testing::Test {
protected:
    static inline const QString kPassword = QStringLiteral("Adm1n-Pass");

    static void SetUpTestSuite()
    {
        s_root = new QTemporaryDir;
        setup::EmbeddedSetup demo(
            s_root->path() + QStringLiteral("/install"), sourcePath(QStringLiteral("sql")));
        demo.setAdminPassword(kPassword);
        demo.run();
    }
    static void TearDownTestSuite()
    {
        delete s_root;
        s_root = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(settings.isValid());
        plat::settings::setFile(settings.path() + QStringLiteral("/registry.ini"));
        savedGlb = Glb;
        glb = std::make_unique<VADGlb>(s_root->path() + QStringLiteral("/install/BIN/vazedadazoV2"));
        Glb = glb.get();
        savedProgramEnd = TdmBase::programEnd;
        TdmBase::programEnd = [] {};
        savedMIS = dmMIS;
    }
    void TearDown() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dmMIS = savedMIS;
        FreeModiCounter();
        TdmBase::programEnd = savedProgramEnd;
        Glb = savedGlb;
        glb.reset();
        plat::settings::setFile(QString());
    }
    // The texts of the message boxes shown so far.
    QStringList texts()
    {
        QStringList result;
        for (const plat::RecordedMessage &m : messages->recorded())
            result.append(m.request.text);
        return result;
    }

    static inline QTemporaryDir *s_root = nullptr;
    QTemporaryDir settings;
    plat::ScopedHeadlessMessages messages;

private:
    VADGlb *savedGlb = nullptr;
    std::unique_ptr<VADGlb> glb;
    std::function<void()> savedProgramEnd;
    TdmMIS *savedMIS = nullptr;
};

// The program's data module logged in to the demo company as ADMIN, with the
// application server in-process: what forms created by name need.
class DemoProgramTest : public DemoInstallationTest {
protected:
    void SetUp() override
    {
        DemoInstallationTest::SetUp();
        dm = std::make_unique<TdmMIS>();
        dm->Arguments = {};
        dm->DataModuleCreate();
        ASSERT_TRUE(dm->DoSetDBName(Glb->DBName));
        dm->FUserID = QStringLiteral("ADMIN");
        Glb->ZTAppServer = plat::inProcessAppServerName(); // the queue forms over the application server
        dmMIS = dm.get(); // forms created by name use the program's data module
    }
    void TearDown() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dmMIS = nullptr;
        dm.reset();
        DemoInstallationTest::TearDown();
    }

    std::unique_ptr<TdmMIS> dm;
};

// Tax vouchers the demo does not hold, each with a line, for the tax voucher forms to
// browse: an e-invoice and an allowance of the demo company, and a voucher stored under a
// filing company the company list no longer has (imported, or its company removed since).
inline void addTaxVouchers(plat::db::Connection &xCompany)
{
    for (const QString &sql : {
             QStringLiteral(
                 "INSERT INTO TAXMC (MC001,MC002,MC006,MC004,MC007,MC008,MC009,MC010,MC011,MC012,MC013,"
                 "MC019,MC201,MC208,MC250,MC251,MC259,MC263,MC264,MC272) VALUES ('DEMO','202612',"
                 "'0000001','35','20261216','22222224','12345676','AB00000001',1500,'1',75,'2','7',"
                 "'N','20261216','10:15:00','N','N','N','N')"),
             QStringLiteral(
                 "INSERT INTO TAXMC (MC001,MC002,MC006,MC004,MC007,MC008,MC009,MC010,MC011,MC012,MC013,"
                 "MC019,MC201,MC208,MC250,MC251,MC259,MC263,MC264,MC272) VALUES ('DEMO','202612',"
                 "'0000002','33','20261216','22222224','12345676','AB00000001',100,'1',5,'2','7','N',"
                 "'20261216','10:15:00','N','N','N','Y')"),
             QStringLiteral(
                 "INSERT INTO TAXMC (MC001,MC002,MC006,MC004,MC007,MC008,MC009,MC010,MC011,MC012,MC013,"
                 "MC019,MC201,MC208,MC250,MC251,MC259,MC263,MC264,MC272) VALUES ('1','202611',"
                 "'0000003','35','20261115','22222224','12345676','AB00000002',200,'1',10,'2','7','N',"
                 "'20261115','09:00:00','N','N','N','N')"),
             QStringLiteral("INSERT INTO TAXMD (MD001,MD002,MD004,MD006,MD007,MD008,MD009,MD010) VALUES "
                            "('DEMO','202612','0000001','0001','原子筆',10,150,1500)"),
             QStringLiteral("INSERT INTO TAXMD (MD001,MD002,MD004,MD006,MD007,MD008,MD009,MD010) VALUES "
                            "('DEMO','202612','0000002','0001','原子筆',1,100,100)"),
             QStringLiteral("INSERT INTO TAXMD (MD001,MD002,MD004,MD006,MD007,MD008,MD009,MD010) VALUES "
                            "('1','202611','0000003','0001','原子筆',2,100,200)"),
         })
        xCompany.execute(sql);
}

} // namespace qntest
