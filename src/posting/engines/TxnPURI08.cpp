/*
 * Applies one version of a purchase order change to the order, its lines and the price list.
 * CheckPayStatus sets FAllMaster from the version's closing flag, and the later steps read it: a
 * version that closes the whole order updates only the order's header, any other also prepares and
 * posts each line. updateOtherTables2 settles the tax mode in FMA053, which every update of the
 * header uses, so it must run before the lines are posted.
 */
#include "posting/engines/TxnPURI08.h"

#include "platform/Errors.h"
#include "platform/FormatText.h"
#include "posting/framework/ConfirmM.h"

using namespace Qt::StringLiterals;

namespace {

const bool TxnPURI08Registered = [] {
    RegisterTxnEngine<TxnPURI08>(u"TXNPURI08"_s);
    return true;
}();

} // namespace

TxnPURI08::TxnPURI08()
{
    FTxnCode = u"TXNPURI08"_s;
    // The version, TE003 and TF003, is the third key beside type and code, so each run works on
    // one version of the change.
    setTableRoles({ .master = u"PURTE"_s,
        .masterType = u"TE001"_s,
        .masterCode = u"TE002"_s,
        .masterStatus = u"TE017"_s,
        .masterTransDate = u"TE004"_s,
        .masterSlipDate = u"TE011"_s,
        .masterTransUser = u"TE021"_s,
        .masterOther = u"TE003"_s,
        .detail = u"PURTF"_s,
        .detailType = u"TF001"_s,
        .detailCode = u"TF002"_s,
        .detailSeq = u"TF004"_s,
        .detailStatus = u"TF016"_s,
        .detailOther = u"TF003"_s });
    aUpdPURTDObj = std::make_unique<TUpdatePURTD>(FTxnCode, Database1);
    aUpdPURTCObj = std::make_unique<TUpdatePURTC>(FTxnCode, Database1);
    aUpdPURMBObj = std::make_unique<TUpdatePURMB>(FTxnCode, Database1);
}

TxnPURI08::~TxnPURI08() = default;

QString TxnPURI08::master(const QString &xColumn) const
{
    return QrySourceM.fieldByName(xColumn).asString();
}

void TxnPURI08::CheckPayStatus()
{
    TbaseTxnDM::CheckPayStatus();
    // Every version, an exempt one too, takes its own closing flag, so that no
    // value is left from the run's previous version.
    FAllMaster = master(u"TE012"_s) == u"Y"_s;
    // Kind "27" skips both the un-confirm checks and the version order.
    if (typeKind(master(sMFldSlipType)) == u"27"_s)
        return;
    if (FAction != u"A"_s && !checkUnconfirm())
        return;
    // Versions compare as integers: "10" comes after "9".
    checkVersionOrder(u"PURTE"_s, u"TE017"_s, Query2);
}

bool TxnPURI08::checkUnconfirm()
{
    // A version that closed the whole order is refused before any receipt is looked for.
    if (FAllMaster) {
        refuse(u"該變更單已整張結案, 不可取消確認!"_s, FSubResultDesc, u"100318"_s);
        return false;
    }
    bool received = false;
    try {
        // Receipt lines are matched through TF104 of the change line, not through its own number
        // TF004. Receipts at status "V" do not count.
        received = openOn(Query2,
            { u" select TH001,TH002,TH003 from $$PURTF PURTF ,$$PURTH PURTH "_s,
                u" where TF001=:TF001 AND TF002=:TF002 AND TF003=:TF003 AND TH011=TF001 and TH012=TF002 AND "
                u"TH013=TF104 and TH030<>'V' "_s },
            { { u"TF001"_s, master(u"TE001"_s) }, { u"TF002"_s, master(u"TE002"_s) },
                { u"TF003"_s, master(u"TE003"_s) } });
    } catch (const std::exception &e) {
        // Refused without a message.
        FCanDo = false;
        writeLog(plat::errorText(e));
        Query2.close();
        return false;
    }
    if (received) {
        // The keys are read while Query2 is open; they fill the message and go along with the
        // refusal.
        const QVariantList keys { Query2.fieldByName(u"TH001"_s).asString(),
            Query2.fieldByName(u"TH002"_s).asString(), Query2.fieldByName(u"TH003"_s).asString() };
        refuse(plat::format(u"此單據已有進貨單號 :[ %S - %S - %S ]!"_s, keys), keys, u"100214"_s);
    }
    Query2.close();
    return !received;
}

void TxnPURI08::prepareDetailSQL()
{
    QrySourceD.close();
    // The whole header row is selected with each line, since the price preparation reads its TE
    // columns from QrySourceD.
    QStringList sql { u"SELECT PURTF.*, PURTE.*, MQ018,TC010 FROM $$PURTF PURTF "_s,
        u" LEFT JOIN $$CMSMQ ON MQ001=TF001 "_s,
        u" LEFT JOIN $$PURTE PURTE ON TE001=TF001 AND TE002=TF002 AND TE003=TF003 "_s,
        u" LEFT JOIN $$PURTC PURTC ON TE001=TC001 AND TE002=TC002 "_s,
        u" WHERE TF016=:TF016 AND TF001=:TF001 AND TF002=:TF002 AND TF003=:TF003 "_s };
    // Applied in ascending line order, taken back in descending order.
    sql << (FAction == u"A"_s ? u" order by TF001,TF002,TF003,TF004 "_s
                              : u" order by TF001,TF002,TF003 desc ,TF004 desc "_s);
    QrySourceD.setSQL(sql.join(u"\r\n"_s));
    QrySourceD.paramByName(u"TF016"_s).setAsString(TargetConfirmStatus);
}

bool TxnPURI08::updateOtherTables2()
{
    // The supplier's own tax mode comes first. A missing supplier row and an empty MA053 both end
    // in the system setting below.
    FMA053 = openOn(Query2, { u"select MA053 from $$PURMA where MA001=:MA001  "_s },
                 { { u"MA001"_s, master(u"TE005"_s) } })
        ? Query2.fieldByName(u"MA053"_s).asString()
        : QString();
    Query2.close();
    if (FMA053.isEmpty())
        FMA053 = GetSystemValue(u"sys006"_s);
    // The header is updated here even for a version that closes the whole order, whose lines are
    // passed over.
    return updatePURTC();
}

void TxnPURI08::BeforeStartTransaction()
{
    if (FAllMaster)
        return;
    const auto line = [this](const QString &xColumn) { return QrySourceD.fieldByName(xColumn).asString(); };
    const auto number = [this](const QString &xColumn) { return QrySourceD.fieldByName(xColumn).asFloat(); };
    // The values keep the positions TxnPURI07 uses, but the date is the change's own TE004, not
    // confirmDate.
    preparePurchasePrice(line(u"TE005"_s), line(u"TE004"_s),
        { line(u"TF005"_s), line(u"TF010"_s), line(u"TE007"_s), line(u"TE018"_s), number(u"TF011"_s),
            number(u"TE022"_s), number(u"TF009"_s) });
}

bool TxnPURI08::updateOtherTables()
{
    if (FAllMaster)
        return true;
    // The order line is written first, then the header is updated again with that change in place,
    // and the price comes last. The first failure stops the rest and fails the line.
    return updatePURTD() && updatePURTC() && updatePURMB();
}

bool TxnPURI08::updatePURTD()
{
    return callUpdater(*aUpdPURTDObj, QrySourceD, UpdateOn { .date = confirmDate });
}

bool TxnPURI08::updatePURTC()
{
    // The source is the change's header row even when called for a line, and FMA053 must already
    // be set by updateOtherTables2.
    return callUpdater(*aUpdPURTCObj, QrySourceM,
        TUpdatePURTC::OrderChange { .date = confirmDate,
            .database = FDBName,
            .unitMode = GetSystemValue(u"sys024"_s),
            .taxMode = FMA053 });
}

bool TxnPURI08::updatePURMB()
{
    // FPRICE and FSQUANTY_PUR belong to the line last prepared in BeforeStartTransaction, which
    // returns early under the same flag that keeps this call from being reached.
    return callUpdater(*aUpdPURMBObj, QrySourceD,
        PricedLine { .date = confirmDate, .price = FPRICE, .quantity = FSQUANTY_PUR });
}
