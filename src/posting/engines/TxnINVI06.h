// TxnINVI06: the posting engine of count sheets (INVTE, lines INVTC), factory
// code "TXNINVI06". The lines of one item, lot and warehouse make one group,
// confirmed together in one transaction: their counted quantities summed into
// one count result INVTD with the book quantity of the count date and the
// item's unit cost. An un-confirm removes the sheet's results unless a live
// inventory slip was made of them. No stock moves.
#pragma once
#include "qn_export.h"

#include "posting/engines/StockTxn.h"
#include "posting/inventory/Confirm_UPDATE.h"

#include <memory>

class QN_CORE_EXPORT TxnINVI06 : public TStockTxnDM {
public:
    TxnINVI06();
    ~TxnINVI06() override;

    void BeforeStartTransaction() override;
    bool AfterCommit(const QString &xStep) override;
    void CheckPayStatus() override;
    void prepareDetailSQL() override;
    bool updateOtherTables() override;

    bool updateINVTD();

    std::unique_ptr<TUpdateINVTD> aUpdINVTDObj;
    // The group's counted and book quantities and packages, its TC005 texts,
    // the item's unit cost and the group's number of lines.
    double FQTY1 = 0, FQTY2 = 0, FQTY3 = 0, FQTY4 = 0;
    QString FSTACK;
    double FCOST = 0;
    int FRECCount = 0;

private:
    // Reads the group forward from the current line and leaves the group's
    // last line current; false when a counter failed.
    bool collectGroup();
    // The group's book quantity and packages on the count date, and the unit cost.
    bool readBook();
    // xFirst + xSecond in the quantity notation of the modes other than "1" and "3".
    std::optional<double> addCounted(const QString &xItem, double xFirst, double xSecond);
};
