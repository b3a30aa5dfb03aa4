// TxnPURI08: the posting engine of purchase order changes (PURTE, lines PURTF;
// the version TE003 is the third key), factory code "TXNPURI08". A confirm
// applies one version to its order: the header takes the version's values and
// the totals of the order lines, each change line rewrites (or adds) its order
// line and the new price goes into the supplier price list; a version that
// closes the whole order closes every order line instead. An un-confirm puts
// the old values back. Versions are confirmed in order and taken back from the
// latest.
#pragma once
#include "qn_export.h"

#include "posting/engines/PurchaseOrderTxn.h"
#include "posting/purchase/PurchaseUpdaters.h"

#include <memory>

class QN_CORE_EXPORT TxnPURI08 : public TPurchaseOrderTxnDM {
public:
    TxnPURI08();
    ~TxnPURI08() override;

    void BeforeStartTransaction() override;
    void CheckPayStatus() override;
    bool updateOtherTables2() override;
    void prepareDetailSQL() override;
    bool updateOtherTables() override;

    bool updatePURTD();
    bool updatePURTC();
    bool updatePURMB();

    std::unique_ptr<TUpdatePURTD> aUpdPURTDObj;
    std::unique_ptr<TUpdatePURTC> aUpdPURTCObj;
    std::unique_ptr<TUpdatePURMB> aUpdPURMBObj;

    // Per version: it closes the whole order; the supplier's tax computation setting.
    bool FAllMaster = false;
    QString FMA053;

private:
    QString master(const QString &xColumn) const;
    // The un-confirm checks before the version test; false after a refusal.
    bool checkUnconfirm();
};
