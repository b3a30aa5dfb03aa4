// B0201 B2B allowance void send (buyer's side): the voided allowance vouchers
// with a counterpart business id, one header per allowance, staged over the
// defaults of the staging table; the first failure ends the run.
#pragma once
#include "mig/AllowanceJob.h"

class QN_CORE_EXPORT TAXPB93Job : public AllowanceJob {
public:
    explicit TAXPB93Job(TdmBase *xDm);

    static QString Title();
    static QString Notes();
    void MakeMainSQL() override;
    QString MessageType() const override { return FMessageType; }
    QString RootElement() const override { return QStringLiteral("CancelAllowance"); }
    Declaration XmlDeclaration() const override { return { QStringLiteral("utf-8"), false }; }
    QString XmlPathKey() const override { return QStringLiteral("TAXPB93_XML_PATH"); }
    QString XmlPathDescription() const override;
    // The B0201 folder of the Turnkey share; empty while the share's host is not named.
    QString XmlPathDefault() const override;

protected:
    bool StageDocument() override;
    QString ReadBackSQL() const override;
    void BuildXml(TDataSet &xRows, MigDocument &xDoc) override;

private:
    QString FMessageType = QStringLiteral("B0201");
};
