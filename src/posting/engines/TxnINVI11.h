// TxnINVI11: the posting engine of lending slips (INVTF, lines INVTG), factory
// code "TXNINVI11": goods lent out or borrowed in move from the issuing
// warehouse TG007 into the receiving one TG008. An un-confirm is refused once
// a sales slip, a purchase receipt, a return, a closed or returned line or a
// dispatch order uses the slip.
#pragma once
#include "qn_export.h"

#include "posting/engines/TransferTxn.h"

class QN_CORE_EXPORT TxnINVI11 : public TTransferTxnDM {
public:
    TxnINVI11();

    void CheckPayStatus() override;
    void prepareDetailSQL() override;
};
