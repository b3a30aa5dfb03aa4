/*
 * Gives the receive frame what is particular to buyer-side A0101 invoices: the folder parameters,
 * the starting header values and the shared invoice reader.
 */
#include "exchange/TAXPB119Job.h"

#include "jobs/JobRegistry.h"
#include "mig/MigFiles.h"
#include "platform/Clock.h"

using namespace Qt::StringLiterals;

TAXPB119Job::TAXPB119Job(TdmBase *xDm) : ReceiveJob(xDm)
{
    PRID = u"TAXPB119"_s;
    Caption = Title();
    // WritesBack is not overridden, so a file moves right after its commit and the commits counted
    // are those of the files.
    FCountFiles = true;
    FBlankBeforeFailure = false;
    FBlankBeforeMoveError = false;
}

QString TAXPB119Job::Title()
{
    return u"A0101 B2B交換開立買方接收(TAXPB119) "_s;
}

QString TAXPB119Job::PathDescription() const
{
    return u"A0101發票接收確認訊息(B2B)下載XML資料"_s;
}

QString TAXPB119Job::SuccessPathDescription() const
{
    return u"A0101發票接收確認訊息(B2B)下載XML資料成功匯入搬移路徑"_s;
}

void TAXPB119Job::ResetValues()
{
    QVariantList &v = FInsertTAXWC;
    v = EmptyTaxwcValues();
    for (int column : { 31, 33, 34, 35, 61, 62, 69, 81, 82, 89 })
        v[WC(column)] = 0.0;
    // The amounts and the tax rate are the message's.
    for (int column : { 32, 60, 63, 64 })
        v[WC(column)] = QString();
    // One clock reading fills both WC045 and WC046, so a file read around midnight cannot pair one
    // day's date with the next day's time.
    const QDateTime now = plat::now();
    v[WC(2)] = MessageType();
    v[WC(8)] = u"1"_s;
    v[WC(15)] = u"1"_s;
    v[WC(45)] = now.toString(u"yyyyMMdd"_s);
    v[WC(46)] = now.toString(u"HH:mm:ss"_s);
    v[WC(47)] = u"3"_s;
    v[WC(55)] = u"N"_s;
    v[WC(67)] = FWC067;
    v[WC(83)] = u"N"_s;
    v[WC(85)] = u"N"_s;
    v[WC(90)] = u"2"_s;
}

bool TAXPB119Job::ImportMessage()
{
    return ImportInvoice(false);
}

QN_REGISTER_JOB(TAXPB119Job, "TAXPB119")
