// D0501 platform storage void of allowances: the consumer allowances uploaded
// as D0401 and voided since, one header per allowance and no lines; the first
// failure ends the run.
#pragma once
#include "mig/AllowanceJob.h"

class QN_CORE_EXPORT TAXPB101Job : public AllowanceJob {
public:
    explicit TAXPB101Job(TdmBase *xDm);

    static QString Title();
    void MakeMainSQL() override;
    QString MessageType() const override { return QStringLiteral("D0501"); }
    QString RootElement() const override { return QStringLiteral("CancelAllowance"); }
    QString XmlPathKey() const override { return QStringLiteral("TAXPB101_XML_PATH"); }
    QString XmlPathDescription() const override;

protected:
    bool StageDocument() override;
    QString ReadBackSQL() const override;
    void BuildXml(TDataSet &xRows, MigDocument &xDoc) override;
};
