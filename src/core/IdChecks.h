// Checks of Taiwanese identifiers: unified business number, uniform-invoice
// number, mobile-carrier barcode and natural-person certificate barcode.
#pragma once
#include "qn_export.h"

#include <QString>

// Eight digits whose weighted digit sum (weights 1,2,1,2,1,2,4,1) is divisible by 5,
// or, with 7 as the seventh digit, that sum less 9.
QN_CORE_EXPORT bool CheckBusinessNo(const QString &text);
// "Y" two capital letters and eight digits, "N" another ten-character text,
// "E" not ten characters (trailing blanks do not count).
QN_CORE_EXPORT QString CheckInvoiceNo(const QString &text);
// "/" and seven of "0-9", "A-Z", "+", "-", "."; message is set only when the code fails.
QN_CORE_EXPORT bool CheckMobileBarcode(const QString &code, QString &message);
// Two capital letters and fourteen digits; message is set only when the code fails.
QN_CORE_EXPORT bool CheckCitizenBarcode(const QString &code, QString &message);
