// E-invoice output vouchers: the generation of TAXPB02Job with the e-invoice
// columns of the documents (MC200-MC215, MC250-MC274, MC300), every confirmed
// sales slip with an invoice (not only cash sales) and its own vouchers tagged
// MC003 "COPTG", the only ones a rerun deletes. Amounts are taken as stored
// (a slip without buyer number adds its tax into the amount); a voided
// e-invoice gets tax kind "F" with zero amounts. It runs as program TAXPB02.
//
// Options: those of TAXPB02Job with sp02 required and chk08 off by default;
// chkTG017 leaves out sales slips with ERP tax kinds 3 and 4.
#pragma once
#include "tax/TAXPB02Job.h"

class QN_CORE_EXPORT TAXPB117Job : public TAXPB02Job {
public:
    explicit TAXPB117Job(TdmBase *xDm);

    static QString Title();
    static QString Note();
    static QString Note2();
    void InitDefaults() override;

protected:
    bool EInvoice() const override { return true; }
    QString OwnVouchers() const override;
    QString SlipCondition() const override;
    QString SlipExtra() const override;
    void AmountAndTax(double &xAmount, double &xTax, QString &xKind) const override;
    QString FormatCode() const override;
    void FillExtra() override;
    void CountDocument() override;
};
