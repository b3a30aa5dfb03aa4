// TxnACRI03: the posting engine of the receipts (ACRTC, lines ACRTD), factory
// code "TXNACRI03". It refuses a receipt that fails its checks and hands each
// line to the receivable bills (settled, or the overpayment bill), the notes
// and the letters of credit.
#pragma once
#include "qn_export.h"

#include "posting/engines/CheckedTxn.h"
#include "posting/finance/FinanceUpdaters.h"
#include "posting/other/ExportUpdaters.h"

#include <memory>

class QN_CORE_EXPORT TxnACRI03 : public TCheckedTxnDM {
public:
    TxnACRI03();
    ~TxnACRI03() override;

    void CheckPayStatus() override;
    void prepareDetailSQL() override;
    bool updateOtherTables() override;

    bool updateACRTA();
    bool updateNOTTC();
    bool updateEPSTF();

    std::unique_ptr<TUpdateACRTA> aUpdACRTAObj;
    std::unique_ptr<TUpdateNOTTC> aUpdNOTTCObj;
    std::unique_ptr<TUpdateEPSTF> aUpdEPSTFObj;
};
