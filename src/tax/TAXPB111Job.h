// Allowance vouchers for cashier exchanges at a lower value: a bill that takes
// goods back and hands out cheaper ones without an invoice of its own gives an
// allowance of format "33" (MC003 "POSTA33") on the invoice of the first bill,
// with one line, for the difference. An exchange whose first bill already has
// its allowance is left alone. Each bill is one transaction.
//
// Options: sp01 the bill dates (required), msPOSMC the stores.
#pragma once
#include "jobs/BatchJob.h"

class QN_CORE_EXPORT TAXPB111Job : public BatchJob {
protected:
    // Adds vouchers, numbered after the highest serial of their month: the companies and
    // months of the documents it selects (FVoucherRows).
    VoucherPeriod VoucherMonths() override { return VoucherPeriod::ofRows(VoucherUse::Writes, FVoucherRows); }
    QString FVoucherRows;

public:
    explicit TAXPB111Job(TdmBase *xDm);

    static QString Title();
    static QString Notes();

    TADOQuery qryPOSTB, qryTAXMA, qryMaxMC006, InsertTAXMC, InsertTAXMD;
    QVariantList FInsertTAXMC; // the 73 columns of InsertTAXMC
    QVariantList FInsertTAXMD; // the 19 columns of InsertTAXMD

    void MakeMainSQL() override;
    void DoOneBatch() override;

private:
    void run(TADOQuery &xQuery, const QVariant &xTerms);
};
