// The finance table updaters: TUpdateACRTA (receivable bills), TUpdateASTTC
// (asset change records and their part rows), TUpdateNOTTC (note status),
// TUpdateNOTTA (a note's payment line), TUpdateNOTTD (note status history) and
// TUpdateASTMB (asset master). An engine creates the ones it needs with its
// transaction code and the run connection and calls them for every line it
// posts; a code an updater does not serve writes nothing.
#pragma once
#include "qn_export.h"

#include "posting/framework/updBASE.h"

// The next document number after a key clash: the trailing digits plus one in
// their width (AB99 gives AB100, ABC gives ABC2); a blank number is returned as it is.
QN_CORE_EXPORT QString IncDocNo(const QString &xDocNo);

class QN_CORE_EXPORT TUpdateACRTA : public TBaseUpdateUnit {
public:
    using TBaseUpdateUnit::TBaseUpdateUnit;
    // Closing bill (TXNACRI02): the engine's line (ACRTB, ACRTA, MQ021, MQ003),
    // xOtherVar [confirm date, database, confirm date in the company's date kind].
    // The other bill programs' codes raise until their branches are built.
    bool update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
        const QVariant &xOtherVar, const QVariant &xUserData);
    // The number the last call finally wrote a bill header with; empty when none.
    QString WrittenBillNo() const { return FWrittenBillNo; }

private:
    bool doACRI02(plat::db::Query &xQrySource);
    // The advance bill of an order line, or of a line "9" of a bill of nature 64.
    bool writeAdvanceBill(plat::db::Query &xQrySource);
    void voidAdvanceBills(plat::db::Query &xQrySource);
    void bookOffset(plat::db::Query &xQrySource);
    QString FWrittenBillNo;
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
