#include "posting/engines/TxnEPSI07.h"

#include "posting/framework/ConfirmM.h"

using namespace Qt::StringLiterals;

namespace {

const bool TxnEPSI07Registered = [] {
    RegisterTxnEngine<TxnEPSI07>(u"TXNEPSI07"_s);
    return true;
}();

} // namespace

TxnEPSI07::TxnEPSI07()
{
    FTxnCode = u"TXNEPSI07"_s;
    sMTable = u"EPSTD"_s;
    sMFldSlipType = u"TD001"_s;
    sMFldSlipCode = u"TD002"_s;
    sMFldConfirmStatus = u"TD013"_s;
    sMFldTransDate = u"TD004"_s;
    sMFldSlipDate = u"TD016"_s;
    sMFldTransUserID = u"TD017"_s;
    sDTable = u"EPSTE"_s;
    sDFldSlipType = u"TE001"_s;
    sDFldSlipCode = u"TE002"_s;
    sDFldSlipSeq = u"TE003"_s;
    sDFldConfirmStatus = u"TE014"_s;
    aUpdEPSTAObj = std::make_unique<TUpdateEPSTA>(FTxnCode, Database1);
}

TxnEPSI07::~TxnEPSI07() = default;

void TxnEPSI07::prepareDetailSQL()
{
    // The two lines stay apart: the table's alias is not run into the condition.
    setDetailSQL({ u"select EPSTE.* from $$EPSTE EPSTE"_s,
                     u"where TE014=:TE014 and TE001=:TE001 and TE002=:TE002 "_s, u"order by TE003"_s },
        u"TE014"_s, false);
}

bool TxnEPSI07::updateOtherTables()
{
    return updateEPSTA();
}

bool TxnEPSI07::updateEPSTA()
{
    return callUpdater(*aUpdEPSTAObj, QrySourceD, QVariantList { confirmDate });
}
