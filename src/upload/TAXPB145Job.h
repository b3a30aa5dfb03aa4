// F0501 platform storage void of the e-invoices of cashier bills (MIG 4.1):
// one header per voided invoice of invoice machine type "4"; the bill gets its
// void upload mark.
#pragma once
#include "upload/CashierBillJob.h"
#include "upload/TAXZB05Job.h"

class QN_CORE_EXPORT TAXPB145Job : public TAXZB05Job<CashierBillJob> {
public:
    explicit TAXPB145Job(TdmBase *xDm);

    static QString Title();
    void MakeMainSQL() override;

protected:
    void BillValues(TDataSet &xBill, QVariantList &xValues) override;
    void MarkSources() override;
};
