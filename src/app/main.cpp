#include "controls/WidgetServices.h"
#include "core/Global.h"
#include "data/Login.h"
#include "data/dialogs/ErpConnect.h"
#include "data/dialogs/LoginForm.h"
#include "data/dmBase.h"
#include "platform/Errors.h"
#include "platform/MessageService.h"
#include "shell/MainWindow.h"

#include <QApplication>
#include <exception>

using namespace Qt::StringLiterals;

namespace {

// Creates the data module once; false when the program is to end.
bool createDataModule()
{
    // A fatal start-up message unwinds to here, so the program ends through main.
    TdmBase::programEnd = [] {};
    try {
        dmMIS = new TdmMIS;
        dmMIS->DataModuleCreate();
        return true;
    } catch (const plat::Abort &) {
    } catch (...) {
        plat::MessageRequest request;
        request.text = u"XXX MainLogin.Create dm:"_s + plat::currentErrorText();
        plat::messages().show(request);
    }
    delete dmMIS;
    return false;
}

// Logs in and switches the data module to the chosen company; false when the
// user cancelled or the company database could not be opened.
bool logIn()
{
    QString database, user, company;
    if (!ShowLoginForm(database, user, company, true, false, &dmMIS->SysConnection))
        return false;
    if (!dmMIS->DoSetDBName(database) || dmMIS->DBName.isEmpty())
        return false;
    dmMIS->DoSetUserID(user);
    dmMIS->DoSetCompanyID(company);
    dmMIS->AfterLogin();
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"vazedadazoV2"_s);
    InstallWidgetServices();
    InstallErpConnectString();
    RegisterLoginDialogs();
    Glb = new VADGlb(QCoreApplication::applicationFilePath());
    Glb->CustomID = u"QN"_s;
    Glb->isTaxV2 = true;
    if (!createDataModule())
        return 1;
    try {
        if (!logIn()) {
            delete dmMIS;
            return 0;
        }
    } catch (const plat::Abort &) {
        delete dmMIS;
        return 1;
    }
    MainWindow window;
    window.show();
    const int result = QApplication::exec();
    delete dmMIS;
    return result;
}
