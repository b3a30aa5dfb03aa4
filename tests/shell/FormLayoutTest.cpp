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
#include "support/DemoInstallation.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qntest {
namespace {

class FormLayoutTest : public DemoProgramTest { };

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
            ADD_FAILURE() << className.toStdString()
                          << ": FormCreate failed: " << texts().join(u" | "_s).toStdString();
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
