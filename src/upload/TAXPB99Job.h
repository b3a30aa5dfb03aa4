// C0701 platform storage annulment: consumer e-invoices of sales slips, already
// uploaded, annulled so that they can be issued again (one header per invoice).
#pragma once
#include "mig/SlipInvoiceJob.h"

class QN_CORE_EXPORT TAXPB99Job : public SlipInvoiceJob {
public:
    explicit TAXPB99Job(TdmBase *xDm);

    TADOQuery qryACRTA;

    static QString Title();
    static QString Notes();
    void MakeMainSQL() override;
    QString MessageType() const override { return QStringLiteral("C0701"); }
    QString RootElement() const override { return QStringLiteral("VoidInvoice"); }
    QString XmlPathKey() const override { return QStringLiteral("TAXPB99_XML_PATH"); }
    QString XmlPathDescription() const override;

protected:
    bool StageDocument() override;
    void MarkSources() override;
    void BuildXml(TDataSet &xRows, MigDocument &xDoc) override;
    QString ReadBackSQL() const override;
    // The first failure ends the run (the failing invoice is rolled back).
    bool DocumentFailed(const std::exception &xError) override;

private:
    QString FNumber, FDate, FSlipType, FSlipNo; // the staged invoice's first slip
};
