// TxnINVI12: the posting engine of lending returns (INVTH, lines INVTI),
// factory code "TXNINVI12": the goods go back from TI007 into TI008 as a
// lending slip moves them, and every line settles the lending line
// TI014-TI015-TI016 it names, in that line's unit, also for an item that
// posts no stock.
#pragma once
#include "qn_export.h"

#include "posting/engines/TransferTxn.h"
#include "posting/inventory/LendingUpdater.h"

class QN_CORE_EXPORT TxnINVI12 : public TTransferTxnDM {
public:
    TxnINVI12();
    ~TxnINVI12() override;

    void CheckPayStatus() override;
    void prepareDetailSQL() override;
    bool updateOtherTables() override;

    bool updateINVTG();

    std::unique_ptr<TUpdateINVTG> aUpdINVTGObj;
    // The lending line's returned quantity and settled total after this line;
    // kept from the last line that named an existing lending line.
    double FTG021 = 0, FTG009 = 0;
    QVariant FTGFlag; // the lending line's FLAG as read

protected:
    bool prepareLine() override;

private:
    // The lending line's new totals; false when a counter failed.
    bool prepareLending();
};
