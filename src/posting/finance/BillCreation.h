// The steps shared by the bills the bill updaters write for the documents of
// other modules (deliveries, returns, receipts, ...): the start date from the
// counterpart's closing day, the payment terms and their four due dates, the
// advance offset with its exchange difference, and the header insert that
// moves past numbers taken meanwhile. Each branch brings its own columns,
// statements and alert literals.
#pragma once
#include "qn_export.h"

#include "platform/TrimText.h"
#include "posting/framework/LineUpdaterSupport.h"
#include "posting/framework/updBASE.h"

#include <array>
#include <functional>
#include <initializer_list>

namespace billCreation {

// The receivable or the payable side of a bill.
struct Side {
    QString header, lines, parameters; // ACRTA, ACRTB, ACRMA
    QString rate; // the header's exchange rate
    QString localNet, localTax; // the header's local totals
    QString lineNet, lineTax; // a line's local amounts
    QString remark; // of the exchange-difference line
    bool receivable;
};
QN_CORE_EXPORT const Side &receivable();
QN_CORE_EXPORT const Side &payable();

// An alert literal: table and line ("ACPTA", 629); line 0 writes no alert.
struct Alert {
    QString table;
    int line = 0;
};

// A counter call that raised; its alert, if any, is written.
struct CounterFailed { };

// The bill date moved to the closing day: in the bill date's month, or the next
// one when the bill date is past the day (payable: xMonths later), kept inside
// the month; the bill date itself when the day is blank or "0". Raises when the
// day or the months are no number.
QN_CORE_EXPORT QString startDate(
    const QString &xBillDate, const QString &xClosingDay, const Side &xSide, const QString &xMonths = {});

// The payment-terms columns the bills read (CMSNA).
struct PaymentTerms {
    QString na004, na006, na007, na008, na010, na011, na012, na013, na018, na019;
    int na005 = 0, na009 = 0, na014 = 0, na015 = 0;
    double na016 = 0;
};
// The terms on the first row of the open xQuery; blank and 0 without a row.
QN_CORE_EXPORT PaymentTerms readTerms(plat::db::Query &xQuery);
// The terms of the first row the statement xLines selects (on Query1).
QN_CORE_EXPORT PaymentTerms readTerms(
    TBaseUpdateUnit &xUnit, const QStringList &xLines, const lineUpdaters::Values &xValues);

// A column of the source row as text or number.
struct Source {
    plat::db::Query &query;
    QString text(const QString &xColumn) const { return lineUpdaters::text(query, xColumn); }
    double number(const QString &xColumn) const { return lineUpdaters::number(query, xColumn); }
    bool blank(const QString &xColumn) const { return plat::trim(text(xColumn)).isEmpty(); }
};

// The first and second due date and the two discount dates, and the discount rate.
struct DueDates {
    std::array<QString, 4> dates;
    double discountRate = 0;
};
// All four dates xStart, or, when NA004 and xTermsCode are not blank, the
// "PaymentDay" counter's; the rate NA016 when NA012 is "Y".
QN_CORE_EXPORT DueDates dueDates(TBaseUpdateUnit &xUnit, const QString &xStart, const PaymentTerms &xTerms,
    const QString &xTermsCode, const QString &xDatabase, const Alert &xAlert);

// A counter of the data module, context [FCOMPANY, xDatabase]; CounterFailed
// (after xAlert) when the call raises.
QN_CORE_EXPORT QVariant counter(TBaseUpdateUnit &xUnit, const QString &xName, const QVariantList &xParameters,
    const QString &xDatabase, const Alert &xAlert);
// A counter's answer as an array of at least xCount values; raises otherwise.
QN_CORE_EXPORT QVariantList counterArray(const QString &xName, const QVariant &xAnswer, qsizetype xCount);

// The advance bill an offset draws on: its date, its first line's account and its rate (0 when missing).
struct Advance {
    QString date, account;
    double rate = 0;
};
QN_CORE_EXPORT Advance readAdvance(
    TBaseUpdateUnit &xUnit, const Side &xSide, const QString &xType, const QString &xNumber);

// An offset in local currency.
struct Offset {
    double net = 0, tax = 0;
};
// The offset amount and tax at the advance bill's rate: tax kinds "1" (the two
// together) and "2" (the amount) split by the "Tax" counter with
// [xCurrency, amount, kind, xTaxRate] (alerts xKind1, xKind2); any other kind
// the amount at xPlainRate, no tax.
struct OffsetSource {
    QString kind;
    double amount = 0, tax = 0, taxRate = 0;
};
QN_CORE_EXPORT Offset offsetAmounts(TBaseUpdateUnit &xUnit, const OffsetSource &xSource, double xRate,
    double xPlainRate, int xDigits, const QString &xCurrency, const QString &xDatabase, const Alert &xKind1,
    const Alert &xKind2);

// The header statement run with xValues, TA002 moved on by IncDocNo after each
// refusal, 99 runs in all; the number written. Raises the last refusal when
// every run is refused. A refusal fails the statement alone, so the caller's
// transaction goes on.
QN_CORE_EXPORT QString insertHeader(
    TBaseUpdateUnit &xUnit, plat::db::Query &xQuery, const QStringList &xLines, lineUpdaters::Values xValues);

// After an offset line of the new bill xType-xNumber on the advance bill
// xAdvanceType-xAdvanceNumber: when that bill's rate differs from xSourceRate,
// the differences of the offset against the offset amounts at xSourceRate as
// line "0003" (on the parameters' account), added to the new bill's local totals.
struct BillKey {
    QString type, number;
};
QN_CORE_EXPORT void exchangeDifference(TBaseUpdateUnit &xUnit, const Side &xSide, const BillKey &xBill,
    const BillKey &xAdvance, const Offset &xOffset, const OffsetSource &xSource, double xSourceRate,
    int xDigits);
// The advance bill's date, rate and local totals with the parameters'
// accounts, open on Query1; false (closed) when the bill is missing. Without
// xStatement the query has no statement and raises.
QN_CORE_EXPORT bool openAdvanceHeader(
    TBaseUpdateUnit &xUnit, const Side &xSide, const BillKey &xAdvance, bool xStatement = true);
// Line "0003" of xBill with the differences xNet and xTax, dated and booked
// after the advance header open on Query1 (closed here), and xBill's local
// totals raised by them.
QN_CORE_EXPORT void differenceLine(
    TBaseUpdateUnit &xUnit, const Side &xSide, const BillKey &xBill, double xNet, double xTax);

// A branch's body: true when it ends; false after a counter that failed (Msg
// "skip") or with Msg the error text of any other error (and xAlert's alert).
QN_CORE_EXPORT bool run(TBaseUpdateUnit &xUnit, const Alert &xAlert, const std::function<void()> &xBody);
// A branch with the skip test: Msg on xSide's header keyed by the source's
// xKeys; nothing for the number "@@" or an un-confirm; else xBody with the
// other values (see run).
QN_CORE_EXPORT bool skippingBranch(TBaseUpdateUnit &xUnit, const Side &xSide, plat::db::Query &xSource,
    std::initializer_list<const char16_t *> xKeys, const Alert &xAlert,
    const std::function<void(const QVariantList &)> &xBody);

} // namespace billCreation
