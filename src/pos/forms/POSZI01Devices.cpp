// The cashier's receipt printer, invoice print, cash drawer and customer display.
#include "pos/forms/POSZI01.h"

#include "core/CallWork.h"
#include "core/Global.h"
#include "core/TextUtils.h"
#include "data/OwnQuery.h"
#include "data/dmBase.h"
#include "platform/Codepage.h"
#include "platform/MessageService.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "pos/PosKeys.h"

#include <QFile>
#include <QLabel>

using namespace Qt::StringLiterals;
using plat::db::DataSetState;

namespace {

// Copies the cashier's settings into the printer object and opens nothing. An empty or non-numeric
// xVouchKind turns into 0, which PrintVouch counts as a text invoice.
void loadSetup(pos::TPosPrinter &xPrinter, const QString &xKind, const QString &xPort, const QString &xPs,
    const QString &xVouchKind)
{
    xPrinter.setup.kind = xKind;
    xPrinter.setup.posPort = xPort;
    xPrinter.setup.ps = xPs;
    xPrinter.setup.vouchKind = xVouchKind.toInt();
    xPrinter.setup.iniFile = Glb->IniFile;
}

// Starts a program of the program's folder; false with the system's text.
bool startFromProgramFolder(const QString &xName, QString &xError)
{
    return plat::startDetached(plat::paths::toLocal(JoinPath(Glb->ExePath, xName)), {}, xError);
}

} // namespace

// Settings are read again on each opening, so a change to them takes effect at the next print.
bool TfrmPOSZI01::OpenPrinter()
{
    loadSetup(Printer, MA(u"KIND"_s), MA(u"POSPORT"_s), MA(u"PS"_s), MC(u"VOUCHKIND"_s));
    return Printer.OpenPrinter();
}

void TfrmPOSZI01::ClosePrinter()
{
    Printer.ClosePrinter();
}

void TfrmPOSZI01::PosPrint(const QString &s)
{
    // Callers pass ordinary Unicode text and it becomes ANSI bytes here. OpenCashBox sends
    // FCmdDrawer to Printer.PosPrint directly, so the drawer command skips this conversion.
    Printer.PosPrint(plat::codepage::toAnsi(s));
}

void TfrmPOSZI01::PrinterEject()
{
    Printer.PrinterEject();
}

void TfrmPOSZI01::PrintProof()
{
    Printer.PrintProof();
}

void TfrmPOSZI01::DoCopyComPort(
    const QString &xCom, const QString &xParam, const QString &xFrom, const QString &xTo)
{
    Printer.DoCopyComPort(xCom, xParam, xFrom, xTo);
}

bool TfrmPOSZI01::OpenPrinterComm(const QString &xPort)
{
    // Only the ini path is set; the other setup fields keep what loadSetup last put there.
    Printer.setup.iniFile = Glb->IniFile;
    return Printer.OpenPrinterComm(xPort);
}

bool TfrmPOSZI01::OpenCashDrawer(const QString &xPort)
{
    Printer.setup.iniFile = Glb->IniFile;
    return Printer.OpenCashDrawer(xPort);
}

void TfrmPOSZI01::ShowLed(const QString &s)
{
    pos::customerDisplay().show(pos::ledText(s));
}

void TfrmPOSZI01::OpenCashBox()
{
    QString error;
    // This customer's drawer opens through Open1.exe whatever CASHBOX says, so the setting is not
    // even read.
    if (Glb->CustomID == u"RW_POS"_s) {
        startFromProgramFolder(u"Open1.exe"_s, error);
        return;
    }
    // CASHBOX picks the way to the drawer: 1 goes through the receipt printer, 2 to 7 mean COM1 to
    // COM6 (5 gives COM4), and 8 starts the USB program. An empty value or any other number does
    // nothing.
    const int box = MA(u"CASHBOX"_s).toInt();
    if (box == 1) {
        // The drawer may be opened before OpenPrinter has ever run, so the setup is loaded here
        // too.
        loadSetup(Printer, MA(u"KIND"_s), MA(u"POSPORT"_s), MA(u"PS"_s), MC(u"VOUCHKIND"_s));
        Printer.PosPrint(Printer.FCmdDrawer);
    } else if (box >= 2 && box <= 7) {
        if (IsCashBoxOpen1)
            startFromProgramFolder(u"Open1.exe"_s, error);
        else
            OpenCashDrawer(u"COM"_s + QString::number(box - 1));
    } else if (box == 8) {
        const QString program = JoinPath(Glb->ExePath, u"USBFIRICASHDRAWER.exe"_s);
        if (QFile::exists(plat::paths::toLocal(program)))
            startFromProgramFolder(u"USBFIRICASHDRAWER.exe"_s, error);
        else
            ShowMessage(program + u" :開錢櫃程式不存在"_s);
    }
}

// The job travels in the shared CallWork object, so its fields must be filled before MyShowChild.
// xDefaultValue is a list of name=value pairs joined by "||"; store 01 and bill 123 give
// "chkTG257=Y||edPOSNO=01-123||cboKind=3" in PrintVouchDetail.
void TfrmPOSZI01::DoCALLPOSPR01(const QString &xDefaultValue)
{
    CallWork->action = u"PRINT"_s;
    CallWork->subAction = u"DIRECTPRINT"_s;
    CallWork->defaultValue = xDefaultValue;
    if (Glb->CustomID == u"QN"_s) {
        CallWork->prId = u"POSPR01"_s;
        MyShowChild(u"收銀電子發票列印(POSPR01)"_s, true);
    } else {
        CallWork->prId = u"POSAR01"_s;
        MyShowChild(u"[客製]收銀電子發票列印(POSAR01)"_s, true);
    }
}

void TfrmPOSZI01::PrintVouchDetail()
{
    if (IsBillOpen())
        BillSum(true, MC(u"VOUCHPRINT"_s) == u"Y"_s);
    const QString kind = MA(u"KIND"_s);
    // Kinds 4 and 6 are the electronic invoice kinds; the others cannot print the detail alone.
    if (kind != u"4"_s && kind != u"6"_s) {
        dm->ShowMessage(u"不是電子發票不能只印明細!"_s);
        return;
    }
    if (M(u"CANCEL"_s) == u"P"_s)
        return;
    DoCALLPOSPR01(u"chkTG257=Y||edPOSNO="_s + M(u"STORENO"_s) + u"-"_s + M(u"POSNO"_s) + u"||cboKind=3"_s);
}

void TfrmPOSZI01::PrintVouch(bool xAuto)
{
    // An open bill is summed first. If it then carries an invoice number, this call ends, so the
    // question about printing again is only reached for a bill that was already closed on entry.
    if (IsBillOpen()) {
        BillSum(true, MC(u"VOUCHPRINT"_s) == u"Y"_s);
        if (!M(u"TAXNO"_s).isEmpty())
            return;
    }
    const QString kind = MA(u"KIND"_s);
    if (kind == u"0"_s) {
        PosSet.isPrinterError = true;
        return;
    }
    if (M(u"CANCEL"_s) == u"P"_s)
        return;
    const QString bill = M(u"STORENO"_s) + u"-"_s + M(u"POSNO"_s);
    const double priceD = qryMaster.fieldByName(u"PRICE_D"_s).asFloat();
    const bool reissue = M(u"RET_NEW"_s) == u"Y"_s;
    // A reissued bill with a negative difference gets the return or allowance slip of POSPR08
    // instead of an invoice. This must stay ahead of SetTaxno, so that no number is drawn for it.
    if ((kind == u"4"_s || kind == u"6"_s) && reissue && priceD < 0) {
        CallWork->prId = u"POSPR08"_s;
        CallWork->action = u"PRINT"_s;
        CallWork->subAction = u"DIRECTPRINT"_s;
        CallWork->defaultValue = u"edPOSNO="_s + bill;
        MyShowChild(u"收銀單銷退/折讓列印(POSPR08)"_s, true);
        return;
    }
    // Kind 6 prints the detail only, with the same value as PrintVouchDetail, and never draws an
    // invoice number here.
    if (kind == u"6"_s) {
        DoCALLPOSPR01(u"chkTG257=Y||edPOSNO="_s + bill + u"||cboKind=3"_s);
        return;
    }
    // CountVouchPrint raises TG041 after a text invoice and never brings it back to 0, so any
    // positive value means already printed. Printing by hand is still possible.
    if (xAuto && qryMaster.fieldByName(u"TG041"_s).asInteger() > 0) {
        ShowMessage(u"已印過不再自動印!"_s);
        return;
    }
    const double taxTotal = qryMaster.fieldByName(u"TAXTOTAL"_s).asFloat();
    const bool zeroAllowed = taxTotal == 0 && Glb->isPrintZeroTax;
    // A numbered bill below 1 is refused: 0.5 and -20 stop here, while exactly 0 passes when
    // isPrintZeroTax is set.
    if (!M(u"TAXNO"_s).isEmpty() && taxTotal < 1 && !zeroAllowed) {
        ShowTitle(u"總計為零或小於零!不印發票."_s);
        return;
    }
    if (!M(u"TAXNO"_s).isEmpty() && kind != u"4"_s
        && MessageDlg(u"發票已列印!\n按[確定]再印一次,按[取消]放棄列印"_s, plat::DialogType::Confirmation,
               { plat::mrOk, plat::mrCancel }, 0)
            != plat::mrOk)
        return;
    if (MC(u"VOUCHKIND"_s).toInt() == 2 && PosSet.isPrinterError) {
        ErrorMsg(u"發票機目前不能列印."_s);
        return;
    }
    if (kind != u"4"_s && reissue && priceD == 0) {
        ErrorMsg(u"退貨差額為0!不印發票."_s);
        return;
    }
    // A number is drawn only when the bill has none, so printing again keeps the old one. Negative
    // totals never get one, and zero only with isPrintZeroTax. The bill is saved before the check,
    // so a refused number is already stored.
    if (taxTotal >= 0 && (taxTotal != 0 || Glb->isPrintZeroTax) && M(u"TAXNO"_s).isEmpty()) {
        SetTaxno();
        UpdateClient(&qryMaster);
        // a number the tracks refuse is kept on the bill for correction, never printed
        if (!CheckTAXNO())
            return;
    }
    // Read only now because SetTaxno may just have filled it.
    const QString taxNo = M(u"TAXNO"_s);
    if (kind == u"4"_s) {
        // DoTG253 sets TG252 to 1 when a donation code is entered; a donated invoice is not
        // printed.
        if (taxNo.isEmpty() || M(u"TG252"_s) == u"1"_s)
            return;
        const QString cono = M(u"CONO"_s);
        // TG255 holds the carrier entered in DoTG254. With a carrier the automatic print is
        // skipped, unless CONO is filled; a print asked for by hand goes on.
        if (xAuto && !M(u"TG255"_s).isEmpty() && cono.isEmpty())
            return;
        QString value = u"chkTG257=Y||edPOSNO="_s + bill;
        // CONO takes precedence over the choice of kind: a bill with CONO sends chkBuyerID=Y and
        // no cboKind at all.
        if (!cono.isEmpty())
            value += u"||chkBuyerID=Y"_s;
        else if (Glb->CustomID == u"RW_POS"_s && taxTotal == 0)
            value += u"||cboKind=3"_s;
        else
            value += u"||cboKind=2"_s;
        DoCALLPOSPR01(value);
        return;
    }
    if (kind == u"5"_s) {
        DoMyPrint(true);
        return;
    }
    if (taxNo.isEmpty() || taxTotal == 0) {
        ShowTitle(u"發票號碼空白或零元發票不列印!"_s);
        return;
    }
    OpenPrinter();
    // The error flag decides, not the result of OpenPrinter, and the printer is closed on this
    // path as well.
    if (PosSet.isPrinterError) {
        ClosePrinter();
        return;
    }
    const int vouchKind = MC(u"VOUCHKIND"_s).toInt();
    // Only kinds 0 and 1 are laid out as text here, and only they raise the print counter.
    const bool text = vouchKind == 0 || vouchKind == 1;
    if (text) {
        pos::PosInvoiceForm form;
        form.vouchKind = vouchKind;
        form.vouchProd = MC(u"VOUCHPROD"_s).toInt();
        form.usePress = FUsePress;
        // All six heads are added even when empty, so each keeps its position in the list.
        for (int i = 1; i <= 6; ++i)
            form.heads << MC(u"HEAD"_s + QString::number(i));
        form.machineId = MA(u"MACHINEID"_s);
        form.posId = PosSet.PosID;
        pos::PosInvoiceBill head;
        head.posNo = M(u"POSNO"_s);
        head.cono = M(u"CONO"_s);
        head.date1 = M(u"DATE1"_s);
        head.time1 = M(u"TIME1"_s);
        head.clerkNo = M(u"CLERKNO"_s);
        const auto f = [this](const QString &xName) { return qryMaster.fieldByName(xName).asFloat(); };
        head.price = f(u"PRICE"_s);
        head.discount = f(u"DISCOUNT"_s);
        head.priceD = f(u"PRICE_D"_s);
        head.priceO = f(u"PRICE_O"_s);
        head.total = f(u"TOTAL"_s);
        if (!qryHand1.active())
            DoHandOpen();
        QList<pos::PosInvoiceLine> lines;
        // The walk moves qryHand1's own cursor and does not restore it. PosInvoiceLine is filled
        // by position, so the order of the values must match its fields.
        for (qryHand1.first(); !qryHand1.eof(); qryHand1.next()) {
            const auto s = [this](const QString &xName) { return qryHand1.fieldByName(xName).asString(); };
            const auto n = [this](const QString &xName) { return qryHand1.fieldByName(xName).asFloat(); };
            lines << pos::PosInvoiceLine { s(u"DEPAMENT"_s), s(u"BARCODE"_s), s(u"MB002"_s), s(u"TB201"_s),
                n(u"QTY"_s), n(u"PRICE"_s), n(u"TAX"_s) };
        }
        pos::printTextInvoice(Printer, form, head, lines);
    }
    ClosePrinter();
    if (text)
        CountVouchPrint();
}

void TfrmPOSZI01::CountVouchPrint()
{
    OwnQuery update = OwnQuery::company(*dm, u"Update1"_s);
    // The counter runs from 1 to 9 and wraps: 0 becomes 1, 8 becomes 9, and 9 becomes 1. Zero
    // therefore stays reserved for a bill never printed.
    dm->JustDoSQL(&update,
        u" UPDATE POSTA SET TG041=((TG041 % 9 )+1) WHERE STORENO=:TG001 AND POSNO=:TG002 "_s,
        QVariantList { M(u"STORENO"_s), M(u"POSNO"_s) }, 0, false, false);
    // True once in every 250 counts, at 241, 491, 741 and so on: 241 + 10 = 251, which leaves 1.
    // At 240 or 242 nothing is shown.
    if ((PosSet.lTaxCount + 10) % 250 == 1) {
        ShowTitle(u"** 發票剩10張. "_s + (lblTitle ? lblTitle->text() : QString()));
        for (int i = 0; i < 3; ++i)
            plat::messages().beep();
    }
}

void TfrmPOSZI01::PrintPosBill()
{
    if (MA(u"POSBILL"_s).toInt() != 0)
        return;
    BillSum(false, MC(u"VOUCHPRINT"_s) == u"Y"_s);
    bill.iItem = 0;
    bill.iPiece = 0;
    if (!qryHand1.active())
        DoHandOpen();
    for (qryHand1.first(); !qryHand1.eof(); qryHand1.next()) {
        ++bill.iItem;
        // Each quantity is cut to a whole number before adding, so lines of 2.7 and 1.5 count as 3
        // pieces, not 4.
        bill.iPiece += int(qryHand1.fieldByName(u"QTY"_s).asFloat());
    }
    MessageDlg(u"是否不印條碼?"_s, plat::DialogType::Confirmation, { plat::mrOk, plat::mrCancel }, 0);
}
