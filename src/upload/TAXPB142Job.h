// F0701 platform storage annulment (MIG 4.1) of the consumer e-invoices of
// sales slips (TAXPB142) and of cashier bills (TAXPB143), on the F0701 frame.
#pragma once
#include "upload/CashierBillJob.h"
#include "upload/SlipCancelJob.h"
#include "upload/TAXZB04Job.h"

class QN_CORE_EXPORT TAXPB142Job : public TAXZB04Job<SlipCancelJob> {
public:
    explicit TAXPB142Job(TdmBase *xDm);

    static QString Title();

protected:
    QString SelectedSlips() const override;
};

// "已註銷重新產生" works the other way round from the slips' job: unticked takes
// bills already annulled again, ticked leaves them out. "自訂SQL條件" (edWhere)
// is taken as one condition over the bill's columns, or the run is refused.
class QN_CORE_EXPORT TAXPB143Job : public TAXZB04Job<CashierBillJob> {
public:
    explicit TAXPB143Job(TdmBase *xDm);

    static QString Title();
    void MakeMainSQL() override;

protected:
    void BillValues(TDataSet &xBill, QVariantList &xValues) override;
    void MarkSources() override;
};
