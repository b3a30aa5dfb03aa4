// Allowance vouchers from sales returns: each confirmed return of a general-rate
// e-invoice (kind "7") without a format-33 voucher becomes one, tagged MC003
// "COPTI", with its lines in TAXMD and an allowance number of 16 characters.
// The return's sales slip, when there is one, must have its invoice uploaded
// and not voided. Each return is one transaction: a failing statement rolls
// the whole return back.
//
// Options: sp01 the return dates (required), msTI004 the customers, rgTI001
// the return types, rgTI002 the return numbers.
#pragma once
#include "jobs/BatchJob.h"

class QN_CORE_EXPORT TAXPB115Job : public BatchJob {
protected:
    // Adds vouchers, numbered after the highest serial of their month: the companies and
    // months of the documents it selects (FVoucherRows).
    VoucherPeriod VoucherMonths() override { return VoucherPeriod::ofRows(VoucherUse::Writes, FVoucherRows); }
    QString FVoucherRows;

public:
    explicit TAXPB115Job(TdmBase *xDm);

    static QString Title();
    static QString Notes();

    TADOQuery qryCOPTJ, qryMaxMC006, InsertTAXMC, InsertTAXMD;
    QVariantList FInsertTAXMC; // the 73 columns of InsertTAXMC
    QVariantList FInsertTAXMD; // the 19 columns of InsertTAXMD

    void MakeMainSQL() override;
    void DoOneBatch() override;

private:
    // Runs the statement; a failure (its error line added) aborts the return.
    void run(TADOQuery &xQuery, const QVariant &xTerms);
};
