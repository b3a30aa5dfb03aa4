// TxnMOCI04: the posting engine of material returns, factory code
// "TXNMOCI04": the issue engine's tables and line posting, stock going back in
// and the work orders' issued quantities going down.
#pragma once
#include "qn_export.h"

#include "posting/engines/TxnMOCI03.h"

class QN_CORE_EXPORT TxnMOCI04 : public TxnMOCI03 {
public:
    TxnMOCI04();

    void CheckPayStatus() override;

protected:
    int direction() const override { return 1; }
};
