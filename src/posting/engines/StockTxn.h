// TStockTxnDM: what the engines that move stock share: the line's columns,
// the array source of the stock updaters, the counters a line is worked out
// with and the report of a ledger row that was not written.
#pragma once
#include "qn_export.h"

#include "posting/engines/CheckedTxn.h"
#include "posting/framework/StockChecks.h"
#include "posting/inventory/Confirm_UPDATE.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

class QN_CORE_EXPORT TStockTxnDM : public TCheckedTxnDM {
public:
    TStockTxnDM();

    // The stock updaters' source: 22 texts, numbers as their shortest text.
    QVariantList vSourceData;
    // The line's item: in INVMB and stock-managed, lot-managed; its total as read.
    bool FMB001NotNull = false, FMB022_Y = false;
    double FMB064 = 0;
    // The line's quantity in stock units, its unit cost, cost amount and parts.
    double FQUANTY = 0, FUNIT_COST = 0, FLA013 = 0, FLA017 = 0, FLA018 = 0, FLA019 = 0, FLA020 = 0;

    // Prepares the line before its transaction (prepareLine; false skips the
    // line), leaving Query1 and Query2 closed.
    void BeforeStartTransaction() override;
    // Forgets a bill the document before left waiting.
    void prepareDetailSourceData() override;

    // The line's stock updaters, on the run connection (createStockUpdaters).
    std::unique_ptr<TUpdateINVMB> aUpdINVMBObj;
    std::unique_ptr<TUpdateINVMC> aUpdINVMCObj;
    std::unique_ptr<TUpdateINVLA> aUpdINVLAObj;
    std::unique_ptr<TUpdateINVME> aUpdINVMEObj;
    std::unique_ptr<TUpdateINVMF> aUpdINVMFObj;

    // The line's columns its ledger, batch and movement rows name.
    struct RowColumns {
        QString type, code, seq, item, name = {}, spec = {}, warehouse, lot;
    };

protected:
    // Makes the stock updaters once the engine's code is set; xItemTotals
    // false leaves out the item's totals (INVMB).
    void createStockUpdaters(bool xItemTotals = true);
    // The line's values; false skips the line.
    virtual bool prepareLine() { return true; }
    // The date the stock updaters' array calls are made with: the confirm date.
    virtual QString stockDate() const { return confirmDate; }
    // The line's column as text / number.
    QString line(const QString &xColumn) const;
    double lineNumber(const QString &xColumn) const;
    // Element xIndex of vSourceData: a text, or a number as its text.
    void setSource(int xIndex, const QVariant &xValue);
    // A counter's number (the first element of an array answer); a failure logs
    // xLog and answers nothing (the line is skipped).
    std::optional<double> counterNumber(const QString &xName, const QVariantList &xArgs, const QString &xLog);
    // A refusal: the log text (without the document's key, as these engines
    // log it), the message values (null: as they are) and the code.
    void refuse(const QString &xLog, const QVariant &xSubResultDesc, const QString &xCode);
    // The posting date within the open stock month and after the frozen books;
    // otherwise refused with 100071, xLog and xCaption.
    bool checkStockDate(const QString &xLog, const QString &xCaption);
    // An acceptance date outside the open stock month or on the frozen books:
    // refused (100071); false then.
    bool checkAcceptanceDate(const QString &xDate);
    // A receipt's lines (xTable, keyed by the two columns and values of xKeys)
    // as the checks of both actions see them: the earliest acceptance date
    // xDate within the open stock month and after the frozen books (refused
    // with 100071 otherwise; no date passes), and the lines xWaiting finds
    // (awaiting inspection) named by xSeq in ReturnSeq. False after a refusal.
    bool checkAcceptance(const QString &xTable, const QString &xDate, const lineUpdaters::Values &xKeys,
        const QStringList &xWaiting, const QString &xSeq);
    // A return on a bill that is not void (a line of kind xKind of xLines, the
    // bills xBills with their void flag xVoid): refused with 100045; true then.
    bool refuseBilledReturn(const QString &xLines, const QString &xBills, const QString &xVoid,
        const QString &xType, const QString &xCode, const QString &xKind = QStringLiteral(u"2"));
    // xQuantity of xItem in xUnit as it is costed: through "QtyDToS" in mode
    // "2"; nothing when the counter failed.
    std::optional<double> costedQuantity(const QString &xItem, double xQuantity, const QString &xUnit);
    // "QtyAdd" in the modes other than "1", else the plain sum.
    std::optional<double> addQuantity(const QString &xItem, double xFirst, double xSecond);
    // After a ledger call: "I+100021" (no row written or removed) becomes
    // I 100021 on a confirm, I 100022 on an un-confirm, with type-number-line.
    void reportLedger(const QString &xType, const QString &xCode, const QString &xSeq);
    // The master and line columns of the inventory slips INVTA and INVTB.
    void useInventorySlipTables();
    // The line's stock: FQUANTY (xQuantity of xUnit in stock units), and from
    // the item's row, left open on Query1, FMB001NotNull, FMB064 and FMB022_Y.
    // False when the conversion failed (the line is skipped).
    bool readStockItem(const QString &xItem, double xQuantity, const QString &xUnit);
    // A query-free call of a stock updater on vSourceData, its first elements from xValues.
    template<class Updater, class Row>
    requires OtherValuesOf<Row, Updater>
    bool sourceUpdate(Updater &xUpdater, const Row &xRow)
    {
        const QVariantList values = xRow.values();
        for (qsizetype i = 0; i < values.size(); ++i)
            setSource(int(i), values[i]);
        return callUpdater(xUpdater, vSourceData, UpdateOn { .date = stockDate() });
    }
    // The rows of the line: the run's database, the stock date and the line's
    // columns xColumns names, the ledger's and the movement's with the line's
    // quantity (the ledger's with its unit cost and cost components), a batch
    // registered ("Y", ME007 "N"); the engine names the rest.
    TUpdateINVLA::LedgerRow ledgerRow(const RowColumns &xColumns) const;
    TUpdateINVMF::MovementRow movementRow(const RowColumns &xColumns) const;
    TUpdateINVME::Batch batchRow(const RowColumns &xColumns) const;
    TUpdateINVME::WorkBatch workBatchRow(const RowColumns &xColumns) const;
    // An array call of a stock updater: the first elements of vSourceData from xRow
    // (a row struct of the updater's own, or the bonded updaters' value array).
    template<class Updater, class Row>
    requires OtherValuesOf<Row, Updater>
    bool arrayUpdate(Updater &xUpdater, const Row &xRow)
    {
        const QVariantList values = xRow.values();
        for (qsizetype i = 0; i < values.size(); ++i)
            setSource(int(i), values[i]);
        xUpdater.DataModule = FDataModule;
        const qint64 written = startUpdaterCall(xUpdater);
        const bool result = xUpdater.update2(
            vSourceData, FAction, vMsg, UpdateOn { .date = stockDate() }.values(), FUserData);
        endUpdaterCall(xUpdater, written, result, typeid(xUpdater).name());
        writeLog2(result);
        return result;
    }

    // The checks of an inventory slip before anything is written: the posting
    // date within the open stock month and after the frozen books, on an
    // un-confirm no journal entry made and (with dispatch) no live dispatch
    // slip, on a confirm no shortage of xLines in the mode FMode. False after a
    // refusal; Query1 and Query2 are closed after.
    struct SlipChecks {
        QString dateLog, dateCaption, type, code, journal; // master columns (journal empty: no check)
        bool dispatch = true;
        QString statementMode = {}; // the mode of the shortage statements; empty: FMode
    };
    bool checkStockSlip(
        const SlipChecks &xChecks, const stockChecks::Lines &xLines, const stockChecks::Texts &xTexts);
    bool passesStockSlip(
        const SlipChecks &xChecks, const stockChecks::Lines &xLines, const stockChecks::Texts &xTexts);

    // The cost of a line of xQuantity stock units of xItem in a warehouse of
    // kind xWarehouseKind; xItemRow on the item's INVMB row, read on Query1.
    // xGiven: the line's own amount; xStandard: the item's cost parts, else the
    // latest monthly cost of INVLB (the parts when it has none). An un-confirm
    // takes the amount of the ledger row xType-xCode-xSeq. Nothing when a
    // counter failed.
    // The decimals of unit costs and of amounts in the company's currency (1
    // and 1 when its row cannot be read).
    struct CostDigits {
        int unit = 1, amount = 1;
    };
    CostDigits costDigits();
    struct CostLine {
        QString type, code, seq, item, unit, warehouseKind;
        double quantity = 0;
        std::optional<double> given;
        bool standard = false;
        QString ledgerFilter = {}; // which of the line's ledger rows an un-confirm reads
        // An un-confirm takes the unit cost, quantity and amount of the line's
        // first ledger row, not its amount alone.
        bool ledgerRow = false;
        // The unit cost as read (the parts' sum, or INVLB's), not the amount by the quantity.
        bool unitAsRead = false;
        // The quantity is costed as given, in stock units ("QtyDToS" is not asked).
        bool stockUnits = false;
    };
    struct LineCost {
        double amount = 0, unit = 0;
        double parts[4] = {};
        std::optional<double> quantity; // the ledger row's, with ledgerRow
    };
    std::optional<LineCost> lineCost(const CostLine &xLine, plat::db::Query &xItemRow);
    // lineCost on the item's row on Query1 into FLA013, FUNIT_COST,
    // FLA017-FLA020 (and FQUANTY from the ledger row); false when a counter failed.
    bool costLine(const CostLine &xLine);
    // A document line the current line moves, read on Query2 by sql with keys:
    // its quantity column moved by xSign times xQuantity of xItem in xUnit,
    // converted into the row's unit column (a failure logs convertLog); added
    // by "QtyAdd" in every mode with counter, else as addQuantity adds. Into
    // xMoved only when the row is found; false when a counter failed.
    struct MovedLine {
        QStringList sql;
        lineUpdaters::Values keys;
        QString unit, quantity;
        bool counter = false;
        QString convertLog = QStringLiteral(u" Call Counter error: UnitConvert ! ");
    };
    bool moveLine(const MovedLine &xLine, const QString &xItem, double xQuantity, const QString &xUnit,
        double xSign, double &xMoved);
    // The warehouse balance of xItem in xWarehouse moved by xSigned (xSigned
    // alone when there is no balance row); nothing when a counter failed.
    // The balance as read goes to xRead (left alone without a row) and to
    // xReadRow (null without a row), for the updater to check it still stands.
    std::optional<double> newBalance(const QString &xItem, const QString &xWarehouse, double xSigned,
        double *xRead = nullptr, QVariant *xReadRow = nullptr);
    // An un-confirm takes back what its confirm posted, as the ledger row
    // xType-xCode-xSeq holds it: FLA013 and FLA017 its amount, FUNIT_COST its
    // unit cost (rounded to xUnitDigits); all 0 without such a row.
    void costFromLedger(const QString &xType, const QString &xCode, const QString &xSeq, int xUnitDigits);
    // The balances after xSigned stock units leave xOut for xIn (negative:
    // back); within one warehouse the balance stays (a missing row at 0).
    // False when a counter failed.
    // The balances as read go to xOutRead and xInRead (null: no row).
    bool moveBalances(const QString &xItem, const QString &xOut, const QString &xIn, double xSigned,
        double &xOutBalance, double &xInBalance, QVariant &xOutRead, QVariant &xInRead);

    // A lending line (xKey: type, number, line; a blank part names none)
    // settled by xQuantity of xItem in xUnit (converted into the line's unit
    // TG010), moved by xSign: a sale or receipt moves its settled quantity
    // TG020, a return its returned quantity TG021. total is TG020 plus TG021
    // (added for the lent item), packages its package quantity TG029 moved by
    // xPackages. found is false and the values zero without such a line;
    // nothing when a counter failed.
    enum class LendingMove { Settled, Returned };
    struct Lending {
        bool found = false;
        double settled = 0, returned = 0, total = 0, packages = 0;
        QVariant flag; // the line's FLAG as read (null without a line): the updater checks it still stands
    };
    std::optional<Lending> settleLending(const QStringList &xKey, const QString &xItem, double xQuantity,
        const QString &xUnit, double xSign, double xPackages, LendingMove xMove = LendingMove::Settled);

    // The decimals of amounts MF004 of the local currency as its text; "2"
    // when its row cannot be read.
    QString localAmountDigits();
    // The two lot dates of a lot-managed item: the confirm date plus MB023 and
    // MB024 days of the item's row on Query1; left alone without lots (MB022 "N").
    void lotDates(QString &xFirst, QString &xSecond) const;
    // The current master's status as stored now is "Y" (a run that rolled a
    // line back leaves it in process).
    bool masterConfirmed();
    // The bill of the document just confirmed, of type xType under the number
    // drawn, xNumber ("ERROR": the numbering failed, noted in ReturnSeq; "@@" or
    // blank: no bill). xWrite writes it in a transaction of its own and answers
    // the number it was written under (empty: nothing is kept); that number goes
    // to ReturnSeq and, with xConfirm, the bill is confirmed through the factory
    // as xEngine, dated xDate (a failure there logs xFailureLog). The bill
    // updaters read the document's last line.
    struct Bill {
        QString type, number, engine, date, failureLog;
        bool confirm = false;
    };
    //
    // A document's bill goes with its final status (billWithStatus), inside
    // that transaction: the bill written waits for confirmPendingBill, after
    // the status is committed.
    void postBill(const Bill &xBill, const std::function<QString()> &xWrite);
    void confirmPendingBill();
    // Whichever run brings the document to "Y" bills it, in that transaction
    // (from WithMasterStatus), whether its lines were posted by this run or
    // others: the document's lines read again as they now stand (the line
    // statement with status "Y"), xStart clears the bill's settings, xEachLine
    // takes each line's (a live bill of the document makes none), xMake writes
    // the bill on the last one. A bill that cannot be written fails the status
    // with it.
    void billWithStatus(const std::function<void()> &xStart, const std::function<void()> &xEachLine,
        const std::function<void()> &xMake);
    // The number of a bill of type xType in xBills dated xDate: drawn when the
    // bill is made (xMade) and the type is given, else "@@" (no bill).
    QString billNumber(bool xMade, const QString &xType, const QString &xBills, const QString &xDate);

    // The settings of a document's bill: made unless FIsNotNull; the document
    // type's MQ020 and MQ021, the bill type's MQ015.
    bool FIsNotNull = false;
    QString FMQ020, FMQ021, FMQ015;
    void clearBillSettings();

    QString FMode; // Sys024 as the checks and the arithmetic run it

private:
    Bill FPendingBill;
    QString FPendingBillWritten; // empty: no bill waits
    bool FBillWithStatus = false; // the bill is written with the status: a failure fails it
};
