/*
 * Sets up the C0501 void upload for consumer invoices on the slip void frame, which is built with
 * the void date condition rgTG260. The overrides here supply the texts, the invoice filter, the
 * buyer number and the result lines.
 */
#include "upload/TAXPB98Job.h"

#include "jobs/JobRegistry.h"

using namespace Qt::StringLiterals;

TAXPB98Job::TAXPB98Job(TdmBase *xDm) : SlipVoidJob(xDm, u"rgTG260"_s)
{
    PRID = u"TAXPB98"_s;
    Caption = Title();
}

QString TAXPB98Job::Title()
{
    return u"C0501平台存證作廢發票訊息[B2C]上傳資料產生作業(TAXPB98)"_s;
}

QString TAXPB98Job::Notes()
{
    return u"*. XML 檔名預設為 ：\n訊息類別-發票號碼-申報年月.XML"_s;
}

QString TAXPB98Job::XmlPathDescription() const
{
    return u"C0501平台存證作廢發票訊息(B2C)上傳資料XML"_s;
}

QString TAXPB98Job::InvoiceFilter() const
{
    // Lets through only slips with an empty TG015, which is why StagedBuyer can answer ten zeros
    // without reading its row.
    return u" AND TG015='' "_s; // consumers
}

QString TAXPB98Job::StagedBuyer(TDataSet &) const
{
    return u"0000000000"_s;
}

void TAXPB98Job::ListMarks(const QString &xNumber, TDataSet &xBills, TDataSet &xSlips)
{
    // Bills come first, then slips, one line each; the dashes close the invoice's block even when
    // both sets are empty.
    for (xBills.first(); !xBills.eof(); xBills.next())
        addResult(u"發票號碼"_s + xNumber + u" 結帳單"_s + Str(xBills, u"TA001"_s) + u'-'
            + Str(xBills, u"TA002"_s));
    for (xSlips.first(); !xSlips.eof(); xSlips.next())
        addResult(u"發票號碼"_s + xNumber + u" 銷貨單"_s + Str(xSlips, u"TG001"_s) + u'-'
            + Str(xSlips, u"TG002"_s));
    addResult(QString(54, u'-'));
}

QN_REGISTER_JOB(TAXPB98Job, "TAXPB98")
