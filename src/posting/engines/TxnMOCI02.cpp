/*
 * Guards the un-confirm of work orders and otherwise leaves the posting to the framework, since
 * the lines update no other table. After the base check, CheckPayStatus asks three things in turn:
 * whether the order was changed, whether its status TA011 has moved on, and whether a material,
 * receipt, subcontract or process movement names it. It stops at the first group that refuses, so
 * the user gets one reason.
 */
#include "posting/engines/TxnMOCI02.h"

#include "posting/framework/ConfirmM.h"

using namespace Qt::StringLiterals;

namespace {

const bool TxnMOCI02Registered = [] {
    RegisterTxnEngine<TxnMOCI02>(u"TXNMOCI02"_s);
    return true;
}();

// Builds a reference whose message is fixed text: the message has no places to fill, hence the
// empty column list and NoValues.
DocumentReference movement(const QString &xSql, const QString &xType, const QString &xCode,
    const QString &xLog, const QString &xNumber)
{
    return { { xSql }, xType, xCode, xLog, {}, DocumentReference::NoValues, xNumber };
}

} // namespace

TxnMOCI02::TxnMOCI02()
{
    FTxnCode = u"TXNMOCI02"_s;
    setTableRoles({ .master = u"MOCTA"_s,
        .masterType = u"TA001"_s,
        .masterCode = u"TA002"_s,
        .masterStatus = u"TA013"_s,
        .masterTransDate = u"TA040"_s,
        .masterSlipDate = u"TA003"_s,
        .masterTransUser = u"TA041"_s,
        .detail = u"MOCTB"_s,
        .detailType = u"TB001"_s,
        .detailCode = u"TB002"_s,
        .detailSeq = u"TB003"_s,
        .detailStatus = u"TB018"_s });
}

void TxnMOCI02::prepareDetailSQL()
{
    setDetailSQL(
        { u"SELECT MOCTB.*,TA019 "_s, u"FROM $$MOCTB MOCTB "_s,
            u" left join $$MOCTA on TA001=TB001 and TA002=TB002 "_s,
            u" where TB018=:TB018 and TB001=:TB001 and TB002=:TB002 "_s, u" ORDER BY TB003,TB006 "_s },
        u"TB018"_s, false);
}

void TxnMOCI02::CheckPayStatus()
{
    TbaseTxnDM::CheckPayStatus();
    // A confirm needs nothing beyond the base check.
    if (FAction != u"B"_s)
        return;
    const QString type = QrySourceM.fieldByName(u"TA001"_s).asString();
    const QString code = QrySourceM.fieldByName(u"TA002"_s).asString();
    if (refuseOnReference({ movement(u"select TO001 from $$MOCTO WHERE TO001=:TO001 AND TO002=:TO002 "
                                     u"AND TO041<>'V' "_s,
                              u"TO001"_s, u"TO002"_s, u"已執行變更作業，不可取消確認 !"_s, u"100212"_s) },
            type, code))
        return;
    // Any value but 1 refuses, an empty one included.
    if (QrySourceM.fieldByName(u"TA011"_s).asString() != u"1"_s) {
        refuse(u"此製令已有生產資訊!!"_s, FSubResultDesc, u"100127"_s);
        return;
    }
    // Each query finds the order through the movement's own reference columns, such as TE011 and
    // TE012 for material lines. Rows of status V do not count: an order whose only issue line is V
    // passes the first query, while one with status N is refused with 100495.
    refuseOnReference(
        { movement(u"select TE001,TE002 from $$MOCTE WHERE TE011=:TE011 AND TE012=:TE012 AND TE019<>'V' "_s,
              u"TE011"_s, u"TE012"_s, u"已執行領/退料作業，不可取消確認 !"_s, u"100495"_s),
            movement(u"select TG001,TG002 from $$MOCTG WHERE TG014=:TG014 AND TG015=:TG015 AND TG022<>'V' "_s,
                u"TG014"_s, u"TG015"_s, u"已執行生產入庫作業，不可取消確認 !"_s, u"100496"_s),
            movement(u"select TI001,TI002 from $$MOCTI WHERE TI013=:TI013 AND TI014=:TI014 AND TI037<>'V' "_s,
                u"TI013"_s, u"TI014"_s, u"已執行託外進貨作業，不可取消確認 !"_s, u"100497"_s),
            movement(u"select TC001,TC002 from $$SFCTC WHERE TC004=:TC004 AND TC005=:TC005 AND TC022<>'V' "_s,
                u"TC004"_s, u"TC005"_s, u"已執行製程移轉作業，不可取消確認 !"_s, u"100498"_s) },
        type, code);
}
