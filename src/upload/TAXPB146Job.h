// G0401 platform storage allowance: the e-invoice allowance certificates of the
// voucher record, for consumers and business buyers alike, one MIG 4.1 message
// per allowance with its lines, written into the Turnkey tree; the first
// failure ends the run.
#pragma once
#include "mig/AllowanceJob.h"

class QN_CORE_EXPORT TAXPB146Job : public AllowanceJob {
public:
    explicit TAXPB146Job(TdmBase *xDm);

    static QString Title();
    void MakeMainSQL() override;
    QString MessageType() const override { return QStringLiteral("G0401"); }
    QString RootElement() const override { return QStringLiteral("Allowance"); }
    bool HasRegenerationPage() const override { return false; }
    QString TurnkeyFolder() const override { return QStringLiteral("UpCast\\B2SSTORAGE\\G0401\\SRC"); }

protected:
    bool StageDocument() override;
    QString AllowanceBuyer(TDataSet &xLine) override;
    QString ReadBackSQL() const override;
    void BuildXml(TDataSet &xRows, MigDocument &xDoc) override;
};
