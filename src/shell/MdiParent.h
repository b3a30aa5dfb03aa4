// The MDI main-window base of the family's programs: sizing, the command line
// and the login, the first showing (second instance, language), the personal
// and ERP menus, the one operation that shows every job form, the programs it
// starts (siblings, the utility program, restart, internal update, remote
// support), help and window placement, the file-age check and the exit.
#pragma once
#include "forms/MainFormDispatch.h"
#include "qn_export.h"
#include "shell/CommandLine.h"
#include "shell/MenuText.h"
#include "shell/PluginRoute.h"

#include <QList>
#include <QMainWindow>
#include <QStringList>
#include <functional>

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QTimer;
class SingleInstance;
class TdmBase;

class QN_UI_EXPORT TfrmMdiParient : public QMainWindow, public MainFormDispatch {
    Q_OBJECT
public:
    // xDm: the data module (default: the program's dmMIS, or the one MainLogin creates).
    explicit TfrmMdiParient(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
    ~TfrmMdiParient() override;

    TdmBase *dm = nullptr;
    bool IsAskExit = true; // closing asks with the countdown question
    bool IsCheckReExecute = true; // the first showing looks for a second instance
    bool isCheckApServer = true; // the file-age check asks the application server
    bool TimerCheckVerEnabled = false; // the file-age timer (it has no handler in this program)
    bool IsCalledRun = false; // a program run from the command line ("/R:"): nobody answers
    // False once the program is to end (login cancelled, second instance left).
    bool Running = true;
    // The program's exit code when creation ends it before the window shows
    // (0 after "/?", else a failed start).
    int ExitCode = 1;
    QTimer *TimerClose = nullptr; // 5 ms, closes the window
    QMdiArea *mdiArea = nullptr;
    QList<QLabel *> StatusPanels; // nine panels
    QMenu *mnuMyMenu = nullptr, *File1 = nullptr, *Window1 = nullptr, *Help1 = nullptr;
    MenuNode TreeView; // the last menu text loaded
    TLoginValues LoginValues; // of the last command line read
    QString InstanceKey; // name of the second-instance check (default: the program and its installation)

    // ----- creation, login and first showing
    // Sizes the window and sets the flags; false when the program is to end.
    virtual bool FormCreate();
    virtual void MyBeforeFormCreate() { }
    // Command line, login and after-login steps; false when the program is to end.
    virtual bool MainLogin(bool xAuto);
    // Reads the command line; false when it asks for no login ("/?", a called
    // program that is not built).
    bool AutoRunBeforeLogin(bool &xAuto, TLoginValues &xValues);
    // True when a program code opens something in this program: a form class
    // built into it or one of the main form's own codes.
    static bool ProgramBuilt(const QString &xCode);
    virtual void AfterLogin();
    virtual void ShowMainCaption();
    // Run by the first showing.
    virtual void FormShow();
    // True when another instance of the program runs (the question is asked there).
    bool CheckReExecute();
    virtual void DoSetLanguage(int xLanguage);

    // ----- program codes and forms
    bool MyShowChild(const QString &xCaption, bool xDialog) override;
    bool MyShowForm(QObject *xForm, bool xDialog, const QString &xCaption);
    void ALLClick(QAction *xItem);
    // A program outside the executable (program library, family executable, ERP
    // client) by its ADMSA row; an empty library name looks the row up.
    virtual bool MyShowChild_DLL(
        const QString &xDllName, const QString &xCaption, const QString &xPrid, bool xDialog);
    void ALL_DLLClick(QAction *xItem);

    // ----- menus
    virtual void LoadMyMenu(const QString &xExeName, const QString &xUserID, const QString &xMenuID);
    virtual void LoadMyTreeView(const QString &xExeName, const QString &xUserID, const QString &xMenuID);
    virtual void LoadERPMenu(QMenu *xTarget);
    void MenuItemClick(QAction *xItem);
    // The top-level menus in bar order, and an item or menu found by its name.
    QList<QMenu *> topMenus() const;
    QMenu *topMenu(const QString &xName) const;
    QAction *findItem(const QString &xName) const;

    // ----- other programs, update and help
    virtual void DoZUZuri(const QString &xProgramCode);
    virtual void RunBinEXE(const QString &xExeName);
    virtual void DoRestart();
    virtual void MyCheckFileAge();
    // Nobody answers at the screen: a called program, the dispatcher or a run without a display.
    bool RunsUnattended() const;
    // Upgrades the program's own databases to a new version; the base has none.
    virtual void DoMyDBUpgrade(const QString &xNewVersion, bool xAuto)
    {
        (void)xNewVersion;
        (void)xAuto;
    }
    virtual bool DoQNSetup() { return true; }
    virtual void DoCallPRID();
    virtual void DoShortCut();
    virtual void DoUpdate();
    void DoTeamViewerQS();
    void mnuDocClick();
    void mnuUpdateHelpClick();
    void mnuFileDataClick();
    void placeWindow(WindowPlacement xPlacement);

    // Starts a program without waiting; false with the reason (tests replace it).
    static std::function<bool(const QString &, const QStringList &, QString &)> startProgram;
    // An outside program of the installation: the settings value "Programs/<file>"
    // when set, else the file in the program folder.
    static QString programFile(const QString &xFileName);
    // Runs a menu action: an abort ends it silently, any other error is shown.
    void guarded(const std::function<void()> &xAction);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

    // Menu building: an item with a handler, a program item (ALLClick), a submenu.
    QAction *addItem(
        QMenu *xMenu, const QString &xName, const QString &xCaption, std::function<void()> xHandler);
    QAction *addProgramItem(QMenu *xMenu, const QString &xName, const QString &xCaption);
    QMenu *addSubmenu(QMenu *xMenu, const QString &xName, const QString &xCaption);
    QMenu *addTopMenu(const QString &xName, const QString &xCaption, QMenu *xBefore = nullptr);
    // The tree below node copied into parent; items run handler.
    void AddTreeToMenu(const MenuNode &xNode, QMenu *xParent, const std::function<void(QAction *)> &xHandler);
    // Adds nothing: menus are built by AddTreeToMenu.
    bool AddMenuChild(const MenuNode &xNode, QMenu *xItem)
    {
        (void)xNode;
        (void)xItem;
        return false;
    }
    void hideTopMenusButWindowAndHelp();
    void fillWindowList();
    void closeChildren();

private:
    bool endStart(int xExitCode);

    PluginLookup m_lastDll; // the last ADMSA lookup
    bool m_shown = false;
    SingleInstance *m_instance = nullptr;
    QList<QAction *> m_windowList;
};
