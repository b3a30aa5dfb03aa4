// The e-invoice proof as receipt-printer commands ("POSPRINT.TXT") and its
// hand-over to the sending program: ESC/POS command bytes written raw, the
// texts in the ANSI code page (CP950), the marker text "CR LF" kept inside
// the lines, lines joined by CR LF.
#pragma once
#include "qn_export.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace proof {

// The values of the print row the receipt shows.
struct QN_CORE_EXPORT ReceiptRow {
    QString period; // "發票年月"
    QString number; // "發票號碼"
    QString date, time; // "發票日期", "時間"
    QString buyer; // "買方統一編號", empty for a consumer
    QString random; // "隨機碼"
    QString total; // "總計"
    QString seller; // "賣方統一編號"
    QString barcode, leftQR, rightQR; // BARCODE, QRCODE, QRCODE2
};

// The fifteen lines of the receipt, each as the bytes written.
QN_CORE_EXPORT QList<QByteArray> ReceiptLines(const ReceiptRow &xRow, const QString &xCaption);
// The lines as the memo shows them (command characters as characters).
QN_CORE_EXPORT QStringList ReceiptTexts(const QList<QByteArray> &xLines);
// The file's bytes: the lines joined by CR LF.
QN_CORE_EXPORT QByteArray ReceiptFile(const QList<QByteArray> &xLines);
// Writes the bytes through a temporary name renamed into place; raises plat::Error.
QN_CORE_EXPORT void WriteReceiptFile(const QString &xFileName, const QByteArray &xBytes);
// Runs xProgram with " POSPRINT.TXT ", the station address and a blank, and
// waits for it; empty on success, else the failure's text.
QN_CORE_EXPORT QString SendReceipt(const QString &xProgram, const QString &xStation);

} // namespace proof
