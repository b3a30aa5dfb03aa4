/*
 * Turns one print row into the byte sequence for a receipt printer and passes it to an external
 * sending program. The steps build on each other: ReceiptLines makes the lines, ReceiptTexts turns
 * them into readable text, and ReceiptFile joins them into the bytes that WriteReceiptFile stores.
 * SendReceipt takes no bytes and names only the file, so the file has to be written first.
 */
#include "proofs/ReceiptPrint.h"

#include "core/SystemServices.h"
#include "platform/Codepage.h"
#include "platform/DurableFile.h"
#include "platform/Errors.h"

#include <initializer_list>

using namespace Qt::StringLiterals;

namespace proof {

namespace {

constexpr char kEsc = 27;
constexpr char kGs = 29;

// Command bytes as they are.
QByteArray raw(std::initializer_list<int> xCodes)
{
    QByteArray bytes;
    for (int code : xCodes)
        bytes += char(code);
    return bytes;
}

QByteArray ansi(const QString &xText)
{
    return plat::codepage::toAnsi(xText);
}

QByteArray bold(const QByteArray &xText)
{
    return raw({ kEsc, 'E', 1 }) + xText + raw({ kEsc, 'E', 0 });
}

} // namespace

QList<QByteArray> ReceiptLines(const ReceiptRow &xRow, const QString &xCaption)
{
    const QByteArray crlf = "CR LF";
    const bool business = !xRow.buyer.trimmed().isEmpty();
    // Padded in bytes after conversion, on the right: a total of 4 bytes gets 8 blanks, one of 12
    // or more stays whole.
    QByteArray total = ansi(xRow.total);
    if (total.size() < 12)
        total += QByteArray(12 - total.size(), ' ');
    QByteArray parties = ansi(u"賣方:"_s + xRow.seller);
    if (business)
        parties += ansi(u"買方:"_s + xRow.buyer);
    // The order is the print order. The barcode command announces 19 data bytes, so the converted
    // barcode has to be exactly that long.
    return {
        raw({ kEsc, 'p', 0, '2', 200 }),
        raw({ kEsc, 64 }),
        bold(ansi(xCaption)),
        ansi(xRow.period) + crlf,
        ansi(xRow.number) + crlf,
        ansi(xRow.date + u' ' + xRow.time + u' ' + (business ? u"格式:25"_s : QString())) + crlf,
        bold(ansi(u"隨機碼:"_s + xRow.random + u" 總計: "_s) + total) + crlf,
        parties + crlf,
        raw({ kGs, 'H', 0 }),
        raw({ kGs, 'h', 64 }),
        raw({ kGs, 'w', 1 }),
        raw({ kGs, 'k', 'E', 19 }) + ansi(xRow.barcode),
        ansi(xRow.leftQR),
        ansi(xRow.rightQR),
        raw({ kGs, 'V', 0 }),
    };
}

QStringList ReceiptTexts(const QList<QByteArray> &xLines)
{
    QStringList texts;
    for (const QByteArray &line : xLines) {
        // Command bytes below 0x20 and the lone byte of line 1 show as characters.
        QString text;
        QByteArray run;
        // Ordinary bytes are collected and converted together, because a double-byte character
        // split between two conversions would be lost.
        auto flush = [&] {
            text += plat::codepage::fromAnsi(run);
            run.clear();
        };
        for (qsizetype i = 0; i < line.size(); ++i) {
            const uchar c = uchar(line[i]);
            if (c < 0x20 || (c >= 0x80 && i + 1 == line.size())) {
                flush();
                text += QChar(c);
            } else {
                run += char(c);
            }
        }
        flush();
        texts << text;
    }
    return texts;
}

QByteArray ReceiptFile(const QList<QByteArray> &xLines)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < xLines.size(); ++i) {
        if (i > 0)
            bytes += "\r\n";
        bytes += xLines[i];
    }
    return bytes;
}

void WriteReceiptFile(const QString &xFileName, const QByteArray &xBytes)
{
    QString error;
    if (!plat::saveFileAtomically(xFileName, xBytes, error))
        throw plat::Error(error);
}

QString SendReceipt(const QString &xProgram, const QString &xStation)
{
    QString error;
    if (RunAndWait(xProgram, u" POSPRINT.TXT "_s + xStation + u' ', error, true))
        return QString();
    // The fallback text keeps a failure without a message from looking like success, which is the
    // empty string.
    return error.isEmpty() ? u"CMD ERROR"_s : error;
}

} // namespace proof
