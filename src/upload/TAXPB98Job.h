// C0501 platform storage void: the voids of consumer e-invoices of sales slips
// whose issue was uploaded, one header per invoice and no lines.
#pragma once
#include "mig/SlipInvoiceJob.h"

class QN_CORE_EXPORT TAXPB98Job : public SlipInvoiceJob {
public:
    explicit TAXPB98Job(TdmBase *xDm);

    TADOQuery qryCOPTG2, qryACRTA;

    static QString Title();
    static QString Notes();
    void MakeMainSQL() override;
    QString MessageType() const override { return QStringLiteral("C0501"); }
    QString RootElement() const override { return QStringLiteral("CancelInvoice"); }
    QString XmlPathKey() const override { return QStringLiteral("TAXPB98_XML_PATH"); }
    QString XmlPathDescription() const override;

protected:
    bool StageDocument() override;
    void MarkSources() override;
    void BuildXml(TDataSet &xRows, MigDocument &xDoc) override;
    QString ReadBackSQL() const override;
    // The first failure ends the run (the failing invoice is rolled back).
    bool DocumentFailed(const std::exception &xError) override;
    // Unused by this message (the invoice hooks of the slip frame).
    QString BuyerAddress(TDataSet &) override { return QString(); }
    QString Currency(TDataSet &) override { return QString(); }
    void LineAmounts(TDataSet &, int, double, QVariantList &) override { }
    double ForeignTotal(const Totals &) override { return 0; }
    double InvoiceTotal(const Totals &) override { return 0; }
    bool CarriesBondedAreaConfirm() const override { return false; }

private:
    QVariantList FSourceKey; // TG014, TG021, TG015 of the staged invoice's first slip
};
