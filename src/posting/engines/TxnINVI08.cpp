/*
 * Describes transfer slips to the shared transfer engine it derives from: which INVTB columns to
 * use, how to read the lines, and where a line's cost comes from. CheckPayStatus sets the
 * comparison mode and checks the issuing side; the updates themselves are inherited.
 */
#include "posting/engines/TxnINVI08.h"

#include "posting/framework/ConfirmM.h"

using namespace Qt::StringLiterals;

namespace {

const bool TxnINVI08Registered = [] {
    RegisterTxnEngine<TxnINVI08>(u"TXNINVI08"_s);
    return true;
}();

} // namespace

TxnINVI08::TxnINVI08()
    : TTransferTxnDM(u"TXNINVI08"_s,
        { u"INVTB"_s, u"TB001"_s, u"TB002"_s, u"TB003"_s, u"TB004"_s, u"TB012"_s, u"TB013"_s, u"TB007"_s,
            u"TB008"_s, u"TB014"_s, u"TB015"_s, u"TB016"_s, u"TB022"_s })
{
    useInventorySlipTables();
}

void TxnINVI08::prepareDetailSQL()
{
    // CMSMC is joined once per warehouse, so its MC004 needs two names: MC004_1 belongs to the
    // issuing TB012, MC004_2 to the receiving TB013.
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
        issuingLines(), {});
}

// Both sides of a transfer have a ledger row, so the condition LA005=-1 is needed to pick one of
// them.
TStockTxnDM::CostLine TxnINVI08::costOf(const QString &xItem)
{
    // An un-confirm takes the issuing row's amount: a receiving warehouse of kind 2 carries none.
    return { line(u"TB001"_s), line(u"TB002"_s), line(u"TB003"_s), xItem, line(u"TB008"_s),
        line(u"MC004_1"_s), FQUANTY, std::nullopt, GetSystemValue(u"Sys014"_s) == u"1"_s,
        u" and LA005=-1 "_s };
}
