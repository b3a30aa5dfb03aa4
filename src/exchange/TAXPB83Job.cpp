/*
 * Takes in the buyers' A0102 confirmations and passes the receive date and time on to the seller's
 * documents. ImportMessage stages one file as a TAXWC header; DoOneBatch later walks the staged
 * rows and stamps COPTG and ACRTA. The two meet in the column numbers: what is read into 45 and 46
 * comes back as WC045 and WC046.
 */
#include "exchange/TAXPB83Job.h"

#include "jobs/JobRegistry.h"
#include "mig/MigFiles.h"

using namespace Qt::StringLiterals;

TAXPB83Job::TAXPB83Job(TdmBase *xDm) : ReceiveJob(xDm)
{
    PRID = u"TAXPB83"_s;
    Caption = Title();
    // The same flag answers WritesBack and guards DoOneBatch.
    DeclareCondition(u"chkUPDATE"_s, u"接收後回寫發票接收日期&時間[COPTG ACRTA]"_s, ConditionKind::Flag,
        vt_String, u"Y"_s);
}

QString TAXPB83Job::Title()
{
    return u"A0102 B2B交換發票賣方接收確認(TAXPB83)"_s;
}

QString TAXPB83Job::PathDescription() const
{
    return u"A0102發票接收確認訊息(B2B)下載XML資料"_s;
}

QString TAXPB83Job::SuccessPathDescription() const
{
    return u"A0102發票接收確認訊息(B2B)下載XML資料成功匯入搬移路徑"_s;
}

void TAXPB83Job::ResetValues()
{
    SetReceivedValues(u"COPTG"_s);
}

bool TAXPB83Job::ImportMessage()
{
    // Each number is the WC column that takes the element. Reading comes first and inserting last,
    // so the delete in between cannot hit the new row.
    ReadFields(Root(u"InvoiceConfirm"_s),
        { { u"InvoiceNumber", 1 }, { u"InvoiceDate", 4 }, { u"BuyerId", 5 }, { u"SellerId", 6 },
            { u"ReceiveDate", 45 }, { u"ReceiveTime", 46 }, { u"BuyerRemark", 15 }, { u"Remark", 53 },
            { u"BondedAreaConfirm", 54 } },
        false, FInsertTAXWC);
    SetPeriod();
    DeleteStaged(false);
    InsertHeader();
    return true;
}

void TAXPB83Job::DoOneBatch()
{
    if (!OptionFlag(u"chkUPDATE"_s))
        return;
    ForEachStagedRow([this] {
        const QVariantList invoice { Str(u"WC001"_s), Str(u"WC004"_s), Str(u"WC005"_s) };
        // The parameters are positional: date and time go first because SET stands before WHERE.
        // The selects take the invoice key alone and so also find documents already stamped.
        const QVariantList received = QVariantList { Str(u"WC045"_s), Str(u"WC046"_s) } + invoice;
        // Only documents not stamped yet get the date and time.
        StampInvoiceDocuments(u"WWW 發票號碼"_s + Str(u"WC001"_s),
            { u"SELECT TG001,TG002,TG003 FROM COPTG WHERE TG014=:TG014 AND TG021=:TG021 AND TG015=:TG015  AND TG023='Y' AND TG259='Y' "_s,
                invoice },
            { u"SELECT TA001,TA002,TA003 FROM ACRTA WHERE TA015=:TA015 AND TA016=:TA016 AND TA007=:TA007  AND TA025='Y' AND TA259='Y' "_s,
                invoice },
            { { u" UPDATE COPTG SET TG265=:TG265,TG266=:TG266 WHERE TG014=:TG014 AND TG021=:TG021 AND TG015=:TG015  AND TG023='Y' AND TG259='Y' AND TG265='' AND TG266='' "_s,
                  received },
                { u" UPDATE ACRTA SET TA265=:TA265,TA266=:TA266 WHERE TA015=:TA015 AND TA016=:TA016 AND TA007=:TA007  AND TA025='Y' AND TA259='Y' AND TA265='' AND TA266='' "_s,
                    received } });
    });
}

QN_REGISTER_JOB(TAXPB83Job, "TAXPB83")
