#include "posting/engines/TxnMOCI04.h"

#include "posting/framework/ConfirmM.h"

using namespace Qt::StringLiterals;

namespace {

const bool TxnMOCI04Registered = [] {
    SetTxnEngineCreator(u"TXNMOCI04"_s, [] { return std::unique_ptr<TbaseTxnDM>(new TxnMOCI04()); });
    return true;
}();

} // namespace

TxnMOCI04::TxnMOCI04() : TxnMOCI03(u"TXNMOCI04"_s) { }

void TxnMOCI04::CheckPayStatus()
{
    TbaseTxnDM::CheckPayStatus();
    if (!checkStockDate(u"退料日期需大於等於庫存現行年月及大於帳務凍結日期!"_s, u"退料日期"_s))
        return;
    if (refuseCompleted({ u"select TA014  from $$MOCTD,$$MOCTA WHERE TD001=:TD001 AND TD002=:TD002 "
                          u"AND TD003=TA001 AND TD004=TA002 and (TA011='Y' OR TA011='y')  "_s },
            u"TD001"_s, u"TD002"_s, u"退料月份不可大於此製令之完工月份 !"_s, u"100465"_s))
        return;
    if (FAction == u"A"_s)
        refuseBlankWarehouse();
    else if (FAction == u"B"_s)
        refuseJournal();
}
