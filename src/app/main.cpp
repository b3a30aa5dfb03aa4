#include "controls/Application.h"
#include "controls/WidgetServices.h"
#include "core/Global.h"
#include "data/Login.h"
#include "data/dmBase.h"
#include "dialogs/ErpConnect.h"
#include "dialogs/LoginForm.h"
#include "jobs/BatchJob.h"
#include "platform/Errors.h"
#include "platform/MessageService.h"
#include "platform/Process.h"
#include "platform/TerminationSignals.h"
#include "posting/framework/ConfirmM.h"
#include "shell/CommandLine.h"
#include "shell/MainWindow.h"
#include "shell/TransferWindows.h"
#include "shell/frmAttach.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// One line (or block) on standard error, after the program's name.
void printError(const QString &text)
{
    QString line = text;
    line.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
    std::fputs(QString(u"vazedadazoV2: "_s + line + u'\n').toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

// Without a screen every box is answered as in the dispatcher's runs (its
// default button) and its text goes to standard error, so nothing waits for a
// window nobody sees.
class ConsoleMessageService : public plat::HeadlessMessageService {
public:
    int show(const plat::MessageRequest &request) override
    {
        printError(request.caption.isEmpty() ? request.text : request.caption + u": "_s + request.text);
        return HeadlessMessageService::show(request);
    }
};

// The program ends on a termination signal once no run goes on (a run stops at its next
// document and records its end first); a run's own exit code stands. Its windows close
// without asking (the exit question, an edit's), a dialog's (the dispatcher's, "/R:")
// among them, whose loop may run before the program's own.
void endWhenNoRun(int xSignal)
{
    if (!BatchJob::RunInProgress().isEmpty()) {
        QTimer::singleShot(100, qApp, [xSignal] { endWhenNoRun(xSignal); });
        return;
    }
    if (!qApp->property("qnExitCode").isValid())
        qApp->setProperty("qnExitCode", 128 + xSignal);
    QApplication::closeAllWindows();
    QCoreApplication::quit();
}

bool hasScreen()
{
    const QString platform = QGuiApplication::platformName();
    return platform != u"offscreen" && platform != u"minimal";
}

void installServices(bool screen)
{
    if (screen) {
        InstallWidgetServices();
        RegisterLoginDialogs();
        InstallTransferWindows();
        return;
    }
    plat::installMessageService(std::make_shared<ConsoleMessageService>());
    TLoginData::showDialog = [](TLoginData &) {
        printError(u"no screen for the login dialog: log in with /A:<database>,<user>,<password>, "
                   u"or start the program under xvfb-run"_s);
        return false;
    };
}

int run(const QString &started, bool screen)
{
    Glb = new VADGlb(started.isEmpty() ? QCoreApplication::applicationFilePath()
                                       : QCoreApplication::applicationDirPath() + u'/' + started);
    if (!Glb->startError().isEmpty())
        return 1;
    Glb->CustomID = u"QN"_s;
    Glb->isTaxV2 = true;
    InstallQtTranslations(Glb->LanguageID);
    QApplication::setApplicationName(u"vazedadazoV2"_s);
    // A fatal start-up message of the data module unwinds to the main window,
    // which then ends the program.
    TdmBase::programEnd = [] {};
    TfrmEINVMain window;
    if (!window.FormCreate() || !window.Running) {
        // A signal that ended the start (its login dialog closed) ends it as the signal
        // does; a run's own exit code stands.
        const QVariant set = qApp->property("qnExitCode");
        if (const int signal = plat::terminationSignal(); signal != 0 && window.ExitCode != 0)
            return set.isValid() ? set.toInt() : 128 + signal;
        return window.ExitCode;
    }
    // A called program ("/R:") has run and the window closes; without one, the
    // main window is all that is left, and without a screen nobody can use it.
    if (!screen && !window.TimerClose->isActive()) {
        printError(u"no screen for the main window: run one program with /R:<code>, "
                   u"or start the program under xvfb-run"_s);
        return 2;
    }
    window.show();
    const int code = QApplication::exec();
    // A called program that could not run without a screen ends with an error.
    const QVariant failed = qApp->property("qnExitCode");
    return failed.isValid() ? failed.toInt() : code;
}

} // namespace

int main(int argc, char *argv[])
{
    // The password of "/A:" stands in the process's own argument list, which
    // every local account can read: the program keeps its own copy of the
    // arguments and blanks it there before anything else.
    std::vector<std::pair<std::string, std::string>> unmasked;
    for (int i = 1; i < argc; ++i)
        unmasked.emplace_back(argv[i], std::string());
    plat::maskArgumentField(argc, argv, "/A:", 2);
    for (int i = 1; i < argc; ++i)
        unmasked[size_t(i - 1)].second = argv[i];
    // A test stops the program here to read its argument list as others see it.
    if (qEnvironmentVariableIsSet("QN_STOP_AFTER_ARGUMENTS"))
        std::raise(SIGSTOP);
#ifdef Q_OS_LINUX
    // No display to connect to: run as without a screen rather than fail in the
    // platform plugin.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    // The window system's input set aside while a statement of a run paints the window
    // reaches the window at the run's next look at its events (a click on 停止 during a
    // wait for the database); under GLib's loop it would wait for the next event of the
    // window system.
    if (qEnvironmentVariableIsEmpty("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
    // Every event runs under the application's handler: an exception ends its action, not the program.
    TztApplication app(argc, argv);
    // The program's own arguments, as typed (Qt has taken out its own options).
    QStringList arguments = QCoreApplication::arguments();
    for (QString &argument : arguments)
        for (const auto &[typed, shown] : unmasked)
            if (typed != shown && argument == QString::fromLocal8Bit(shown))
                argument = QString::fromLocal8Bit(typed);
    plat::keepProgramArguments(arguments);
    // A scheduler's stop (SIGTERM), Ctrl+C or a closed terminal ends a run as a stop
    // does, with its record; the program then ends (a run's own failure code kept).
    plat::installTerminationSignals([](int xSignal) { endWhenNoRun(xSignal); });
    // What an unattended run waits for is told as it begins.
    BatchJob::UnattendedOutput() = [](const QString &xLine) {
        std::fputs((xLine + u'\n').toLocal8Bit().constData(), stdout);
        std::fflush(stdout);
    };
    const bool screen = hasScreen();
    installServices(screen);
    InstallErpConnectString();
    RegisterAttachManagerForm();
    // Forms and jobs confirm documents through the posting factory.
    static TPostingFactoryHost postingFactory([] { return static_cast<TdmBase *>(dmMIS); });
    RegisterPostingHost(&postingFactory);
    // The name the program was started under: the dispatcher's link
    // "vazedadazoV2_SCH" points at this file, and the name decides its mode.
    const QString started = argc > 0 ? QFileInfo(QString::fromLocal8Bit(argv[0])).fileName() : QString();
    // "/?" needs no database.
    if (CommandLineAsksForHelp(plat::programArguments().mid(1))) {
        ShowCommandLineHelp();
        return 0;
    }
    int result = 1;
    try {
        result = run(started, screen);
    } catch (const plat::Abort &) {
        printError(u"start-up given up"_s);
    } catch (...) {
        printError(plat::currentErrorText());
    }
    RegisterPostingHost(nullptr);
    delete dmMIS;
    dmMIS = nullptr;
    return result;
}
