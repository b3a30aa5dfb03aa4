// The closing bill (ACRTA header, ACRTB lines): its source kinds and the
// rules that follow from a line's kind and the bill's document nature.
#pragma once
#include "qn_export.h"

#include <QString>
#include <QStringList>
#include <utility>

namespace ClosingBill {

// The items of the source-kind list, "caption<TAB>kind", in list order.
QN_CORE_EXPORT QStringList SourceKindItems();
// The kind of a list index ("" outside the list) and the index of a kind (-1 when unknown).
QN_CORE_EXPORT QString KindOfIndex(int xIndex);
QN_CORE_EXPORT int IndexOfKind(const QString &xKind);

// The index the source-kind list settles on when xPicked is chosen on a line
// whose previous kind is xPrevious, on a bill of document nature xNature.
QN_CORE_EXPORT int AllowedKindIndex(const QString &xNature, const QString &xPrevious, int xPicked);

// A line's source line (TB007) is typed only for kinds 3, 4, 8, 9 and, outside
// nature 66, for sales slips and returns.
QN_CORE_EXPORT bool SourceLineReadOnly(const QString &xKind, const QString &xNature);
// Repairs and counter reconciliations are billed in the local currency only.
QN_CORE_EXPORT bool NeedsLocalCurrency(const QString &xKind);

// The hints of the document-type and document-number edits of a kind.
QN_CORE_EXPORT QString SourceTypeHint(const QString &xKind);
QN_CORE_EXPORT QString SourceNumberHint(const QString &xKind);

// The caption of a total ("normal|nature 65" pairs), for the totals in order
// TA029, TA030, TA030C, TA041, TA042, TA041C, TA031.
QN_CORE_EXPORT QStringList TotalLabelPairs();
QN_CORE_EXPORT QString TotalLabel(int xIndex, const QString &xNature);

// True when the closing-bill line found for a source (type, number, line) is
// the line being posted itself; both sides trimmed.
QN_CORE_EXPORT bool IsOwnLine(const QString &xFoundType, const QString &xFoundNumber,
    const QString &xFoundLine, const QString &xBillType, const QString &xBillNumber,
    const QString &xBillLine);

// The amount billed for a customer order: (amount + tax) x ratio with tax
// included, else amount x ratio.
QN_CORE_EXPORT double OrderAmount(const QString &xTaxKind, double xAmount, double xTax, double xRatio);

// The base date of the payment dates: the customer's closing day xDay ("" or
// "0": none, the bill date itself) on or after the bill date xDate
// ("YYYYMMDD"), cut to the last day of its month.
QN_CORE_EXPORT QString PaymentBaseDate(const QString &xDate, const QString &xDay);
// The cash date of a payment term from the collection date: method "1" adds
// xDays days; any other method adds xMonths months and then moves to the day
// of month xDayOfMonth (one month on when already past it), cut to the month's
// end. Zero counts are skipped.
QN_CORE_EXPORT QString CashDate(
    const QString &xCollection, const QString &xMethod, int xDays, int xMonths, int xDayOfMonth);
// The number after a track's last used number xLast: its two letters and its
// eight digits plus one; the track's first number xFirst when none was used.
QN_CORE_EXPORT QString NextInvoiceNo(const QString &xLast, const QString &xFirst);
// Whether the invoice system (common parameter 26, first character) allows
// the invoice kind: "1" refuses "A" to "C", "2" refuses "1" to "6".
QN_CORE_EXPORT bool InvoiceKindAllowed(const QString &xInvoiceSystem, const QString &xKind);
// The e-invoice's random code: four digits drawn from the system's random source.
QN_CORE_EXPORT QString RandomCode();
// The invoice print of a bill: the report program and its default value
// (e-invoices one key, other kinds the key twice as a range).
QN_CORE_EXPORT std::pair<QString, QString> InvoicePrintCall(
    const QString &xKind, const QString &xType, const QString &xNumber);

} // namespace ClosingBill
