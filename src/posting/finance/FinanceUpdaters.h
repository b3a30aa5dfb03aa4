// The finance table updaters: TUpdateACRTA (receivable bills), TUpdateACPTA
// (payable bills), TUpdateASTTC
// (asset change records and their part rows), TUpdateNOTTC (note status),
// TUpdateNOTTA (a note's payment line), TUpdateNOTTD (note status history),
// TUpdateASTMB (asset master) and TUpdateNOTMB (bank account balances). An engine creates the ones it needs
// with its transaction code and the run connection and calls them for every line it posts; a code an updater
// does not serve writes nothing.
#pragma once
#include "qn_export.h"

#include "posting/framework/LineUpdaterSupport.h"
#include "posting/framework/updBASE.h"

#include <initializer_list>

// The next document number after a key clash: the trailing digits plus one in
// their width (AB99 gives AB100, ABC gives ABC2); a blank number is returned as it is.
QN_CORE_EXPORT QString IncDocNo(const QString &xDocNo);

// What the receivable and payable bill updaters share: the frame of a call,
// and the follow-up bill a line writes on confirm (numbered, its header under
// the next free number, named in the line's remark) and voids on un-confirm.
class QN_CORE_EXPORT TBillUpdateUnit : public TBaseUpdateUnit {
public:
    // The bill's tables and its header's confirm status and user columns.
    struct BillTables {
        QString header, lines, status, user;
    };
    TBillUpdateUnit(const QString &xTxnCode, plat::db::Connection &xConnection, BillTables xTables,
        TdmBase *xDataModule = nullptr);
    // A bill's line (TXNACRI02, TXNACPI02): the confirm date as a date and as the
    // company's date text.
    struct BillLine {
        using Updater = TBillUpdateUnit;
        QString date, database, dateText;
        QVariantList values() const { return { date, database, dateText }; }
    };
    // A receipt's or payment's line (TXNACRI03, TXNACPI03).
    struct SettlementLine {
        using Updater = TBillUpdateUnit;
        QString date, database, dateText;
        QString localCurrency; // Sys003
        QString sys004;
        QVariantList values() const { return { date, database, dateText, localCurrency, sys004 }; }
    };
    // The number the last call finally wrote a bill header with; empty when none.
    QString WrittenBillNo() const { return FWrittenBillNo; }

protected:
    // The start of a call.
    void beginBill(plat::db::Query &xQrySource, const QString &xAction, const QVariant &xOtherVar,
        const QVariant &xUserData);
    // The columns an offset line moves on the bill it draws on: the amount it
    // settles, the offset amount and the running total (each with the line's
    // column or columns that move it), the settled flag and the bill's total.
    struct OffsetColumns {
        QString settled, offset, running, flag, total1, total2;
        QString lineSettled, lineOffset, lineRunning1, lineRunning2;
    };
    // The follow-up bill a line asks for, written on confirm; false when it fails.
    virtual bool writeFollowUpBill(plat::db::Query &xQrySource) = 0;
    // A line of a bill being posted: the follow-up bill it asks for (xFollowUp)
    // written on confirm and voided on un-confirm, the offset it makes
    // (xOffset, null: none) booked; a database error fails it with an alert of
    // the bill's table LINE[xLine]. Msg is started here.
    bool postBillLine(plat::db::Query &xQrySource, bool xFollowUp, const OffsetColumns *xOffset, int xLine);
    // The follow-up bill's number of type xType, drawn for the date and the
    // database of FOtherVar [2] and [1] (xMaxSeq: as QueryMaxSeq draws it);
    // false (Msg and an alert of xAlertTable LINE[xLine]) when none can be drawn.
    bool drawNumber(
        const QString &xType, bool xMaxSeq, const QString &xAlertTable, int xLine, QString &xNumber);
    // The follow-up bill of type xType: its header (xInsertHeader with xHeader
    // and the audit columns, TA002 stepped past numbers taken meanwhile, 99
    // attempts in all), its one line (xInsertLine with xLineValues, the values
    // every follow-up line takes from the source line and the audit columns)
    // and " type-number" added to the source line's remark. False (Msg and an
    // alert of the bill's table LINE[xLine]) when every header is refused.
    bool writeBill(plat::db::Query &xQrySource, const QString &xType, const QStringList &xInsertHeader,
        lineUpdaters::Values xHeader, const QStringList &xInsertLine, const lineUpdaters::Values &xLineValues,
        int xLine);
    // The follow-up bills the source line wrote, void; they stay.
    void voidFollowUps(plat::db::Query &xQrySource);
    // The offset line's amounts booked on the bill TB005-TB006 names (taken
    // back on un-confirm), the bill settled when they reach its total; nothing
    // when that bill is missing.
    void bookOffset(plat::db::Query &xQrySource, const OffsetColumns &xColumns);

    // The columns a receipt or payment line moves on the bill it settles: the
    // amount settled, the running total, the settled flag and the bill's total;
    // the sign a line "4" puts before TD004 x its amounts; the line table; how
    // its overpayment bill is numbered; the alert line of a failed statement (0: none).
    struct SettlingColumns {
        QString settled, running, flag, total1, total2;
        int kind4Sign;
        QString payments;
        bool maxSeq;
        int errorLine;
    };
    // A receipt or payment line (TD001-TD003, kind TD005, bill TD006-TD007,
    // amounts TD014 and TD015, factor TD004): a line "3" or "4" moves the bill
    // it settles, a line "5" writes its overpayment bill, confirmed, and puts its
    // number into TD007 (confirm) or voids the bill TD007 names (un-confirm).
    // Other kinds write nothing. Any failure fails the line.
    bool postSettlingLine(plat::db::Query &xQrySource, const SettlingColumns &xColumns);
    // The overpayment bill's header beside its key, and the columns of its one
    // line beside those every such line takes from the source line; both are
    // inserted unconfirmed.
    virtual lineUpdaters::Values overpaymentHeader(plat::db::Query &xQrySource) = 0;
    virtual lineUpdaters::Values overpaymentLine(plat::db::Query &xQrySource) = 0;

    BillTables FTables;
    QString FWrittenBillNo;
};

class QN_CORE_EXPORT TUpdateACRTA : public TBillUpdateUnit {
public:
    TUpdateACRTA(const QString &xTxnCode, plat::db::Connection &xConnection, TdmBase *xDataModule = nullptr);
    // A sales return's bill (TXNCOPI09).
    struct ReturnBill {
        using Updater = TUpdateACRTA;
        QString date, number, ta020, ta021, billType, digits, signOff, database;
        QVariantList values() const
        {
            return { date, number, ta020, ta021, billType, digits, signOff, database };
        }
    };
    // A delivery's bill (TXNCOPI08): its number, type (MQ021) and amount digits.
    struct DeliveryBill {
        using Updater = TUpdateACRTA;
        QString date, number, ta020, ta021, billType, digits, currency, database;
        QString signOff; // TA048
        QVariantList values() const
        {
            return { date, number, ta020, ta021, billType, digits, currency, database, signOff };
        }
    };
    // Closing bill (TXNACRI02): the engine's line (ACRTB, ACRTA, MQ021, MQ003),
    // xOtherVar [confirm date, database, confirm date in the company's date kind].
    // Receipt (TXNACRI03): the receipt line (ACRTD, ACRTC, MA003, MA010),
    // xOtherVar [the same three, "Sys003", "Sys004"].
    // Deliveries (TXNCOPI08), sales returns (TXNCOPI09), repairs (TXNRMAI13) and
    // counter statements (TXNWSCI22): the document's bill, unconfirmed; see
    // each branch for its source row and other values.
    // Delivery corrections (TXNACRI06): the correction header, [confirm date].
    bool update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
        const QVariant &xOtherVar, const QVariant &xUserData);

private:
    bool doACRI02(plat::db::Query &xQrySource);
    bool doACRI03(plat::db::Query &xQrySource);
    // Delivery correction (TXNACRI06): the correction header (ACRTG); confirm
    // voids the corrected bill TG001-TG002, un-confirm deletes its replacement
    // TG010-TG011.
    bool doACRI06(plat::db::Query &xQrySource);
    // The engine's detail row (COPTG, COPTH, MA065, MA066, MA043A, MA043B);
    // [date, number or "@@", -, -, bill type, local decimals, local currency,
    // database, sign-off status]. Lines "0001", the offset "0002" and its
    // exchange difference "0003".
    bool doCOPI08(plat::db::Query &xQrySource);
    // The engine's detail row (COPTI, COPTJ, MA065, MA066, MA043A, MA043B);
    // [date, number or "@@", -, -, bill type, -, sign-off status, database].
    bool doCOPI09(plat::db::Query &xQrySource);
    // The repair's header (TC...) with the customer's and its head office's
    // columns (MA083, MA085, MA016, MA065, MA066, MA085_1, MA016_1, MA043A,
    // MA043B); [date, number or "@@", -, -, bill type, -, currency, database,
    // -, sign-off status] (ten at least).
    bool doRMAI13(plat::db::Query &xQrySource);
    // The statement (WSCTF); [date, bill type, number, currency, sign-off
    // status, database]. Written on every action.
    bool doWSCI22(plat::db::Query &xQrySource);
    // The advance bill of an order line, or of a line "9" of a bill of nature 64.
    bool writeFollowUpBill(plat::db::Query &xQrySource) override;
    lineUpdaters::Values overpaymentHeader(plat::db::Query &xQrySource) override;
    lineUpdaters::Values overpaymentLine(plat::db::Query &xQrySource) override;
};

class QN_CORE_EXPORT TUpdateACPTA : public TBillUpdateUnit {
public:
    TUpdateACPTA(const QString &xTxnCode, plat::db::Connection &xConnection, TdmBase *xDataModule = nullptr);
    // A subcontract return's bill (TXNMOCI07).
    struct SubcontractReturnBill {
        using Updater = TUpdateACPTA;
        QString date, number, ta019, ta020, billType, ta044, database;
        QVariantList values() const { return { date, number, ta019, ta020, billType, ta044, database }; }
    };
    // A subcontract receipt's bill (TXNMOCI06, TXNMOCI11).
    struct SubcontractBill {
        using Updater = TUpdateACPTA;
        QString date, number, billType, ta044, database;
        QVariantList values() const { return { date, number, billType, ta044, database }; }
    };
    // A purchase return's bill (TXNPURI11).
    struct ReturnBill {
        using Updater = TUpdateACPTA;
        QString date, number, ta019, ta020, billType, digits, ta044, database;
        QVariantList values() const
        {
            return { date, number, ta019, ta020, billType, digits, ta044, database };
        }
    };
    // A purchase receipt's bill (TXNPURI09, TXNPURI13).
    struct ReceiptBill {
        using Updater = TUpdateACPTA;
        QString date, number, billType, digits, database, currency, ta044;
        QVariantList values() const { return { date, number, billType, digits, database, currency, ta044 }; }
    };
    // Payable bill (TXNACPI02): the engine's line (ACPTB, ACPTA, SFCTB001, MQ021,
    // MQ003), xOtherVar [confirm date, database, confirm date in the company's
    // date kind]. Payment (TXNACPI03): the payment line (ACPTD, ACPTC, MA005),
    // xOtherVar [the same three, "Sys003", "Sys004"].
    // Purchase receipts (TXNPURI09, TXNPURI13), purchase returns (TXNPURI11),
    // single-amount supplier documents (TXNRMAI15), subcontract receipts
    // (TXNMOCI06, TXNMOCI11) and returns (TXNMOCI07) and asset purchases
    // (TXNASTI23): the document's bill, unconfirmed; see each branch for its
    // source row and other values.
    bool update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
        const QVariant &xOtherVar, const QVariant &xUserData);

private:
    bool doACPI02(plat::db::Query &xQrySource);
    bool doACPI03(plat::db::Query &xQrySource);
    // The receipt's last line (PURTH, PURTG, MA034, MA035, MF004); [date,
    // number or "@@", bill type, local decimals, database, local currency,
    // TA044]. Lines "0001", the offset "0002" and its exchange difference "0003".
    bool doPurchaseReceipt(plat::db::Query &xQrySource);
    // The return's last line (PURTJ, PURTI, MA034, MA035); [date, number or
    // "@@", -, -, bill type, -, TA044, database]. The amounts negated.
    bool doPURI11(plat::db::Query &xQrySource);
    // The document (TI001, TI002, TH005, TH010, MA005, MA030, MA034, MA035,
    // MA055); [date, number or "@@", bill type, database, currency, tax rate,
    // TA044]. The tax-included TH010 split by "Tax", the rate "ExchangeRate"'s.
    bool doRMAI15(plat::db::Query &xQrySource);
    // The receipt line (MOCTI, MOCTH, MA034, MA035); [date, number or "@@",
    // bill type, TA044, database]. The amounts of the stored MOCTH row.
    bool doMOCI06(plat::db::Query &xQrySource);
    // The return line (MOCTL, MOCTK, MA034, MA035); [date, number or "@@", -,
    // -, bill type, TA044, database]. The amounts negated.
    bool doMOCI07(plat::db::Query &xQrySource);
    // The document (ASTTO, TP001, TP002, MA034, MA035); [date, number or "@@",
    // bill type, local decimals, database, currency of the tax split, TA044].
    // Lines "0001", the prepayment's "0002" and its exchange difference "0003".
    bool doASTI23(plat::db::Query &xQrySource);
    // The header xHeader under its number or the next free one; that number.
    QString writeHeader(const lineUpdaters::Values &xHeader);
    // The follow-up bill of a line "B", "D", "F", or "9" of a bill of nature 74.
    bool writeFollowUpBill(plat::db::Query &xQrySource) override;
    lineUpdaters::Values overpaymentHeader(plat::db::Query &xQrySource) override;
    lineUpdaters::Values overpaymentLine(plat::db::Query &xQrySource) override;
};

class QN_CORE_EXPORT TUpdateASTTC : public TBaseUpdateUnit {
public:
    using TBaseUpdateUnit::TBaseUpdateUnit;
    // Asset documents (TXNASTI12): the line (TF001-TF003, TF008, TE003, TE005).
    // Asset master (TXNASTI02): the asset (MB001, ...), xOtherVar [confirm date,
    // database, numbering date]; xValue the record's key [TC001, TC002, ""].
    // Bills (TXNACRI02, TXNACPI02): the bill line, [confirm date].
    bool update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg, QVariant &xValue,
        const QVariant &xOtherVar, const QVariant &xUserData);
    QStringList FValue;

private:
    bool doASTI12(plat::db::Query &xQrySource);
    bool doASTI02(plat::db::Query &xQrySource);
    bool doACRI02(plat::db::Query &xQrySource);
    bool doACPI02(plat::db::Query &xQrySource);
    // The bill line's link to the records of its voucher; xBillLines ACRTB or ACPTB.
    bool linkBillLine(plat::db::Query &xQrySource, const QString &xBillLines, int xAlertLine);
    void writePartRows(plat::db::Query &xQrySource);
};

class QN_CORE_EXPORT TUpdateNOTTC : public TBaseUpdateUnit {
public:
    using TBaseUpdateUnit::TBaseUpdateUnit;
    // Note documents (TXNNOTI09, TXNNOTI10), receipts (TXNACRI03) and payments
    // (TXNACPI03): the line.
    bool update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
        const QVariant &xOtherVar, const QVariant &xUserData);

private:
    bool doNOTI09(plat::db::Query &xQrySource);
    bool doNOTI10(plat::db::Query &xQrySource);
    bool doACRI03(plat::db::Query &xQrySource);
    bool doACPI03(plat::db::Query &xQrySource);
    // The note's status "4" (with xTC026) on confirm, its latest history status
    // on un-confirm.
    void writeStatus(const QString &xNote, const QString &xTC026);
};

class QN_CORE_EXPORT TUpdateNOTTA : public TBaseUpdateUnit {
public:
    using TBaseUpdateUnit::TBaseUpdateUnit;
    // Payments (TXNACPI03): the payment line.
    bool update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
        const QVariant &xOtherVar, const QVariant &xUserData);

private:
    bool doACPI03(plat::db::Query &xQrySource);
};

class QN_CORE_EXPORT TUpdateNOTTD : public TBaseUpdateUnit {
public:
    using TBaseUpdateUnit::TBaseUpdateUnit;
    // Note documents (TXNNOTI09, TXNNOTI10) and payments (TXNACPI03): the line.
    bool update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
        const QVariant &xOtherVar, const QVariant &xUserData);

private:
    bool doNOTI09(plat::db::Query &xQrySource);
    bool doNOTI10(plat::db::Query &xQrySource);
    bool doACPI03(plat::db::Query &xQrySource);
    // Query1 on the note's latest history row; false when it has none.
    bool openLatest(const QString &xNote);
    // The sequence after the latest row ("0009" gives "0010").
    QString nextSequence();
    void removeLatest(const QString &xNote);
};

class QN_CORE_EXPORT TUpdateASTMB : public TBaseUpdateUnit {
public:
    using TBaseUpdateUnit::TBaseUpdateUnit;
    // Asset documents (TXNASTI06 to TXNASTI11): the change record (ASTTC),
    // xOtherVar [confirm date] (TXNASTI11: [confirm date, decimals]).
    // TXNASTI02: the asset, [confirm date, its change record's key].
    // TXNACPI02: the payable bill line, [confirm date].
    bool update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
        const QVariant &xOtherVar, const QVariant &xUserData);

private:
    bool doASTI06(plat::db::Query &xQrySource);
    bool doASTI07(plat::db::Query &xQrySource);
    bool doASTI08(plat::db::Query &xQrySource);
    bool doASTI10(plat::db::Query &xQrySource);
    bool doASTI11(plat::db::Query &xQrySource);
    bool doACPI02(plat::db::Query &xQrySource);
    bool doASTI02(plat::db::Query &xQrySource);
    // Msg and Query1 on the asset of the change record; false when there is none.
    bool openAsset(plat::db::Query &xQrySource, int xSign);
};

class QN_CORE_EXPORT TUpdateNOTMB : public TBaseUpdateUnit {
public:
    using TBaseUpdateUnit::TBaseUpdateUnit;
    // A bank document's line: the account it moves, "1" the document's own or "2"
    // a transfer line's.
    struct BankLine {
        using Updater = TUpdateNOTMB;
        QString date;
        QVariant account;
        QString side;
        QVariantList values() const { return { date, account, side }; }
    };
    // Bank documents (TXNNOTI02): the document line (NOTTG, TF004-TF006, TF013,
    // TF014, MQ003), xOtherVar [confirm date, account, "1" the document's own
    // account or "2" a transfer line's]. Any other code writes nothing.
    bool update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
        const QVariant &xOtherVar, const QVariant &xUserData);

private:
    bool doNOTI02(plat::db::Query &xQrySource);
};
