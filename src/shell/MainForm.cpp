/*
 * Fills the menus of the main window and turns a menu item or a program code into an action or a
 * form. MainLogin creates the data module if there is none, logs in through the base class and,
 * when a program was handed over in CallWork, runs it and starts TimerClose. FormShow applies the
 * language and opens the autorun programs, but only while Running is still true. Codes pass
 * through MyShowChild: the base class first, then the commands of the shell, then its own form
 * classes, which showFormClass builds from the registry.
 */
#include "shell/MainForm.h"

#include "controls/WidgetServices.h"
#include "core/CallWork.h"
#include "core/Global.h"
#include "core/Messages.h"
#include "core/TextUtils.h"
#include "data/dmBase.h"
#include "dialogs/PasswordDlg.h"
#include "forms/FormRegistry.h"
#include "forms/frmBase.h"
#include "jobs/BatchJob.h"
#include "platform/Errors.h"
#include "platform/MessageService.h"
#include "platform/Paths.h"
#include "platform/SettingsStore.h"
#include "platform/TrimText.h"
#include "platform/UiServices.h"
#include "shell/ProgramCodes.h"
#include "shell/ShellHooks.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QKeySequence>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QRegularExpression>
#include <QTimer>
#include <csignal>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Tiles the visible child windows side by side in columns (vertical) or rows.
void tile(QMdiArea *area, bool columns)
{
    QList<QMdiSubWindow *> windows;
    for (QMdiSubWindow *window : area->subWindowList())
        if (!window->isMinimized() && window->isVisible())
            windows.append(window);
    if (windows.isEmpty())
        return;
    const QRect frame = area->viewport()->rect();
    const int n = int(windows.size());
    for (int i = 0; i < n; ++i) {
        // A maximised child must return to the normal state first, or it would not keep the
        // geometry set below.
        windows.at(i)->showNormal();
        // Multiplying before dividing keeps rounding from adding up: a width of 1000 for three
        // windows gives lefts of 0, 333 and 666, each 333 wide, with one pixel over at the right.
        if (columns)
            windows.at(i)->setGeometry(frame.width() * i / n, 0, frame.width() / n, frame.height());
        else
            windows.at(i)->setGeometry(0, frame.height() * i / n, frame.width(), frame.height() / n);
    }
}

// Lines the minimised child windows up along the bottom edge.
void arrangeIcons(QMdiArea *area)
{
    int left = 0;
    for (QMdiSubWindow *window : area->subWindowList()) {
        if (!window->isMinimized())
            continue;
        window->move(left, area->viewport()->height() - window->height());
        left += window->width();
    }
}

} // namespace

TMainForm::TMainForm(QWidget *parent, TdmBase *xDm) : TfrmMdiParient(parent, xDm)
{
    setObjectName(u"MainForm"_s);
    isCheckApServer = false;
    askPassword = [](const QString &caption, const QString &password, int tries) {
        return AskPassword(caption, password, tries);
    };
    buildFileMenu();
    buildWindowMenu();
    buildHelpMenu();
}

// addProgramItem is used where the code in the caption's parentheses is all that is needed;
// addItem takes a lambda where a method of this form does the work. The object names matter too,
// since SetLanguage looks its items up by them.
void TMainForm::buildFileMenu()
{
    QMenu *utility = addSubmenu(File1, u"mnuUTY_Father"_s, u"公用"_s);
    addProgramItem(utility, u"mnuSYSAI80_Father"_s, u"系統訊息查詢(SYSAI80)"_s);
    addProgramItem(utility, u"mnuUTYJB12"_s, u"資料庫備份(UTYJB12)"_s);
    addProgramItem(utility, u"mnuADMPI83"_s, u"登入者密碼MAIL變更作業(ADMPI83)"_s);
    addProgramItem(utility, u"mnuCMSKI01"_s, u"個案參數設定(CMSKI01)"_s);
    addProgramItem(utility, u"mnuSHUTDOWN"_s, u"關機/重新啟動(SHUTDOWN)"_s);
    addProgramItem(utility, u"mnuADMI02"_s, u"程式代號建立作業(ADMI02)"_s);
    addProgramItem(utility, u"mnuADMI10"_s, u"登入者代號建立作業(ADMI10)"_s);
    // Goes to OpenWin1Click and not through the code in its caption, so that a window already open
    // is brought forward instead of a second one being made.
    addItem(utility, u"OpenWin1"_s, u"開窗(UTYOPENWIN)"_s, [this] {
        OpenWin1Click();
    })->setShortcut(QKeySequence(u"Ctrl+O"_s));
    addItem(utility, u"mnuUnitTest"_s, u"所有畫面測試"_s, [this] { DoUnitTest(); });

    QMenu *install = addSubmenu(File1, u"mnuMyInstall99"_s, u"安裝/更新"_s);
    addItem(install, u"mnuFavority"_s, u"個人喜好設定"_s, [this] { ShellShowPreferences(this); });
    addItem(install, u"mnuDeskLink"_s, u"設桌面捷徑"_s, [this] { DoShortCut(); });
    addProgramItem(install, u"mnuUTYJB05"_s, u"預存SQL匯出/匯入(UTYJB05)"_s);

    QMenu *dispatch = addSubmenu(File1, u"mnuMdiDisp"_s, u"派班"_s);
    addProgramItem(dispatch, u"mnuVARivovazode"_s, u"派班與工作佇列(VARivovazode)"_s);
    addProgramItem(dispatch, u"mnuSYSPQ80"_s, u"派班查詢(SYSPQ80)"_s);
    addProgramItem(dispatch, u"mnuSYSAI85"_s, u"定時工作建立(SYSAI85)"_s);
    addItem(dispatch, u"mnuADMSA"_s, u"建立批次與報表的程式代號"_s, [this] { mnuADMSAClick(); });

    addItem(File1, u"mnuLogin"_s, u"重新登入(RESTART)"_s, [this] { DoRestart(); });
    File1->addSeparator();
    addItem(File1, u"FileExitItem"_s, u"離開系統(EXIT)"_s, [this] {
        close();
    })->setShortcut(QKeySequence(Qt::Key_F12));
    File1->addSeparator();
    addItem(File1, u"BrowseURL1"_s, u"上網瀏覽...(&B)"_s, [this] { mnuDocClick(); });
    addItem(File1, u"FileRun1"_s, u"排列圖示(&A)"_s, [this] { arrangeIcons(mdiArea); });
    File1->addSeparator();
    QMenu *language = addSubmenu(File1, u"mnuLang"_s, u"語言"_s);
    // Shuts the whole submenu, though its three items are built and connected.
    language->menuAction()->setEnabled(false);
    const QStringList languages { u"1.繁體中文"_s, u"2.English"_s, u"3.簡體中文"_s };
    const QStringList languageItems { u"mnuTransditional"_s, u"mnuEnglish"_s, u"mnuSimple"_s };
    for (int i = 0; i < 3; ++i) {
        // Languages count from 1: the item at index 1 passes 2, the LanguageID for which
        // SetLanguage puts English captions.
        QAction *item
            = addItem(language, languageItems.at(i), languages.at(i), [this, i] { DoSetLanguage(i + 1); });
        item->setCheckable(true);
        item->setChecked(i == 0);
    }
    addProgramItem(File1, u"mnuTEAMVIEWER"_s, u"&T.啟動遙控(TEAMVIEWER)"_s);
    addItem(File1, u"mnuINetUpdate"_s, u"&U.網際網路線上更新  (QNUPDATE)"_s, [this] { DoUpdateZUZuri(); });
    addItem(File1, u"mnuUpdate"_s, u"&V.由內部主機更新系統(UPDATE)"_s, [this] { DoUpdate(); });
    addItem(File1, u"mnuCallPRID"_s, u"執行程式代號(CALLPRID)"_s, [this] {
        DoCallPRID();
    })->setShortcut(QKeySequence(u"Ctrl+Shift+F2"_s));
    // Left out of sight here; the code SHORTCUT still reaches DoShortCut through MyShowChild, and
    // FILEAGE below is handled there too.
    addItem(File1, u"mnuShortCut"_s, u"設桌面捷徑(SHORTCUT)"_s, [this] { DoShortCut(); })->setVisible(false);
    addProgramItem(File1, u"mnuFileAge"_s, u"更新執行檔日期(FILEAGE)"_s)->setVisible(false);
    addItem(File1, u"mnuADMMB1"_s, u"程式名稱查詢(QRY_ADMMB)"_s, [this] { doQueryADMMB(); });
}

void TMainForm::buildWindowMenu()
{
    addItem(Window1, u"WindowCascade1"_s, u"重疊顯示(&C.)"_s, [this] { mdiArea->cascadeSubWindows(); });
    addItem(Window1, u"WindowTileHorizontal1"_s, u"水平併排"_s, [this] { tile(mdiArea, false); });
    addItem(Window1, u"WindowTileVertical1"_s, u"垂直並排(&V)"_s, [this] { tile(mdiArea, true); });
    addItem(Window1, u"WindowMinimizeAll1"_s, u"全部視窗縮到最小(&M)"_s, [this] {
        for (QMdiSubWindow *window : mdiArea->subWindowList())
            window->showMinimized();
    });
    addItem(Window1, u"WindowArrangeAll1"_s, u"排列圖示(&A)"_s, [this] { arrangeIcons(mdiArea); });
    addItem(Window1, u"WindowClose1"_s, u"(&L)關閉視窗"_s, [this] { mdiArea->closeActiveSubWindow(); });
    Window1->addSeparator();
    addProgramItem(Window1, u"mnuUpdate2"_s, u"由內部主機更新系統(UPDATE)"_s);
    addItem(Window1, u"mnuWindowLeft"_s, u"放左半邊"_s, [this] { placeWindow(WindowPlacement::LeftHalf); });
    addItem(Window1, u"mnuWindowRight"_s, u"放右半邊"_s, [this] { placeWindow(WindowPlacement::RightHalf); });
    addItem(Window1, u"mnuCenterHelf"_s, u"放中間.寬度一半"_s,
        [this] { placeWindow(WindowPlacement::CentreHalf); });
}

void TMainForm::buildHelpMenu()
{
    addItem(Help1, u"mnuDoc"_s, u"操作說明"_s, [this] { mnuDocClick(); });
    addProgramItem(Help1, u"mnuSYSPQ81"_s, u"系統說明(SYSPQ81)"_s);
    addProgramItem(Help1, u"mnuSYSPI84"_s, u"系統說明建立作業(SYSPI84)"_s);
    addItem(Help1, u"mnuUpdateHelp"_s, u"修改記錄與說明"_s, [this] { mnuUpdateHelpClick(); });
    addItem(Help1, u"mnuFileData"_s, u"程式內容"_s, [this] { mnuFileDataClick(); });
    addProgramItem(Help1, u"mnuZUZuri"_s, u"啟動工具(ZUZURI)"_s);
    // Matched by position with the files list after it: index 0, QNTAX, starts DU_VER.EXE. An
    // entry added to one list needs its partner at the same index in the other, as the loop runs
    // over siblings and reads files by the same index.
    const QList<std::pair<QString, QString>> siblings {
        { u"mnuQNTAX2"_s, u"啟動稅務管理(QNTAX)"_s },
        { u"mnuQNMAN"_s, u"啟動簽核管理(QNMAN)"_s },
        { u"QNSAL1"_s, u"啟動薪資管理(QNSAL)"_s },
        { u"QNACC1"_s, u"啟動會計管理(QNACC)"_s },
        { u"QNSTK1"_s, u"啟動庫存管理(QNSTK)"_s },
    };
    const QStringList files { u"DU_VER.EXE"_s, u"QN_MAN.EXE"_s, u"QN_SAL.EXE"_s, u"QN_ACC.EXE"_s,
        u"QN_STK.EXE"_s };
    for (int i = 0; i < siblings.size(); ++i) {
        QAction *item = addItem(Help1, siblings.at(i).first, siblings.at(i).second, nullptr);
        // The status tip is more than a hint: the click handler reads the file to start from it,
        // so changing the tip changes the program that is run.
        item->setStatusTip(files.at(i));
        connect(item, &QAction::triggered, this,
            [this, item] { guarded([&] { RunBinEXE(item->statusTip()); }); });
    }
    addItem(Help1, u"mnuAbout"_s, u"關於..."_s, [] { ShellShowAbout(Glb->LanguageID); });
    addItem(Help1, u"mnuUserID"_s, u"切換UserID"_s, [this] { mnuUserIDClick(); });
    addProgramItem(Help1, u"mnuChangeUdl"_s, u"切換UDL(CHANGE_UDL)"_s);
}

bool TMainForm::FormCreate()
{
    isCheckApServer = false;
    return TfrmMdiParient::FormCreate();
}

QString TMainForm::ExeBaseName()
{
    // Cuts at the first dot, not the last: "QN_MAN.EXE" gives "QN_MAN", and "A.B.EXE" would give
    // just "A". FormShow builds the name of the autorun parameter from it.
    return Glb->ExeFile.section(u'.', 0, 0);
}

namespace {

void printTo(FILE *xStream, const QString &xLine)
{
    std::fputs((xLine + u'\n').toLocal8Bit().constData(), xStream);
    // Flushed line by line, as redirected output is buffered and lines on the two streams would
    // otherwise come out of order.
    std::fflush(xStream);
}

} // namespace

// What a job run from the command line did, for the script that ran it: its result lines
// on standard output (its errors, "XXX", on standard error) and its counts last.
void TMainForm::printRunSummary(const TCallWork &xCall)
{
    const QString code = xCall.prId.toUpper();
    static const QRegularExpression lineBreak(u"\r\n|\r|\n"_s);
    // Line ends of all three styles split the text and empty lines are dropped. The test for "XXX"
    // ignores leading blanks, but the line is printed with them.
    for (const QString &line : xCall.batchMessage.split(lineBreak, Qt::SkipEmptyParts))
        // A wait's line was told as it began.
        if (!BatchJob::TakeUnattendedTold(line))
            printTo(plat::trim(line).startsWith(u"XXX"_s) ? stderr : stdout, code + u": "_s + line);
    // Neither success nor a single message is reported as not run, since counts of zero would look
    // like a run with nothing to do. A failed job that left messages still gets its counts.
    if (!xCall.result && xCall.batchMessage.isEmpty()) {
        printTo(stderr, code + u": "_s + LangText(u"未執行"_s, u"not run"_s));
        return;
    }
    // The numbers are put in after the language is chosen, so both texts must keep the same four
    // placeholders with the same meaning. In English, 3 commits and 1 rollback read "3 done, 1
    // failed, 0 errors, 0 warnings".
    printTo(stdout,
        code + u": "_s
            + LangText(u"成功 %1 筆, 失敗 %2 筆, 錯誤 %3 個, 警告 %4 個"_s,
                u"%1 done, %2 failed, %3 errors, %4 warnings"_s)
                  .arg(xCall.commits)
                  .arg(xCall.rollbacks)
                  .arg(xCall.errors)
                  .arg(xCall.warnings));
}

// Returns true when logged in, whether or not a handed-over program then ran well; the outcome of
// a job is told by the exit code and the printed summary.
bool TMainForm::MainLogin(bool xAuto)
{
    if (!dm) {
        try {
            dmMIS = new TdmMIS;
            dm = dmMIS;
            dmMIS->DataModuleCreate();
        } catch (const plat::Abort &) {
            // An Abort ends the login without a message, other errors show their text. Both clear
            // Running, which makes FormShow stop after its inherited part.
            Running = false;
            return false;
        } catch (...) {
            plat::showText(u"XXX MainLogin.Create dm:"_s + plat::currentErrorText());
            Running = false;
            return false;
        }
    }
    dm->MyMainForm = this;
    if (!TfrmMdiParient::MainLogin(xAuto))
        return false;
    if (!CallWork->prId.isEmpty() && CallWork->ownerPrId != u"母公司") {
        // Compared without regard to case, so "EXECUTE" counts. With another action the program is
        // opened too, but no exit code is set here and no summary printed.
        const bool runsJob = CallWork->action.compare(u"Execute"_s, Qt::CaseInsensitive) == 0;
        IsCalledRun = true;
        // Cleared first, so that a true left from before cannot pass for success when the program
        // does not start.
        CallWork->result = false;
        // Opened as a dialog, so the call comes back only when the form is closed and the result
        // can be read. An exit code set meanwhile, such as the 3 that showDialog sets without a
        // screen, is kept: the tests below write only where none is set.
        guarded([this] { MyShowChild(u'(' + CallWork->prId + u')', true); });
        // A job run from the command line that was refused or ended with errors ends the
        // program with exit code 4, so a script can tell.
        if (runsJob && !CallWork->result && !qApp->property("qnExitCode").isValid())
            qApp->setProperty("qnExitCode", 4);
        // A run that ended well keeps its code: a termination signal that lands before
        // the program has ended does not make it a killed run.
        if (runsJob && CallWork->result && !qApp->property("qnExitCode").isValid())
            qApp->setProperty("qnExitCode", 0);
        if (runsJob)
            printRunSummary(*CallWork);
        // A test holds the program here, its run ended, to signal it before it ends.
        if (runsJob && qEnvironmentVariableIsSet("QN_STOP_AFTER_RUN"))
            std::raise(SIGSTOP);
        IsAskExit = false;
        // The timer lets this method return to its caller before the program closes.
        TimerClose->start();
    }
    return true;
}

void TMainForm::FormShow()
{
    TfrmMdiParient::FormShow();
    // After a failed login there may be no usable data module, which the steps from here on need.
    if (!Running)
        return;
    if (Glb->isOutsideSql) {
        setWindowTitle(u"[外點直連SQLSERVER]"_s + windowTitle());
        plat::showText(u"外點直連SQLSERVER 模式"_s);
    }
    SetLanguage();
    if (TimerCheckVerEnabled) {
        dm->regAllFileAge();
        MyCheckFileAge();
    }
    try {
        // The parameter belongs to one executable: QN_MAN.EXE reads _AUTORUN_QN_MAN. A value of
        // "SYSPQ80,SYSAI85" opens the two one after the other, not as dialogs.
        const QString codes = dm->DoGetCMSKB(
            u"_AUTORUN_"_s + ExeBaseName().toUpper(), QString(), u"C"_s, u" 自動執行之PRID,以逗點分開 "_s);
        for (const QString &code : codes.split(u','))
            MyShowChild(u'(' + code + u')', false);
    } catch (...) {
        // The rest of the autorun list is given up; the failure is logged.
        AppendProgramLog(u"_AUTORUN_: "_s + plat::currentErrorText());
    }
    if (dm->DoGetCMSKB(u"_LoadMyMenu"_s, u"N"_s, u"C"_s, u"Y:載入MyMenu N:不載入 需轉檔:DRVSC DRVSD "_s)
        == u"Y")
        LoadMyMenu(ExeBaseName(), dm->UserID(), ProgramCodeOf(Glb->MenuID));
}

bool TMainForm::showFormClass(const QString &xClassName, bool xDialog, const QString &xCaption)
{
    TfrmBase *form = FormRegistry::construct(xClassName, this);
    if (!form) {
        const QString code = ProgramCodeOf(xCaption);
        // Without a code in the caption the class name is shown less its "Tfrm": "TfrmUtyOpenWin"
        // gives "UtyOpenWin".
        plat::showText(NotBuiltText(code.isEmpty() ? xClassName.mid(4) : code));
        return false;
    }
    try {
        form->FormCreate();
    } catch (...) {
        // Until MyShowForm takes it the form belongs to this method, so a failed creation releases
        // it here and passes the error on.
        delete form;
        throw;
    }
    return MyShowForm(form, xDialog, xCaption);
}

// True comes only from the base class or from showFormClass. The commands of the shell end in
// false even when they have run, so a caller cannot take false for a failure.
bool TMainForm::MyShowChild(const QString &xCaption, bool xDialog)
{
    if (TfrmMdiParient::MyShowChild(xCaption, xDialog))
        return true;
    const QString code = ProgramCodeOf(xCaption);
    if (code == u"FILEAGE")
        dm->regAllFileAge();
    else if (code == u"CHANGE_UDL")
        DoChangeUdl();
    else if (code == u"QNUPDATE")
        DoUpdateZUZuri();
    else if (code == u"CALLPRID")
        DoCallPRID();
    else if (code == u"EXIT")
        close();
    else if (code == u"RESTART")
        DoRestart();
    else if (code == u"ZUZURI")
        DoZUZuri(QString());
    else if (code == u"SHORTCUT")
        DoShortCut();
    else if (code == u"TEAMVIEWER")
        DoTeamViewerQS();
    else if (code == u"UPDATE")
        DoUpdate();
    else if (code == u"VNC")
        DoVNC();
    else if (code == u"QRY_ADMMB")
        doQueryADMMB();
    else if (const QString className = ShellOwnFormClass(code); !className.isEmpty())
        return showFormClass(className, xDialog, xCaption);
    else if (!code.isEmpty() && ProgramFormClass(code).isEmpty())
        // A code of no form at all; the forms of the e-invoice table say so themselves.
        plat::showText(NotBuiltText(code));
    return false;
}

void TMainForm::SetLanguage()
{
    // The login may have chosen another language than the installation's.
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        InstallQtTranslations(Glb->LanguageID);
    if (Glb->LanguageID != 2)
        return;
    static const QList<std::pair<const char16_t *, const char16_t *>> captions {
        { u"mnuDoc", u"User Manual" },
        { u"mnuUpdateHelp", u"Modify List" },
        { u"mnuAbout", u"&About..." },
        { u"mnuINetUpdate", u"U.Internet Update" },
        { u"mnuDeskLink", u"Set Shot Cut" },
        { u"mnuADMPI83", u"Change password and Mail Account" },
        { u"BrowseURL1", u"Browse Internet" },
        { u"EditCopy1", u"&Copy" },
        { u"EditCut1", u"Cu&t" },
        { u"EditPaste1", u"&Paste" },
        { u"File1", u"file" },
        { u"FileExitItem", u"E&xit" },
        { u"FileNew1", u"&New" },
        { u"FileOpen1", u"&Open" },
        { u"FileRun1", u"Execute" },
        { u"FileSave1", u"&Save" },
        { u"FileSaveAs1", u"Save &As..." },
        { u"Help1", u"Help" },
        { u"HelpAbout1", u"&About..." },
        { u"mnuEnglish", u"2.English" },
        { u"mnuSimple", u"3.Simple Chinese" },
        { u"mnuTransditional", u"1.Traditional Chinese" },
        { u"mnuFileData", u"Program Context" },
        { u"mnuZUZuri", u"Lunch ZUZuri" },
        { u"mnuLang", u"Language" },
        { u"mnuLogin", u"Login" },
        { u"mnuRemote2", u"Start VNC Server" },
        { u"mnuUpdate", u"Update System" },
        { u"mnuUTYJB12", u"Database backup(UTYJB12)" },
        { u"Window1", u"Window" },
        { u"WindowArrangeAll1", u"&Arrange All" },
        { u"WindowCascade1", u"&Cascade" },
        { u"WindowClose1", u"Window Close" },
        { u"WindowMinimizeAll1", u"&Minimize All" },
        { u"WindowTileHorizontal1", u"Tile &Horizontally" },
        { u"WindowTileVertical1", u"Tile &Vertically" },
        { u"mnuUTYJB05", u"Store Procedure Import/Outport(UTYJB05)" },
        { u"mnuUTY_Father", u"Utility" },
        { u"mnuSYSAI80_Father", u"system Log Data(SYSAI80)" },
    };
    // Names that this program has no item for are passed over, so the table may list more than the
    // menus hold.
    for (const auto &[name, caption] : captions)
        if (QAction *item = findItem(QString::fromUtf16(name)))
            item->setText(QString::fromUtf16(caption));
    StatusPanels[1]->setText(u"DB Name"_s);
    StatusPanels[3]->setText(u"User"_s);
    StatusPanels[5]->setText(u"Login Time"_s);
}

void TMainForm::DoVNC()
{
    const QString file = programFile(u"OneClickVNC.EXE"_s);
    if (QFile::exists(file)) {
        QString error;
        startProgram(file, {}, error);
        return;
    }
    ShellRemoteAssistance(this);
}

// The connection is not changed in place: the program is started again with the chosen file in
// /UDL: and this one closes.
void TMainForm::DoChangeUdl()
{
    const QString file = plat::ui().chooseOpenFile(QString(), Glb->ExePath, u"所有檔案(*.*)|*.*|UDL|*.UDL"_s);
    if (file.isEmpty())
        return;
    QString error;
    startProgram(plat::paths::programFile(), { u"/UDL:"_s + file }, error);
    // Cleared before close() where the program closes itself, as in MainLogin and DoUpdateZUZuri;
    // the EXIT item leaves it as it is.
    IsAskExit = false;
    close();
}

void TMainForm::DoUpdateZUZuri()
{
    TOnlineUpdateRequest request;
    // Three steps: the site parameter, then the settings value, then the address written here.
    const QString defaultUrl
        = plat::settings::read(u"QN"_s, u"UpdateUrl"_s, u"ftp://update.example.com"_s).toString();
    request.url = dm->DoGetCMSKB(u"_UPDATE_URL"_s, defaultUrl, u"C"_s, u"online update URL"_s);
    // The site parameter, else the settings value: the online update is off while neither is set.
    const QString sitePassword = plat::settings::secret(u"UpdatePassword"_s);
    request.password
        = dm->DoGetCMSKB(u"_UPDATE_PASSWORD"_s, sitePassword, u"C"_s, u"online update password"_s);
    // The default passed above serves a missing parameter; one that exists but is blank may come
    // back empty, and then the settings value is used after all.
    if (request.password.isEmpty())
        request.password = sitePassword;
    if (request.password.isEmpty()) {
        plat::showText(LangText(u"線上更新密碼未設定,無法線上更新.請由系統管理員設定參數 _UPDATE_PASSWORD "
                                u"或 Secrets/UpdatePassword(vazedadazoV2-setup --secret UpdatePassword)."_s,
                           u"The online update password is not set: no online update. The administrator sets "
                           u"the site parameter _UPDATE_PASSWORD or Secrets/UpdatePassword "
                           u"(vazedadazoV2-setup --secret UpdatePassword)."_s),
            plat::DialogType::Warning);
        return;
    }
    request.account = dm->DoGetCMSKB(u"_UPDATE_ACCOUNT"_s, u"輸入帳號"_s, u"C"_s, u"online update account"_s);
    request.port = dm->DoGetCMSKB(u"_UPDATE_FTP_PORT"_s, u"21"_s, u"C"_s, u"online update ftp port"_s);
    request.passive
        = dm->DoGetCMSKB(u"_UPDATE_FTP_PASSIVE"_s, u"Y"_s, u"C"_s, u"online update ftp passive Y/N "_s)
        == u"Y";
    request.timerEnabled = true;
    request.version = Glb->IsUnicode ? u"V3"_s : u"V2"_s;
    if (ShellOnlineUpdate(this, request)) {
        IsAskExit = false;
        close();
    }
}

// Keeps to one such window: an open one is activated, restored from minimised or maximised and
// raised.
void TMainForm::OpenWin1Click()
{
    for (QMdiSubWindow *window : mdiArea->subWindowList()) {
        // A sub-window can be without a widget, hence the first test. The class is matched by
        // name, which also finds derived classes and needs no header of it.
        if (window->widget() && window->widget()->inherits("TfrmUtyOpenWin")) {
            mdiArea->setActiveSubWindow(window);
            window->showNormal();
            window->raise();
            return;
        }
    }
    showFormClass(u"TfrmUtyOpenWin"_s, false, u"開窗(UTYOPENWIN)"_s);
}

#include "moc_MainForm.cpp"
