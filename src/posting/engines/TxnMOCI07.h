// TxnMOCI07: the posting engine of subcontract returns (MOCTK, lines MOCTL),
// factory code "TXNMOCI07". A confirm, refused when the goods are not in stock,
// takes each line's quantity out of stock at cost and off its work order's
// completed quantity; a return confirmed whole gets a payable bill with negated
// amounts. An un-confirm puts them back, refused while the return is
// journalised or billed.
#pragma once
#include "qn_export.h"

#include "posting/engines/SubcontractTxn.h"

class QN_CORE_EXPORT TxnMOCI07 : public TSubcontractTxnDM {
public:
    TxnMOCI07();
    ~TxnMOCI07() override;

    void CheckPayStatus() override;
    void WithMasterStatus() override;
    void AfterMasterDone() override;
    void prepareDetailSQL() override;
    bool updateOtherTables() override;

    bool updateMOCTA();

    // The bill's two dates (the confirm date when a bill is due).
    QString FTA019, FTA020;

protected:
    bool prepareLine() override;
    bool updateACPTA() override;

private:
    // The checks of one return; false after a refusal.
    bool checkReturn();
    // The line's part in the return's bill: a live bill line for the return
    // makes none; else the bill settings of its document type.
    void prepareBillLine();
};
