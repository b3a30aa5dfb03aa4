// A0101 B2B invoice send: invoices of sales slips not printed on paper, to the
// buyer as A0101 exchange messages.
#pragma once
#include "mig/SlipInvoiceJob.h"

class QN_CORE_EXPORT TAXPB82Job : public SlipInvoiceJob {
public:
    explicit TAXPB82Job(TdmBase *xDm);

    static QString Title();
    static QString Notes();
    void MakeMainSQL() override;
    QString MessageType() const override { return QStringLiteral("A0101"); }
    QString XmlPathKey() const override { return QStringLiteral("TAXPB82_XML_PATH"); }
    QString XmlPathDescription() const override;

protected:
    QString BuyerAddress(TDataSet &s) override;
    QString Currency(TDataSet &s) override;
    void LineAmounts(TDataSet &s, int xRule, double xQuantity, QVariantList &xLine) override;
    double ForeignTotal(const Totals &xTotals) override { return xTotals.foreign; }
    // The charged total of the invoice's slips, as the upload and the voucher carry it.
    double InvoiceTotal(const Totals &xTotals) override { return xTotals.slipTotals; }
    bool CarriesBondedAreaConfirm() const override { return false; }
    QString ReadBackSQL() const override;
    bool DocumentFailed(const std::exception &xError) override;
};
