/*
 * Posts a purchase-receipt inspection. The constructor names the master and detail tables and
 * builds three updaters on one database; CheckPayStatus tests the inspection against its receipt
 * line, and updateOtherTables2 then writes line, header and supplier record in that order. After
 * the details, a confirm with a judgement other than "3" goes on to followUp, whose outcome counts
 * towards the result.
 */
#include "posting/engines/TxnQMSI07.h"

#include "posting/framework/ConfirmM.h"

using namespace Qt::StringLiterals;

namespace {

// Runs while static objects are initialised, so the engine is registered without an explicit call;
// the bool merely gives the lambda something to initialise.
const bool TxnQMSI07Registered = [] {
    RegisterTxnEngine<TxnQMSI07>(u"TXNQMSI07"_s);
    return true;
}();

// The purchase receipt, spread over all its lines.
const receiptTotals::Columns &inspectedReceipt()
{
    static const receiptTotals::Columns columns = [] {
        receiptTotals::Columns c = receiptTotals::purchaseReceipt();
        // Only this copy loses its line-status column; what purchaseReceipt() returns to others
        // stays as it is.
        c.lineStatus.clear();
        return c;
    }();
    return columns;
}

} // namespace

TxnQMSI07::TxnQMSI07() : TQualityCheckTxnDM(u"TXNQMSI07"_s, u"QMSTA"_s, u"QMSTB"_s)
{
    aUpdPURTHObj = std::make_unique<TUpdatePURTH>(FTxnCode, Database1);
    aUpdPURTGObj = std::make_unique<TUpdatePURTG>(FTxnCode, Database1);
    aUpdPURMDObj = std::make_unique<TUpdatePURMD>(FTxnCode, Database1);
}

TxnQMSI07::~TxnQMSI07()
{
    aUpdPURTHObj.reset();
    aUpdPURTGObj.reset();
    aUpdPURMDObj.reset();
}

void TxnQMSI07::CheckPayStatus()
{
    checkInspection({ u"檢驗日期需大於等於庫存現行年月及大於帳務凍結日期!"_s, u"檢驗日期"_s,
        { u"select TH001,TH014,TH030,TG014 from $$PURTH PURTH,$$PURTG PURTG "_s,
            u"where TH001=TG001 and TH002=TG002 AND TH001=:TH001 and TH002=:TH002 and TH003=:TH003 "_s },
        { u"TH001"_s, u"TH002"_s, u"TH003"_s }, u"TH030"_s, u"該進貨單已確認,不可確認或取消確認"_s,
        u"100281"_s, u"TG014"_s, u"檢驗日期需大於等於進貨單單據日期"_s, u"進貨單單據日期"_s });
}

bool TxnQMSI07::updateOtherTables2()
{
    // The && chain stops at the first failure, so the header is not touched when the line could
    // not be written.
    return updatePURTH() && updatePURTG() && updatePURMD();
}

bool TxnQMSI07::updatePURTH()
{
    return callUpdater(*aUpdPURTHObj, QrySourceM,
        TUpdatePURTH::Inspection { .date = confirmDate,
            .database = FDBName,
            .unitMode = GetSystemValue(u"sys024"_s),
            .localCurrency = GetSystemValue(u"sys003"_s) });
}

bool TxnQMSI07::updatePURTG()
{
    return callUpdater(*aUpdPURTGObj, QrySourceM,
        UpdateInMode { .date = confirmDate, .database = FDBName, .unitMode = GetSystemValue(u"sys024"_s) });
}

bool TxnQMSI07::updatePURMD()
{
    return callUpdater(*aUpdPURMDObj, QrySourceM, UpdateOn { .date = confirmDate });
}

bool TxnQMSI07::AfterDetailDone(bool xAllDone)
{
    const bool result = TbaseTxnDM::AfterDetailDone(xAllDone);
    if (FAction != u"A"_s || QrySourceM.fieldByName(u"TA011"_s).asString() == u"3"_s)
        return result;
    // A re-balance that fails leaves the inspection in process.
    return followUp({ u"PURR41"_s, u"PURI13"_s, u"PURI13"_s, u"TXNPURI13"_s, QString(), inspectedReceipt(),
               receiptTotals::ZeroDecimals })
        && result;
}
