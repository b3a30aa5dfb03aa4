// The void of a sales slips' e-invoice filed with the platform (C0501 for a
// consumer, A0501 for a business buyer): one header per voided invoice whose
// issue was uploaded, no lines; the slips and closing bills of the invoice get
// their void upload mark. The first failure ends the run.
#pragma once
#include "mig/SlipInvoiceJob.h"

class QN_CORE_EXPORT SlipVoidJob : public SlipInvoiceJob {
protected:
    // Touches no voucher.
    VoucherPeriod VoucherMonths() override { return NoVouchers(); }

public:
    TADOQuery qryCOPTG2, qryACRTA;

    void MakeMainSQL() override;
    QString RootElement() const override { return QStringLiteral("CancelInvoice"); }

protected:
    // xVoidRange: the void date range condition the run requires.
    explicit SlipVoidJob(TdmBase *xDm, const QString &xVoidRange = QStringLiteral("rgTG260"));

    // The invoices of the job: " AND ..." over COPTG (the buyer and print conditions).
    virtual QString InvoiceFilter() const = 0;
    // WC005 of the staged header.
    virtual QString StagedBuyer(TDataSet &s) const = 0;
    // The result lines of the marks: the closing bills and the slips found.
    virtual void ListMarks(const QString &xNumber, TDataSet &xBills, TDataSet &xSlips) = 0;
    // The staged header as the job wants it, before it is inserted.
    virtual void AdjustHeader(QVariantList &) { }
    // The marks of the business buyers' voids: the number, its bills and its slips between two rules.
    void ListMarksBetweenRules(const QString &xNumber, TDataSet &xBills, TDataSet &xSlips);

    bool StageDocument() override;
    void MarkSources() override;
    void BuildXml(TDataSet &xRows, MigDocument &xDoc) override;
    QString ReadBackSQL() const override;
    bool DocumentFailed(const std::exception &xError) override;

private:
    QString FVoidRange;
    QVariantList FSourceKey; // TG014, TG021, TG015 of the staged invoice's first slip
};
