// TxnINVI08: the posting engine of transfer slips (INVTA kind '12', lines
// INVTB), factory code "TXNINVI08". Each line moves its quantity from the
// issuing warehouse TB012 into the receiving one TB013 at the issuing cost:
// both balances, a ledger and a lot row for each side; the item total stays.
#pragma once
#include "qn_export.h"

#include "posting/engines/TransferTxn.h"

class QN_CORE_EXPORT TxnINVI08 : public TTransferTxnDM {
public:
    TxnINVI08();

    void CheckPayStatus() override;
    void prepareDetailSQL() override;

protected:
    CostLine costOf(const QString &xItem) override;
    QString lotDatabase() const override { return FDBName; }
};
