/*
 * Uploads voided invoices of sales slips as A0501 messages. SlipVoidJob drives the run, while the
 * overrides here limit it to printed slips with a buyer id and supply that id.
 */
#include "upload/TAXPB89Job.h"

#include "jobs/JobRegistry.h"

using namespace Qt::StringLiterals;

TAXPB89Job::TAXPB89Job(TdmBase *xDm) : SlipVoidJob(xDm, u"sp05"_s)
{
    PRID = u"TAXPB89"_s;
    Caption = Title();
    SetDateMessages(u"發票作廢日期"_s);
}

QString TAXPB89Job::Title()
{
    return u"A0501平台存證作廢發票訊息[B2B]上傳資料產生作業(TAXPB89)"_s;
}

QString TAXPB89Job::Notes()
{
    return u"*. XML 檔名預設為 ：\n訊息類別-發票號碼-申報年月.XML"_s;
}

QString TAXPB89Job::XmlPathDescription() const
{
    return u"A0501開立發票訊息(B2B)上傳資料XML"_s;
}

QString TAXPB89Job::InvoiceFilter() const
{
    return u" AND TG015<>'' AND TG257='Y' "_s; // printed invoices of business buyers
}

QString TAXPB89Job::StagedBuyer(TDataSet &s) const
{
    // InvoiceFilter has already excluded blank ids, so no substitute is needed.
    return Str(s, u"TG015"_s);
}

void TAXPB89Job::ListMarks(const QString &xNumber, TDataSet &xBills, TDataSet &xSlips)
{
    ListMarksBetweenRules(xNumber, xBills, xSlips);
}

QN_REGISTER_JOB(TAXPB89Job, "TAXPB89")
