/*
 * Posts a process inspection. CheckPayStatus reads the transfer line with its header,
 * updateOtherTables2 writes nothing but the supplier's record through one updater, and a confirm
 * then re-balances a receipt's tax rounding. An un-confirm skips that last step.
 */
#include "posting/engines/TxnQMSI10.h"

#include "posting/framework/ConfirmM.h"

using namespace Qt::StringLiterals;

namespace {

const bool TxnQMSI10Registered = [] {
    RegisterTxnEngine<TxnQMSI10>(u"TXNQMSI10"_s);
    return true;
}();

} // namespace

TxnQMSI10::TxnQMSI10() : TQualityCheckTxnDM(u"TXNQMSI10"_s, u"QMSTJ"_s, u"QMSTK"_s)
{
    aUpdPURMDObj = std::make_unique<TUpdatePURMD>(FTxnCode, Database1);
}

TxnQMSI10::~TxnQMSI10() = default;

void TxnQMSI10::CheckPayStatus()
{
    // SFCTC supplies the line and its status TC022, SFCTB the document date TB015; they join on
    // type and number, while TC003 narrows the result to one line.
    checkInspection({ u"確認日期需大於等於庫存現行年月及大於帳務凍結日期!"_s, u"確認日期"_s,
        { u"select TC001,TC002,TC003,TC022,TB003,TB015 from $$SFCTC SFCTC,$$SFCTB SFCTB "_s,
            u"where TB001=TC001 AND TB002=TC002 AND TC001=:TC001 and TC002=:TC002 and TC003=:TC003 "_s },
        { u"TC001"_s, u"TC002"_s, u"TC003"_s }, u"TC022"_s, u"該移轉單已確認,不可確認或取消確認"_s,
        u"100361"_s, u"TB015"_s, u"檢驗日期需大於等於移轉單單據日期!"_s, u"移轉單單據日期"_s });
}

bool TxnQMSI10::updateOtherTables2()
{
    return updatePURMD();
}

bool TxnQMSI10::updatePURMD()
{
    return callUpdater(*aUpdPURMDObj, QrySourceM, UpdateOn { .date = confirmDate });
}

bool TxnQMSI10::AfterDetailDone(bool xAllDone)
{
    // The base result is taken first and returned unchanged, since a re-balance reports failure by
    // raising instead of through this value.
    const bool result = TbaseTxnDM::AfterDetailDone(xAllDone);
    // Every confirm, whatever the judgement; a failure raises and ends the run.
    if (FAction == u"A"_s)
        rebalance(receiptTotals::subcontractReceipt(), receiptTotals::RaiseErrors);
    return result;
}
