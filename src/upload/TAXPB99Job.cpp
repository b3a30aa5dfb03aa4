/*
 * Gives the slip cancel frame the program id and texts of the C0701 consumer invoice annulment and
 * registers the job; the staging is left to SlipCancelJob.
 */
#include "upload/TAXPB99Job.h"

#include "jobs/JobRegistry.h"

using namespace Qt::StringLiterals;

TAXPB99Job::TAXPB99Job(TdmBase *xDm) : SlipCancelJob(xDm)
{
    PRID = u"TAXPB99"_s;
    Caption = Title();
}

QString TAXPB99Job::Title()
{
    return u"C0701 平台存證B2C註銷發票訊息(TAXPB99)"_s;
}

QString TAXPB99Job::Notes()
{
    return u"*. XML 檔名預設為 ：\n訊息類別-發票號碼-申報年月.XML\n*.註銷日期及時間: 以系統時間為主"_s;
}

QString TAXPB99Job::XmlPathDescription() const
{
    return u"C0701 平台存證註銷發票訊息(B2C)上傳資料XML"_s;
}

QN_REGISTER_JOB(TAXPB99Job, "TAXPB99")
