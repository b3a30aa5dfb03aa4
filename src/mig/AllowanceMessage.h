// The allowance certificates of the voucher record (TAXMC/TAXMD) staged and
// written as the platform's allowance messages: D0401 for consumers, B0401 for
// business buyers, G0401 for the storage of both; their voids D0501 and G0501.
// What the upload jobs stage and write alike.
#pragma once
#include "core/DbTypes.h"
#include "mig/MigFiles.h"

#include <QStringList>

// The items of "格式代號"; the first two characters are the format code.
QN_CORE_EXPORT QStringList AllowanceFormatItems();
// The format code of the option of "格式代號" (the item number, 1 first, or a
// code itself); "33" when the option names no item.
QN_CORE_EXPORT QString AllowanceFormatCode(const QString &xOption);
// The same over other items, xDefault when the option names none of them.
QN_CORE_EXPORT QString AllowanceFormatCode(
    const QString &xOption, const QStringList &xItems, const QString &xDefault);
// The items of "格式代號" of the exchange allowance sends (23, 33, 38).
QN_CORE_EXPORT QStringList ExchangeAllowanceFormatItems();
// The MIG tax type of a voucher's tax kind (MC012): 0, 1 → "1"; 2 → "2"; 3 → "3"; else "0".
QN_CORE_EXPORT QString AllowanceTaxType(const QString &MC012);

// The tax split of an amount with tax included, at the company currency's
// rate, in whole units: [untaxed, tax].
struct AllowanceSplit {
    double untaxed = 0, tax = 0;
};
QN_CORE_EXPORT AllowanceSplit SplitTaxIncluded(const QString &xCurrency, double xRate, double xAmount);

// The header of the voucher on the line row s (TAXMD joined to TAXMC, TAXMA
// and COPMA): the allowance number, the message type, the buyer's number and
// the batch. Its tax and total follow the voucher's tax kind (MC012).
QN_CORE_EXPORT QVariantList AllowanceHeaderValues(TDataSet &s, const QString &xWC001, const QString &xType,
    const QString &xBuyer, const QString &xBatchNo, const QString &xCurrency, double xRate);
// A line of an allowance: its amount, tax included, and whether it carries tax (a line
// of zero rate or exempt sales does not).
struct AllowanceLine {
    double amount = 0;
    bool taxed = true;
};
// The line of the row s (MD010, and the voucher's tax kind MC012).
QN_CORE_EXPORT AllowanceLine AllowanceLineOf(TDataSet &s);
// The splits of an allowance's lines, summing to the header's untaxed amount and tax: each
// line split on its own (SplitTaxIncluded; a line without tax whole, with no tax), then what
// the header's rounding leaves spread over the lines by their exact shares (SpreadToSum).
QN_CORE_EXPORT QList<AllowanceSplit> SplitAllowanceLines(
    const QList<AllowanceLine> &xLines, const QString &xCurrency, double xRate, double xUntaxed, double xTax);
// The line of the row s under the header, with its split (SplitAllowanceLines).
QN_CORE_EXPORT QVariantList AllowanceLineValues(
    TDataSet &s, const QVariantList &xHeader, const QString &xDescription, const AllowanceSplit &xSplit);

// The layouts of the allowance document: the storage messages (B0401, G0401; D0401
// with an empty "Attachment" after the type) name the allowance type before the
// parties; the exchange notice (B0101) after them, with "Attachment", and its
// items carry the original sequence number.
enum class AllowanceTree { Storage, StorageWithAttachment, Exchange };
// The document of one staged allowance (header joined to its lines).
QN_CORE_EXPORT void BuildAllowanceXml(TDataSet &xRows, MigDocument &xDoc, AllowanceTree xTree);

// The header of the void of the voucher on the row s (TAXMC with TAXMA003):
// no amounts, the void date, time and reason; xAllowanceType goes to WC059.
QN_CORE_EXPORT QVariantList AllowanceVoidValues(TDataSet &s, const QString &xWC001, const QString &xType,
    const QString &xBuyer, const QString &xAllowanceType, const QString &xBatchNo);
// The document of one staged void; xAllowanceType writes "AllowanceType" (G0501);
// xRemark is the text of "Remark".
QN_CORE_EXPORT void BuildCancelAllowanceXml(
    TDataSet &xRows, MigDocument &xDoc, bool xAllowanceType, const QString &xRemark = QString());
// The note on the file names of the voids.
QN_CORE_EXPORT QString AllowanceVoidNotes();

// The lines of one voucher (parameters MC001, MC002, MC006) joined to the
// voucher, the seller (TAXMA0xx), the customer (COPMA0xx) and the buyer's
// number (MC008A, "0000000000" when MC008 is empty), in line order.
QN_CORE_EXPORT QString AllowanceLinesSQL();
// The upload mark of one voucher (parameters MC001, MC002, MC006).
QN_CORE_EXPORT QString AllowanceMarkSQL();
// The void-upload mark of one voucher (parameters MC001, MC002, MC006).
QN_CORE_EXPORT QString AllowanceVoidMarkSQL();
