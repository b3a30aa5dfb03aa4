// C0401 platform storage upload from sales slips: the e-invoices of confirmed
// slips sold to consumers, and to companies the slip names no customer for
// (B2C2B), filed with the platform as C0401 messages.
#pragma once
#include "mig/SlipInvoiceJob.h"

class QN_CORE_EXPORT TAXPB97Job : public SlipInvoiceJob {
public:
    explicit TAXPB97Job(TdmBase *xDm);

    static QString Title();
    static QString Notes();
    void MakeMainSQL() override;
    QString MessageType() const override { return QStringLiteral("C0401"); }
    QString XmlPathKey() const override { return QStringLiteral("TAXPB97_XML_PATH"); }
    QString XmlPathDescription() const override;

protected:
    bool StageDocument() override;
    void MarkSources() override;
    void BuildXml(TDataSet &xRows, MigDocument &xDoc) override;
    QString ReadBackSQL() const override;
    bool DocumentFailed(const std::exception &xError) override;
    // The line amounts: tax included for a consumer, before tax (and the tax) for a buyer number.
    void LineAmounts(TDataSet &s, int xRule, double xQuantity, QVariantList &xLine) override;

private:
    QVariantList headerValues(TDataSet &s) const;
};
