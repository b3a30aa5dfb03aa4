/*
 * Supplies the shared shipping-notice confirmation with the columns of the EPSTB lines. The
 * constructor hands TShippingNoticeTxnDM the column names and query texts and names the status
 * fields; prepareDetailSQL gives the query that loads one notice's lines in TB003 order.
 */
#include "posting/engines/TxnEPSI05.h"

#include "posting/framework/ConfirmM.h"

using namespace Qt::StringLiterals;

namespace {

// The constant exists for the side effect of its initialiser, which enters the engine under its
// code; its value is not read.
const bool TxnEPSI05Registered = [] {
    RegisterTxnEngine<TxnEPSI05>(u"TXNEPSI05"_s);
    return true;
}();

} // namespace

TxnEPSI05::TxnEPSI05()
    : TShippingNoticeTxnDM({ { u"EPSTB"_s, u"TB001"_s, u"TB002"_s, u"TB007"_s, u"TB018"_s, u"TB019"_s,
                                 u"TB028"_s, { u"TB009"_s, u"TB011"_s }, { u"TB038"_s, u"TB039"_s } },
        { u"select * from $$EPSTB WHERE TB001=:TB001 AND TB002=:TB002 and TB019='********************' "_s },
        {}, { u"select MB011 from $$MTPMB MTPMB "_s, u"where MB001=:MB001 ORDER BY MB001,MB002 DESC "_s } })
{
    FTxnCode = u"TXNEPSI05"_s;
    setTableRoles({ .masterStatus = u"TA034"_s,
        .masterTransDate = u"TA003"_s,
        .masterTransUser = u"TA071"_s,
        .masterEasyStatus = u"TA075"_s,
        .detailSeq = u"TB003"_s,
        .detailStatus = u"TB025"_s });
}

void TxnEPSI05::prepareDetailSQL()
{
    // The two lines stay apart: the table's alias is not run into the condition.
    setDetailSQL({ u"select EPSTB.* from $$EPSTB EPSTB"_s,
                     u"where TB025=:TB025 and TB001=:TB001 and TB002=:TB002 "_s, u"order by TB003"_s },
        u"TB025"_s);
}
