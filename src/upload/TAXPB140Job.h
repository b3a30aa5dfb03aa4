// F0401 platform storage issue (MIG 4.1) of the e-invoices of sales slips
// (TAXPB140) and of cashier bills (TAXPB141), on the F0401 frame.
#pragma once
#include "upload/CashierInvoiceJob.h"
#include "upload/SlipStorageJob.h"
#include "upload/TAXZB03Job.h"

// Confirmed slips of invoice kind "7" or "8", business buyers and consumers
// alike: by default invoices not voided; "已發票作廢也能產生" takes only voided
// ones, "已註銷重新產生" either. Lines numbered in four digits; an unprinted
// invoice without a carrier is listed and staged all the same.
class QN_CORE_EXPORT TAXPB140Job : public TAXZB03Job<SlipStorageJob> {
public:
    explicit TAXPB140Job(TdmBase *xDm);

    static QString Title();
    void MakeMainSQL() override;

protected:
    // A business buyer's name (60 characters), address and contacts; a consumer's name.
    void BuyerValues(TDataSet &s, QVariantList &xHeader) const override;
    int LineDigits() const override { return 4; }
    void CheckInvoice(TDataSet &s) override;
    bool DocumentFailed(const std::exception &xError) override;
};

class QN_CORE_EXPORT TAXPB141Job : public TAXZB03Job<CashierInvoiceJob> {
public:
    explicit TAXPB141Job(TdmBase *xDm);

    static QString Title();

protected:
    bool DocumentFailed(const std::exception &xError) override;
};
