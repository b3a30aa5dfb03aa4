// D0401 platform storage allowance: the e-invoice allowance certificates of
// the voucher record issued to consumers (no buyer number), one message per
// allowance with its lines; the first failure ends the run.
#pragma once
#include "mig/AllowanceJob.h"

class QN_CORE_EXPORT TAXPB100Job : public AllowanceJob {
public:
    explicit TAXPB100Job(TdmBase *xDm);

    static QString Title();
    void MakeMainSQL() override;
    QString MessageType() const override { return QStringLiteral("D0401"); }
    QString RootElement() const override { return QStringLiteral("Allowance"); }
    bool HasRegenerationPage() const override { return false; }
    QString XmlPathKey() const override { return QStringLiteral("TAXPB100_XML_PATH"); }
    QString XmlPathDescription() const override;

protected:
    bool StageDocument() override;
    QString ReadBackSQL() const override;
    void BuildXml(TDataSet &xRows, MigDocument &xDoc) override;
};
