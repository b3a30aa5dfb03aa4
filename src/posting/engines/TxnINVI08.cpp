#include "posting/engines/TxnINVI08.h"

#include "posting/framework/ConfirmM.h"

using namespace Qt::StringLiterals;

namespace {

const bool TxnINVI08Registered = [] {
    SetTxnEngineCreator(u"TXNINVI08"_s, [] { return std::unique_ptr<TbaseTxnDM>(new TxnINVI08()); });
    return true;
}();

// The unsigned quantities leave the issuing warehouse only.
const stockChecks::Lines kTransferLines { u"INVTB"_s, u"TB001"_s, u"TB002"_s, u"TB004"_s, u"TB012"_s,
    u"TB014"_s, u"TB008"_s, { u"TB007"_s }, { u"TB022"_s } };

} // namespace

TxnINVI08::TxnINVI08()
{
    FTxnCode = u"TXNINVI08"_s;
    useInventorySlipTables();
    aUpdINVMCObj = std::make_unique<TUpdateINVMC>(FTxnCode, Database1);
    aUpdINVLAObj = std::make_unique<TUpdateINVLA>(FTxnCode, Database1);
    aUpdINVMEObj = std::make_unique<TUpdateINVME>(FTxnCode, Database1);
    aUpdINVMFObj = std::make_unique<TUpdateINVMF>(FTxnCode, Database1);
}

TxnINVI08::~TxnINVI08() = default;

void TxnINVI08::prepareDetailSQL()
{
    setDetailSQL(
        QStringList {
            u"select INVTB.*,TA004,MQ008,MQ010,MQ011,MQ012,MQ013,MQ014,A.MC004 AS MC004_1,B.MC004 AS MC004_2 from $$INVTB INVTB"_s,
            u"left join $$CMSMQ on MQ001=TB001"_s, u"left join $$INVTA on TA001=TB001 and TA002=TB002"_s,
            u"left join $$CMSMC A on A.MC001=TB012"_s, u"left join $$CMSMC B on B.MC001=TB013"_s,
            u"where TB018=:TB018 and TB001=:TB001 and TB002=:TB002"_s, u"order by TB003"_s },
        u"TB018"_s);
}

void TxnINVI08::CheckPayStatus()
{
    TbaseTxnDM::CheckPayStatus();
    FMode = stockChecks::checkMode(GetSystemValue(u"Sys024"_s));
    // Transfers make no journal entry to check.
    checkStockSlip({ u"轉撥日期需大於等於庫存現行年月及大於帳務凍結日期!"_s, u"轉撥日期"_s, u"TA001"_s,
                       u"TA002"_s, QString() },
        kTransferLines, {});
}

void TxnINVI08::BeforeStartTransaction()
{
    TbaseTxnDM::BeforeStartTransaction();
    if (!prepareLine())
        FDoContinue = false;
    Query1.close();
    Query2.close();
}

bool TxnINVI08::prepareLine()
{
    const double sign = FAction == u"A"_s ? 1 : -1;
    const QString item = line(u"TB004"_s);
    // Posted in the stock unit, as the check counts it.
    if (!readStockItem(item, lineNumber(u"TB007"_s), line(u"TB008"_s)))
        return false;
    if (!FMB001NotNull)
        return true;
    // An un-confirm takes the issuing row's amount: a receiving warehouse of kind 2 carries none.
    if (!costLine({ line(u"TB001"_s), line(u"TB002"_s), line(u"TB003"_s), item, line(u"TB008"_s),
            line(u"MC004_1"_s), FQUANTY, std::nullopt, GetSystemValue(u"Sys014"_s) == u"1"_s,
            u" and LA005=-1 "_s }))
        return false;
    // Within one warehouse the balance stays, a missing row at 0.
    return moveBalances(item, line(u"TB012"_s), line(u"TB013"_s), sign * FQUANTY, FMC007_O, FMC007_I);
}

bool TxnINVI08::updateOtherTables()
{
    if (!FMB001NotNull)
        return true;
    if (!updateINVMC() || !updateINVLA())
        return false;
    return !FMB022_Y || (updateINVME() && updateINVMF());
}

bool TxnINVI08::updateINVMC()
{
    return callUpdater(*aUpdINVMCObj, QrySourceD, QVariantList { confirmDate, FMC007_O, FMC007_I, FLA013 });
}

bool TxnINVI08::updateINVLA()
{
    const bool result = callUpdater(*aUpdINVLAObj, QrySourceD,
        QVariantList { confirmDate, FQUANTY, FUNIT_COST, FLA013, FLA017, FLA018, FLA019, FLA020 });
    reportLedger(line(u"TB001"_s), line(u"TB002"_s), line(u"TB003"_s));
    return result;
}

bool TxnINVI08::updateINVME()
{
    return sourceUpdate(*aUpdINVMEObj,
        QVariantList { u"Y"_s, line(u"TB004"_s), line(u"TB014"_s), confirmDate, QString(), line(u"TB001"_s),
            line(u"TB002"_s), u"N"_s, FDBName, line(u"TB015"_s), line(u"TB016"_s) });
}

bool TxnINVI08::updateINVMF()
{
    return callUpdater(*aUpdINVMFObj, QrySourceD, QVariantList { confirmDate, FQUANTY });
}
