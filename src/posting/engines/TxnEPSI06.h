// TxnEPSI06: the confirmation of a shipping notice (EPSTA) over its order lines
// (EPSTC), factory code "TXNEPSI06". Besides the checks of the notice it
// rebuilds the notice's shipment lines from the order lines (TUpdateEPSTB) and
// then the header's sales total (TUpdateEPSTA); an un-confirm takes the order
// lines off the shipment lines again.
#pragma once
#include "qn_export.h"

#include "posting/engines/ShippingNoticeTxn.h"
#include "posting/other/ExportUpdaters.h"

#include <memory>

class QN_CORE_EXPORT TxnEPSI06 : public TShippingNoticeTxnDM {
public:
    TxnEPSI06();
    ~TxnEPSI06() override;

    void CheckPayStatus() override;
    bool AfterDetailDone(bool xAllDone) override;
    void prepareDetailSQL() override;
    bool updateOtherTables() override;

    bool updateEPSTB();
    bool updateEPSTA();

    // From an accepted notice until its first order line is posted.
    bool FFirst = false;
    // TC037 and TC038 of the order of the notice's first posted order line.
    QString FCOP_TC037, FCOP_TC038;
    std::unique_ptr<TUpdateEPSTA> aUpdEPSTAObj;
    std::unique_ptr<TUpdateEPSTB> aUpdEPSTBObj;
};
