// B0401 platform storage allowance: the e-invoice allowance certificates of
// the voucher record issued to business buyers and printed on paper, one
// message per allowance with its lines; the first failure ends the run.
#pragma once
#include "mig/AllowanceJob.h"

class QN_CORE_EXPORT TAXPB95Job : public AllowanceJob {
public:
    explicit TAXPB95Job(TdmBase *xDm);

    static QString Title();
    static QString Notes();
    void MakeMainSQL() override;
    QString MessageType() const override { return QStringLiteral("B0401"); }
    QString RootElement() const override { return QStringLiteral("Allowance"); }
    bool HasRegenerationPage() const override { return false; }
    QString XmlPathKey() const override { return QStringLiteral("TAXPB95_XML_PATH"); }
    QString XmlPathDescription() const override;

protected:
    bool StageDocument() override;
    QString AllowanceBuyer(TDataSet &xLine) override;
    QString LineDescription(TDataSet &xLine) override;
    QString ReadBackSQL() const override;
    void BuildXml(TDataSet &xRows, MigDocument &xDoc) override;

private:
    // Sets NULL codes of the vouchers to "N", with a line of the count.
    void repair(const QString &xSql, const QString &xLine);
};
