// The platform storage issue of the e-invoices of sales slips (C0401, F0401):
// one message per invoice (TG014, TG038) with the lines of all its slips in
// TH003 order, a consumer's lines tax included and a buyer number's before
// tax; the sums by tax kind, the total its slips' TG045 + TG046 rounded once. A priced
// line without an item name refuses its invoice. The slips get the issue
// upload mark; a failing invoice is listed and the run goes on with the next.
#pragma once
#include "mig/SlipInvoiceJob.h"

class QN_CORE_EXPORT SlipStorageJob : public SlipInvoiceJob {
protected:
    // Touches no voucher.
    VoucherPeriod VoucherMonths() override { return NoVouchers(); }
    using SlipInvoiceJob::SlipInvoiceJob;

    // The tables of the selection: lines, customer, currency and invoice track.
    static QString Joins();
    // The invoice's source rows up to their WHERE: the buyer's name TG007C (the
    // slip's TG007, else xCustomerName of the customer), the slip, its lines,
    // customer and track covering TG038, and the seller registered for the track.
    static QString SourceSQL(const QString &xCustomerName);

    // The header of the invoice on the slip row s but the buyer's name, address
    // and contacts (WC022 to WC027), which BuyerValues gives.
    QVariantList StorageHeaderValues(TDataSet &s) const;
    virtual void BuyerValues(TDataSet &s, QVariantList &xHeader) const = 0;
    // The digits of the line sequence WD004.
    virtual int LineDigits() const { return 3; }
    // The first source row of an invoice about to be staged; a job may list a doubt about it.
    virtual void CheckInvoice(TDataSet &s) { (void)s; }

    bool StageDocument() override;
    void MarkSources() override;
    QString ReadBackSQL() const override;
    bool DocumentFailed(const std::exception &xError) override;
    // A priced line without an item name refuses the invoice: left out, the header
    // would say less than the buyer was charged.
    bool LineAccepted(TDataSet &s, const QVariantList &xLine) override;
    // Tax included for a consumer, before tax (and the tax) for a buyer number.
    void LineAmounts(TDataSet &s, int xRule, double xQuantity, QVariantList &xLine) override;
};
