// D0501 platform storage void of allowances: the consumer allowances uploaded
// as D0401 and voided since, one header per allowance and no lines; the first
// failure ends the run.
#pragma once
#include "mig/MigBatchJob.h"

class QN_CORE_EXPORT TAXPB101Job : public MigBatchJob {
public:
    explicit TAXPB101Job(TdmBase *xDm);

    TADOQuery UpdateTAXMC;

    static QString Title();
    static QString Notes();
    void MakeMainSQL() override;
    QString MessageType() const override { return QStringLiteral("D0501"); }
    QString RootElement() const override { return QStringLiteral("CancelAllowance"); }
    QString XmlPathKey() const override { return QStringLiteral("TAXPB101_XML_PATH"); }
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
