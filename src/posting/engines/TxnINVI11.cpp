/*
 * Sets up lending slips for the shared transfer engine and decides when one may be un-confirmed.
 * The constructor names the INVTF and INVTG columns, prepareDetailSQL reads the lines with both
 * warehouse kinds, and the stock movements are inherited. CheckPayStatus runs the lending check
 * for either action and, for an un-confirm that passed it, goes through the documents that may
 * depend on the slip.
 */
#include "posting/engines/TxnINVI11.h"

#include "posting/framework/ConfirmM.h"

using namespace Qt::StringLiterals;

namespace {

const bool TxnINVI11Registered = [] {
    RegisterTxnEngine<TxnINVI11>(u"TXNINVI11"_s);
    return true;
}();

// The documents that keep a lending slip confirmed, in the order they are looked up.
const QList<DocumentReference> &lendingReferences()
{
    // Built on the first call and reused after that. Each entry joins a query and its two key
    // parameters to a message, the columns that fill the message's %s places, and a message
    // number. Documents of status V do not hold the slip. The INVTG entry looks at the slip's own
    // lines instead: a single line with a TG021 of 3 is enough to refuse.
    static const QList<DocumentReference> references {
        { { u" SELECT TH001,TH002,TH003 FROM $$COPTH COPTH WHERE TH032=:TH032 AND TH033=:TH033 AND TH020<>'V' "_s },
            u"TH032"_s, u"TH033"_s, u"此單據已有銷貨單號: %s - %s - %s  不可取消確認"_s,
            { u"TH001"_s, u"TH002"_s, u"TH003"_s }, DocumentReference::JoinedValue, u"100571"_s },
        { { u" SELECT TH001,TH002,TH003 FROM $$PURTH PURTH WHERE TH021=:TH021 AND TH022=:TH022 AND TH030<>'V' "_s },
            u"TH021"_s, u"TH022"_s, u"此單據已有進貨單號: %s - %s - %s 不可取消確認 "_s,
            { u"TH001"_s, u"TH002"_s, u"TH003"_s }, DocumentReference::JoinedValue, u"100572"_s },
        { { u" SELECT TI001,TI002,TI003 FROM $$INVTI INVTI WHERE TI014=:TI014 AND TI015=:TI015 AND TI022<>'V' "_s },
            u"TI014"_s, u"TI015"_s, u"此單據已有借出入歸還單號: %s - %s - %s 不可取消確認 "_s,
            { u"TI001"_s, u"TI002"_s, u"TI003"_s }, DocumentReference::JoinedValue, u"100573"_s },
        // One empty value.
        { { u" SELECT TG001 FROM $$INVTG INVTG WHERE TG001=:TG001 AND TG002=:TG002 AND (TG024='Y' OR TG021<>0) "_s },
            u"TG001"_s, u"TG002"_s, u"此單據已自動結案或已有歸還量,不可取消確認!"_s, {},
            DocumentReference::JoinedValue, u"100543"_s },
        { { u" SELECT TO001,TO002 FROM $$COPTO WHERE TO005=:TO005 AND TO006=:TO006 AND TO017<>'V' "_s },
            u"TO005"_s, u"TO006"_s, u"此單據已有派車單:不可取消確認!"_s, { u"TO001"_s, u"TO002"_s },
            DocumentReference::JoinedValue, u"100609"_s },
    };
    return references;
}

} // namespace

// The column names are matched by position, so their order matters: swapping TG007 and TG008 would
// still compile but would exchange the issuing and the receiving warehouse.
TxnINVI11::TxnINVI11()
    : TTransferTxnDM(u"TXNINVI11"_s,
        { u"INVTG"_s, u"TG001"_s, u"TG002"_s, u"TG003"_s, u"TG004"_s, u"TG007"_s, u"TG008"_s, u"TG009"_s,
            u"TG010"_s, u"TG017"_s, u"TG025"_s, u"TG026"_s, u"TG028"_s })
{
    setTableRoles({ .master = u"INVTF"_s,
        .masterType = u"TF001"_s,
        .masterCode = u"TF002"_s,
        .masterStatus = u"TF020"_s,
        .masterTransDate = u"TF003"_s,
        .masterSlipDate = u"TF024"_s,
        .masterTransUser = u"TF025"_s,
        .masterEasyStatus = u"TF029"_s,
        .detail = u"INVTG"_s,
        .detailType = u"TG001"_s,
        .detailCode = u"TG002"_s,
        .detailSeq = u"TG003"_s,
        .detailStatus = u"TG022"_s });
}

void TxnINVI11::prepareDetailSQL()
{
    setDetailSQL(
        QStringList {
            u"select INVTG.*,TF012,TF010,TF026,MQ012,MQ013,MQ008,MQ011,A.MC004 AS MC004_1,B.MC004 AS MC004_2 from $$INVTG INVTG "_s,
            u" left join $$CMSMQ on MQ001=TG001 "_s, u" left join $$INVTF on TF001=TG001 and TF002=TG002 "_s,
            u" left join $$CMSMC A on A.MC001=TG007 "_s, u" left join $$CMSMC B on B.MC001=TG008 "_s,
            u"where TG022=:TG022 and TG001=:TG001 and TG002=:TG002 "_s, u"order by TG003"_s },
        u"TG022"_s);
}

void TxnINVI11::CheckPayStatus()
{
    TbaseTxnDM::CheckPayStatus();
    // The lending check comes first and short-circuits: once it fails, the references are not
    // queried. A confirm, action A, does not look them up at all.
    if (checkLending(u"TF001"_s, u"TF002"_s, false) && FAction == u"B"_s)
        refuseOnReference(lendingReferences(), QrySourceM.fieldByName(u"TF001"_s).asString(),
            QrySourceM.fieldByName(u"TF002"_s).asString());
}
