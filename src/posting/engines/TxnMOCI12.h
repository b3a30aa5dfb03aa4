// TxnMOCI12: the posting engine of work-order change slips (MOCTO, lines
// MOCTP, keyed by order and version), factory code "TXNMOCI12". A confirm
// writes the slip's after-change values onto the work order and its lines, an
// un-confirm the before-change values; versions go up in order and come back
// from the latest.
#pragma once
#include "qn_export.h"

#include "posting/engines/CheckedTxn.h"
#include "posting/manufacturing/ManufacturingUpdaters.h"

#include <memory>

class QN_CORE_EXPORT TxnMOCI12 : public TCheckedTxnDM {
public:
    TxnMOCI12();
    ~TxnMOCI12() override;

    void CheckPayStatus() override;
    void prepareDetailSQL() override;
    bool updateOtherTables2() override { return updateMOCTA(); }
    bool updateOtherTables() override { return updateMOCTB(); }

    bool updateMOCTA();
    bool updateMOCTB();

    std::unique_ptr<TUpdateMOCTA> aUpdMOCTAObj;
    std::unique_ptr<TUpdateMOCTB> aUpdMOCTBObj;
};
