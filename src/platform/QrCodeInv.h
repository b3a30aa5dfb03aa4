// In place of "QRDLL.DLL": QRCodeINV computes the 77-character head of the
// left e-invoice QR code as the tax authority publishes it:
//
//   invoice number (10) | ROC date YYYMMDD (7) | random code (4; four blanks
//     for a B2B invoice)
//   | sales amount (8 lowercase hex digits) | total amount (8 lowercase hex digits)
//   | buyer business number (8, "00000000" for none) | seller business number (8)
//   | check text (24): base64 of AES-128-CBC(invoice number + random code)
//     under the seller's key (32 hex digits = 16 bytes), the published IV and
//     PKCS#7 padding.
//
// Amounts are rounded to whole numbers, halves away from zero; a negative
// amount, one above 0xffffffff or one that is not a number is bad input.
// The time and the tax amount do not enter the head. The key is never written
// anywhere but into the cipher.
#pragma once
#include "qn_export.h"

namespace plat {

// Size of the caller's result buffer, with its terminating zero.
inline constexpr int QRCodeINVBufferSize = 1513;

// Error codes written into errorCode.
enum QRCodeINVError {
    qrOk = 0,
    qrBadKey = 1, // not 32 hexadecimal digits
    qrBadInvoiceNumber = 2, // not two capital letters and eight digits
    qrBadDate = 3, // not seven digits
    qrBadRandomCode = 4, // neither four digits nor four blanks
    qrBadAmount = 5, // negative, too large or not a number
    qrBadBusinessNumber = 6, // buyer or seller not eight digits
    qrCipherFailed = 7,
    qrMissingArgument = 8, // a null pointer
};

// The call of the library: zero-terminated ANSI texts, the three amounts as
// read, a caller-owned buffer of QRCodeINVBufferSize bytes that receives the
// zero-terminated head (empty on error), and the error code (0 = success).
// The seller's number is taken from sellerIdentifier; representIdentifier and
// businessIdentifier are accepted as the library takes them.
QN_CORE_EXPORT void QRCodeINV(const char *invoiceNumber, const char *invoiceDate, const char *invoiceTime,
    const char *randomNumber, double salesAmount, double taxAmount, double totalAmount,
    const char *buyerIdentifier, const char *representIdentifier, const char *sellerIdentifier,
    const char *businessIdentifier, const char *aesKey, char *result, int *errorCode);

} // namespace plat
