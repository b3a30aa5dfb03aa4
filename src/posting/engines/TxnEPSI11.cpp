/*
 * Posts change slips of letters of credit to the letter, its lines and the sales orders.
 * CheckPayStatus runs the base check and then checkChange, which tests the period, the date and
 * the order of versions. updateOtherTables2 works from the EPSTJ header row and updates the
 * letter, while updateOtherTables works from an EPSTK row and updates the sales order before the
 * letter's line.
 */
#include "posting/engines/TxnEPSI11.h"

#include "posting/framework/ConfirmM.h"

using namespace Qt::StringLiterals;

namespace {

const bool TxnEPSI11Registered = [] {
    RegisterTxnEngine<TxnEPSI11>(u"TXNEPSI11"_s);
    return true;
}();

} // namespace

TxnEPSI11::TxnEPSI11()
{
    FTxnCode = u"TXNEPSI11"_s;
    setTableRoles({ .master = u"EPSTJ"_s,
        .masterType = u"TJ001"_s,
        .masterCode = u"TJ002"_s,
        .masterStatus = u"TJ021"_s,
        .masterTransDate = u"TJ003"_s,
        .masterSlipDate = u"TJ023"_s,
        .masterTransUser = u"TJ024"_s,
        .detail = u"EPSTK"_s,
        .detailType = u"TK001"_s,
        .detailCode = u"TK002"_s,
        .detailSeq = u"TK003"_s,
        .detailStatus = u"TK007"_s });
    aUpdCOPTCObj = std::make_unique<TUpdateCOPTC>(FTxnCode, Database1);
    aUpdEPSTFObj = std::make_unique<TUpdateEPSTF>(FTxnCode, Database1);
    aUpdEPSTGObj = std::make_unique<TUpdateEPSTG>(FTxnCode, Database1);
}

TxnEPSI11::~TxnEPSI11() = default;

void TxnEPSI11::CheckPayStatus()
{
    TbaseTxnDM::CheckPayStatus();
    checkChange();
}

// Versions are compared as numbers, since as text "10" would come before "9". With version 3 at
// hand, a confirm is refused while version 2 is unconfirmed, and an un-confirm while version 4 is
// confirmed.
bool TxnEPSI11::checkChange()
{
    if (!inOpenStockPeriod()) {
        refuse(u"變更日期需大於等於庫存現行年月及大於帳務凍結日期!"_s, QVariantList { u"變更日期"_s },
            u"100071"_s);
        return false;
    }
    const bool confirming = FAction == u"A"_s;
    const auto master = [this](const QString &xColumn) { return QrySourceM.fieldByName(xColumn).asString(); };
    // The dates are compared as text, which gives the order of days only while both have the same
    // fixed-width form with the year first.
    if (confirming && confirmDate < master(u"TJ023"_s)) {
        refuse(u"變更日期不可小於單據日期!"_s, FSubResultDesc, u"100308"_s);
        return false;
    }
    // A version "U" counts as unconfirmed on a confirm and as confirmed on an un-confirm.
    refuseOutOfOrder(Query2,
        { u"select TJ002 from $$EPSTJ"_s, u" where (TJ021='U' OR TJ021=:TJ021) and TJ001=:TJ001 "_s,
            confirming ? u" and CONVERT(INT,TJ002)<CONVERT(INT,:TJ002) "_s
                       : u" and CONVERT(INT,TJ002)>CONVERT(INT,:TJ002) "_s },
        { { u"TJ021"_s, confirming ? u"N"_s : u"Y"_s }, { u"TJ001"_s, master(sMFldSlipType) },
            { u"TJ002"_s, master(sMFldSlipCode) } });
    // The version test's outcome is read from FCanDo, as its call above yields nothing that is
    // used here.
    return FCanDo;
}

void TxnEPSI11::prepareDetailSQL()
{
    // The two lines stay apart: the table's alias is not run into the condition.
    setDetailSQL({ u"select * FROM $$EPSTK EPSTK"_s,
                     u"where TK007=:TK007 and TK001=:TK001 and TK002=:TK002 "_s, u"order by TK003"_s },
        u"TK007"_s);
}

bool TxnEPSI11::updateOtherTables2()
{
    return updateEPSTF();
}

bool TxnEPSI11::updateOtherTables()
{
    // A failed sales order update leaves the letter's line as it is.
    return updateCOPTC() && updateEPSTG();
}

bool TxnEPSI11::updateEPSTF()
{
    return callUpdater(*aUpdEPSTFObj, QrySourceM, UpdateOn { .date = confirmDate });
}

bool TxnEPSI11::updateCOPTC()
{
    return callUpdater(*aUpdCOPTCObj, QrySourceD,
        TUpdateCOPTC::LetterLine {
            .date = confirmDate, .letterNumber = QrySourceM.fieldByName(u"TJ001"_s).asString() });
}

bool TxnEPSI11::updateEPSTG()
{
    return callUpdater(*aUpdEPSTGObj, QrySourceD, UpdateOn { .date = confirmDate });
}
