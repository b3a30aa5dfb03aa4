// The frame of the allowance uploads of the voucher record (TAXMC): a document is
// one allowance (MC211 in the period MC002), its mark is written on the voucher
// (UpdateTAXMC by MC001, MC002, MC006), and the first failure ends the run.
#pragma once
#include "mig/MigBatchJob.h"

class QN_CORE_EXPORT AllowanceJob : public MigBatchJob {
public:
    TADOQuery UpdateTAXMC;

protected:
    explicit AllowanceJob(TdmBase *xDm);

    void CurrentKey(QString &xWC001, QString &xWC003) override;
    void MarkSources() override;
    bool DocumentFailed(const std::exception &xError) override;
};
