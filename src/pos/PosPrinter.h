// The cashier's invoice printer and cash drawer without a screen: the command
// sets by printer kind, lines in the system code page ended by CR LF, the spool
// file or port written through the path boundary, the copy of the spool to a
// serial port through the serial layer, the drawer kick (byte 07) and the text
// invoice (header, item lines in four layouts, footer, 12 lines per form).
#pragma once
#include "qn_export.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QFile;

namespace pos {

// The terminal's printer settings (POSMA) and the store's invoice form (POSMC.VOUCHKIND).
struct QN_CORE_EXPORT PosPrinterSetup {
    QString kind; // POSMA.KIND, trimmed
    QString posPort; // POSMA.POSPORT
    QString ps; // POSMA.PS, the spool file
    int vouchKind = 0;
    QString iniFile; // where "COMn" names map to devices
};

class QN_CORE_EXPORT TPosPrinter {
public:
    TPosPrinter();
    ~TPosPrinter();

    PosPrinterSetup setup;
    QByteArray FCmdLine, FCmdPage, FCmdDrawer;
    int iPortHandle = 0; // -1 once an opening declined the printer

    // The form's display: the error box (logged, beeps), its title-line error, a plain box.
    std::function<void(const QString &)> errorBox, errorMsg, messageBox;

    bool OpenPrinter();
    // One line as given (a command or a text already in bytes), ended by CR LF.
    void PosPrint(const QByteArray &xLine);
    // FCmdLine and the text in the code page, as one line.
    void PrintText(const QString &xText);
    void ClosePrinter();
    void PrinterEject();
    void PrintProof();
    // Copies the file xFrom to xTo: a "COMn" port through the serial layer at
    // 9600 8N1 (xCom and xParam name that port and mode), any other name as a file.
    void DoCopyComPort(const QString &xCom, const QString &xParam, const QString &xFrom, const QString &xTo);
    // Opens and sets the serial printer port; false with the message shown.
    bool OpenPrinterComm(const QString &xPort);
    // Kicks a drawer on a serial port with the byte 07; false with the message shown.
    bool OpenCashDrawer(const QString &xPort);

private:
    bool isSerialTarget() const;
    std::unique_ptr<QFile> m_file;
    QByteArray m_direct; // the lines of a serial port without a spool file
    bool m_directOpen = false;
};

// A bill's header values and lines as the text invoice prints them.
struct QN_CORE_EXPORT PosInvoiceBill {
    QString posNo, cono, date1, time1, clerkNo;
    double price = 0, discount = 0, priceD = 0, priceO = 0, total = 0;
};
struct QN_CORE_EXPORT PosInvoiceLine {
    QString depament, barcode, name, tb201;
    double qty = 0, price = 0, tax = 0;
};
struct QN_CORE_EXPORT PosInvoiceForm {
    int vouchKind = 0, vouchProd = 0;
    bool usePress = false;
    QStringList heads; // HEAD1 to HEAD6
    QString machineId, posId;
};

// A discount line's name for a 16-byte field: one part up to 16 bytes; longer,
// 16 bytes and the rest, or 15 when the 16th byte leads a double-byte character.
QN_CORE_EXPORT void splitName16(const QString &xName, QString &xFirst, QString &xSecond);
// The text invoice: header, item lines (with VOUCHKIND 0 an eject, one more
// form counted in PosSet.lTaxCount and the INI file, and the header again
// after every 12th), footer and eject.
QN_CORE_EXPORT void printTextInvoice(TPosPrinter &xPrinter, const PosInvoiceForm &xForm,
    const PosInvoiceBill &xBill, const QList<PosInvoiceLine> &xLines);

// The customer display; the default drops the text.
class QN_CORE_EXPORT CustomerDisplay {
public:
    virtual ~CustomerDisplay() = default;
    virtual void show(const QString &xText) = 0;
};
QN_CORE_EXPORT CustomerDisplay &customerDisplay();
QN_CORE_EXPORT std::shared_ptr<CustomerDisplay> installCustomerDisplay(
    std::shared_ptr<CustomerDisplay> xDisplay);

} // namespace pos
