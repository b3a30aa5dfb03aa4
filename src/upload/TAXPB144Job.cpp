/*
 * Stages F0501 voids of printed slip invoices on the TAXZB05Job frame, adding the filter, the
 * buyer number, a header adjustment and the result lines.
 */
#include "upload/TAXPB144Job.h"

#include "jobs/JobRegistry.h"

using namespace Qt::StringLiterals;

TAXPB144Job::TAXPB144Job(TdmBase *xDm) : TAXZB05Job<SlipVoidJob>(xDm)
{
    PRID = u"TAXPB144"_s;
    Caption = Title();
}

QString TAXPB144Job::Title()
{
    return u"F0501銷貨單平台存證作廢發票上傳(TAXPB144)"_s;
}

QString TAXPB144Job::InvoiceFilter() const
{
    return u" AND TG257='Y' "_s; // printed invoices
}

QString TAXPB144Job::StagedBuyer(TDataSet &s) const
{
    const QString buyer = Str(s, u"TG015"_s);
    // A consumer has no buyer number, so ten zeros are staged instead.
    return buyer.isEmpty() ? u"0000000000"_s : buyer;
}

void TAXPB144Job::AdjustHeader(QVariantList &v)
{
    v[WC(31)] = 0; // the donation mark is a number here
    // Kept for ListMarks, which prints it later; qryCOPTG must still stand on the invoice's first
    // slip here.
    FFirstSlip = Str(qryCOPTG, u"TG001"_s) + u'-' + Str(qryCOPTG, u"TG002"_s);
}

void TAXPB144Job::ListMarks(const QString &xNumber, TDataSet &xBills, TDataSet &)
{
    addResult(u"發票號碼"_s + xNumber + u" 銷貨單"_s + FFirstSlip);
    for (xBills.first(); !xBills.eof(); xBills.next())
        addResult(u"結帳單"_s + Str(xBills, u"TA001"_s) + u'-' + Str(xBills, u"TA002"_s));
}

QN_REGISTER_JOB(TAXPB144Job, "TAXPB144")
