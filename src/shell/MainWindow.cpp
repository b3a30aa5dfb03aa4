/*
 * Puts the e-invoice menus and program codes on top of the family's main form. Creation runs the
 * base setup and then the login, whose result decides whether the program goes on. Program codes
 * go to the base form first, and only those it does not serve are looked up among the e-invoice
 * form classes.
 */
#include "shell/MainWindow.h"

#include "core/Global.h"
#include "data/dmBase.h"
#include "platform/MessageService.h"
#include "shell/ProgramCodes.h"

#include <QAction>
#include <QMenu>

using namespace Qt::StringLiterals;

TfrmEINVMain::TfrmEINVMain(QWidget *parent, TdmBase *xDm) : TMainForm(parent, xDm)
{
    setObjectName(u"frmEINVMain"_s);
    setWindowTitle(u"vazedadazoV2"_s);
    buildEInvoiceMenus();
    // The menus must be built before these lookups, because topMenu returns null for a name that
    // is not in the menu bar yet.
    mnuEINV = topMenu(u"mnuEINV"_s);
    mnuB2B = topMenu(u"mnuB2B"_s);
    mnuTAX24234 = topMenu(u"mnuTAX24234"_s);
    mnuPKG007 = topMenu(u"mnuPKG007"_s);
    mnuPKG008 = topMenu(u"mnuPKG008"_s);
    mnuReportMain = topMenu(u"mnuReportMain"_s);
    // The window's definition switches the file-age timer on (it has no handler here).
    TimerCheckVerEnabled = true;
}

bool TfrmEINVMain::FormCreate()
{
    Glb->isDispatcherMode = false;
    if (!TMainForm::FormCreate())
        return false;
    return MainLogin(Glb->DispatcherAutoLogin);
}

void TfrmEINVMain::FormShow()
{
    TMainForm::FormShow();
    // The base clears Running when the user gives way to another running copy; the window is then
    // about to close.
    if (!Running)
        return;
    TimerCheckVerEnabled = true;
    mnuB2B->menuAction()->setEnabled(dm->DoGetCMSKB(u"_B2B_EXCHANGE"_s, u"N"_s, u"C"_s, QString()) == u"Y");
}

bool TfrmEINVMain::MyShowChild(const QString &xCaption, bool xDialog)
{
    if (TMainForm::MyShowChild(xCaption, xDialog))
        return true;
    const QString className = EInvoiceFormClass(ProgramCodeOf(xCaption));
    if (className.isEmpty())
        return false;
    // Returning true after the message tells the caller that the code was handled, so it does not
    // count as unknown.
    if (className == u"TfrmTAXPI04" && Glb->CustomID == u"TORWAND") {
        plat::MessageRequest request;
        request.text = u"請使用ERP"_s;
        plat::messages().show(request);
        return true;
    }
    return showFormClass(className, xDialog, xCaption);
}

#include "moc_MainWindow.cpp"
