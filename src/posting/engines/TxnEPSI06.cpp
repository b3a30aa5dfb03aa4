/*
 * Confirms a shipping notice by its EPSTC lines and carries them over to the EPSTB lines and the
 * EPSTA header. CheckPayStatus decides for each notice whether its first line is still to be
 * posted; updateOtherTables then posts a line through updateEPSTB and keeps the first line's order
 * values, and AfterDetailDone hands those values to updateEPSTA. FFirst, FCOP_TC037 and FCOP_TC038
 * outlive a notice, so the check has to set them anew before the lines run.
 */
#include "posting/engines/TxnEPSI06.h"

#include "posting/framework/ConfirmM.h"

using namespace Qt::StringLiterals;

namespace {

const bool TxnEPSI06Registered = [] {
    RegisterTxnEngine<TxnEPSI06>(u"TXNEPSI06"_s);
    return true;
}();

} // namespace

TxnEPSI06::TxnEPSI06()
    : TShippingNoticeTxnDM({ { u"EPSTC"_s, u"TC001"_s, u"TC002"_s, u"TC008"_s, u"TC013"_s, u"TC014"_s,
                                 u"TC027"_s, { u"TC011"_s, u"TC012"_s }, { u"TC031"_s, u"TC032"_s } },
        { u"select * from $$EPSTC WHERE TC001=:TC001 AND TC002=:TC002 and TC014='********************' "_s },
        { u"TA026"_s, u"TA027"_s },
        { u" SELECT MB011  FROM $$MTPMB WHERE MB001=:MB001 ORDER BY MB001,MB002 DESC "_s } })
{
    FTxnCode = u"TXNEPSI06"_s;
    setTableRoles({ .masterStatus = u"TA033"_s,
        .masterTransDate = u"TA072"_s,
        .masterTransUser = u"TA073"_s,
        .detailSeq = u"TC003"_s,
        .detailStatus = u"TC023"_s });
    aUpdEPSTAObj = std::make_unique<TUpdateEPSTA>(FTxnCode, Database1);
    aUpdEPSTBObj = std::make_unique<TUpdateEPSTB>(FTxnCode, Database1);
}

TxnEPSI06::~TxnEPSI06() = default;

void TxnEPSI06::CheckPayStatus()
{
    TbaseTxnDM::CheckPayStatus();
    // A notice without a posted order line takes no order's values from the notice before.
    FCOP_TC037.clear();
    FCOP_TC038.clear();
    // The result of the check doubles as the starting value: a refused notice leaves FFirst false,
    // and the lookup below is then not run.
    FFirst = checkNotice();
    // A notice left in process by a run that stopped keeps the shipment lines
    // of its posted order lines: only a notice without one starts them afresh,
    // and one with them takes the order values of its first posted line.
    if (FFirst && FAction == u"A"_s
        && openOn(Query1,
            { u"select COPTC.TC037 AS COP_TC037 ,COPTC.TC038 AS COP_TC038 from $$EPSTC EPSTC "_s,
                u" LEFT JOIN $$COPTD COPTD ON TD001=EPSTC.TC020 AND TD002=EPSTC.TC021 AND TD003=EPSTC.TC022 "_s,
                u" LEFT JOIN $$COPTC COPTC ON TD001=COPTC.TC001 AND TD002=COPTC.TC002 "_s,
                u"where EPSTC.TC023='Y' and EPSTC.TC001=:TC001 and EPSTC.TC002=:TC002 "_s,
                u"order by EPSTC.TC020,EPSTC.TC021,EPSTC.TC022,EPSTC.TC008,EPSTC.TC027,EPSTC.TC013,EPSTC.TC014 "_s },
            { { u"TC001"_s, QrySourceM.fieldByName(u"TA001"_s).value() },
                { u"TC002"_s, QrySourceM.fieldByName(u"TA002"_s).value() } })) {
        // The lookup sorts as the detail query does, so its first row is the posted line that
        // comes first in posting order.
        FFirst = false;
        FCOP_TC037 = Query1.fieldByName(u"COP_TC037"_s).asString();
        FCOP_TC038 = Query1.fieldByName(u"COP_TC038"_s).asString();
    }
    Query1.close();
    Query2.close();
}

void TxnEPSI06::prepareDetailSQL()
{
    // The left joins keep an order line whose COPTD, COPTC or CMSMF row is absent; its joined
    // columns are then null. EPSTA is tied to the line by both keys in the where clause and is
    // there to reach CMSMF through TA022.
    setDetailSQL(
        { u"select EPSTC.*,MF004,TD026,TD011,COPTC.TC037 AS COP_TC037 ,COPTC.TC038 AS COP_TC038 from $$EPSTC EPSTC "_s,
            u" LEFT JOIN $$COPTD COPTD ON TD001=EPSTC.TC020 AND TD002=EPSTC.TC021 AND TD003=EPSTC.TC022 "_s,
            u" LEFT JOIN $$COPTC COPTC ON TD001=COPTC.TC001 AND TD002=COPTC.TC002 "_s,
            u" ,$$EPSTA EPSTA left join $$CMSMF CMSMF ON TA022=MF001 "_s,
            u"where EPSTC.TC023=:TC023 and EPSTC.TC001=:TC001 and EPSTC.TC002=:TC002 and TA001=EPSTC.TC001 and TA002=EPSTC.TC002 "_s,
            u"order by EPSTC.TC020,EPSTC.TC021,EPSTC.TC022,EPSTC.TC008,EPSTC.TC027,EPSTC.TC013,EPSTC.TC014 "_s },
        u"TC023"_s);
}

bool TxnEPSI06::updateOtherTables()
{
    // This call has to come before FFirst is cleared, because updateEPSTB passes the flag on to
    // the updater.
    const bool result = updateEPSTB();
    if (FFirst) {
        FFirst = false;
        FCOP_TC037 = QrySourceD.fieldByName(u"COP_TC037"_s).asString();
        FCOP_TC038 = QrySourceD.fieldByName(u"COP_TC038"_s).asString();
    }
    return result;
}

bool TxnEPSI06::AfterDetailDone(bool xAllDone)
{
    (void)xAllDone;
    // The header update runs whatever the base step returned; a failure of either one makes the
    // result false.
    const bool result = TbaseTxnDM::AfterDetailDone(true);
    if (!updateEPSTA()) {
        writeLog(u"更新單頭銷貨金額失敗!"_s);
        return false;
    }
    return result;
}

bool TxnEPSI06::updateEPSTB()
{
    return callUpdater(
        *aUpdEPSTBObj, QrySourceD, TUpdateEPSTB::OrderLine { .date = confirmDate, .first = FFirst });
}

bool TxnEPSI06::updateEPSTA()
{
    return callUpdater(*aUpdEPSTAObj, QrySourceM,
        TUpdateEPSTA::Notice { .date = confirmDate, .tc037 = FCOP_TC037, .tc038 = FCOP_TC038 });
}
