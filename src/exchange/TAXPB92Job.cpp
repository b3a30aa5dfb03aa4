/*
 * Stages allowance confirmations, then copies their receive date and time to the matching
 * vouchers. ImportMessage fills one header row per file, EnterStagedVouchers announces the
 * vouchers those rows will touch, and DoOneBatch updates them. Both later steps match the staged
 * WC001 against MC211, so that link must stay the same in each.
 */
#include "exchange/TAXPB92Job.h"

#include "jobs/JobRegistry.h"
#include "mig/MigFiles.h"

using namespace Qt::StringLiterals;

TAXPB92Job::TAXPB92Job(TdmBase *xDm) : ReceiveJob(xDm)
{
    PRID = u"TAXPB92"_s;
    Caption = Title();
    DeclareCondition(u"chkUPDATE"_s, u"接收後回寫折讓證明單接收日期與時間[TAX.MC273,MC274"_s,
        ConditionKind::Flag, vt_String, u"Y"_s);
}

QString TAXPB92Job::Title()
{
    return u"B0102 B2B交換折讓證明單通知確認[買方]或[賣方]接收(TAXPB92)"_s;
}

QString TAXPB92Job::PathDescription() const
{
    return u"B0102開立(接收)折讓證明單接收確認訊息(B2B)下載XML資料"_s;
}

QString TAXPB92Job::SuccessPathDescription() const
{
    return u"B0102開立(接收)折讓證明單接收確認訊息(B2B)下載XML資料成功匯入搬移路徑"_s;
}

void TAXPB92Job::ResetValues()
{
    SetReceivedValues(u"TAXMC"_s);
    // A fixed value; the type stated in the message itself is kept apart in WC043.
    FInsertTAXWC[WC(59)] = u"1"_s;
}

bool TAXPB92Job::ImportMessage()
{
    ReadFields(Root(u"AllowanceConfirm"_s),
        { { u"AllowanceNumber", 1 }, { u"AllowanceDate", 4 }, { u"BuyerId", 5 }, { u"SellerId", 6 },
            { u"ReceiveDate", 39 }, { u"ReceiveTime", 40 }, { u"AllowanceType", 43 }, { u"Remark", 53 } },
        false, FInsertTAXWC);
    SetPeriod();
    DeleteStaged(false);
    InsertHeader();
    return true;
}

bool TAXPB92Job::EnterStagedVouchers()
{
    // With no write-back there is nothing to enter, and the step succeeds at once. Otherwise the
    // distinct MC001 and MC002 pairs behind this batch's received rows are entered.
    return !WritesBack()
        || EnterVouchers(VoucherPeriod::ofRows(VoucherUse::Reads,
            u" SELECT DISTINCT MC001,MC002 FROM TAXMC INNER JOIN TAXWC ON TAXWC.WC001=TAXMC.MC211 "
            u" WHERE WC067=:WC067 AND WC002=:WC002 AND WC090=:WC090 "_s,
            { FWC067, MessageType(), u"2"_s }));
}

void TAXPB92Job::DoOneBatch()
{
    if (!OptionFlag(u"chkUPDATE"_s))
        return;
    ForEachStagedRow([this] {
        const QString number = Str(u"WC001"_s);
        if (!PrepareSQL(
                &qryOther, u" UPDATE TAXMC SET MC273=:MC273,MC274=:MC274 WHERE MC211=:AllowanceNumber  "_s))
            throw plat::Abort();
        // There is no test for values already present, so a later confirmation of the same number
        // replaces the earlier date and time.
        Exec(qryOther, { Str(u"WC039"_s), Str(u"WC040"_s), number });
        // An unknown number is reported without an exception; its staged row remains.
        if (qryOther.rowsAffected() == 0)
            addResultError(u" 接收但找不到折讓證明單. 接收折讓證明單號:"_s + number);
        else
            addResult(u"接收成功 折讓證明單號:"_s + number);
    });
}

QN_REGISTER_JOB(TAXPB92Job, "TAXPB92")
