/*
 * Posts EPSTD slips line by line, adding a single update to what the base class does. The
 * constructor names the tables and status columns and creates the updater; updateOtherTables
 * passes the current EPSTE row to it through updateEPSTA.
 */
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
    setTableRoles({ .master = u"EPSTD"_s,
        .masterType = u"TD001"_s,
        .masterCode = u"TD002"_s,
        .masterStatus = u"TD013"_s,
        .masterTransDate = u"TD004"_s,
        .masterSlipDate = u"TD016"_s,
        .masterTransUser = u"TD017"_s,
        .detail = u"EPSTE"_s,
        .detailType = u"TE001"_s,
        .detailCode = u"TE002"_s,
        .detailSeq = u"TE003"_s,
        .detailStatus = u"TE014"_s });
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
    // The source is the detail row and not the header, because the notice to change is named on
    // the line.
    return callUpdater(*aUpdEPSTAObj, QrySourceD, UpdateOn { .date = confirmDate });
}
