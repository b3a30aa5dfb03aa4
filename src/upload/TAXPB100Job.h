// D0401 platform storage allowance: the e-invoice allowance certificates of
// the voucher record issued to consumers (no buyer number), one message per
// allowance with its lines; the first failure ends the run.
#pragma once
#include "mig/MigBatchJob.h"

class QN_CORE_EXPORT TAXPB100Job : public MigBatchJob {
public:
    explicit TAXPB100Job(TdmBase *xDm);

    TADOQuery SelectTAXMD, UpdateTAXMC;

    static QString Title();
    void MakeMainSQL() override;
    QString MessageType() const override { return QStringLiteral("D0401"); }
    QString RootElement() const override { return QStringLiteral("Allowance"); }
    bool HasRegenerationPage() const override { return false; }
    QString XmlPathKey() const override { return QStringLiteral("TAXPB100_XML_PATH"); }
    QString XmlPathDescription() const override;

protected:
    void CurrentKey(QString &xWC001, QString &xWC003) override;
    bool StageDocument() override;
    void MarkSources() override;
    QString ReadBackSQL() const override;
    void BuildXml(TDataSet &xRows, MigDocument &xDoc) override;
    bool DocumentFailed(const std::exception &xError) override;

private:
    QString FMC004; // the format code of the run
};
