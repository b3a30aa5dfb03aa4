// F0501 platform storage void of the printed e-invoices of sales slips (MIG
// 4.1): one header per voided invoice; every slip and closing bill of the
// invoice gets its void upload mark.
#pragma once
#include "mig/SlipVoidJob.h"
#include "upload/TAXZB05Job.h"

class QN_CORE_EXPORT TAXPB144Job : public TAXZB05Job<SlipVoidJob> {
public:
    explicit TAXPB144Job(TdmBase *xDm);

    static QString Title();

protected:
    QString InvoiceFilter() const override;
    QString StagedBuyer(TDataSet &s) const override;
    void AdjustHeader(QVariantList &xValues) override;
    void ListMarks(const QString &xNumber, TDataSet &xBills, TDataSet &xSlips) override;

private:
    QString FFirstSlip; // TG001-TG002 of the invoice's first selected slip
};
