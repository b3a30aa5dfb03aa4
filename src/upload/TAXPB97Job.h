// C0401 platform storage upload from sales slips: the e-invoices of confirmed
// slips sold to consumers, and to companies the slip names no customer for
// (B2C2B), filed with the platform as C0401 messages.
#pragma once
#include "upload/SlipStorageJob.h"

class QN_CORE_EXPORT TAXPB97Job : public SlipStorageJob {
public:
    explicit TAXPB97Job(TdmBase *xDm);

    static QString Title();
    static QString Notes();
    void MakeMainSQL() override;
    QString MessageType() const override { return QStringLiteral("C0401"); }
    QString XmlPathKey() const override { return QStringLiteral("TAXPB97_XML_PATH"); }
    QString XmlPathDescription() const override;

protected:
    void BuildXml(TDataSet &xRows, MigDocument &xDoc) override;
    // A consumer or a B2C2B buyer named by its number; otherwise the customer's
    // name (its first four characters), address and contacts.
    void BuyerValues(TDataSet &s, QVariantList &xHeader) const override;
};
