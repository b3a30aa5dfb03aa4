// The annulment (註銷) of a sales slip's consumer e-invoice filed with the
// platform (C0701, F0701): already uploaded invoices, one header per invoice
// from its first slip, annulled at the moment it is staged with the reason as
// typed; the first slip and the invoice's confirmed, uploaded closing bills get
// the lower-case mark "y" in TG272/TA272. The first failure ends the run.
//
// Conditions: those of the slips' invoices (sp01 required), edReason.
#pragma once
#include "mig/SlipInvoiceJob.h"

class QN_CORE_EXPORT SlipCancelJob : public SlipInvoiceJob {
protected:
    // Touches no voucher.
    VoucherPeriod VoucherMonths() override { return NoVouchers(); }

public:
    TADOQuery qryACRTA;

    void MakeMainSQL() override;
    QString RootElement() const override { return QStringLiteral("VoidInvoice"); }

protected:
    explicit SlipCancelJob(TdmBase *xDm);

    // The slips whose invoices the run selects: " AND ..." over COPTG.
    virtual QString SelectedSlips() const;

    bool StageDocument() override;
    void MarkSources() override;
    void BuildXml(TDataSet &xRows, MigDocument &xDoc) override;
    QString ReadBackSQL() const override;
    bool DocumentFailed(const std::exception &xError) override;

private:
    QString FNumber, FDate, FSlipType, FSlipNo; // the staged invoice's first slip
};
