/*
 * Stages F0701 annulments on the TAXZB04Job frame, where the slip class supplies little more than
 * its selection and the bill class prepares its own statements and takes values and marks from the
 * cancel helpers of CashierBillJob.
 */
#include "upload/TAXPB142Job.h"

#include "jobs/JobRegistry.h"

using namespace Qt::StringLiterals;

TAXPB142Job::TAXPB142Job(TdmBase *xDm) : TAXZB04Job<SlipCancelJob>(xDm)
{
    PRID = u"TAXPB142"_s;
    Caption = Title();
    FWC057 = u"COPTG"_s;
}

QString TAXPB142Job::Title()
{
    return u"F0701 銷貨平台B2C存證註銷發票(TAXPB142)"_s;
}

QString TAXPB142Job::SelectedSlips() const
{
    // Uploaded consumer invoices of confirmed slips.
    return u" AND (TG023='Y')  and TG014<>'' AND TG259='Y' AND TG015='' "_s;
}

TAXPB143Job::TAXPB143Job(TdmBase *xDm) : TAXZB04Job<CashierBillJob>(xDm)
{
    PRID = u"TAXPB143"_s;
    Caption = Title();
    FWC057 = u"POSTA"_s;
    DeclareCondition(u"edWhere"_s, u"自訂SQL條件"_s, ConditionKind::Text);
}

QString TAXPB143Job::Title()
{
    return u"F0701 B2C收銀平台存證註銷發票(TAXPB143)"_s;
}

void TAXPB143Job::MakeMainSQL()
{
    TAXZB04Job<CashierBillJob>::MakeMainSQL();
    PrepareCancels();
}

void TAXPB143Job::BillValues(TDataSet &, QVariantList &v)
{
    // Set before CancelValues runs, so anything that helper wrote to the same place would win.
    v[WC(31)] = 0; // the donation mark is a number here
    CancelValues(v);
}

void TAXPB143Job::MarkSources()
{
    MarkCancelledBill();
}

QN_REGISTER_JOB(TAXPB142Job, "TAXPB142")
QN_REGISTER_JOB(TAXPB143Job, "TAXPB143")
