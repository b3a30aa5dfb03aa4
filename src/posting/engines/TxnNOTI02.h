// TxnNOTI02: the posting engine of the bank deposit and withdrawal documents
// (NOTTF, lines NOTTG), factory code "TXNNOTI02". Confirming a document moves
// the balances of its own account once and of the account each transfer line
// names (NOTMB); un-confirming moves them back.
#pragma once
#include "qn_export.h"

#include "posting/engines/CheckedTxn.h"
#include "posting/finance/FinanceUpdaters.h"

#include <memory>

class QN_CORE_EXPORT TxnNOTI02 : public TCheckedTxnDM {
public:
    TxnNOTI02();
    ~TxnNOTI02() override;

    void CheckPayStatus() override;
    void prepareDetailSQL() override;
    bool updateOtherTables() override;

    bool updateNOTMB();

    std::unique_ptr<TUpdateNOTMB> aUpdNOTMBObj;

private:
    // The current line is the first of the document at "Y" or the last to leave it.
    bool ownAccountGoesWithLine();
};
