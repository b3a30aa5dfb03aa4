// TxnEPSI05: the confirmation of a shipping notice (EPSTA) over its shipment
// lines (EPSTB), factory code "TXNEPSI05". It refuses a notice outside the open
// stock period, a confirm the stock does not cover or with a lot still to be
// entered, and an un-confirm after the shipment update; it changes no other table.
#pragma once
#include "qn_export.h"

#include "posting/engines/ShippingNoticeTxn.h"

class QN_CORE_EXPORT TxnEPSI05 : public TShippingNoticeTxnDM {
public:
    TxnEPSI05();

    void prepareDetailSQL() override;
    bool updateOtherTables() override { return true; }
};
