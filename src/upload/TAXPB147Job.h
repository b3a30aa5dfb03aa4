// G0501 platform storage void of allowances: the allowances uploaded as G0401
// and voided since with a date, a time and a reason, one MIG 4.1 header per
// allowance and no lines, written into the Turnkey tree; the first failure
// ends the run.
#pragma once
#include "mig/AllowanceJob.h"

class QN_CORE_EXPORT TAXPB147Job : public AllowanceJob {
public:
    explicit TAXPB147Job(TdmBase *xDm);

    static QString Title();
    void MakeMainSQL() override;
    QString MessageType() const override { return QStringLiteral("G0501"); }
    QString RootElement() const override { return QStringLiteral("CancelAllowance"); }
    QString TurnkeyFolder() const override { return QStringLiteral("UpCast\\B2SSTORAGE\\G0501\\SRC"); }

protected:
    bool StageDocument() override;
    QString ReadBackSQL() const override;
    void BuildXml(TDataSet &xRows, MigDocument &xDoc) override;
};
