/*
 * Posts a subcontract-receipt inspection on the pattern of a date and status check, then three
 * updaters in a fixed order, then a follow-up. CheckPayStatus must pass judgement on the receipt
 * line before updateOtherTables2 changes it. The follow-up runs for a confirm whose judgement is
 * not "3", and its return value is not used: AfterDetailDone answers with the base class's result.
 */
#include "posting/engines/TxnQMSI08.h"

#include "posting/framework/ConfirmM.h"

using namespace Qt::StringLiterals;

namespace {

const bool TxnQMSI08Registered = [] {
    RegisterTxnEngine<TxnQMSI08>(u"TXNQMSI08"_s);
    return true;
}();

} // namespace

TxnQMSI08::TxnQMSI08() : TQualityCheckTxnDM(u"TXNQMSI08"_s, u"QMSTD"_s, u"QMSTE"_s)
{
    aUpdMOCTIObj = std::make_unique<TUpdateMOCTI>(FTxnCode, Database1);
    aUpdMOCTHObj = std::make_unique<TUpdateMOCTH>(FTxnCode, Database1);
    aUpdPURMDObj = std::make_unique<TUpdatePURMD>(FTxnCode, Database1);
}

TxnQMSI08::~TxnQMSI08()
{
    // These resets release the updaters in the order they were built; leaving it to the members'
    // own destruction would reverse that.
    aUpdMOCTIObj.reset();
    aUpdMOCTHObj.reset();
    aUpdPURMDObj.reset();
}

void TxnQMSI08::CheckPayStatus()
{
    // One joined row brings both values to test: the status TI037 from the receipt line and the
    // document date TH029 from its header.
    checkInspection({ u"檢驗日期需大於等於庫存現行年月及大於帳務凍結日期!"_s, u"檢驗日期"_s,
        { u"select TI001,TI018,TI037,TH029 from $$MOCTI MOCTI,$$MOCTH MOCTH "_s,
            u"where TI001=TH001 and TI002=TH002 and TI001=:TI001 and TI002=:TI002 and TI003=:TI003 "_s },
        { u"TI001"_s, u"TI002"_s, u"TI003"_s }, u"TI037"_s, u"該託外進貨單已確認,不可確認或取消確認!"_s,
        u"100282"_s, u"TH029"_s, u"檢驗日期需大於等於託外進貨單據日期!"_s, u"託外進貨單據日期"_s });
}

bool TxnQMSI08::updateOtherTables2()
{
    // Each step runs only if the one before succeeded, so a failed line update leaves header and
    // supplier record alone.
    return updateMOCTI() && updateMOCTH() && updatePURMD();
}

bool TxnQMSI08::updateMOCTI()
{
    return callUpdater(*aUpdMOCTIObj, QrySourceM,
        TUpdateMOCTI::Inspection { .date = confirmDate,
            .database = FDBName,
            .localCurrency = GetSystemValue(u"sys003"_s),
            .unitMode = GetSystemValue(u"sys024"_s) });
}

bool TxnQMSI08::updateMOCTH()
{
    return callUpdater(*aUpdMOCTHObj, QrySourceM,
        UpdateInMode { .date = confirmDate, .database = FDBName, .unitMode = GetSystemValue(u"sys024"_s) });
}

bool TxnQMSI08::updatePURMD()
{
    return callUpdater(*aUpdPURMDObj, QrySourceM, UpdateOn { .date = confirmDate });
}

bool TxnQMSI08::AfterDetailDone(bool xAllDone)
{
    const bool result = TbaseTxnDM::AfterDetailDone(xAllDone);
    if (FAction != u"A"_s || QrySourceM.fieldByName(u"TD011"_s).asString() == u"3"_s)
        return result;
    // A re-balance that fails raises: the framework ends the run.
    followUp({ u"MOCR44"_s, u"MOCI11"_s, u"MOCI11"_s, u"TXNMOCI11"_s, u" TXNMOCI11 Transaction Error ! "_s,
        receiptTotals::subcontractReceipt(), receiptTotals::RaiseErrors });
    return result;
}
