// The main window over a data module on an embedded installation: menus,
// program-code dispatch, the command line's called program, the exit question,
// the personal menus, autorun and the administrator's registration tool.
#include "OpenedAddresses.h"
#include "data/DataModuleFixture.h"

#include "core/CallWork.h"
#include "data/Login.h"
#include "forms/FormRegistry.h"
#include "forms/frmBase.h"
#include "platform/Clock.h"
#include "platform/MessageService.h"
#include "platform/Process.h"
#include "platform/SettingsStore.h"
#include "platform/TerminationSignals.h"
#include "shell/MainWindow.h"
#include "shell/ShellHooks.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <QUuid>
#include <csignal>

using namespace Qt::StringLiterals;

namespace {

// A job form that records where it was opened from.
class TestJobForm : public TfrmBase {
public:
    // One class stands in for every program registered below, so the class name is passed in and
    // kept per form; the records of what was shown are static because the main window creates the
    // forms itself.
    TestJobForm(QWidget *owner, const QString &className) : TfrmBase(owner), formClass(className) { }
    QString formClass;
    static inline QStringList opened; // class names, in order
    // The static switches and the list outlive a test, so SetUp puts them back to their defaults.
    // A test sets them before it opens a form, since they are read while the form is being shown.
    static inline bool closeOnShow = false; // a called program that runs and closes
    static inline bool mainVisibleAtShow = true;

protected:
    void showEvent(QShowEvent *event) override
    {
        TfrmBase::showEvent(event);
        opened << formClass;
        // The main window is reached through the data module, where makeWindow registers it.
        // Without one the flag keeps its former value, and after several forms it holds what the
        // last one saw.
        if (QWidget *main = qobject_cast<QWidget *>(dm ? dm->MyMainForm : nullptr))
            mainVisibleAtShow = main->isVisible();
        // The close waits for the next pass of the event loop, so the form is fully shown before
        // it goes. With the form as context the timer is dropped if the form is destroyed first.
        if (closeOnShow)
            QTimer::singleShot(0, this, &QWidget::close);
    }
};

// Initialising this constant runs the registration before main, so each test finds the forms in
// place. Tests of codes that are not provided, such as TAXPR86, depend on those names staying out
// of this list.
const bool registered = [] {
    // The factory captures the name by value, because it is called long after the loop variable is
    // gone.
    for (const QString &name : { u"TfrmTAXPB115"_s, u"TfrmTAXPB02"_s, u"TfrmTAXPI80"_s, u"TfrmTAXPR87"_s,
             u"TfrmTAXPQ87"_s, u"TfrmTAXPR81"_s, u"TfrmTAXPI04"_s })
        FormRegistry::add(
            name, [name](QWidget *owner) -> TfrmBase * { return new TestJobForm(owner, name); });
    return true;
}();

// Each test gets its own data module and window, with outside programs and messages recorded
// instead of run or shown. A test first stores the parameters and rows it needs, then builds the
// window with makeWindow or shownWindow; those that test start-up call FormCreate themselves.
class MainWindowTest : public qntest::DataModuleFixture {
protected:
    QStringList systemTables() const override
    {
        // Adds to the base fixture's list instead of replacing it, so the tables the data module
        // itself needs are still created.
        return DataModuleFixture::systemTables()
            + QStringList { u"ADMMB"_s, u"SYSKA"_s, u"ADMSA"_s, u"SYSUser"_s, u"DRVSC"_s, u"DRVSD"_s };
    }
    QStringList companyTables() const override
    {
        return DataModuleFixture::companyTables()
            + QStringList { u"ADMMG"_s, u"ADMMF"_s, u"CMSMV"_s, u"CMSMR"_s, u"POSMA"_s, u"POSMC"_s };
    }
    void SetUp() override
    {
        DataModuleFixture::SetUp();
        // The global pointer must name this test's data module before any window is built;
        // TearDown clears it again so that it does not dangle between tests.
        dmMIS = dm.get();
        glb.glb.IniFile = root.path() + u"/install/BIN/VAZEDADAZOV2.INI"_s;
        Glb->LanguageID = 1;
        Glb->CustomID = u"QN"_s;
        // The user is set directly because most tests show the window without FormCreate, where
        // the command line's login takes place.
        dm->FUserID = u"ADMIN"_s;
        dm->SysConnection.execute(
            u"INSERT INTO DSCMB (MB001,MB002,MB003) VALUES ('DEMO','示範公司','DEMO')"_s);
        // This row and the company above are what the argument "/A:DEMO,ADMIN,Secret" logs in to;
        // changing either breaks the start-up tests.
        dm->SysConnection.execute(
            u"INSERT INTO SYSUser (UserID,UserName,Password) VALUES ('ADMIN','系統管理員','Secret')"_s);
        // CallWork is shared by the whole process, so a call left by an earlier test would
        // otherwise look like a called program here.
        ClearCallWork(CallWork);
        CallWork->isCallOtherWork = false;
        TestJobForm::opened.clear();
        TestJobForm::closeOnShow = false;
        TestJobForm::mainVisibleAtShow = true;
        // The start hook is static and is swapped for a recorder that reports success without
        // starting a process. The old hook is kept because this lambda captures the fixture and
        // must not outlive it.
        savedStart = TfrmMdiParient::startProgram;
        TfrmMdiParient::startProgram = [this](const QString &program, const QStringList &args, QString &) {
            started << program + u' ' + args.join(u' ');
            return true;
        };
        messages->clear();
    }
    void TearDown() override
    {
        // The window goes first, while the data module it was built over still exists.
        window.reset();
        // Closed forms are deleted through posted events; sending these now destroys the forms
        // before the base class takes the data module away.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TfrmMdiParient::startProgram = savedStart;
        dm->MyMainForm = nullptr;
        dmMIS = nullptr;
        DataModuleFixture::TearDown();
    }

    // The window as after its creation and login, not shown yet.
    TfrmEINVMain &makeWindow()
    {
        window = std::make_unique<TfrmEINVMain>(nullptr, dm.get());
        // A new UUID gives every window its own key, so two windows or two test runs cannot be
        // taken for the same instance.
        window->InstanceKey = u"shell-test-"_s + QUuid::createUuid().toString();
        // With the question off, tests can close or destroy the window without an exit message
        // among the recorded ones. Tests of the exit question switch it on after this call.
        window->IsAskExit = false;
        dm->MyMainForm = window.get();
        return *window;
    }
    TfrmEINVMain &shownWindow()
    {
        makeWindow().show();
        return *window;
    }
    // Searches all actions below the window, hidden and disabled ones included, by part of their
    // text. One code can match several items, and callers that use first() rely on at least one
    // match.
    QList<QAction *> itemsWith(const QString &text)
    {
        QList<QAction *> items;
        for (QAction *action : window->findChildren<QAction *>())
            if (action->text().contains(text))
                items << action;
        return items;
    }
    // Marks a hidden menu with [h] and a visible but disabled one with [d]. A menu that is both
    // gets only [h], which is why the B2B menu changes from [d] to [h] once a personal menu hides
    // it.
    QStringList topCaptions()
    {
        QStringList captions;
        for (QMenu *menu : window->topMenus())
            captions << menu->title() + (menu->menuAction()->isVisible() ? u""_s : u" [h]"_s)
                    + (!menu->menuAction()->isVisible() || menu->menuAction()->isEnabled() ? u""_s
                                                                                           : u" [d]"_s);
        return captions;
    }
    void setParam(const QString &key, const QString &value) { dm->DoSetCMSKB(key, value, u"C"_s, QString()); }
    void addStoredQuery(const QString &table, const QString &item, const QString &select,
        const QString &where, const QString &returns)
    {
        // Doubles single quotes, since the stored conditions contain quotes themselves: SC003=''
        // is written as SC003='''' inside the literal and is stored in its first form.
        auto quote = [](QString text) -> QString { return u'\'' + text.replace(u'\'', u"''"_s) + u'\''; };
        dm->SysConnection.execute(
            u"INSERT INTO OpenWin (MainTable,ITEM,TYPE,SQLSelect,SQLWhere,SQLReturn) VALUES ("_s
            + quote(table) + u',' + quote(item) + u",'V',"_s + quote(select) + u',' + quote(where) + u','
            + quote(returns) + u')');
    }
    // The personal menu and the DRVSC menu are read through queries stored in OpenWin, so tests of
    // these menus call this before LoadMyMenu runs or the window is shown.
    void addMenuQueries()
    {
        addStoredQuery(u"DRVSC"_s, u"V01"_s, u"SELECT SC005,SC007 FROM ##DRVSC"_s, u"WHERE SC001=:SC001"_s,
            u"SC005,SC007"_s);
        // Unlike V01, this query also filters on SC003: a row with an empty SC003 fits any value,
        // otherwise it has to match the one given.
        addStoredQuery(u"DRVSC"_s, u"V03"_s, u"SELECT SC005,SC007 FROM ##DRVSC"_s,
            u"WHERE SC001=:SC001 AND (SC003='' OR SC003=:SC003)"_s, u"SC005,SC007"_s);
        // The columns are renamed to their SC counterparts, so rows of DRVSD and DRVSC can be read
        // by the same field names.
        addStoredQuery(u"DRVSD"_s, u"V01"_s,
            u"SELECT SD005 AS SC005,SD006 AS SC006,SD004 AS SC004 FROM ##DRVSD"_s,
            u"WHERE SD001=:SD001 AND SD002=:SD002"_s, u"SC005,SC006,SC004"_s);
    }

    std::unique_ptr<TfrmEINVMain> window;
    QStringList started;
    std::function<bool(const QString &, const QStringList &, QString &)> savedStart;
};

} // namespace

TEST_F(MainWindowTest, MenuBarAsDefined)
{
    shownWindow();
    // These are the states with no parameters stored: the personal menu is hidden for lack of
    // _LoadMyMenu, and B2B is disabled for lack of _B2B_EXCHANGE.
    EXPECT_EQ(topCaptions(),
        (QStringList { u"我的功能表 [h]"_s, u"檔案(&F)"_s, u"營業稅"_s, u"B2B交換 [d]"_s, u"營業稅申報"_s,
            u"單據"_s, u"發票/折讓列印"_s, u"報表 [h]"_s, u"視窗(&W)"_s, u"說明(&H)"_s }));
    // Four separate items carry this code. The dispatch test and the screen test below count on
    // the same number.
    EXPECT_EQ(itemsWith(u"(TAXPB115)"_s).size(), 4);
    ASSERT_EQ(itemsWith(u"(TAXPI94)"_s).size(), 2);
    EXPECT_TRUE(itemsWith(u"(TAXPI94)"_s).first()->text().endsWith(u"(TAXPI94) "_s)) << "trailing blank kept";
    EXPECT_EQ(itemsWith(u"TURNKEY資料查詢(TAXPQ80)"_s).first()->statusTip(), u"查狀態碼未回寫發票"_s);
    EXPECT_FALSE(itemsWith(u"(TAXPB97)"_s).first()->isEnabled());
    EXPECT_FALSE(itemsWith(u"銷貨單電子發票建立作業(COPPI80)[隱藏]"_s).first()->isVisible());
    EXPECT_EQ(window->findItem(u"mnuCallPRID"_s)->shortcut(), QKeySequence(u"Ctrl+Shift+F2"_s));
    EXPECT_EQ(window->findItem(u"FileExitItem"_s)->shortcut(), QKeySequence(Qt::Key_F12));
    QStringList window1;
    for (QAction *item : window->Window1->actions())
        window1 << item->text();
    EXPECT_EQ(window1,
        (QStringList { u"重疊顯示(&C.)"_s, u"水平併排"_s, u"垂直並排(&V)"_s, u"全部視窗縮到最小(&M)"_s,
            u"排列圖示(&A)"_s, u"(&L)關閉視窗"_s, QString(), u"由內部主機更新系統(UPDATE)"_s, u"放左半邊"_s,
            u"放右半邊"_s, u"放中間.寬度一半"_s }));
}

TEST_F(MainWindowTest, B2BMenuEnabledOnlyByExactlyY)
{
    const QList<std::pair<QString, bool>> cases { { u"Y"_s, true }, { u"y"_s, false }, { u"N"_s, false } };
    for (const auto &[value, enabled] : cases) {
        setParam(u"_B2B_EXCHANGE"_s, value);
        shownWindow();
        EXPECT_EQ(window->mnuB2B->menuAction()->isEnabled(), enabled)
            << "_B2B_EXCHANGE(" << value.toStdString() << ")";
        // Destroyed before the next round because makeWindow constructs the new window before it
        // releases the old one, so two would exist side by side for a moment.
        window.reset();
    }
}

TEST_F(MainWindowTest, MenuItemsOpenTheirFormClass)
{
    shownWindow();
    for (QAction *item : itemsWith(u"(TAXPB115)"_s))
        item->trigger();
    itemsWith(u"(TAXPI80)->格式代號23"_s).first()->trigger();
    // The code in the caption is not always the form that opens: the item for TAXPB01 opens
    // TfrmTAXPB02, while the window title keeps the item's own caption.
    itemsWith(u"進項憑證產生申報檔作業(TAXPB01)"_s).first()->trigger();
    EXPECT_EQ(TestJobForm::opened,
        (QStringList { u"TfrmTAXPB115"_s, u"TfrmTAXPB115"_s, u"TfrmTAXPB115"_s, u"TfrmTAXPB115"_s,
            u"TfrmTAXPI80"_s, u"TfrmTAXPB02"_s }));
    // Subwindows are listed in the order of their creation, so the last one belongs to the item
    // triggered last.
    QMdiSubWindow *last = window->mdiArea->subWindowList().last();
    EXPECT_EQ(last->widget()->windowTitle(), u"進項憑證產生申報檔作業(TAXPB01)"_s);
    EXPECT_TRUE(TestJobForm::mainVisibleAtShow);
}

TEST_F(MainWindowTest, CodesTypedOrUnknownOpenOnlyTheirForms)
{
    shownWindow();
    messages->presetInputs({ u"taxpr87"_s });
    window->DoCallPRID();
    // The code was typed in lower case, so this also shows that case is folded before the class
    // name is built.
    EXPECT_EQ(TestJobForm::opened, QStringList { u"TfrmTAXPR87"_s });
    messages->clear();
    // "(TAXPR87)" alone keeps the form's own caption.
    EXPECT_NE(window->mdiArea->subWindowList().last()->widget()->windowTitle(), u"(TAXPR87)"_s);

    // In each case no form opens and the result is false. A code is taken from the brackets even
    // when text follows them, as in "A0601(TAXPB90)[廢除功能]", which is reported as TAXPB90.
    const QList<std::pair<QString, bool>> cases {
        { u"(TAXPR86)"_s, false },
        { u"沒有代號"_s, false },
        { u"預存SQL匯出/匯入(UTYJB05)"_s, false },
        { u"收銀機台資料建立(POSPI09)"_s, false }, // a program of another executable
        { u"A0601(TAXPB90)[廢除功能]"_s, false },
    };
    for (const auto &[caption, result] : cases)
        EXPECT_EQ(window->MyShowChild(caption, false), result)
            << "MyShowChild(" << caption.toStdString() << ")";
    // The one entry is TAXPR87 from the prompt above; the five captions added nothing.
    EXPECT_EQ(TestJobForm::opened.size(), 1);
    // A code opens nothing without saying so only when there is no code.
    EXPECT_EQ(texts(),
        (QStringList { u"程式 TAXPR86 尚未提供!"_s, u"程式 UTYJB05 尚未提供!"_s, u"程式 POSPI09 尚未提供!"_s,
            u"程式 TAXPB90 尚未提供!"_s }));
    messages->clear();

    // For this customer code the item answers with a message and still counts as handled, so a
    // true result does not prove that a form was opened. With the usual code the same caption
    // opens TfrmTAXPI04.
    Glb->CustomID = u"TORWAND"_s;
    EXPECT_TRUE(window->MyShowChild(u"(TAXPI04)"_s, false));
    EXPECT_EQ(texts(), QStringList { u"請使用ERP"_s });
    Glb->CustomID = u"QN"_s;
    EXPECT_TRUE(window->MyShowChild(u"(TAXPI04)"_s, false));
    EXPECT_EQ(TestJobForm::opened.last(), u"TfrmTAXPI04"_s);
}

TEST_F(MainWindowTest, CalledProgramRunsBeforeTheWindowShowsThenCloses)
{
    dm->Arguments = { u"/A:DEMO,ADMIN,Secret"_s, u"/R:TAXPR87,EXECUTE"_s };
    TestJobForm::closeOnShow = true;
    // Starts as true, so the false expected below can only have been written by the form's own
    // show event.
    TestJobForm::mainVisibleAtShow = true;
    makeWindow();
    ASSERT_TRUE(window->FormCreate());
    EXPECT_EQ(TestJobForm::opened, QStringList { u"TfrmTAXPR87"_s });
    EXPECT_FALSE(TestJobForm::mainVisibleAtShow);
    EXPECT_EQ(dm->UserID(), u"ADMIN"_s);
    EXPECT_FALSE(window->IsAskExit);
    // FormCreate still succeeds for a called program; the window is ended afterwards by this timer
    // and not by the return value.
    EXPECT_TRUE(window->TimerClose->isActive());
}

TEST_F(MainWindowTest, CalledProgramOfTheParentProgramStays)
{
    // Differs from the call above in two ways: "/O:" is present and "/R:" has no EXECUTE.
    // FormCreate then opens nothing and starts no closing timer.
    dm->Arguments = { u"/A:DEMO,ADMIN,Secret"_s, u"/O:母公司"_s, u"/R:TAXPR87"_s };
    makeWindow();
    // makeWindow switched the question off, so it is switched on here to show that FormCreate
    // leaves it alone, unlike for a called program.
    window->IsAskExit = true;
    ASSERT_TRUE(window->FormCreate());
    EXPECT_TRUE(TestJobForm::opened.isEmpty());
    EXPECT_TRUE(window->IsAskExit);
    EXPECT_FALSE(window->TimerClose->isActive());
}

TEST_F(MainWindowTest, WrongPasswordOnTheCommandLineEndsTheProgram)
{
    dm->Arguments = { u"/A:DEMO,ADMIN,wrong"_s };
    makeWindow();
    // A false result and a cleared Running go together: the login failed and the program is not to
    // go on.
    EXPECT_FALSE(window->FormCreate());
    EXPECT_FALSE(window->Running);
}

// A user disabled from WA012 on is refused by every start-up login: "/A:", a
// dispatcher call ("/B:", with the dispatcher's login) and the dispatcher's own login.
TEST_F(MainWindowTest, DisabledUserGetsInByNoLoginPath)
{
    // Fixes today as 2026-12-15 for the WA012 comparison. The values 20261214 and 20261215 are
    // refused and 20261216 is let in, so the date itself already counts as disabled.
    plat::ScopedFixedClock clock(QDateTime(QDate(2026, 12, 15), QTime(10, 0)));
    dm->SysConnection.execute(
        u"INSERT INTO SYSUser (UserID,UserName,Password) VALUES ('U01','一號','pw1')"_s);
    // The dispatcher's own login has no arguments to take a company or user from, so the company
    // is put in the program's ini file and the user in the stored credential.
    WriteProgramIni(u"Client"_s, u"DBName"_s, u"DEMO"_s);
    WriteProgramIni(u"Client"_s, u"CompanyID"_s, u"DEMO"_s);
    QString error;
    ASSERT_TRUE(SaveDispatcherCredential(u"U01"_s, u"pw1"_s, error)) << error.toStdString();
    struct Path {
        const char *name;
        QStringList arguments;
        bool dispatcherAutoLogin;
    };
    // The "/B:" path leaves the password in "/A:" empty and depends on the stored credential,
    // whereas the first path brings its own password.
    const Path paths[] = {
        { "/A:", { u"/A:DEMO,U01,pw1"_s }, false },
        { "/B:", { u"/A:DEMO,U01,"_s, u"/R:TAXPR87,EXECUTE"_s, u"/B:DISPATCHER,KA001=20261215,KA002=0930"_s },
            false },
        { "dispatcher", {}, true },
    };
    for (const Path &path : paths) {
        for (const auto &[wa012, refused] :
            { std::pair { u"20261214"_s, true }, { u"20261215"_s, true }, { u"20261216"_s, false } }) {
            SCOPED_TRACE(std::string(path.name) + ' ' + wa012.toStdString());
            dm->SysConnection.execute(u"UPDATE SYSUser SET WA012='"_s + wa012 + u"' WHERE UserID='U01'"_s);
            messages->clear();
            TestJobForm::opened.clear();
            // An accepted "/B:" call opens TAXPR87, which has to close itself as a called program
            // would. A refused one must open nothing.
            TestJobForm::closeOnShow = true;
            Glb->DispatcherAutoLogin = path.dispatcherAutoLogin;
            dm->Arguments = path.arguments;
            // Without this the fixture's ADMIN, or the user of the round before, would still be
            // set and could be mistaken for the result of this login.
            dm->FUserID.clear();
            makeWindow();
            EXPECT_EQ(window->FormCreate(), !refused);
            EXPECT_EQ(window->Running, !refused);
            if (refused) {
                EXPECT_EQ(texts(), QStringList { u"此帳號已停用(停用日期:"_s + wa012 + u"),無法登入!"_s });
                EXPECT_TRUE(TestJobForm::opened.isEmpty());
            } else {
                EXPECT_EQ(dm->UserID(), u"U01"_s) << texts().join(u'|').toStdString();
            }
            window.reset();
        }
    }
    // The flag is global and would make a later test's FormCreate log in as the dispatcher.
    Glb->DispatcherAutoLogin = false;
}

TEST_F(MainWindowTest, BatchCallReadsItsQueueRow)
{
    // KA001 and KA002 are the key that "/B:" names. KA014 comes back as the call's default value,
    // and the output name is joined from the key and the program: 20240105-0930-TAXPQ80.PDF.
    dm->SysConnection.execute(u"INSERT INTO SYSKA (KA001,KA002,KA003,KA004,KA006,KA014) "
                              u"VALUES ('20240105','0930','DEMO','TAXPQ80',0,'<BatchOption/>')"_s);
    makeWindow();
    bool automatic = false;
    TLoginValues values;
    dm->Arguments
        = { u"/A:DEMO,ADMIN,Secret"_s, u"/R:TAXPQ80"_s, u"/B:DISPATCHER,KA001=20240105,KA002=0930"_s };
    window->AutoRunBeforeLogin(automatic, values);
    EXPECT_TRUE(automatic);
    EXPECT_EQ(CallWork->defaultValue, u"<BatchOption/>"_s);
    EXPECT_EQ(CallWork->returnValue, u"20240105-0930-TAXPQ80.PDF"_s);
    // With a name other than DISPATCHER the row is not used, although its key is the same. The
    // three parts of the file name stay empty and leave "--.PDF", so the program in it does not
    // come from "/R:".
    dm->Arguments = { u"/A:DEMO,ADMIN,Secret"_s, u"/R:TAXPQ80"_s, u"/B:OTHER,KA001=20240105,KA002=0930"_s };
    window->AutoRunBeforeLogin(automatic, values);
    EXPECT_EQ(CallWork->defaultValue, QString());
    EXPECT_EQ(CallWork->returnValue, u"--.PDF"_s);
}

TEST_F(MainWindowTest, ExitAsksWithTheCountdown)
{
    shownWindow();
    itemsWith(u"(TAXPB115)"_s).first()->trigger();
    window->IsAskExit = true;
    // Without a screen the countdown choice is asked as numbered items; no number cancels.
    messages->presetInputs({ u"x"_s });
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    ASSERT_EQ(messages->recorded().size(), 1);
    EXPECT_EQ(messages->recorded().first().request.caption, u"倒數10秒自動離開"_s);
    EXPECT_EQ(messages->recorded().first().request.text, u"1. 是否離開系統?按[取消]不離開"_s);
    // The code EXIT asks the same question; OK closes the children and the window.
    EXPECT_FALSE(window->MyShowChild(u"(EXIT)"_s, false));
    // Two messages in all: the one cancelled above and the one asked by the code. The dispatch
    // returns false even though the window closed, because EXIT opens no form.
    EXPECT_EQ(messages->recorded().size(), 2);
    EXPECT_FALSE(window->isVisible());
    // Closed subwindows are only marked for deletion, so they stay in the list until these events
    // are sent.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window->mdiArea->subWindowList().isEmpty());
}

// A window that keeps itself open on closing (取消 to giving up its edit) keeps the
// program open after the exit question; a program told to end (a termination signal)
// asks nothing and closes.
TEST_F(MainWindowTest, AWindowKeptOpenKeepsTheProgramButASignalClosesItWithoutAsking)
{
    // Stands for a form with an unfinished edit: it ignores every close request, whoever sends it.
    class KeepsItself : public QWidget {
    protected:
        void closeEvent(QCloseEvent *event) override { event->ignore(); }
    };
    shownWindow();
    window->mdiArea->addSubWindow(new KeepsItself)->show();
    window->IsAskExit = true;
    // The question is asked and accepted here, as the single recorded message shows; it is the
    // child's refusal that keeps the window open.
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    ASSERT_EQ(messages->recorded().size(), 1);
    EXPECT_EQ(messages->recorded().first().request.caption, u"倒數10秒自動離開"_s);
    plat::noteTerminationSignal(SIGTERM);
    // The noted signal belongs to the process, not to the window. Left set, it would let the
    // windows of later tests close without their question.
    const auto forgotten = qScopeGuard([] { plat::noteTerminationSignal(0); });
    // The child still refuses to close, but once a signal is noted this no longer holds the window
    // back, and the message count stays at one.
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(messages->recorded().size(), 1);
}

TEST_F(MainWindowTest, PersonalMenuFromDRVSD)
{
    addMenuQueries();
    // SD005 is an outline: CR LF ends a line and the number of tabs gives its depth. "我的" is the
    // root, "常用" and "日報(TAXPR81)" are at depth one, and the TAXPB115 line at depth two goes under
    // "常用". SD006 lists the menus to hide, separated by semicolons; a name that fits no menu is
    // passed over.
    dm->SysConnection.execute(u"INSERT INTO DRVSD (SD001,SD002,SD005,SD006) VALUES ('ADMIN','VAZEDADAZOV2',"
                              u"'我的'+CHAR(13)+CHAR(10)+CHAR(9)+'常用'+CHAR(13)+CHAR(10)+CHAR(9)+CHAR(9)"
                              u"+'銷退單產生折讓單(TAXPB115)'+CHAR(13)+CHAR(10)+CHAR(9)+'日報(TAXPR81)',"
                              u"'mnuEINV;mnuB2B;mnuNothing')"_s);
    setParam(u"_LoadMyMenu"_s, u"Y"_s);
    shownWindow();
    EXPECT_EQ(topCaptions(),
        (QStringList { u"我的功能表"_s, u"檔案(&F)"_s, u"營業稅 [h]"_s, u"B2B交換 [h]"_s, u"營業稅申報"_s,
            u"單據"_s, u"發票/折讓列印"_s, u"報表 [h]"_s, u"視窗(&W)"_s, u"說明(&H)"_s }));
    const QList<QAction *> items = window->mnuMyMenu->actions();
    // The root line does not become an item, so only the two lines at depth one are counted: a
    // submenu and a plain item.
    ASSERT_EQ(items.size(), 2);
    ASSERT_NE(items[0]->menu(), nullptr);
    EXPECT_EQ(items[0]->text(), u"常用"_s);
    items[0]->menu()->actions().first()->trigger();
    items[1]->trigger();
    EXPECT_EQ(TestJobForm::opened, (QStringList { u"TfrmTAXPB115"_s, u"TfrmTAXPR81"_s }));
}

TEST_F(MainWindowTest, PersonalMenuOfBlanksHidesMenusOnly)
{
    addMenuQueries();
    dm->SysConnection.execute(
        u"INSERT INTO DRVSD (SD001,SD002,SD005,SD006) VALUES ('ADMIN','VAZEDADAZOV2','   ','mnuPKG007')"_s);
    setParam(u"_LoadMyMenu"_s, u"Y"_s);
    shownWindow();
    // A text of blanks counts as no menu, so the personal menu stays hidden, yet the list in SD006
    // is still applied.
    EXPECT_FALSE(window->mnuMyMenu->menuAction()->isVisible());
    EXPECT_FALSE(window->mnuPKG007->menuAction()->isVisible());
}

TEST_F(MainWindowTest, MenuOfDRVSCReplacesTheMenuBar)
{
    addMenuQueries();
    dm->SysConnection.execute(
        u"INSERT INTO DRVSC (SC001,SC003,SC005,SC007) VALUES ('M01','',"
        u"'根'+CHAR(13)+CHAR(10)+CHAR(9)+'查詢(TAXPQ80)'+CHAR(13)+CHAR(10)+CHAR(9)+'日報(TAXPR81)','Y')"_s);
    makeWindow();
    // The window need not be shown: the visibility checked below is the flag of each menu's
    // action, which does not depend on the window being on screen.
    window->LoadMyMenu(u"VAZEDADAZOV2"_s, u"ADMIN"_s, u"M01"_s);
    QStringList visible;
    for (QMenu *menu : window->topMenus())
        if (menu->menuAction()->isVisible())
            visible << menu->objectName() + u':' + menu->title() + u'>' + menu->actions().first()->text();
    // Each line at depth one becomes a menu of its own, named mnuUser1, mnuUser2 and so on, and
    // repeats itself as its first item. Two other menus stay visible behind them.
    EXPECT_EQ(visible.size(), 4);
    EXPECT_EQ(visible.mid(0, 2),
        (QStringList {
            u"mnuUser1:查詢(TAXPQ80)>查詢(TAXPQ80)"_s, u"mnuUser2:日報(TAXPR81)>日報(TAXPR81)"_s }));

    window->LoadMyMenu(u"VAZEDADAZOV2"_s, u"ADMIN"_s, u"M09"_s);
    EXPECT_EQ(texts(), QStringList { u"M09:此功能表設定不存在."_s });
}

TEST_F(MainWindowTest, AutorunOpensEachCode)
{
    // The key ends with the program's name and the value is a comma-separated list of codes,
    // opened in the order given when the window is shown.
    setParam(u"_AUTORUN_VAZEDADAZOV2"_s, u"TAXPQ87,TAXPR81"_s);
    shownWindow();
    EXPECT_EQ(TestJobForm::opened, (QStringList { u"TfrmTAXPQ87"_s, u"TfrmTAXPR81"_s }));
}

TEST_F(MainWindowTest, EnglishCaptionsOnlyForLanguageTwo)
{
    // Language 3 is tried as well to show that English is tied to the value 2 and is not the
    // fallback for every other language.
    for (int language : { 3, 2 }) {
        Glb->LanguageID = language;
        shownWindow();
        const QString expected = language == 2 ? u"User Manual"_s : u"操作說明"_s;
        EXPECT_EQ(window->findItem(u"mnuDoc"_s)->text(), expected) << "SetLanguage(" << language << ")";
        EXPECT_EQ(window->findItem(u"mnuEnglish"_s)->isChecked(), language == 2);
        window.reset();
    }
}

using HelpAddressShell = qntest::OpenedAddresses;

TEST_F(MainWindowTest, HelpOpensOnlyAnAddressThatIsSet)
{
    // Records each address instead of handing it to the desktop, so no browser starts during the
    // test.
    auto shell = std::make_shared<HelpAddressShell>();
    const auto previous = plat::installShellService(shell);
    // Points the settings to a file of this test's own, so that no value from elsewhere can supply
    // an address and spoil the check that nothing is set.
    plat::settings::setFile(root.path() + u"/help-settings.ini"_s);
    // Both replacements act on the whole process, so they are undone on every way out, including a
    // failed ASSERT.
    const auto restore = qScopeGuard([&previous] {
        plat::installShellService(previous);
        plat::settings::setFile(QString());
    });
    shownWindow();
    // Nothing set: no address of the program's own, the item says where to set one.
    messages->clear();
    window->mnuDocClick();
    EXPECT_EQ(shell->opened, QStringList());
    ASSERT_EQ(texts().size(), 1);
    EXPECT_TRUE(texts().first().contains(u"_DOC_URI"_s)) << texts().first().toStdString();
    EXPECT_TRUE(texts().first().contains(u"CMSKI01"_s)) << texts().first().toStdString();
    // The maker's setting, then the site parameter before it.
    plat::settings::write(u"QN"_s, u"CustomerDocumentUrl"_s, u"https://docs.maker.test/"_s);
    window->mnuDocClick();
    setParam(u"_DOC_URI"_s, u"https://site.test/help.html"_s);
    window->mnuDocClick();
    // The setting is a base address to which "QN/index.html" is added, while the site parameter is
    // opened exactly as stored. The setting is still present at the last click, which shows that
    // the parameter wins.
    EXPECT_EQ(shell->opened,
        (QStringList { u"https://docs.maker.test/QN/index.html"_s, u"https://site.test/help.html"_s }));
}

TEST_F(MainWindowTest, RegistrationToolReplacesOnlyItsOwnRows)
{
    // Three starting points: an own program registered with another type and file, a plug-in of
    // another system, and an own program that already has type 4 but no file.
    dm->SysConnection.execute(u"INSERT INTO ADMSA (SA001,SA002,SA003,SA004) VALUES "
                              u"('TAXPB97','TAX','1','OLD.DLL'),('ACRPB01','ACR','1','PLUGIN.DLL'),"
                              u"('TAXPB82','TAX','4','')"_s);
    QString error;
    // Has to come before the tool is used, because with no password set it would stay closed and
    // even the wrong entry would not be judged.
    ASSERT_TRUE(plat::settings::setSecret(u"AdminPassword"_s, u"Tools-1"_s, error));
    shownWindow();
    messages->presetInputs({ u"wrong"_s });
    window->mnuADMSAClick();
    EXPECT_EQ(texts().last(), u"錯誤"_s);
    messages->presetInputs({ TMainForm::AdminPassword() });
    window->mnuADMSAClick();
    // Gives "SA003/SA004" of the first row, or an empty string when there is none. The two cannot
    // be confused, since an existing row always yields at least the slash.
    auto row = [&](const QString &code) {
        const auto rows
            = dm->SysConnection.select(u"SELECT SA003,SA004 FROM ADMSA WHERE SA001='"_s + code + u"'"_s).rows;
        return rows.isEmpty() ? QString() : rows[0][0].toString() + u'/' + rows[0][1].toString();
    };
    EXPECT_EQ(row(u"TAXPB97"_s), u"4/"_s + Glb->ExeFile);
    EXPECT_EQ(row(u"TAXPB82"_s), u"4/"_s + Glb->ExeFile);
    EXPECT_EQ(row(u"ACRPB01"_s), u"1/PLUGIN.DLL"_s) << "another program's plug-in stays";
    EXPECT_EQ(row(u"TAXPQ80"_s), QString()) << "queries are not registered";
    // The run also leaves a list with one line per code and what was done to it: TAXPB97, which
    // had another type, appears as INSERT, and TAXPB82, which already had type 4, as EDIT.
    QFile list(Glb->InstallPath + u"MyData/VAZEDADAZOV2.CSV"_s);
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(list.readAll());
    EXPECT_TRUE(text.contains(u"TAXPB97,INSERT\r\n"_s));
    EXPECT_TRUE(text.contains(u"TAXPB82,EDIT\r\n"_s));
}

// No administrator password is built in: until the site sets one every administrator
// tool says so and stays closed, an empty entry included.
TEST_F(MainWindowTest, AdministratorToolsAreOffUntilTheSiteSetsTheirPassword)
{
    shownWindow();
    int prompts = 0;
    // This prompt would accept anything, so the tools can only be stopped by a check made before
    // it is called; the counter proves that it was not reached.
    window->askPassword = [&](const QString &, const QString &, int) {
        ++prompts;
        return true;
    };
    // Stands in for the selection list with one chosen row. Its code is in lower case and still
    // has to open TfrmTAXPB115.
    window->chooseProgram = [](QVariant &rows) {
        rows = QVariantList { QVariantList { 2, u"銷退單"_s, u"taxpb115"_s } };
        return true;
    };
    // An empty entry would equal an unset password if the two were simply compared.
    messages->presetInputs({ QString() });
    window->doQueryADMMB();
    window->mnuADMSAClick();
    window->mnuUserIDClick();
    EXPECT_EQ(prompts, 0);
    EXPECT_EQ(TestJobForm::opened, QStringList());
    EXPECT_EQ(dm->SysConnection.select(u"SELECT COUNT(*) FROM ADMSA"_s).rows.value(0).value(0).toInt(), 0)
        << "nothing registered";
    const QStringList shown = texts();
    ASSERT_EQ(shown.size(), 3) << shown.join(u'|').toStdString();
    for (const QString &text : shown)
        EXPECT_TRUE(text.startsWith(u"系統管理員密碼未設定"_s) && text.contains(u"Secrets/AdminPassword"_s))
            << text.toStdString();
    EXPECT_TRUE(window->isVisible()) << "the user switch does not end the program";
    // The "-" is the default passed in, so getting it back means that no such parameter was
    // stored.
    EXPECT_EQ(dm->DoGetCMSKB(u"_UPDATE_PASSWORD"_s, u"-"_s, u"C"_s, QString()), u"-"_s)
        << "no update password is registered while none is set";

    QString error;
    ASSERT_TRUE(plat::settings::setSecret(u"AdminPassword"_s, u"Tools-1"_s, error));
    messages->clear();
    window->doQueryADMMB();
    // The same window now lets the tool run, so the password is looked up at each use and not once
    // at start-up.
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(TestJobForm::opened, QStringList { u"TfrmTAXPB115"_s });
}

// The online update takes the site parameter, else the settings value; with
// neither it is off and says how to set one.
TEST_F(MainWindowTest, OnlineUpdateNeedsTheSitesPassword)
{
    shownWindow();
    QStringList passwords;
    const auto saved = shellHooks().onlineUpdate;
    // Captures the password of each request and returns false, so no update takes place. The hook
    // is shared by the program and refers to this test's locals, so the saved one is put back at
    // the end.
    shellHooks().onlineUpdate = [&](QWidget *, const TOnlineUpdateRequest &request) {
        passwords << request.password;
        return false;
    };
    window->DoUpdateZUZuri();
    EXPECT_EQ(passwords, QStringList());
    ASSERT_EQ(texts().size(), 1);
    EXPECT_TRUE(texts().first().startsWith(u"線上更新密碼未設定"_s)) << texts().first().toStdString();

    QString error;
    ASSERT_TRUE(plat::settings::setSecret(u"UpdatePassword"_s, u"from-settings"_s, error));
    window->DoUpdateZUZuri();
    // The settings value is still there, so the second password recorded below shows that the site
    // parameter comes first.
    setParam(u"_UPDATE_PASSWORD"_s, u"from-site"_s);
    window->DoUpdateZUZuri();
    shellHooks().onlineUpdate = saved;
    EXPECT_EQ(passwords, (QStringList { u"from-settings"_s, u"from-site"_s }));
}

TEST_F(MainWindowTest, AdministratorPromptNeverShowsAPassword)
{
    QString error;
    ASSERT_TRUE(plat::settings::setSecret(u"AdminPassword"_s, u"Tools-1"_s, error));
    shownWindow();
    QStringList captions;
    // Records what the user would see, the caption and the number of tries, and accepts. The exact
    // caption expected below leaves no room for the password.
    window->askPassword = [&](const QString &caption, const QString &, int tries) {
        captions << caption + u'/' + QString::number(tries);
        return true;
    };
    window->chooseProgram = [](QVariant &rows) {
        rows = QVariantList { QVariantList { 2, u"銷退單"_s, u"taxpb115"_s } };
        return true;
    };
    window->doQueryADMMB();
    EXPECT_EQ(captions, QStringList { u"管理員測試用/3"_s });
    EXPECT_EQ(TestJobForm::opened, QStringList { u"TfrmTAXPB115"_s });
    for (QAction *item : window->findChildren<QAction *>())
        EXPECT_FALSE(item->text().contains(u"Tools-1"_s)) << item->text().toStdString();
}

TEST_F(MainWindowTest, SiblingProgramsAndRestartGoThroughTheProcessLayer)
{
    shownWindow();
    dm->UserPassword = u"Secret"_s;
    window->RunBinEXE(u"QN_MAN.EXE"_s);
    EXPECT_EQ(texts(), QStringList { u"找不到:"_s + Glb->ExePath + u"QN_MAN.EXE"_s });
    // An empty file is enough, because only its presence is checked and the start itself goes to
    // the recorder set in SetUp.
    QFile sibling(Glb->ExePath + u"QN_MAN.EXE"_s);
    ASSERT_TRUE(sibling.open(QIODevice::WriteOnly));
    sibling.close();
    window->findItem(u"mnuQNMAN"_s)->trigger();
    EXPECT_EQ(started, QStringList { Glb->ExePath + u"QN_MAN.EXE /A:DEMO,ADMIN,Secret"_s });
    // The password is handed on in the arguments, but must not turn up in a message, such as the
    // one above naming the program that was not found.
    for (const plat::RecordedMessage &m : messages->recorded())
        EXPECT_FALSE(m.request.text.contains(u"Secret"_s));
    // With the question switched on, an ordinary close would record a second message. The count of
    // one below is still the message about the file.
    window->IsAskExit = true;
    window->DoRestart();
    EXPECT_FALSE(window->isVisible()) << "restart closes without asking";
    EXPECT_EQ(messages->recorded().size(), 1);
}

TEST_F(MainWindowTest, ScreenTestOpensAndClosesEveryProgramItem)
{
    shownWindow();
    messages->presetAnswers({ plat::mrCancel });
    window->DoUnitTest();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window->mdiArea->subWindowList().isEmpty()) << "every opened form is closed again";
    EXPECT_TRUE(window->isVisible());
    const QString memo = texts().last();
    EXPECT_TRUE(memo.startsWith(u"正確FORM:"_s)) << memo.toStdString();
    // The report lists every item tried and not every form class, so the four items that share
    // this code each have an entry.
    EXPECT_EQ(memo.count(u"(TAXPB115)"_s), 4);
    EXPECT_TRUE(started.isEmpty()) << "no outside program is started";
}

// Nobody answers at the screen of a called program, of the dispatcher (started under its
// "_SCH" name) or of a program whose boxes nobody sees; a user's own session at a screen
// is answered.
TEST_F(MainWindowTest, UnattendedAreTheCalledTheDispatcherAndTheScreenless)
{
    // Behaves like the headless service except that it claims a screen, which is the only thing
    // that differs between the cases with and without one.
    class OnScreen : public plat::HeadlessMessageService {
    public:
        bool interactive() const override { return true; }
    };
    TfrmEINVMain &w = makeWindow();
    const QString exe = Glb->ExeFile;
    const auto restored = qScopeGuard([exe] { Glb->ExeFile = exe; });
    // Any one of the three conditions is enough to make the run unattended; only the first row,
    // with a screen and neither of the others, is answered by a user.
    const struct {
        const char *name;
        bool called, dispatcher, screen, unattended;
    } cases[] = {
        { "a user at a screen", false, false, true, false },
        { "a called program", true, false, true, true },
        { "the dispatcher", false, true, true, true },
        { "no screen", false, false, false, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The service is replaced for a single case, and the one returned here is put back at the
        // end of the round so that the fixture's recorder stays in place.
        auto saved = plat::installMessageService(c.screen
                ? std::shared_ptr<plat::MessageService>(std::make_shared<OnScreen>())
                : std::make_shared<plat::HeadlessMessageService>());
        w.IsCalledRun = c.called;
        // The dispatcher is recognised by the ending of its program name, so the name is built
        // anew from the saved original each time and the suffix cannot pile up.
        Glb->ExeFile = exe + (c.dispatcher ? u"_SCH"_s : QString());
        EXPECT_EQ(w.RunsUnattended(), c.unattended);
        plat::installMessageService(saved);
    }
    w.IsCalledRun = false;
}
