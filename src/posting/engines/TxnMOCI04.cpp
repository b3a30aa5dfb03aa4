/*
 * Posts material returns by giving the issue engine a positive stock direction and its own date
 * check; work-order and line posting stay inherited. The warehouse and journal checks run only
 * once the dates pass.
 */
#include "posting/engines/TxnMOCI04.h"

#include "posting/framework/ConfirmM.h"

using namespace Qt::StringLiterals;

namespace {

const bool TxnMOCI04Registered = [] {
    RegisterTxnEngine<TxnMOCI04>(u"TXNMOCI04"_s);
    return true;
}();

} // namespace

TxnMOCI04::TxnMOCI04() : TxnMOCI03(u"TXNMOCI04"_s) { }

void TxnMOCI04::CheckPayStatus()
{
    TbaseTxnDM::CheckPayStatus();
    if (!checkDates(u"退料"_s,
            { u"select TA014  from $$MOCTD,$$MOCTA WHERE TD001=:TD001 AND TD002=:TD002 "
              u"AND TD003=TA001 AND TD004=TA002 and (TA011='Y' OR TA011='y')  "_s },
            u"TD001"_s, u"TD002"_s, u"100465"_s))
        return;
    if (FAction == u"A"_s)
        refuseBlankWarehouse();
    else if (FAction == u"B"_s)
        refuseJournal();
}
