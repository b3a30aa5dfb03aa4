// TxnCOPI06: the posting engine of sales orders (COPTC, lines COPTD), factory
// code "TXNCOPI06". A confirm checks the customer's credit and, for orders of
// type kind "27", that every line has its purchase price; an un-confirm is
// refused while a later document refers to the order. Each line brings the
// customer's price list, the order reference quantities and the customer item
// codes up to date.
#pragma once
#include "qn_export.h"

#include "posting/engines/SalesOrderTxn.h"
#include "posting/sales/CustomerUpdaters.h"
#include "posting/sales/OrderUpdaters.h"

#include <memory>

class QN_CORE_EXPORT TxnCOPI06 : public TSalesOrderTxnDM {
public:
    TxnCOPI06();
    ~TxnCOPI06() override;

    void BeforeStartTransaction() override;
    void CheckPayStatus() override;
    void prepareDetailSQL() override;
    bool updateOtherTables() override;

    bool updateCOPMB();
    bool updateCOPMF();
    bool updateCOPMG();

    std::unique_ptr<TUpdateCOPMB> aUpdCOPMBObj;
    std::unique_ptr<TUpdateCOPMF> aUpdCOPMFObj;
    std::unique_ptr<TUpdateCOPMG> aUpdCOPMGObj;

private:
    // The first later document that refers to the order refuses its un-confirm.
    void checkUnconfirm(const QString &xType, const QString &xCode);
    // The credit check; a failure in it lets the order pass.
    bool creditRefused();
};
