/*
 * Decides whether an export payable slip may be confirmed or un-confirmed. CheckPayStatus runs the
 * base check and then checkSlip, which stops at its first refusal; the constructor and
 * prepareDetailSQL only name the tables, columns and line query for the base class.
 */
#include "posting/engines/TxnEPSI10.h"

#include "posting/framework/ConfirmM.h"

using namespace Qt::StringLiterals;

namespace {

// The factory creates the engine for its code from the start of the program on.
const bool TxnEPSI10Registered = [] {
    RegisterTxnEngine<TxnEPSI10>(u"TXNEPSI10"_s);
    return true;
}();

} // namespace

TxnEPSI10::TxnEPSI10()
{
    FTxnCode = u"TXNEPSI10"_s;
    setTableRoles({ .master = u"EPSTH"_s,
        .masterType = u"TH001"_s,
        .masterCode = u"TH002"_s,
        .masterStatus = u"TH014"_s,
        .masterTransDate = u"TH003"_s,
        .masterSlipDate = u"TH017"_s,
        .masterTransUser = u"TH018"_s,
        .detail = u"EPSTI"_s,
        .detailType = u"TI001"_s,
        .detailCode = u"TI002"_s,
        .detailSeq = u"TI003"_s,
        .detailStatus = u"TI014"_s });
}

void TxnEPSI10::CheckPayStatus()
{
    TbaseTxnDM::CheckPayStatus();
    checkSlip();
    // Closed here and not in checkSlip, which has several ways out, one of them with the bill line
    // it found still open.
    Query1.close();
}

bool TxnEPSI10::checkSlip()
{
    // The period is tested for both directions; the bill lookup further down concerns an
    // un-confirm alone.
    if (!inOpenStockPeriod()) {
        refuse(u"異動日期需大於等於庫存現行年月及大於帳務凍結日期!"_s, QVariantList { u"異動日期"_s },
            u"100071"_s);
        return false;
    }
    if (FAction != u"B"_s)
        return true;
    if (openOn(Query1,
            { u" SELECT TB001,TB002,TB003 "_s, u" FROM $$ACPTB ACPTB "_s,
                u" WHERE TB005=:TB005 AND TB006=:TB006 AND TB012<>'V' "_s },
            { { u"TB005"_s, QrySourceM.fieldByName(u"TH001"_s).asString() },
                { u"TB006"_s, QrySourceM.fieldByName(u"TH002"_s).asString() } })) {
        // Only the first bill line found is named. With TB001 "A1", TB002 "0001" and TB003 "0010"
        // the message ends in [A1-0001-0010], and the same three values go along separately.
        const QString tb001 = lineUpdaters::text(Query1, u"TB001"_s);
        const QString tb002 = lineUpdaters::text(Query1, u"TB002"_s);
        const QString tb003 = lineUpdaters::text(Query1, u"TB003"_s);
        refuse(u"此單據已有結帳單號 :["_s + tb001 + u'-' + tb002 + u'-' + tb003 + u']',
            QVariantList { tb001, tb002, tb003 }, u"100045"_s);
        return false;
    }
    return true;
}

void TxnEPSI10::prepareDetailSQL()
{
    // The two lines stay apart: the table's alias is not run into the condition.
    setDetailSQL({ u"select EPSTI.* from $$EPSTI EPSTI"_s,
                     u"where TI014=:TI014 and TI001=:TI001 and TI002=:TI002 "_s, u"order by TI003"_s },
        u"TI014"_s, false);
}
