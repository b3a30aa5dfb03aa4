/*
 * Prints text invoices and hands out the customer display. A print runs from OpenPrinter through
 * PosPrint, PrintText and PrinterEject to ClosePrinter: opening picks the control codes and the
 * target, printing collects bytes for a serial port or writes them to a file, and closing sends or
 * copies them on. PosSet.isPrinterError is shared by all of these: once it is set, lines are
 * dropped and closing discards the print, and nothing here clears it. printTextInvoice neither
 * opens nor closes the printer; its caller does.
 */
#include "pos/PosPrinter.h"

#include "core/DateKinds.h"
#include "core/Global.h"
#include "platform/Codepage.h"
#include "platform/FormatText.h"
#include "platform/Paths.h"
#include "platform/SerialPort.h"

#include <QFile>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pos {

namespace {

// The sinks are optional; calling an empty std::function would throw.
void show(const std::function<void(const QString &)> &xSink, const QString &xText)
{
    if (xSink)
        xSink(xText);
}

bool hasCom(const QString &xText)
{
    return xText.contains(u"COM"_s, Qt::CaseInsensitive);
}

} // namespace

TPosPrinter::TPosPrinter() = default;
TPosPrinter::~TPosPrinter() = default;

// A filled ps takes precedence over the port name, so the print then goes to that file first.
bool TPosPrinter::isSerialTarget() const
{
    return setup.ps.trimmed().isEmpty() && hasCom(setup.posPort);
}

// Returns true on every path; a caller learns of a failure from PosSet.isPrinterError.
bool TPosPrinter::OpenPrinter()
{
    if (PosSet.isBackOffice) {
        show(messageBox, u"總公司資料庫皆不印發票.(isBackOffice=\"Y\")"_s);
        PosSet.isPrinterError = true;
        iPortHandle = -1;
        return true;
    }
    if (setup.kind == u"0"_s) {
        PosSet.isPrinterError = true;
        iPortHandle = -1;
        return true;
    }
    // FCmdLine goes in front of each text line and FCmdPage ends a page, so both must be chosen
    // before anything is printed.
    if (setup.kind == u"3"_s) {
        FCmdLine = QByteArray("\x1b\x1bPB1");
        FCmdPage = QByteArray("\x1b\x1bVB");
        FCmdDrawer = QByteArray("\x1b\x1bG");
    } else {
        FCmdLine = "XP1";
        FCmdPage = "XC";
        FCmdDrawer = "XMB";
    }
    // Drops what an earlier print left behind, so that it cannot go out with this one.
    m_file.reset();
    m_direct.clear();
    m_directOpen = false;
    if (isSerialTarget()) {
        // Nothing is opened yet for a serial port; the bytes gather in m_direct until
        // ClosePrinter.
        m_directOpen = true;
    } else {
        const QString target = setup.ps.trimmed().isEmpty() ? setup.posPort : setup.ps;
        m_file = std::make_unique<QFile>(plat::paths::toLocal(target.trimmed()));
        if (!m_file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            PosSet.isPrinterError = true;
            // The text is taken before the reset, which destroys the file object. PosPrint then
            // finds no file.
            const QString error = m_file->errorString();
            m_file.reset();
            show(errorBox, u"印表機錯誤:"_s + setup.posPort + u"  "_s + error);
        }
    }
    if (iPortHandle < 0) {
        show(errorMsg, u"發票機連接阜有問題!("_s + u")"_s);
        PosSet.isPrinterError = true;
        return true;
    }
    // Values of vouchKind other than 0, 1 and 2 send no start command.
    if (setup.kind != u"3"_s) {
        if (setup.vouchKind == 0)
            PosPrint("XE");
        else if (setup.vouchKind == 1)
            PosPrint("XD");
        else if (setup.vouchKind == 2)
            PosPrint("XC");
    }
    return true;
}

// Takes bytes as they are, control codes included, and ends each line with CR LF. For a serial
// print nothing can fail here; errors appear at closing.
void TPosPrinter::PosPrint(const QByteArray &xLine)
{
    if (setup.kind == u"0"_s) {
        PosSet.isPrinterError = true;
        return;
    }
    if (PosSet.isPrinterError)
        return;
    const QByteArray bytes = xLine + "\r\n";
    if (m_directOpen) {
        m_direct += bytes;
        return;
    }
    if (!m_file || m_file->write(bytes) != bytes.size())
        show(errorBox,
            u"印表機列印錯誤:"_s + setup.posPort + u"  "_s
                + (m_file ? m_file->errorString() : u"file not open"_s));
}

void TPosPrinter::PrintText(const QString &xText)
{
    // Only the text is converted to the ANSI code page; the command bytes in front must stay
    // untouched.
    PosPrint(FCmdLine + plat::codepage::toAnsi(xText));
}

void TPosPrinter::ClosePrinter()
{
    if (PosSet.isPrinterError) {
        // nothing of this print was written: an old spool must not go out again
        m_file.reset();
        m_direct.clear();
        m_directOpen = false;
        return;
    }
    if (m_directOpen) {
        m_directOpen = false;
        QString error;
        const QString device = plat::serialDevicePath(setup.posPort, setup.iniFile);
        // The whole print goes out in one write. The buffer is emptied even after a failure, so a
        // failed print is reported but not sent again.
        if (plat::serialPorts().write(device, m_direct, error) != plat::SerialResult::Written)
            show(errorBox, u"印表機列印錯誤:"_s + setup.posPort + u"  "_s + error);
        m_direct.clear();
        return;
    }
    if (m_file) {
        // Flushed before the close so that a late write error can still be reported with its text.
        if (!m_file->flush())
            show(errorBox, u"印表機列印錯誤:"_s + setup.posPort + u"  "_s + m_file->errorString());
        m_file->close();
        m_file.reset();
    }
    // With ps filled, the finished file is now copied to posPort, which needs it closed and
    // complete. With ps blank and no COM port, the file just closed was itself the target.
    if (hasCom(setup.posPort) || !setup.ps.trimmed().isEmpty())
        DoCopyComPort(setup.posPort, u"9600,N,8,1"_s, setup.ps, setup.posPort);
}

void TPosPrinter::DoCopyComPort(
    const QString &xCom, const QString &xParam, const QString &xFrom, const QString &xTo)
{
    (void)xCom;
    (void)xParam; // the serial layer always sets 9600 baud, 8N1
    QFile from(plat::paths::toLocal(xFrom.trimmed()));
    if (!from.open(QIODevice::ReadOnly)) {
        show(messageBox, u"DOS 錯誤:"_s + from.errorString());
        return;
    }
    const QByteArray bytes = from.readAll();
    from.close();
    QString error;
    if (plat::isComPortName(xTo)) {
        const QString device = plat::serialDevicePath(xTo, setup.iniFile);
        if (plat::serialPorts().write(device, bytes, error) != plat::SerialResult::Written)
            show(messageBox, u"DOS 錯誤:"_s + error);
        return;
    }
    // Source and target are the same file, which already holds the bytes; opening it for writing
    // would truncate it first.
    if (QFile::exists(plat::paths::toLocal(xTo.trimmed()))
        && plat::paths::toLocal(xTo.trimmed()) == plat::paths::toLocal(xFrom.trimmed()))
        return;
    QFile to(plat::paths::toLocal(xTo.trimmed()));
    if (!to.open(QIODevice::WriteOnly | QIODevice::Truncate) || to.write(bytes) != bytes.size())
        show(messageBox, u"DOS 錯誤:"_s + to.errorString());
}

// Tests the port by writing zero bytes to it: a port that cannot be opened has its own message,
// and the other failures share one.
bool TPosPrinter::OpenPrinterComm(const QString &xPort)
{
    QString error;
    switch (plat::serialPorts().write(plat::serialDevicePath(xPort, setup.iniFile), QByteArray(), error)) {
    case plat::SerialResult::Written:
        return true;
    case plat::SerialResult::NotOpened:
        show(messageBox, u"發票機錯誤! 無法開啟: "_s + xPort);
        return false;
    default:
        show(messageBox, u"發票機錯誤! 不能使用(is not available):"_s + xPort);
        return false;
    }
}

bool TPosPrinter::OpenCashDrawer(const QString &xPort)
{
    QString error;
    // Sends a single BEL byte (0x07) as the signal to the drawer.
    switch (plat::serialPorts().write(
        plat::serialDevicePath(xPort, setup.iniFile), QByteArray(1, '\x07'), error)) {
    case plat::SerialResult::Written:
        return true;
    case plat::SerialResult::NotOpened:
        show(messageBox, u"錢櫃錯誤! 無法開啟: "_s + xPort);
        return false;
    case plat::SerialResult::NotConfigured:
        show(messageBox, u"錢櫃錯誤! 不能使用(is not available):"_s + xPort);
        return false;
    default:
        show(messageBox, u"錢櫃錯誤! 無法寫入(Unable to write):"_s + xPort);
        return false;
    }
}

void TPosPrinter::PrinterEject()
{
    PosPrint(FCmdPage);
}

void TPosPrinter::PrintProof()
{
    PosPrint("XVabcde");
}

// Cuts by bytes in the ANSI code page, not by characters, because the print column is 16 bytes
// wide. One single-byte character followed by eight double-byte ones makes 17 bytes: the walk
// steps 1, 3 and so on to 15 and 17, so the cut falls at 15 and the last character moves whole
// into xSecond.
void splitName16(const QString &xName, QString &xFirst, QString &xSecond)
{
    const QByteArray bytes = plat::codepage::toAnsi(xName);
    xSecond.clear();
    if (bytes.size() <= 16) {
        xFirst = xName;
        return;
    }
    // walk the characters: a lead byte takes the next byte with it
    int i = 0;
    // The array has more than 16 bytes here, so at(i) stays in range; the size test keeps a lead
    // byte at the very end from claiming a missing partner.
    while (i < 16)
        i += (quint8(bytes.at(i)) >= 0x81 && quint8(bytes.at(i)) <= 0xFE && i + 1 < bytes.size()) ? 2 : 1;
    const int cut = i > 16 ? 15 : 16;
    xFirst = plat::codepage::fromAnsi(bytes.left(cut));
    xSecond = plat::codepage::fromAnsi(bytes.mid(cut));
}

namespace {

void printHead(TPosPrinter &p, const PosInvoiceForm &f, const PosInvoiceBill &b)
{
    // Six lines are printed even when fewer heads are set, as value() gives an empty text for a
    // missing one.
    if (f.usePress)
        for (int i = 0; i < 6; ++i)
            p.PrintText(f.heads.value(i));
    p.PrintText(u"BILL:"_s + b.posNo);
    // A blank line stands in for a missing number, so the head keeps its height.
    p.PrintText(b.cono.trimmed().isEmpty() ? QString() : u"CMPNY NO:"_s + b.cono);
    const QString time = b.time1.left(2) + u':' + b.time1.mid(2, 2);
    p.PrintText(YmdToDisplay(b.date1) + u"  "_s + time + u"  "_s);
    p.PrintText(u" Casher:"_s + b.clerkNo.trimmed());
    p.PrintText(u"ID: #"_s + f.machineId + u" POSID:"_s + f.posId);
    p.PrintText(QString());
}

// Prints one bill line in the layout that vouchProd selects. A line with tb201 "Y" is a discount
// and shows a name and an amount in place of code, quantity and price.
void printLine(TPosPrinter &p, const PosInvoiceForm &f, const PosInvoiceLine &l)
{
    const QString mark = l.tax != 0 ? u" TX"_s : u"   "_s;
    const QString priceText = plat::format(u"%6.1n"_s, { l.price }).trimmed();
    const bool discount = l.tb201 == u"Y"_s;
    QString first, second;
    if (discount)
        splitName16(l.name, first, second);
    // Formats straight to ANSI bytes and so has to add the line command itself; charsLine formats
    // text and leaves both conversion and command to PrintText.
    const auto bytesLine = [&](const QString &fmt, const QVariantList &args) {
        p.PosPrint(p.FCmdLine + plat::formatAnsi(fmt, args));
    };
    const auto charsLine
        = [&](const QString &fmt, const QVariantList &args) { p.PrintText(plat::format(fmt, args)); };
    switch (f.vouchProd) {
    case 0:
        if (discount) {
            // Layout 0 spreads a name over 16 bytes across two lines, with the amount on the
            // second; the other layouts print just its first part.
            if (!second.isEmpty()) {
                p.PrintText(first);
                bytesLine(u"%-16s %4.0n"_s, { second, l.price });
            } else {
                bytesLine(u"%-16s %4.0n"_s, { first, l.price });
            }
        } else if (l.depament.trimmed() == u"ZC"_s) {
            bytesLine(u"%-16s %4.0n"_s, { QString(), l.price });
        } else {
            charsLine(u"%-4s %2.0n X %11s"_s, { l.depament, l.qty, QString(mark + priceText) });
        }
        break;
    case 1:
        if (discount)
            charsLine(u"%-16s  %4.0n"_s, { first, l.price });
        else
            p.PrintText(plat::format(u"%-13s %3.0n %6.1n"_s, { l.barcode, l.qty, l.price }) + mark);
        break;
    case 2:
        if (discount)
            bytesLine(u"%-16s  %4.0n"_s, { first, l.price });
        else
            p.PosPrint(p.FCmdLine
                + plat::formatAnsi(u"%-14s %3.0n %6.0n"_s, { l.name.left(14), l.qty, l.price })
                + plat::codepage::toAnsi(mark));
        break;
    case 3:
        if (discount)
            charsLine(u"%-16s  %4.0n"_s, { first, l.price });
        else
            p.PrintText(plat::format(u"%-14s %3.0n %5.0n"_s, { l.barcode, l.qty, l.price }) + mark);
        break;
    default:
        // An unknown layout still uses up one line per item.
        p.PrintText(QString());
        break;
    }
}

// Rounds halves away from zero, so in printFoot a discount of 0.4 counts as none and 0.5 as 1.
qint64 asInteger(double xValue)
{
    return qint64(std::llround(xValue));
}

void printFoot(TPosPrinter &p, const PosInvoiceForm &f, const PosInvoiceBill &b)
{
    p.PrintText(QString(23, u' '));
    if (asInteger(b.discount) > 0) {
        p.PrintText(plat::format(u"PRICE     %12.2n"_s, { b.price }));
        p.PrintText(plat::format(u"DISCOUNT  %12n"_s, { -b.discount }));
    }
    // priceD decides whether a deposit is shown, but the amounts come from priceO: total 1000 with
    // priceO 300 prints 300 received and 700 due.
    if (asInteger(b.priceD) < 1) {
        p.PrintText(plat::format(u"應收金額%12d"_s, { asInteger(b.total) }));
    } else {
        p.PrintText(plat::format(u"已收訂金:%8d"_s, { asInteger(b.priceO) }));
        p.PrintText(plat::format(u"應收金額%12d"_s, { asInteger(b.total - b.priceO) }));
    }
    // This form needs three more blank lines before the eject.
    if (f.vouchKind == 1)
        for (int i = 0; i < 3; ++i)
            p.PrintText(QString());
    p.PrinterEject();
}

} // namespace

void printTextInvoice(TPosPrinter &xPrinter, const PosInvoiceForm &xForm, const PosInvoiceBill &xBill,
    const QList<PosInvoiceLine> &xLines)
{
    printHead(xPrinter, xForm, xBill);
    int count = 0;
    for (const PosInvoiceLine &line : xLines) {
        printLine(xPrinter, xForm, line);
        // Form 0 holds 12 lines a page: 25 lines break after the 12th and 24th and give three
        // pages. Exactly 12 lines also break, leaving the foot on a second page below a repeated
        // head.
        if (xForm.vouchKind == 0 && ++count % 12 == 0) {
            xPrinter.PrinterEject();
            // Each page ended here is counted and stored at once, so the count survives a stop in
            // mid-print. The last page, ejected by printFoot, is not counted here.
            ++PosSet.lTaxCount;
            WriteProgramIni(u"POS"_s, u"TAXCOUNT"_s, QString::number(PosSet.lTaxCount));
            printHead(xPrinter, xForm, xBill);
        }
    }
    printFoot(xPrinter, xForm, xBill);
}

namespace {

// Stands in while no display is installed, so callers can show text without testing for one.
class SilentDisplay : public CustomerDisplay {
public:
    void show(const QString &xText) override { (void)xText; }
};

// A static inside the function is built on first use, whatever the start-up order of other static
// objects.
std::shared_ptr<CustomerDisplay> &currentDisplay()
{
    static std::shared_ptr<CustomerDisplay> display;
    return display;
}

} // namespace

// The reference does not keep an installed display alive: fetch it anew for each use, since a
// later install can destroy the old one.
CustomerDisplay &customerDisplay()
{
    static SilentDisplay silent;
    return currentDisplay() ? *currentDisplay() : silent;
}

// Returns the former display so that the caller can put it back; installing null brings back the
// silent one.
std::shared_ptr<CustomerDisplay> installCustomerDisplay(std::shared_ptr<CustomerDisplay> xDisplay)
{
    auto previous = currentDisplay();
    currentDisplay() = std::move(xDisplay);
    return previous;
}

} // namespace pos
