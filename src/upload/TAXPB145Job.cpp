/*
 * Stages F0501 voids of cashier bill invoices by joining the TAXZB05Job frame to the void helpers
 * of CashierBillJob.
 */
#include "upload/TAXPB145Job.h"

#include "jobs/JobRegistry.h"

using namespace Qt::StringLiterals;

TAXPB145Job::TAXPB145Job(TdmBase *xDm) : TAXZB05Job<CashierBillJob>(xDm)
{
    PRID = u"TAXPB145"_s;
    Caption = Title();
    FVoidRange = u"rgTG260"_s;
}

QString TAXPB145Job::Title()
{
    return u"F0501收銀單平台存證作廢發票上傳(TAXPB145)"_s;
}

void TAXPB145Job::MakeMainSQL()
{
    TAXZB05Job<CashierBillJob>::MakeMainSQL();
    PrepareVoids();
}

void TAXPB145Job::BillValues(TDataSet &s, QVariantList &v)
{
    VoidValues(s, v);
    // Has to follow VoidValues, so that this number replaces whatever the helper put there.
    v[WC(31)] = 0; // the donation mark is a number here
}

void TAXPB145Job::MarkSources()
{
    MarkBillBetweenRules();
}

QN_REGISTER_JOB(TAXPB145Job, "TAXPB145")
