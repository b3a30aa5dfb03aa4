/*
 * Carries the main window that the program's forms live in: status bar, menus, login, start checks
 * and exit. FormCreate prepares the window, MainLogin reads the command line and signs in, and the
 * first show event runs FormShow once, which looks for another running copy. Menu clicks pass
 * through guarded() to MyShowChild, which derived windows override to open forms by program code.
 * Running, IsAskExit and ExitCode carry the outcome between these stages: a start that ends early
 * clears the first two, so closing asks nothing.
 */
#include "shell/MdiParent.h"

#include "controls/WidgetServices.h"
#include "core/CallWork.h"
#include "core/Global.h"
#include "core/Messages.h"
#include "core/TextUtils.h"
#include "data/Login.h"
#include "data/dmBase.h"
#include "forms/FormRegistry.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/MessageService.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/SettingsStore.h"
#include "platform/TerminationSignals.h"
#include "platform/TrimText.h"
#include "shell/DispatcherLists.h"
#include "shell/FormServices.h"
#include "shell/ProgramCodes.h"
#include "shell/ShellHooks.h"
#include "shell/SingleInstance.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <cstdio>

using namespace Qt::StringLiterals;

// A replaceable static function: the programs started from this window go through it, so one
// assignment redirects them all.
std::function<bool(const QString &, const QStringList &, QString &)> TfrmMdiParient::startProgram
    = plat::startDetached;

namespace {

bool confirm(const QString &text)
{
    plat::MessageRequest request;
    request.type = plat::DialogType::Confirmation;
    request.text = text;
    request.buttons = { plat::mrOk, plat::mrCancel };
    // Only mrOk agrees; every other answer counts as a refusal.
    return plat::messages().show(request) == plat::mrOk;
}

// The first row's values of a stored query (from 1), empty when it has no row.
QStringList firstRow(const QVariant &rows)
{
    // Entry 0 of the list is not a data row, and entry 0 of each row is not a value, so both are
    // skipped. A list {head, {x, "a", "b"}} gives {"a", "b"}, and callers then read "a" as
    // value(0). Fewer than two entries means no row.
    const QVariantList list = rows.toList();
    if (list.size() < 2)
        return {};
    QStringList values;
    const QVariantList row = list.at(1).toList();
    for (qsizetype i = 1; i < row.size(); ++i)
        values.append(row.at(i).toString());
    return values;
}

} // namespace

TfrmMdiParient::TfrmMdiParient(QWidget *parent, TdmBase *xDm) : QMainWindow(parent), dm(xDm ? xDm : dmMIS)
{
    setObjectName(u"frmMdiParient"_s);
    setFont(QFont(u"細明體"_s));
    mdiArea = new QMdiArea(this);
    mdiArea->setObjectName(u"MDIClient"_s);
    setCentralWidget(mdiArea);

    // Only panel 0 gets a stretch factor, so it takes the spare width. Panels 1, 3 and 5 hold
    // fixed labels, and ShowMainCaption writes their values into panels 2, 4 and 6.
    const int widths[] = { 200, 50, 100, 50, 70, 60, 100, 50, 50 };
    for (int i = 0; i < 9; ++i) {
        auto *panel = new QLabel(this);
        panel->setObjectName(u"StatusPanel"_s + QString::number(i));
        panel->setMinimumWidth(widths[i]);
        statusBar()->addWidget(panel, i == 0 ? 1 : 0);
        StatusPanels.append(panel);
    }
    StatusPanels[1]->setText(u"資料庫"_s);
    StatusPanels[3]->setText(u"登入者"_s);
    StatusPanels[5]->setText(u"登入時間"_s);

    // Closes the window from the event loop, 5 ms after it is started, for callers that must not
    // call close() inside the event they are handling.
    TimerClose = new QTimer(this);
    TimerClose->setObjectName(u"TimerClose"_s);
    TimerClose->setInterval(5);
    TimerClose->setSingleShot(true);
    connect(TimerClose, &QTimer::timeout, this, &QWidget::close);

    mnuMyMenu = addTopMenu(u"mnuMyMenu"_s, u"我的功能表"_s);
    // Stays hidden until LoadMyMenu or LoadMyTreeView has a user menu to offer.
    mnuMyMenu->menuAction()->setVisible(false);
    File1 = addTopMenu(u"File1"_s, u"檔案(&F)"_s);
    Window1 = addTopMenu(u"Window1"_s, u"視窗(&W)"_s);
    Help1 = addTopMenu(u"Help1"_s, u"說明(&H)"_s);
    connect(Window1, &QMenu::aboutToShow, this, &TfrmMdiParient::fillWindowList);

    // The key joins the application name with the installation folder, and CheckReExecute uses it
    // to find another running copy. Glb may be null here, which leaves the folder part empty.
    InstanceKey = SingleInstance::InstallationKey(
        QCoreApplication::applicationName(), Glb ? plat::paths::toLocal(Glb->InstallPath) : QString());
    // formShell is shared by all data modules, and the window constructed last takes it over. The
    // destructor therefore checks ownership before clearing it.
    TdmBase::formShell = std::make_shared<ShellFormServices>(this);
}

TfrmMdiParient::~TfrmMdiParient()
{
    // Releases the services only if they still belong to this window; a newer main window's
    // services must survive the destruction of an older one.
    if (auto *services = dynamic_cast<ShellFormServices *>(TdmBase::formShell.get());
        services && services->mainWindow() == this)
        TdmBase::formShell.reset();
    if (dm && dm->MyMainForm == this)
        dm->MyMainForm = nullptr;
}

// ----- creation, login and first showing

bool TfrmMdiParient::FormCreate()
{
    QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen)
        setGeometry(MainWindowGeometry(screen->geometry().width(), screen->availableGeometry().height()));
    MyBeforeFormCreate();
    IsCheckReExecute = true;
    IsAskExit = true;
    return true;
}

// Reads the command line into CallWork and xValues before any login. False ends the start, and
// MainLogin then passes on the ExitCode held at that moment. xAuto is only ever switched on here,
// so an automatic login asked for by the caller stays in force.
bool TfrmMdiParient::AutoRunBeforeLogin(bool &xAuto, TLoginValues &xValues)
{
    const TCommandLineResult read = ReadCommandLine(dm->Arguments, *CallWork, xValues);
    if (read.showHelp) {
        ShowCommandLineHelp();
        ExitCode = 0;
        return false;
    }
    // Refuses an unknown program before the login, so the user is not asked to sign in for
    // something that cannot open. The check is skipped when the owner is 母公司.
    if (!CallWork->prId.isEmpty() && CallWork->ownerPrId != u"母公司" && !ProgramBuilt(CallWork->prId)) {
        plat::showText(NotBuiltText(CallWork->prId), plat::DialogType::Error);
        return false;
    }
    if (read.automatic)
        xAuto = true;
    if (!read.lookUpQueue)
        return true;
    // Must run before the query, which uses the two Glb keys passed here as its first parameters.
    DispatcherJobKey(CallWork->ownerPrId, CallWork->batchMessage, Glb->FSYSKA001, Glb->FSYSKA002);
    dm->JustDoSQL(&dm->qrySys,
        u"SELECT * FROM SYSKA WHERE KA001=:KA001 AND KA002=:KA002 AND KA003=:KA003 AND KA004=:KA004 "_s,
        QVariantList { Glb->FSYSKA001, Glb->FSYSKA002, xValues.dbName, CallWork->prId }, 0, true, true);
    const bool found = dm->qrySys.active() && !dm->qrySys.isEmpty();
    // Gives an empty string when the job row was not found, so a missing row does not lead to
    // reading fields of an empty query. It reads qrySys directly, which is why the query is closed
    // only after the last use.
    auto column
        = [&](const QString &name) { return found ? dm->qrySys.fieldByName(name).asString() : QString(); };
    CallWork->defaultValue = column(u"KA014"_s);
    // The result name is built from three key columns: KA001 "A", KA002 "1" and KA004 "P" give
    // "A-1-P.PDF".
    CallWork->returnValue
        = column(u"KA001"_s) + u'-' + column(u"KA002"_s) + u'-' + column(u"KA004"_s) + u".PDF"_s;
    dm->qrySys.close();
    return true;
}

bool TfrmMdiParient::ProgramBuilt(const QString &xCode)
{
    // The codes the main form serves itself, without a form class.
    static const QStringList own { u"FILEAGE"_s, u"CHANGE_UDL"_s, u"QNUPDATE"_s, u"CALLPRID"_s, u"EXIT"_s,
        u"RESTART"_s, u"ZUZURI"_s, u"SHORTCUT"_s, u"TEAMVIEWER"_s, u"UPDATE"_s, u"VNC"_s };
    // The parentheses let ProgramCodeOf read a bare code in the same way as a menu caption.
    const QString code = ProgramCodeOf(u'(' + xCode + u')');
    if (own.contains(code))
        return true;
    const QString className = ProgramFormClass(code);
    return !className.isEmpty() && FormRegistry::contains(className);
}

// Returns false every time, so MainLogin can record the exit code and refuse the start in one
// return statement.
bool TfrmMdiParient::endStart(int xExitCode)
{
    ExitCode = xExitCode;
    Running = false;
    IsAskExit = false;
    return false;
}

bool TfrmMdiParient::MainLogin(bool xAuto)
{
    TLoginValues values;
    if (!AutoRunBeforeLogin(xAuto, values))
        return endStart(ExitCode);
    // The copy is taken before a handed-down password or stored credential is filled in below, so
    // LoginValues does not hold those.
    LoginValues = values;
    // No password comes on a command line: another run of this program hands it
    // down; the unattended dispatcher and the programs it starts ("/A:db,user,")
    // log in with the credential kept for it.
    if (values.password.isEmpty())
        values.password = HandedDownPassword();
    if (xAuto && values.password.isEmpty()) {
        QString user, password, error;
        if (!ReadDispatcherCredential(user, password, error)) {
            plat::showText(error);
        } else if (values.userId.isEmpty() || values.userId.compare(user, Qt::CaseInsensitive) == 0) {
            values.userId = user;
            values.password = password;
        }
    }
    QString database = values.dbName, user = values.userId, company = values.companyId;
    try {
        if (!ShowLoginForm(
                database, user, company, Glb->ShowLoginMenu, xAuto, &dm->SysConnection, values.password))
            return endStart(1);
        // A company that cannot be opened (reported) ends the start here.
        if (!dm->DoSetDBName(database))
            return endStart(1);
        // User and company are set only after the database has been opened, and AfterLogin comes
        // last because it reads site parameters through the data module.
        dm->DoSetUserID(user);
        dm->DoSetCompanyID(company);
        AfterLogin();
    } catch (const plat::Abort &) {
        // The data module ended the program; its message was shown.
        return endStart(1);
    } catch (...) {
        plat::showText(plat::currentErrorText(), plat::DialogType::Error);
        return endStart(1);
    }
    // Reached only after a complete login, so the caption and status bar show the signed-in user
    // and database.
    ShowMainCaption();
    if (Glb->AUTO_CHECK_VER)
        TimerCheckVerEnabled = true;
    return true;
}

void TfrmMdiParient::AfterLogin()
{
    dm->AfterLogin();
    struct Sibling {
        const char16_t *key, *def, *note, *item;
    };
    static const Sibling siblings[] = {
        { u"_QNTAX", u"DU_VER.EXE", u" 啟動稅務管理(QNTAX)  ", u"mnuQNTAX2" },
        { u"_QNMAN", u"QN_MAN.EXE", u" 啟動簽核管理(QNMAN)  ", u"mnuQNMAN" },
        { u"_QNSAL", u"QN_SAL.EXE", u" 啟動薪資管理(QNSAL)  ", u"QNSAL1" },
        { u"_QNACC", u"QN_ACC.EXE", u" 啟動會計管理(QNACC)  ", u"QNACC1" },
        { u"_QNSTK", u"QN_STK.EXE", u" 啟動庫存管理(QNSTK)  ", u"QNSTK1" },
    };
    // Each parameter is read with its default program name, and the value becomes the status tip
    // of the matching menu item. Windows without that item just skip the tip.
    for (const Sibling &s : siblings) {
        const QString value = dm->DoGetCMSKB(
            QString::fromUtf16(s.key), QString::fromUtf16(s.def), u"C"_s, QString::fromUtf16(s.note));
        if (QAction *item = findItem(QString::fromUtf16(s.item)))
            item->setStatusTip(value);
    }
}

void TfrmMdiParient::ShowMainCaption()
{
    try {
        StatusPanels[6]->setText(plat::now().time().toString(u"hh:mm:ss"_s));
        StatusPanels[0]->setText(u"AP:"_s + Glb->ZTAppServer + u" ,SYSDB:"_s + Glb->SYSDBName);
        StatusPanels[2]->setText(dm->DBName);
        StatusPanels[4]->setText(dm->UserID());
        setWindowTitle(dm->ShowMainCaption());
    } catch (...) {
        // The caption and the status bar are left as they are; the failure is logged.
        AppendProgramLog(u"ShowMainCaption: "_s + plat::currentErrorText());
    }
}

void TfrmMdiParient::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_shown)
        return;
    // Set before FormShow runs, so a further show event, such as one raised by a box opened there
    // or by showing the window again, does not repeat the start checks.
    m_shown = true;
    // An exception must not leave a Qt event handler, so FormShow runs inside guarded().
    guarded([this] { FormShow(); });
}

void TfrmMdiParient::FormShow()
{
    // A run owned by 母公司 is started next to a running copy on purpose, so it does not look for
    // one.
    if (CallWork && CallWork->ownerPrId == u"母公司")
        IsCheckReExecute = false;
    if (IsCheckReExecute && CheckReExecute()) {
        if (confirm(u"注意:本程式已重複執行.結束請按[確定]，要開啟多個請按[取消](應盡量避免)"_s)) {
            // Brings the other copy forward and then ends this one through the timer, since the
            // window is still inside its show event. Clearing Running tells derived FormShow code
            // to stop, and clearing IsAskExit avoids a second question. With 取消 the start simply
            // goes on.
            m_instance->activateOther();
            Running = false;
            IsAskExit = false;
            TimerClose->start();
            return;
        }
    }
    if (Glb->LanguageID >= 2)
        DoSetLanguage(Glb->LanguageID);
}

// Reports whether another copy with the same InstanceKey runs. If none does, this window starts
// listening, so a later copy can call it to the front. A copy that finds another one running does
// not listen itself. The SingleInstance object is created once and kept, because the listening
// depends on it.
bool TfrmMdiParient::CheckReExecute()
{
    if (!m_instance)
        m_instance = new SingleInstance(InstanceKey, this);
    if (m_instance->otherRunning())
        return true;
    m_instance->listen([this] {
        // Removes only the minimized flag, so a maximized window comes back maximized.
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        show();
        raise();
        activateWindow();
    });
    return false;
}

void TfrmMdiParient::DoSetLanguage(int xLanguage)
{
    dm->DoSetLanguage(xLanguage);
    // The order of the list is the language number less one: xLanguage 2 checks mnuEnglish at
    // index 1 and unchecks the other two. Items not in the menu are skipped.
    const QStringList items { u"mnuTransditional"_s, u"mnuEnglish"_s, u"mnuSimple"_s };
    for (int i = 0; i < items.size(); ++i)
        if (QAction *item = findItem(items.at(i)))
            item->setChecked(i + 1 == xLanguage);
}

// ----- program codes and forms

bool TfrmMdiParient::MyShowChild(const QString &xCaption, bool xDialog)
{
    (void)xCaption, (void)xDialog;
    // The base serves no code itself. Clearing FLastForm keeps an earlier form from being taken
    // for the result of this call, and false tells an override that nothing was opened.
    Glb->FLastForm = nullptr;
    return false;
}

bool TfrmMdiParient::MyShowForm(QObject *xForm, bool xDialog, const QString &xCaption)
{
    return dm->MyShowForm(xForm, xDialog, xCaption);
}

void TfrmMdiParient::ALLClick(QAction *xItem)
{
    // The whole caption is passed on; being virtual, the call reaches the most derived window's
    // table of codes.
    MyShowChild(xItem->text(), false);
}

bool TfrmMdiParient::MyShowChild_DLL(
    const QString &xDllName, const QString &xCaption, const QString &xPrid, bool xDialog)
{
    return ShowChildDll(*dm, winId(), m_lastDll, xDllName, xCaption, xPrid, xDialog);
}

void TfrmMdiParient::ALL_DLLClick(QAction *xItem)
{
    plat::showText(u"呼叫外部程式，用完盡快關閉或離開!"_s);
    MyShowChild_DLL(QString(), xItem->text(), ProgramCodeOf(xItem->text()), false);
}

// Runs an action so that no exception gets out into Qt's signal or event code. Abort ends the
// action silently, since it stands for a stop whose message was already shown; anything else is
// put in an error box.
void TfrmMdiParient::guarded(const std::function<void()> &xAction)
{
    try {
        xAction();
    } catch (const plat::Abort &) {
    } catch (...) {
        plat::MessageRequest request;
        request.type = plat::DialogType::Error;
        request.text = plat::currentErrorText();
        plat::messages().show(request);
    }
}

// ----- menus

QMenu *TfrmMdiParient::addTopMenu(const QString &xName, const QString &xCaption, QMenu *xBefore)
{
    auto *menu = new QMenu(xCaption, this);
    // The name goes on both the menu and its action: topMenu compares menu names, while findItem
    // searches the actions first.
    menu->setObjectName(xName);
    menu->menuAction()->setObjectName(xName);
    if (xBefore)
        menuBar()->insertMenu(xBefore->menuAction(), menu);
    else
        menuBar()->addMenu(menu);
    return menu;
}

QAction *TfrmMdiParient::addItem(
    QMenu *xMenu, const QString &xName, const QString &xCaption, std::function<void()> xHandler)
{
    auto *item = new QAction(xCaption, this);
    item->setObjectName(xName);
    // Without a handler the item is left unconnected, and the caller may connect its own, as
    // addProgramItem does because its handler needs the item itself.
    if (xHandler)
        connect(item, &QAction::triggered, this, [this, xHandler] { guarded(xHandler); });
    xMenu->addAction(item);
    return item;
}

QAction *TfrmMdiParient::addProgramItem(QMenu *xMenu, const QString &xName, const QString &xCaption)
{
    QAction *item = addItem(xMenu, xName, xCaption, nullptr);
    connect(item, &QAction::triggered, this, [this, item] { guarded([this, item] { ALLClick(item); }); });
    return item;
}

QMenu *TfrmMdiParient::addSubmenu(QMenu *xMenu, const QString &xName, const QString &xCaption)
{
    auto *menu = new QMenu(xCaption, this);
    menu->setObjectName(xName);
    menu->menuAction()->setObjectName(xName);
    xMenu->addMenu(menu);
    return menu;
}

QList<QMenu *> TfrmMdiParient::topMenus() const
{
    QList<QMenu *> menus;
    for (QAction *action : menuBar()->actions())
        if (action->menu())
            menus.append(action->menu());
    return menus;
}

QMenu *TfrmMdiParient::topMenu(const QString &xName) const
{
    for (QMenu *menu : topMenus())
        if (menu->objectName() == xName)
            return menu;
    return nullptr;
}

// Searches everything below this window, plain items first and menus second. The result is null
// for an unknown name, so callers must test it.
QAction *TfrmMdiParient::findItem(const QString &xName) const
{
    for (QAction *action : findChildren<QAction *>())
        if (action->objectName() == xName)
            return action;
    for (QMenu *menu : findChildren<QMenu *>())
        if (menu->objectName() == xName)
            return menu->menuAction();
    return nullptr;
}

void TfrmMdiParient::hideTopMenusButWindowAndHelp()
{
    for (QMenu *menu : topMenus())
        if (menu->objectName() != u"Window1" && menu->objectName() != u"Help1")
            menu->menuAction()->setVisible(false);
}

void TfrmMdiParient::AddTreeToMenu(
    const MenuNode &xNode, QMenu *xParent, const std::function<void(QAction *)> &xHandler)
{
    // Adds one node: a leaf becomes an item, while a node with children becomes a submenu that is
    // filled by a recursive call.
    auto addNode = [&](const MenuNode &node) {
        // A node without text only sounds a beep; it is still added to the menu.
        if (node.text.isEmpty())
            plat::messages().beep();
        if (node.children.isEmpty()) {
            auto *item = new QAction(node.text, xParent);
            // The item and the handler are captured by value, because the click comes long after
            // this function and its parameters are gone. The inner lambda may use references, as
            // guarded() runs it at once.
            connect(item, &QAction::triggered, this,
                [this, item, xHandler] { guarded([&] { xHandler(item); }); });
            xParent->addAction(item);
            return;
        }
        auto *menu = new QMenu(node.text, xParent);
        xParent->addMenu(menu);
        AddTreeToMenu(node, menu, xHandler);
    };
    // A node with children contributes only those children, because its own title already belongs
    // to xParent. This also lets the recursion above move down one level with each call.
    if (xNode.children.isEmpty()) {
        addNode(xNode);
        return;
    }
    for (const MenuNode &child : xNode.children)
        addNode(child);
}

// Builds the user's menu from stored text. With a menu ID, the definition must exist and the user
// must have the right to it; otherwise only Window and Help remain. A granted menu replaces the
// other top menus, unless its second value is "N", in which case the user's own entry for this
// program is used, as it is without an ID.
void TfrmMdiParient::LoadMyMenu(const QString &xExeName, const QString &xUserID, const QString &xMenuID)
{
    const auto allClick = [this](QAction *item) { ALLClick(item); };
    QVariant rows;
    if (!xMenuID.isEmpty()) {
        if (!dm->DoGetData1(u"DRVSC"_s, u"V01"_s, QString(), QVariantList { xMenuID }, rows, false)) {
            plat::showText(xMenuID + u":此功能表設定不存在."_s);
            hideTopMenusButWindowAndHelp();
            return;
        }
        // This second query overwrites rows, so the row read below is the one that also depends on
        // the user.
        if (!dm->DoGetData1(
                u"DRVSC"_s, u"V03"_s, QString(), QVariantList { xMenuID, xUserID }, rows, false)) {
            hideTopMenusButWindowAndHelp();
            plat::showText(u"此帳號沒有開使用功能表"_s + xMenuID + u"權限."_s);
            return;
        }
        const QStringList row = firstRow(rows);
        if (row.value(1) != u"N") {
            // Hiding comes before adding; done afterwards, it would hide the new mnuUser menus as
            // well.
            hideTopMenusButWindowAndHelp();
            TreeView = ParseMenuText(row.value(0));
            int number = 0;
            for (const MenuNode &child : TreeView.children) {
                // The new menus go in front of Window1, in the order of the tree, and are named
                // mnuUser1, mnuUser2 and so on.
                QMenu *top = addTopMenu(u"mnuUser"_s + QString::number(++number), child.text, Window1);
                AddTreeToMenu(child, top, allClick);
            }
            return;
        }
    }
    if (!dm->DoGetData1(
            u"DRVSD"_s, u"V01"_s, QString(), QVariantList { xUserID, xExeName.toUpper() }, rows, false))
        return;
    const QStringList row = firstRow(rows);
    // The second value lists top menus to hide, separated by semicolons: "File1;mnuB2B" hides
    // those two. This happens before the test for empty menu text, so a user without a personal
    // menu still gets the hiding.
    for (const QString &name : row.value(1).split(u';')) {
        if (QMenu *menu = topMenu(name))
            menu->menuAction()->setVisible(false);
    }
    if (plat::trim(row.value(0)).isEmpty())
        return;
    TreeView = ParseMenuText(row.value(0));
    mnuMyMenu->menuAction()->setVisible(true);
    AddTreeToMenu(TreeView, mnuMyMenu, allClick);
}

// Works on the same stored data as LoadMyMenu but only fills TreeView and adds no menu entries. A
// missing or refused menu ID shows its message and leaves the top menus visible.
void TfrmMdiParient::LoadMyTreeView(const QString &xExeName, const QString &xUserID, const QString &xMenuID)
{
    QVariant rows;
    if (!xMenuID.isEmpty()) {
        if (!dm->DoGetData1(u"DRVSC"_s, u"V01"_s, QString(), QVariantList { xMenuID }, rows, false)) {
            plat::showText(xMenuID + u":此功能表設定不存在."_s);
            return;
        }
        if (!dm->DoGetData1(
                u"DRVSC"_s, u"V03"_s, QString(), QVariantList { xMenuID, xUserID }, rows, false)) {
            plat::showText(u"此帳號沒有開使用功能表"_s + xMenuID + u"權限."_s);
            return;
        }
        TreeView = ParseMenuText(firstRow(rows).value(0));
        return;
    }
    if (!dm->DoGetData1(
            u"DRVSD"_s, u"V01"_s, QString(), QVariantList { xUserID, xExeName.toUpper() }, rows, false))
        return;
    const QStringList row = firstRow(rows);
    for (const QString &name : row.value(1).split(u';'))
        if (QMenu *menu = topMenu(name))
            menu->menuAction()->setVisible(false);
    TreeView = ParseMenuText(row.value(0));
    mnuMyMenu->menuAction()->setVisible(true);
}

void TfrmMdiParient::LoadERPMenu(QMenu *xTarget)
{
    QFile file(Glb->ExePath + u"WF_ERP.INI"_s);
    // The file is optional: without it, or without a target menu, nothing is added and nothing is
    // reported.
    if (!xTarget || !file.open(QIODevice::ReadOnly))
        return;
    TreeView = ParseMenuText(QString::fromUtf8(file.readAll()));
    AddTreeToMenu(TreeView, xTarget, [this](QAction *item) { MenuItemClick(item); });
}

void TfrmMdiParient::MenuItemClick(QAction *xItem)
{
    if (xItem->menu())
        return;
    const QString text = xItem->text();
    // Takes the text between the first "(" and the next ")". In "X(COPPI01)" these stand at 1 and
    // 9, so mid(2, 7) gives COPPI01. Captions without both signs, or with nothing between them,
    // are ignored.
    const qsizetype open = text.indexOf(u'(');
    const qsizetype close = text.indexOf(u')', open + 1);
    if (open < 0 || close < 0)
        return;
    const QString program = text.mid(open + 1, close - open - 1);
    if (program.isEmpty())
        return;
    QVariant result;
    dm->DoRunERP(quintptr(winId()), program, result);
}

void TfrmMdiParient::fillWindowList()
{
    // Runs each time the Window menu is about to open and removes only the entries it added
    // itself, so the fixed items stay. The actions are deleted later, from the event loop.
    for (QAction *action : std::as_const(m_windowList)) {
        Window1->removeAction(action);
        action->deleteLater();
    }
    m_windowList.clear();
    const QList<QMdiSubWindow *> windows = mdiArea->subWindowList();
    if (windows.isEmpty())
        return;
    // The separator is kept in the same list, so the next opening removes it with the window
    // entries.
    m_windowList.append(Window1->addSeparator());
    int number = 0;
    for (QMdiSubWindow *window : windows) {
        QAction *action = Window1->addAction(QString::number(++number) + u' ' + window->windowTitle());
        action->setCheckable(true);
        action->setChecked(window == mdiArea->activeSubWindow());
        connect(
            action, &QAction::triggered, mdiArea, [this, window] { mdiArea->setActiveSubWindow(window); });
        m_windowList.append(action);
    }
}

// ----- other programs, update and help

QString TfrmMdiParient::programFile(const QString &xFileName)
{
    // A path in the "Programs" settings wins over the file of that name in the program folder.
    const QString configured = plat::settings::read(u"Programs"_s, xFileName).toString();
    return configured.isEmpty() ? Glb->ExePath + xFileName : configured;
}

void TfrmMdiParient::RunBinEXE(const QString &xExeName)
{
    const QString file = programFile(xExeName);
    if (!QFile::exists(file)) {
        plat::showText(u"找不到:"_s + file);
        return;
    }
    QString error;
    startProgram(file, { u"/A:"_s + dm->DBName + u',' + dm->UserID() + u',' + dm->UserPassword }, error);
}

void TfrmMdiParient::DoZUZuri(const QString &xProgramCode)
{
    QStringList arguments { u"/A:"_s + dm->DBName + u',' + dm->UserID() + u',' + dm->UserPassword,
        u"/UDL:"_s + Glb->SYS_UDL };
    if (!xProgramCode.isEmpty())
        arguments << u"/R:"_s + xProgramCode;
    // The version is chosen by Glb->IsUnicode. If that file is missing, the plain ZUZuri.EXE is
    // started without arguments, so xProgramCode has no effect there. With neither file present,
    // the message names the versioned one.
    const QString utility = programFile(Glb->IsUnicode ? u"ZUZuri_V3.EXE"_s : u"ZUZuri_V2.EXE"_s);
    QString error;
    if (QFile::exists(utility)) {
        startProgram(utility, arguments, error);
        return;
    }
    const QString plain = programFile(u"ZUZuri.EXE"_s);
    if (QFile::exists(plain)) {
        startProgram(plain, {}, error);
        return;
    }
    plat::showText(u"找不到:"_s + utility);
}

void TfrmMdiParient::DoRestart()
{
    QString error;
    startProgram(plat::paths::programFile(), {}, error);
    IsAskExit = false;
    close();
}

void TfrmMdiParient::DoUpdate()
{
    try {
        // Abort is swallowed so that the window still closes. Any other exception passes to the
        // caller and skips the closing below.
        dm->DoBatchUpdate(quintptr(winId()));
    } catch (const plat::Abort &) {
    }
    IsAskExit = false;
    // Closed once the event in hand is over: a close while the window is being shown
    // (the file-age check) would leave the program running without a window.
    TimerClose->start();
}

void TfrmMdiParient::DoCallPRID()
{
    QString code;
    // The input is upper-cased and wrapped like a caption: "coppi01" becomes "(COPPI01)".
    // Cancelling does nothing.
    if (plat::messages().input(u"程式代號"_s, u"輸入程式代號  ex:COPPI01"_s, code))
        MyShowChild(u'(' + code.toUpper() + u')', false);
}

void TfrmMdiParient::DoShortCut()
{
    const QString title = QCoreApplication::applicationName();
    const QString folder = LangText(title, u"DU Zuduvuz Ovodez"_s);
    QString error;
    // The second entry is written only when the first succeeded, and OK is shown only for both.
    const bool ok = plat::writeDesktopEntry(plat::desktopFolder(), plat::paths::programFile(), title, error)
        && plat::writeDesktopEntry(
            plat::applicationsFolder() + u'/' + folder, plat::paths::programFile(), title, error);
    plat::showText(ok ? u"OK"_s : u"CREATE ERROR!"_s);
}

void TfrmMdiParient::DoTeamViewerQS()
{
    const QString file = programFile(u"TeamViewerQS.EXE"_s);
    if (!QFile::exists(file)) {
        plat::showText(u"找不到:"_s + file);
        return;
    }
    QString error;
    startProgram(file, {}, error);
}

namespace {
// The maker's customer-document address (settings value "QN/CustomerDocumentUrl"); empty
// when it is not set: the program has no address of its own.
QString customerDocument()
{
    const QString base = plat::trim(plat::settings::read(u"QN"_s, u"CustomerDocumentUrl"_s).toString());
    // Nothing is put between the base and the customer ID, so the setting must end with its own
    // separator: "docs/" and "A1" give "docs/A1/index.html".
    return base.isEmpty() ? QString() : base + Glb->CustomID + u"/index.html"_s;
}

// Opens the site parameter's address, else the maker's; with neither, says where to set one.
void openHelpAddress(const QString &xParameter, const QString &xAddress)
{
    const QString address = xAddress.isEmpty() ? customerDocument() : xAddress;
    if (address.isEmpty()) {
        plat::showText(LangText(u"尚未設定說明網址: 請在 個案參數設定(CMSKI01) 設定 "_s + xParameter
                + u",或設定值 QN/CustomerDocumentUrl。"_s,
            u"No help address is set: set "_s + xParameter
                + u" in the site parameters (CMSKI01), or the setting QN/CustomerDocumentUrl."_s));
        return;
    }
    QString error;
    // A failure is shown only when the shell gave a text for it, which avoids an empty box.
    if (!plat::shell().open(address, {}, error) && !error.isEmpty())
        plat::showText(error);
}
} // namespace

void TfrmMdiParient::mnuDocClick()
{
    const QString uri = dm->DoGetCMSKB(
        u"_DOC_URI"_s, QString(), u"C"_s, u" 操作說明,例如: https://example.com/doc/QN/index.html"_s);
    // The value is trimmed, so a parameter holding only blanks counts as not set and the fallback
    // address is used.
    openHelpAddress(u"_DOC_URI"_s, plat::trim(uri));
}

void TfrmMdiParient::mnuUpdateHelpClick()
{
    const QString uri = dm->DoGetCMSKB(u"_SUPPORT_URI"_s, QString(), u"C"_s,
        u" 修改與維護記錄,例如: https://example.com/doc/QN/index.html"_s);
    openHelpAddress(u"_SUPPORT_URI"_s, plat::trim(uri));
}

void TfrmMdiParient::mnuFileDataClick()
{
    QString error;
    plat::shell().showProperties(plat::paths::programFile(), error);
}

void TfrmMdiParient::placeWindow(WindowPlacement xPlacement)
{
    QScreen *screen = this->screen();
    if (!screen)
        return;
    // The width comes from the whole screen but the height from the available area, which leaves
    // room for a taskbar, as in FormCreate.
    setGeometry(PlacedGeometry(xPlacement, screen->geometry().width(), screen->availableGeometry().height()));
}

bool TfrmMdiParient::RunsUnattended() const
{
    // Any one of the three is enough: a called run, a message service that cannot ask, or a start
    // as dispatcher.
    return IsCalledRun || !plat::messages().interactive() || dispatch::startedAsDispatcher();
}

void TfrmMdiParient::MyCheckFileAge()
{
    if (!isVisible())
        return;
    QString text;
    // True means there is nothing to report. Otherwise text holds the finding, and its beginning
    // decides below whether an update is offered.
    if (dm->DoCheckFileAge(text, isCheckApServer))
        return;
    TimerCheckVerEnabled = false;
    if (RunsUnattended()) {
        // Nobody answers here: the finding goes to standard error and the message log, the
        // run goes on and no update starts by itself.
        if (text.isEmpty())
            return;
        QString line = text;
        // Message texts break lines with a carriage return, which would overwrite the line on a
        // terminal. Only the copy for standard error is changed; the log gets the text as it was.
        line.replace(u'\r', u'\n');
        std::fputs((u"vazedadazoV2: "_s + line + u'\n').toLocal8Bit().constData(), stderr);
        std::fflush(stderr);
        dm->SetSysmsg(u"MAINMENU"_s, Glb->CompanyID, Glb->UserID, Glb->ComputerName, text);
        return;
    }
    plat::showText(text);
    // Only a finding that starts with "V:" leads to the update question; others are just shown.
    if (text.startsWith(u"V:") && confirm(u"確定要立刻 由內部主機更新系統(UPDATE)?"_s))
        DoUpdate();
}

// ----- exit

void TfrmMdiParient::closeChildren()
{
    // The list is a copy, so windows may disappear while it is walked. Going backwards closes the
    // newest first, so a form goes before the older one it may have been opened from.
    const QList<QMdiSubWindow *> windows = mdiArea->subWindowList(QMdiArea::CreationOrder);
    for (qsizetype i = windows.size() - 1; i >= 0; --i)
        windows.at(i)->close();
}

void TfrmMdiParient::closeEvent(QCloseEvent *event)
{
    // Not under a box still waiting for its answer: once it is answered.
    if (MessageBoxOpen()) {
        event->ignore();
        CloseAfterMessageBox(this);
        return;
    }
    // A program told to end (a termination signal) asks nothing.
    const bool told = plat::terminationSignal() != 0;
    // IsAskExit is cleared by the paths that have already settled the exit, such as DoRestart and
    // DoUpdate. Any answer but mrOk keeps the program open.
    if (IsAskExit && !told) {
        int choice = 0;
        if (ShellAskChoiceCountdown(u"倒數10秒自動離開"_s, u"是否離開系統?按[取消]不離開"_s, 10, choice)
            != plat::mrOk) {
            event->ignore();
            return;
        }
    }
    // The children are closed before the main window accepts, as each may still refuse. After a
    // termination signal the check below is skipped, and the program ends even if one stayed open.
    closeChildren();
    // A window that kept itself open (取消 to giving up its edit) keeps the program.
    if (!told)
        for (const QMdiSubWindow *window : mdiArea->subWindowList())
            if (window->isVisible()) {
                event->ignore();
                return;
            }
    event->accept();
}

void TfrmMdiParient::keyPressEvent(QKeyEvent *event)
{
    // The modifiers must be exactly Alt, so Alt+Shift+X goes on to the base class. close() leads
    // through closeEvent, so the exit question still applies.
    if (event->key() == Qt::Key_X && event->modifiers() == Qt::AltModifier) {
        close();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

#include "moc_MdiParent.cpp"
