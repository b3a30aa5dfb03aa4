// The main window on a demo installation made by the setup program, logged in
// as ADMIN from the command line: what the menus and typed program codes open,
// and what a code whose form is not built yet says.
#include "core/CallWork.h"
#include "core/Global.h"
#include "counters/ModiCounter.h"
#include "data/dmBase.h"
#include "forms/frmBase.h"
#include "platform/MessageService.h"
#include "platform/SettingsStore.h"
#include "setup/EmbeddedSetup.h"
#include "shell/MainWindow.h"
#include "shell/ProgramCodes.h"
#include "support/DemoInstallation.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class DemoMenusTest : public qntest::DemoInstallationTest {
protected:
    void SetUp() override
    {
        DemoInstallationTest::SetUp();
        module = std::make_unique<TdmMIS>();
        dmMIS = module.get();
        module->Arguments = { u"/A:DEMO,ADMIN,"_s + kPassword };
        module->DataModuleCreate();
        ClearCallWork(CallWork);
        CallWork->isCallOtherWork = false;
        window = std::make_unique<TfrmEINVMain>(nullptr, module.get());
        window->InstanceKey = u"demo-menus-"_s + QUuid::createUuid().toString();
        window->IsAskExit = false;
        ASSERT_TRUE(window->FormCreate()) << texts().join(u'|').toStdString();
        window->show();
        messages->clear();
    }
    void TearDown() override
    {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        module.reset();
        DemoInstallationTest::TearDown();
    }

    // The class of the last child window, empty when there is none.
    QString lastForm() const
    {
        const QList<QMdiSubWindow *> windows = window->mdiArea->subWindowList(QMdiArea::CreationOrder);
        return windows.isEmpty() || !windows.last()->widget()
            ? QString()
            : QString::fromLatin1(windows.last()->widget()->metaObject()->className());
    }
    QAction *item(const QString &caption) const
    {
        for (QAction *action : window->findChildren<QAction *>())
            if (action->text() == caption)
                return action;
        ADD_FAILURE() << "no menu item " << caption.toStdString();
        return nullptr;
    }

    std::unique_ptr<TdmMIS> module;
    std::unique_ptr<TfrmEINVMain> window;
};

TEST_F(DemoMenusTest, EveryProgramItemOpensItsFormOrSaysItIsNotBuilt)
{
    // The items of the e-invoice menus that can be chosen (those of the B2B menu too), each once.
    QStringList silent, codes;
    for (const QString &name :
        { u"mnuEINV"_s, u"mnuB2B"_s, u"mnuTAX24234"_s, u"mnuPKG007"_s, u"mnuPKG008"_s }) {
        QList<QAction *> items = window->topMenu(name)->actions();
        while (!items.isEmpty()) {
            QAction *action = items.takeFirst();
            if (action->menu()) {
                items += action->menu()->actions();
                continue;
            }
            const QString code = ProgramCodeOf(action->text());
            if (code.isEmpty() || codes.contains(code) || !action->isEnabled())
                continue;
            codes << code;
            messages->clear();
            const qsizetype open = window->mdiArea->subWindowList().size();
            action->trigger();
            const bool opened = window->mdiArea->subWindowList().size() > open;
            if (opened != ProgramFormBuilt(code)
                || (!opened && texts() != QStringList { NotBuiltText(code) }))
                silent << code + u": "_s + texts().join(u'|');
        }
    }
    // The codes of the table that are in no menu, as typed or called.
    for (const DispatchRow &row : EInvoiceDispatchTable()) {
        if (codes.contains(row.code) || ProgramFormBuilt(row.code))
            continue;
        codes << row.code;
        messages->clear();
        if (window->MyShowChild(u'(' + row.code + u')', false)
            || texts() != QStringList { NotBuiltText(row.code) })
            silent << row.code + u": "_s + texts().join(u'|');
    }
    EXPECT_EQ(silent, QStringList()) << "every item opens its form or says it is not built yet";
    EXPECT_GT(codes.size(), 100); // the walk reached the menus and the table
    EXPECT_TRUE(codes.contains(u"TAXPB88"_s));
    EXPECT_TRUE(window->MyShowChild(u"(TAXPB88)"_s, false));
    EXPECT_EQ(lastForm(), u"TfrmTAXPB88"_s);
}

TEST_F(DemoMenusTest, TypedCodesOpenTheirFormOrSayItIsNotBuilt)
{
    struct Case {
        QString typed, form, message;
    };
    const QList<Case> cases {
        { u"coppi01"_s, u"TfrmCOPPI01"_s, QString() }, // the prompt's own example
        { u"taxpq84"_s, QString(), u"程式 TAXPQ84 尚未提供!"_s },
        { u"UTYJB05"_s, QString(), u"程式 UTYJB05 尚未提供!"_s }, // a File menu item with no form
        // The slip and closing-bill forms the e-invoice forms are built on: not opened on their own.
        { u"COPPI08"_s, QString(), u"程式 COPPI08 尚未提供!"_s },
        { u"ACRPI80"_s, QString(), u"程式 ACRPI80 尚未提供!"_s },
        { u"COPPI80"_s, u"TfrmCOPPI80"_s, QString() },
        { u"ADMI10"_s, u"TfrmADMI10"_s, QString() },
        { u"SYSPQ80"_s, u"TfrmSYSPQ80"_s, QString() }, // a three-tier form on the in-process server
        { u"UTYOPENWIN"_s, u"TfrmUtyOpenWin"_s, QString() },
    };
    for (const Case &c : cases) {
        window->mdiArea->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        messages->clear();
        messages->presetInputs({ c.typed });
        window->DoCallPRID();
        EXPECT_EQ(lastForm(), c.form) << c.typed.toStdString();
        EXPECT_EQ(texts().mid(1).join(u'|'), c.message) << c.typed.toStdString(); // after the prompt
    }
}

TEST_F(DemoMenusTest, ARefusedJumpLeavesNothingForTheNextForm)
{
    // The slip's jump to the item master, a program of another executable: refused, and the
    // closing bills opened next from the menu are those of every slip, without the jump's condition.
    messages->presetInputs({ u"COPPI80"_s });
    window->DoCallPRID();
    ASSERT_EQ(lastForm(), u"TfrmCOPPI80"_s);
    auto *slips = qobject_cast<TfrmBase *>(window->mdiArea->subWindowList().last()->widget());
    ASSERT_NE(slips, nullptr);
    messages->clear();
    slips->CallWorkBrowse(u"INVPI02"_s, u"品號基本資料(INVPI02)"_s, u" INVMB.MB001= 'A001'"_s, true);
    EXPECT_EQ(texts(), QStringList { u"程式 INVPI02 尚未提供!"_s });
    messages->clear();
    QAction *bills = item(u"結帳單電子發票作業(TAXPI86)"_s);
    ASSERT_NE(bills, nullptr);
    bills->trigger();
    EXPECT_EQ(lastForm(), u"TfrmTAXPI86"_s);
    EXPECT_EQ(texts(), QStringList());
}

TEST_F(DemoMenusTest, AdministrationItemsOpenTheirForms)
{
    for (const QString &caption : { u"系統訊息查詢(SYSAI80)"_s, u"資料庫備份(UTYJB12)"_s,
             u"登入者密碼MAIL變更作業(ADMPI83)"_s, u"個案參數設定(CMSKI01)"_s, u"程式代號建立作業(ADMI02)"_s,
             u"登入者代號建立作業(ADMI10)"_s, u"派班查詢(SYSPQ80)"_s, u"定時工作建立(SYSAI85)"_s,
             u"系統說明(SYSPQ81)"_s, u"系統說明建立作業(SYSPI84)"_s }) {
        messages->clear();
        const qsizetype open = window->mdiArea->subWindowList().size();
        QAction *action = item(caption);
        ASSERT_NE(action, nullptr);
        action->trigger();
        EXPECT_EQ(window->mdiArea->subWindowList().size(), open + 1) << caption.toStdString();
        EXPECT_EQ(texts(), QStringList()) << caption.toStdString();
    }
}

} // namespace
