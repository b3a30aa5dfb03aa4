#include "controls/WidgetServices.h"
#include "core/Global.h"
#include "data/dialogs/ErpConnect.h"
#include "data/dialogs/LoginForm.h"
#include "data/dmBase.h"
#include "shell/MainWindow.h"
#include "shell/frmAttach.h"

#include <QApplication>
#include <QFileInfo>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    InstallWidgetServices();
    InstallErpConnectString();
    RegisterLoginDialogs();
    RegisterAttachManagerForm();
    // The name the program was started under: the dispatcher's link
    // "vazedadazoV2_SCH" points at this file, and the name decides its mode.
    const QString started = argc > 0 ? QFileInfo(QString::fromLocal8Bit(argv[0])).fileName() : QString();
    Glb = new VADGlb(started.isEmpty() ? QCoreApplication::applicationFilePath()
                                       : QCoreApplication::applicationDirPath() + u'/' + started);
    Glb->CustomID = u"QN"_s;
    Glb->isTaxV2 = true;
    QApplication::setApplicationName(u"vazedadazoV2"_s);
    // A fatal start-up message of the data module unwinds to the main window,
    // which then ends the program.
    TdmBase::programEnd = [] {};
    int result = 0;
    {
        TfrmEINVMain window;
        if (window.FormCreate() && window.Running) {
            window.show();
            result = QApplication::exec();
        }
    }
    delete dmMIS;
    dmMIS = nullptr;
    return result;
}
