/*
 * Sends A0201 voids for B2B invoices. SlipVoidJob does the work; the overrides here narrow the
 * invoices, name the buyer, adjust one header value and choose how marks are listed.
 */
#include "exchange/TAXPB84Job.h"

#include "jobs/JobRegistry.h"

using namespace Qt::StringLiterals;

TAXPB84Job::TAXPB84Job(TdmBase *xDm) : SlipVoidJob(xDm, u"sp05"_s)
{
    PRID = u"TAXPB84"_s;
    Caption = Title();
    SetDateMessages(u"發票作廢日期"_s);
}

QString TAXPB84Job::Title()
{
    return u"A0201作廢發票訊息[B2B]上傳資料產生作業(TAXPB84)"_s;
}

QString TAXPB84Job::Notes()
{
    return u"*. XML 檔名預設為 ：\n訊息類別-發票號碼-申報年月.XML"_s;
}

QString TAXPB84Job::XmlPathDescription() const
{
    return u"A0201開立發票訊息(B2B)上傳資料XML"_s;
}

QString TAXPB84Job::InvoiceFilter() const
{
    return u" AND TG015<>'' AND TG257='N' "_s; // exchanged invoices of business buyers
}

QString TAXPB84Job::StagedBuyer(TDataSet &s) const
{
    // InvoiceFilter has already ruled out a blank TG015, so the staged buyer is filled.
    return Str(s, u"TG015"_s);
}

void TAXPB84Job::AdjustHeader(QVariantList &v)
{
    v[WC(31)] = u"0"_s;
}

void TAXPB84Job::ListMarks(const QString &xNumber, TDataSet &xBills, TDataSet &xSlips)
{
    ListMarksBetweenRules(xNumber, xBills, xSlips);
}

QN_REGISTER_JOB(TAXPB84Job, "TAXPB84")
