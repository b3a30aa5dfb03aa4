// TCheckedTxnDM: what the engines that refuse documents in their checks share:
// a refusal with its message and the checks of the bill engines.
#pragma once
#include "qn_export.h"

#include "posting/framework/ConfirmD.h"
#include "posting/framework/LineUpdaterSupport.h"

// A later document that refers to the current one: its statement (the
// document's type and number bound to the two parameters, another value to
// the third when it names one), the log text filled with the found columns, and the
// message: no values, the columns as values, or the columns joined by "-" as
// one value.
struct DocumentReference {
    QStringList sql;
    QString typeParam, codeParam, log;
    QStringList columns;
    enum { NoValues, EachValue, JoinedValue } values;
    QString code;
    QString otherParam = {};
};

class QN_CORE_EXPORT TCheckedTxnDM : public TbaseTxnDM {
protected:
    // A refusal of the current master: the log text, the texts of the message
    // (null: none) and its number, kind "E".
    void refuse(const QString &xLog, const QVariant &xSubResultDesc, const QString &xNumber);
    // The detail query: xLines (after DefaultDate, with xDefaultDate) with the
    // line status parameter xStatus bound to the target status.
    void setDetailSQL(const QStringList &xLines, const QString &xStatus, bool xDefaultDate = true);
    // The parameter of the line statement that selects the lines by their status.
    QString FDetailStatusParam;
    // The confirm date lies in the open stock month (from Sys011 + "01") and
    // after the frozen books (Sys013).
    bool inOpenStockPeriod() const { return inOpenStockPeriod(confirmDate); }
    bool inOpenStockPeriod(const QString &xDate) const;
    // The confirm date in the company's date kind ("Sys001"), without separator.
    QString confirmDateText() const;

    // A bill's offset lines (of kind `kind` in `lines`) and the bills they draw
    // on (`bills`): what a bill has left is total1 + total2 - (used1 + used2),
    // what a line offsets |amount1 + amount2|.
    struct OffsetCheck {
        QString lines, bills, kind, total1, total2, used1, used2, amount1, amount2;
    };
    // An offset line of the current bill draws on a bill with less left than it
    // offsets (amounts within 1e-8 of each other are equal): that bill's
    // type-number in xBill.
    bool offsetTooLarge(const OffsetCheck &xCheck, QString &xBill);

    // The checks of a receivable or payable bill, in this order: the open
    // period (the date from periodStart + "01" and after periodClosed + "01"),
    // the nature of its type, on confirm what the bills its offset lines draw on
    // have left, on un-confirm its journal entries, the amount it was paid, its
    // follow-up bills offset by other bills (for a type of advanceNature) and
    // its payment lines (the table `payments`, named by `paymentWord`).
    struct BillChecks {
        QString periodStart, periodClosed, dateLog, dateCaption, dateNumber;
        QStringList natures;
        OffsetCheck offsets;
        QString journalColumn, paidColumn, paidCaption, advanceNature, advanceLog, payments, paymentWord;
    };
    // The checks of the current bill; false after the first refusal.
    bool checkBill(const BillChecks &xChecks);

    // The checks of a receipt or payment, in this order: the open period (as
    // for a bill), on confirm each line "3" or "4" alone against the bill it
    // settles as stored (a line "4" moves it by kind4Sign x TD004 x TD014), on
    // un-confirm its journal entries and the overpayment bills of its lines "5"
    // settled by a line "3" that is not void (refused with overpaymentLog and
    // overpaymentWord).
    struct SettlementChecks {
        QString periodStart, periodClosed, dateLog, dateCaption, dateNumber;
        QString lines, bills, join, billStatus, settled, total1, total2;
        int kind4Sign;
        QString journalColumn, overpaymentLog, overpaymentWord;
    };
    // The checks of the current receipt or payment; false after the first refusal.
    bool checkSettlement(const SettlementChecks &xChecks);
    // The type's kind MQ003; empty when the type has no row.
    QString typeKind(const QString &xType);

    // A line of the current document (sDTable, keyed by the master's type and
    // number) meets xCondition (SQL over the line's columns, extra parameters in
    // xValues).
    bool hasLine(const QString &xCondition, const QList<std::pair<QString, QVariant>> &xValues = {});
    // A document level held while all the lines are posted moves with the line
    // that completes the document or is the first to leave it, in that line's
    // transaction (moved once after the lines, a document left in process by a
    // failed line would move it twice, or back without having moved it, in a
    // later run of either direction). True for such a line: no line of the
    // document but the current one (its status written already) is open, that
    // is neither posted "Y" nor void "V".
    bool soleOpenLine();
    // The current document has a line that is not void: else its document level
    // moves after the lines.
    bool hasLiveLines();

    // The first reference that finds a row refuses the document; true then.
    bool refuseOnReference(const QList<DocumentReference> &xReferences, const QString &xType,
        const QString &xCode, const QString &xOther = {});

    // The versions of an order change (master xTable keyed xPrefix + 001-003,
    // status xStatus) are confirmed in ascending order and taken back from the
    // latest, compared as integers: an earlier version "U" or "N" refuses a
    // confirm (100028), any later version an un-confirm (100029). Looked up on xQuery.
    void checkVersionOrder(const QString &xTable, const QString &xStatus, plat::db::Query &xQuery,
        const QString &xPrefix = QStringLiteral(u"TE"));
    // A version of a change out of order: xSql (on xQuery, with xValues) finds
    // an earlier version that blocks a confirm (100028) or a later one that
    // blocks an un-confirm (100029); refused then.
    void refuseOutOfOrder(
        plat::db::Query &xQuery, const QStringList &xSql, const QList<std::pair<QString, QVariant>> &xValues);

    // A line's price and quantity for a price-list updater: the price restated
    // by "ChangeTax" for the tax flag MB013 of the first row xPriceRow finds
    // (the line's own price without such a row), the quantity through "QtyDTos"
    // in quantity mode "2". A failed counter is logged and leaves the line's own
    // value.
    struct LinePrice {
        QString item, unit, currency, taxKind;
        double price, rate, quantity;
    };
    void prepareLinePrice(const QStringList &xPriceRow, const QList<std::pair<QString, QVariant>> &xKeys,
        const LinePrice &xLine, double &xPrice, double &xQuantity);

    // The open period: the confirm date from xStart + "01" on and after
    // xClosed + "01" (xClosed empty: no bound); false after the refusal.
    bool checkPeriod(const QString &xStart, const QString &xClosed, const QString &xLog,
        const QString &xCaption, const QString &xNumber);
};
