/*
 * Supplies the identity, texts and message builder of the C0401 upload from cashier bills, on top
 * of CashierInvoiceJob.
 */
#include "upload/TAXPB80Job.h"

#include "jobs/JobRegistry.h"
#include "mig/InvoiceMessages.h"

using namespace Qt::StringLiterals;

TAXPB80Job::TAXPB80Job(TdmBase *xDm) : CashierInvoiceJob(xDm)
{
    PRID = u"TAXPB80"_s;
    Caption = Title();
}

QString TAXPB80Job::Title()
{
    return u"收銀單C0401平台存證開立發票訊息[B2C]上傳資料產生作業(TAXPB80)"_s;
}

QString TAXPB80Job::Notes()
{
    return u"*. XML 檔名預設為 ：\n訊息類別-發票號碼-申報年月.XML\n"
           u"*. 發票機種INVKIND='4' AND 發票號碼TAXNO<>'' AND\n"
           u"   (已上傳TG259<>'Y' OR 已註銷TG272='y')"_s;
}

QString TAXPB80Job::XmlPathDescription() const
{
    return u"收銀單C0401平台存證開立發票訊息(B2C)上傳資料XML"_s;
}

void TAXPB80Job::BuildXml(TDataSet &xRows, MigDocument &xDoc)
{
    // TAXPB97Job calls the same builder for sales slips, so a change to it affects both uploads.
    BuildC0401Xml(xRows, xDoc);
}

QN_REGISTER_JOB(TAXPB80Job, "TAXPB80")
