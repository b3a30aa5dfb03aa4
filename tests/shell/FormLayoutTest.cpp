// Every form the program can open by name, created on the demo installation and
// shown offscreen at its default size, page by page, passes the layout check.
#include "forms/LayoutFaults.h"

#include "core/Global.h"
#include "counters/ModiCounter.h"
#include "data/dmBase.h"
#include "forms/FormRegistry.h"
#include "forms/frmBase.h"
#include "platform/AppServer.h"
#include "platform/MessageService.h"
#include "platform/SettingsStore.h"
#include "setup/EmbeddedSetup.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qntest {
namespace {

class FormLayoutTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_root = new QTemporaryDir;
        setup::EmbeddedSetup installation(s_root->path() + u"/install"_s, sourcePath(u"sql"_s));
        installation.setAdminPassword(u"Adm1n-Pass"_s);
        installation.run();
    }
    static void TearDownTestSuite()
    {
        delete s_root;
        s_root = nullptr;
    }
    void SetUp() override
    {
        plat::settings::setFile(s_root->path() + u"/registry.ini"_s);
        savedGlb = Glb;
        glb = std::make_unique<VADGlb>(s_root->path() + u"/install/BIN/vazedadazoV2"_s);
        Glb = glb.get();
        savedProgramEnd = TdmBase::programEnd;
        TdmBase::programEnd = [] {};
        dm = std::make_unique<TdmMIS>();
        dm->Arguments = {};
        dm->DataModuleCreate();
        ASSERT_TRUE(dm->DoSetDBName(Glb->DBName));
        dm->FUserID = u"ADMIN"_s;
        Glb->ZTAppServer = plat::inProcessAppServerName(); // the queue forms over the application server
        savedMIS = dmMIS;
        dmMIS = dm.get(); // forms created by name use the program's data module
    }
    void TearDown() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dmMIS = savedMIS;
        dm.reset();
        FreeModiCounter();
        TdmBase::programEnd = savedProgramEnd;
        Glb = savedGlb;
        glb.reset();
        plat::settings::setFile(QString());
    }

    static QTemporaryDir *s_root;
    plat::ScopedHeadlessMessages messages;
    VADGlb *savedGlb = nullptr;
    std::unique_ptr<VADGlb> glb;
    std::function<void()> savedProgramEnd;
    std::unique_ptr<TdmMIS> dm;
    TdmMIS *savedMIS = nullptr;
};

QTemporaryDir *FormLayoutTest::s_root = nullptr;

TEST_F(FormLayoutTest, CaptionsBesideTheirControlsAndEveryFormFitsTheScreen)
{
    const QStringList forms = FormRegistry::classNames();
    ASSERT_FALSE(forms.isEmpty());
    for (const QString &className : forms) {
        std::unique_ptr<TfrmBase> form(FormRegistry::construct(className, nullptr));
        ASSERT_NE(form, nullptr) << className.toStdString();
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        messages->clear();
        form->FormCreate();
        if (form->Tag == -1) {
            QStringList shown;
            for (const plat::RecordedMessage &m : messages->recorded())
                shown << m.request.text;
            ADD_FAILURE() << className.toStdString()
                          << ": FormCreate failed: " << shown.join(u" | "_s).toStdString();
            continue;
        }
        const QStringList faults = shownLayoutFaults(form.get(), className);
        EXPECT_EQ(faults, QStringList()) << faults.join(u"\n"_s).toStdString();
        form.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
} // namespace qntest
