// TxnACPI03: the posting engine of the payments (ACPTC, lines ACPTD), factory
// code "TXNACPI03". It refuses a payment that fails its checks and hands each
// line to the payable bills (settled, or the overpayment bill) and the notes
// (their payment line, history and status).
#pragma once
#include "qn_export.h"

#include "posting/engines/CheckedTxn.h"
#include "posting/finance/FinanceUpdaters.h"

#include <memory>

class QN_CORE_EXPORT TxnACPI03 : public TCheckedTxnDM {
public:
    TxnACPI03();
    ~TxnACPI03() override;

    void CheckPayStatus() override;
    void prepareDetailSQL() override;
    bool updateOtherTables() override;

    bool updateACPTA();
    bool updateNOTTA();
    bool updateNOTTD();
    bool updateNOTTC();

    std::unique_ptr<TUpdateACPTA> aUpdACPTAObj;
    std::unique_ptr<TUpdateNOTTA> aUpdNOTTAObj;
    std::unique_ptr<TUpdateNOTTC> aUpdNOTTCObj;
    std::unique_ptr<TUpdateNOTTD> aUpdNOTTDObj;
};
