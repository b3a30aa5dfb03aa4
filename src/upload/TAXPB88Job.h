// A0401 platform invoice upload: invoices of printed sales slips with a buyer
// business id, filed with the platform as A0401 messages.
#pragma once
#include "mig/SlipInvoiceJob.h"

class QN_CORE_EXPORT TAXPB88Job : public SlipInvoiceJob {
public:
    explicit TAXPB88Job(TdmBase *xDm);

    static QString Title();
    static QString Notes();
    // chkTG263 ticked by default for the customer TORWAND.
    void InitDefaults() override;
    void MakeMainSQL() override;
    QString MessageType() const override { return QStringLiteral("A0401"); }
    QString XmlPathKey() const override { return QStringLiteral("TAXPB88_XML_PATH"); }
    QString XmlPathDescription() const override;

protected:
    QString BuyerAddress(TDataSet &s) override;
    QString Currency(TDataSet &s) override;
    void LineAmounts(TDataSet &s, int xRule, double xQuantity, QVariantList &xLine) override;
    void CheckLine(TDataSet &s, const QVariantList &xLine) override;
    // A priced line without a name (listed by CheckLine) refuses the invoice.
    bool LineAccepted(TDataSet &s, const QVariantList &xLine) override;
    double ForeignTotal(const Totals &xTotals) override { return xTotals.zeroRate; }
    double InvoiceTotal(const Totals &xTotals) override;
    bool CarriesBondedAreaConfirm() const override { return true; }
    QString ReadBackSQL() const override;
    bool DocumentFailed(const std::exception &xError) override;

private:
    static bool isTorwand();
};
