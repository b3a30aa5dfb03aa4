// The tax voucher (TAXMC header, TAXMD lines): its serial, its code tables
// with their captions, and the amount rules the maintenance forms share.
#pragma once
#include "qn_export.h"

#include <QString>
#include <QStringList>

namespace TaxVoucher {

// The serial after the highest one of a company and month: "0000001" when
// there is none, empty at 9999999; false when the highest is not a number.
QN_CORE_EXPORT bool NextSerial(const QString &xHighest, QString &xNext);
// A typed serial zero-padded to seven digits; empty gives "0000001", false
// for a text longer than seven characters.
QN_CORE_EXPORT bool TypedSerial(const QString &xText, QString &xSerial);

// The first digit of the format code: "2" input voucher, "3" output voucher.
QN_CORE_EXPORT bool IsInput(const QString &xMC004);
// The format of the invoice a return or allowance refers to (21 for 23, 22 for
// 24, 31 for 33, 32 for 34), empty for other formats.
QN_CORE_EXPORT QString OriginalFormat(const QString &xMC004);
// Customs certificates (28, 29): fourteen characters in MC010.
QN_CORE_EXPORT bool IsCertificate(const QString &xMC004);
// The formats that may carry the summary flag MC016 (22, 25, 26, 27, 36).
QN_CORE_EXPORT bool MaySummarise(const QString &xMC004);
// An ERP tax kind 1 to 4 one lower ("1" gives "0"); empty for other values.
QN_CORE_EXPORT QString TaxKindOfErp(const QString &xKind);

// The tax of a sales amount: 0 for tax kinds "0", "2", "3" and "D", else the
// amount times the rate rounded to a whole number.
QN_CORE_EXPORT double TaxOf(const QString &xMC012, double xAmount, double xRate);
// The sales amount of lines summing to xSum: tax kind "1" takes the tax out
// (divided by 1 + rate, whole number), other kinds the sum itself.
QN_CORE_EXPORT double SalesOfLines(const QString &xMC012, double xSum, double xRate);
// MC011 and MC013 of a voucher of tax kind xMC012 for an amount and its tax, whole by
// the one rule of WholeDocument: kinds "0", "2" and "3" the total in MC011 (with the tax
// within it in MC013 for "0", 0 for "2" and "3"), the other kinds the sales beside the tax.
QN_CORE_EXPORT void VoucherAmounts(
    const QString &xMC012, double xAmount, double xTax, double &xMC011, double &xMC013);

// Combo items "caption<TAB>code" of the code tables.
QN_CORE_EXPORT QStringList FormatItems(bool xEInvoice);
QN_CORE_EXPORT QStringList TaxKindItems();
QN_CORE_EXPORT QStringList DeductionItems();
QN_CORE_EXPORT QStringList SourceItems();
QN_CORE_EXPORT QStringList ProofItems();

} // namespace TaxVoucher
