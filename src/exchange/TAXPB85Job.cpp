/*
 * Takes in the buyers' A0202 confirmations of voided invoices and marks the seller's documents as
 * confirmed. ImportMessage stages one file as a TAXWC header, and DoOneBatch then sets TG271 and
 * TA271 from the staged rows. Both rely on the same column numbers, such as 39 and 40 for the void
 * date and time.
 */
#include "exchange/TAXPB85Job.h"

#include "jobs/JobRegistry.h"
#include "mig/MigFiles.h"

using namespace Qt::StringLiterals;

TAXPB85Job::TAXPB85Job(TdmBase *xDm) : ReceiveJob(xDm)
{
    PRID = u"TAXPB85"_s;
    Caption = Title();
    FBlankBeforeMoveError = false;
    DeclareCondition(
        u"chkUPDATE"_s, u"接收後回寫發票作廢接收確認碼"_s, ConditionKind::Flag, vt_String, u"Y"_s);
}

QString TAXPB85Job::Title()
{
    return u"A0202 B2B交換作廢發票確認[賣方]接收(TAXPB85)"_s;
}

QString TAXPB85Job::PathDescription() const
{
    return u"A0202發票接收確認訊息(B2B)下載XML資料"_s;
}

QString TAXPB85Job::SuccessPathDescription() const
{
    return u"A0202發票接收確認訊息(B2B)下載XML資料成功匯入搬移路徑"_s;
}

void TAXPB85Job::ResetValues()
{
    SetReceivedValues(u"COPTG"_s);
}

bool TAXPB85Job::ImportMessage()
{
    // The second value of each pair is the WC column. The old row is deleted before the insert, so
    // importing a message again replaces it.
    ReadFields(Root(u"CancelInvoiceConfirm"_s),
        { { u"CancelInvoiceNumber", 1 }, { u"InvoiceDate", 4 }, { u"BuyerId", 5 }, { u"SellerId", 6 },
            { u"CancelDate", 39 }, { u"CancelTime", 40 }, { u"Remark", 53 } },
        false, FInsertTAXWC);
    SetPeriod();
    DeleteStaged(false);
    InsertHeader();
    return true;
}

void TAXPB85Job::DoOneBatch()
{
    // Without the flag the messages stay staged and no slip or bill is touched.
    if (!OptionFlag(u"chkUPDATE"_s))
        return;
    ForEachStagedRow([this] {
        const QVariantList invoice { Str(u"WC001"_s), Str(u"WC004"_s), Str(u"WC005"_s) };
        // Date and time follow the invoice key here because they are further WHERE conditions, not
        // values to set. A bill voided at another time than the message states is left alone,
        // while slips are matched without the time. Repeating the run just writes 'Y' again.
        const QVariantList voided = invoice + QVariantList { Str(u"WC039"_s), Str(u"WC040"_s) };
        // Slips uploaded, voided and void-uploaded; bills voided at the message's date and time.
        StampInvoiceDocuments(u"發票號碼"_s + Str(u"WC001"_s),
            { u"SELECT TG001,TG002,TG003 FROM COPTG WHERE TG014=:TG014 AND TG021=:TG021 AND TG015=:TG015    AND TG259='Y' AND TG263='Y' AND TG264='Y' "_s,
                invoice },
            { u"SELECT TA001,TA002,TA003 FROM ACRTA WHERE TA015=:TA015 AND TA016=:TA016 AND TA007=:TA007 AND TA260=:TA260 AND TA261=:TA261  AND TA259='Y' AND TA263='Y' AND TA264='Y' "_s,
                voided },
            { { u" UPDATE COPTG SET TG271='Y' WHERE TG014=:TG014 AND TG021=:TG021 AND TG015=:TG015  AND TG259='Y' AND TG263='Y' AND TG264='Y' "_s,
                  invoice },
                { u" UPDATE ACRTA SET TA271='Y' WHERE TA015=:TA015 AND TA016=:TA016 AND TA007=:TA007 AND TA260=:TA260 AND TA261=:TA261  AND TA259='Y' AND TA263='Y' AND TA264='Y' "_s,
                    voided } });
    });
}

QN_REGISTER_JOB(TAXPB85Job, "TAXPB85")
