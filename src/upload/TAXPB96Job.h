// B0501 platform storage void of allowances: the business buyers' allowances
// printed on paper, uploaded and voided since, one header per allowance and no
// lines; the first failure ends the run.
#pragma once
#include "mig/AllowanceJob.h"

class QN_CORE_EXPORT TAXPB96Job : public AllowanceJob {
public:
    explicit TAXPB96Job(TdmBase *xDm);

    static QString Title();
    static QString Notes();
    void MakeMainSQL() override;
    QString MessageType() const override { return QStringLiteral("B0501"); }
    QString RootElement() const override { return QStringLiteral("CancelAllowance"); }
    QString XmlPathKey() const override { return QStringLiteral("TAXPB96_XML_PATH"); }
    QString XmlPathDescription() const override;

protected:
    bool StageDocument() override;
    QString ReadBackSQL() const override;
    void BuildXml(TDataSet &xRows, MigDocument &xDoc) override;
};
