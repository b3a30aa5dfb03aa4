/*
 * Confirms purchase orders and carries their prices to the supplier price list. For a confirm, the
 * price is prepared from the current line before the transaction, and updateOtherTables then hands
 * the result to the updater if the document type allows it. For an un-confirm, a fixed list of
 * queries looks for later documents that name the order, and no price is touched.
 */
#include "posting/engines/TxnPURI07.h"

#include "posting/framework/ConfirmM.h"

using namespace Qt::StringLiterals;

namespace {

const bool TxnPURI07Registered = [] {
    RegisterTxnEngine<TxnPURI07>(u"TXNPURI07"_s);
    return true;
}();

// The later documents that keep an order confirmed, in the order they are looked for.
const QList<DocumentReference> &purchaseOrderReferences()
{
    // Built on the first call and shared by later ones. Each entry holds the query, its two key
    // parameters, the message, the columns shown in it, how they are reported and the message
    // code. The columns must match the placeholders in number and order: the PURTH message has
    // three %S and lists three columns, the IPSTF one has one of each. Rows at status "V" do not
    // count where the query excludes them; the IPSTF query has no such condition, so any row there
    // holds the order.
    static const QList<DocumentReference> references {
        { { u"select TE001 from $$PURTE "_s, u"where TE001=:TE001 and TE002=:TE002 and TE017<>'V' "_s },
            u"TE001"_s, u"TE002"_s, u"已執行變更作業，不可取消確認 !"_s, {}, DocumentReference::NoValues,
            u"100212"_s },
        { { u"select TH001,TH002,TH003 from $$PURTH "_s,
              u"where TH011=:TH011 and TH012=:TH012 and TH030<>'V' "_s, u"order By TH001,TH002,TH003 "_s },
            u"TH011"_s, u"TH012"_s, u"此單據已有進貨單號 :[ %S - %S - %S ]!"_s,
            { u"TH001"_s, u"TH002"_s, u"TH003"_s }, DocumentReference::EachValue, u"100214"_s },
        { { u"select TB001,TB002,TB003 from $$ACPTB "_s,
              u"where TB005=:TB005 and TB006=:TB006 and TB012<>'V' AND TB004='B' "_s,
              u"order By TB001,TB002,TB003 "_s },
            u"TB005"_s, u"TB006"_s, u"單身已產生應付憑單資料,不可取消確認"_s, {},
            DocumentReference::JoinedValue, u"100171"_s },
        { { u"select TJ001,TJ002,TJ003 from $$PURTJ "_s,
              u"where TJ016=:TJ016 and TJ017=:TJ017 and TJ020<>'V' "_s, u"order By TJ001,TJ002,TJ003 "_s },
            u"TJ016"_s, u"TJ017"_s, u"此單據已有退貨單 :[ %S - %S - %S ]不可取消確認!"_s,
            { u"TJ001"_s, u"TJ002"_s, u"TJ003"_s }, DocumentReference::JoinedValue, u"100515"_s },
        { { u"select TB001,TB002,TB003 from $$IPSTB "_s,
              u"where TB004=:TB004 and TB005=:TB005 and TB009<>'V' "_s, u"order By TB001,TB002,TB003 "_s },
            u"TB004"_s, u"TB005"_s, u"此單據已有預付購料單 :[ %S - %S - %S ]不可取消確認!"_s,
            { u"TB001"_s, u"TB002"_s, u"TB003"_s }, DocumentReference::JoinedValue, u"100516"_s },
        { { u"select TF001 from $$IPSTF "_s, u"where TF002=:TF002 and TF003=:TF003 "_s }, u"TF002"_s,
            u"TF003"_s, u"此單據已有 S/I :[ %S ]不可取消確認!"_s, { u"TF001"_s },
            DocumentReference::EachValue, u"100517"_s },
        { { u"select TI001,TI002,TI003 from $$IPSTI "_s,
              u"where TI004=:TI004 and TI005=:TI005 and TI025<>'V' "_s, u"order By TI001,TI002,TI003 "_s },
            u"TI004"_s, u"TI005"_s, u"此單據已有報關/贖單 :[ %S - %S - %S ]不可取消確認!"_s,
            { u"TI001"_s, u"TI002"_s, u"TI003"_s }, DocumentReference::JoinedValue, u"100518"_s },
    };
    return references;
}

} // namespace

TxnPURI07::TxnPURI07()
{
    FTxnCode = u"TXNPURI07"_s;
    setTableRoles({ .master = u"PURTC"_s,
        .masterType = u"TC001"_s,
        .masterCode = u"TC002"_s,
        .masterStatus = u"TC014"_s,
        .masterTransDate = u"TC003"_s,
        .masterSlipDate = u"TC024"_s,
        .masterTransUser = u"TC025"_s,
        .detail = u"PURTD"_s,
        .detailType = u"TD001"_s,
        .detailCode = u"TD002"_s,
        .detailSeq = u"TD003"_s,
        .detailStatus = u"TD018"_s });
    // The updater works on the run's connection, so it must not outlive Database1.
    aUpdPURMBObj = std::make_unique<TUpdatePURMB>(FTxnCode, Database1);
}

TxnPURI07::~TxnPURI07() = default;

void TxnPURI07::CheckPayStatus()
{
    TbaseTxnDM::CheckPayStatus();
    const QString type = QrySourceM.fieldByName(u"TC001"_s).asString();
    // Kind "27" is exempt; a confirm has nothing to check.
    if (typeKind(type) == u"27"_s || FAction == u"A"_s)
        return;
    // This is the last check, so its result needs no further handling here.
    refuseOnReference(purchaseOrderReferences(), type, QrySourceM.fieldByName(u"TC002"_s).asString());
}

void TxnPURI07::prepareDetailSQL()
{
    QrySourceD.close();
    // The header columns TC004, TC005, TC018 and TC026 are joined in because the price preparation
    // reads them from the line's row. MQ018 comes from the document type and is tested in
    // updateOtherTables.
    QrySourceD.setSQL(QStringList { u"SELECT PURTD.*,TC003,TC004,TC005,TC010,TC018,TC026,MQ018 "_s,
        u"FROM $$PURTD PURTD "_s, u" LEFT JOIN $$PURTC ON TC001=TD001 AND TC002=TD002 "_s,
        u" LEFT JOIN $$CMSMQ ON MQ001=TC001 "_s, u"where TD018=:TD018 and TD001=:TD001 and TD002=:TD002 "_s,
        u"ORDER BY TD003"_s }
                          .join(u"\r\n"_s));
    QrySourceD.paramByName(u"TD018"_s).setAsString(TargetConfirmStatus);
}

void TxnPURI07::BeforeStartTransaction()
{
    // Texts and numbers are read through separate helpers, matching the types the price
    // preparation takes.
    const auto line = [this](const QString &xColumn) { return QrySourceD.fieldByName(xColumn).asString(); };
    const auto number = [this](const QString &xColumn) { return QrySourceD.fieldByName(xColumn).asFloat(); };
    // The values go by position: four texts, then three numbers. Two texts swapped would still
    // compile, so a change here must keep the order, which the order-change engine TxnPURI08
    // follows with its own columns. The date is the run's confirmDate.
    preparePurchasePrice(line(u"TC004"_s), confirmDate,
        { line(u"TD004"_s), line(u"TD009"_s), line(u"TC005"_s), line(u"TC018"_s), number(u"TD010"_s),
            number(u"TC026"_s), number(u"TD008"_s) });
}

bool TxnPURI07::updateOtherTables()
{
    // Both conditions must hold. A document type with no CMSMQ row has no "Y" from the left join,
    // so its orders are confirmed without a price being written.
    if (FAction != u"A"_s || QrySourceD.fieldByName(u"MQ018"_s).asString() != u"Y"_s)
        return true;
    return updatePURMB();
}

bool TxnPURI07::updatePURMB()
{
    // The updater gets FPRICE and FSQUANTY_PUR rather than the line's raw TD010 and TD008, so the
    // preparation in BeforeStartTransaction has to come first for the same line.
    return callUpdater(*aUpdPURMBObj, QrySourceD,
        PricedLine { .date = confirmDate, .price = FPRICE, .quantity = FSQUANTY_PUR });
}
