/*
 * Posts a single line of a purchase receipt, the one whose TH003 is in Other. The checks and the
 * line query are narrowed to that line, while updateOtherTables2 brings the totals of the whole
 * receipt up to date. confirmDate changes its meaning on the way: BeforeStartTransaction sets it
 * to the line's acceptance date for the posting, and AfterDetailDone then gives it the date of the
 * receipt.
 */
#include "posting/engines/TxnPURI13.h"

#include "core/NumberUtils.h"
#include "posting/engines/ReceiptTotals.h"
#include "posting/framework/ConfirmM.h"

using namespace Qt::StringLiterals;

namespace {

// The factory creates the engine for its code from the start of the program on.
const bool TxnPURI13Registered = [] {
    RegisterTxnEngine<TxnPURI13>(u"TXNPURI13"_s);
    return true;
}();

} // namespace

TxnPURI13::TxnPURI13() : TPurchaseReceiptTxnDM(u"TXNPURI13"_s)
{
    // Names the third key column beside type and code; its value arrives in Other.
    sDOtherField = u"TH003"_s;
    aUpdPURTGObj = std::make_unique<TUpdatePURTG>(FTxnCode, Database1);
}

TxnPURI13::~TxnPURI13() = default;

void TxnPURI13::prepareDetailSQL()
{
    QStringList lines { u"select PURTH.*,PURTG.*, "_s, u" MA002,MA036,MA037,MA038,MA039,MA045,E.MC004, "_s,
        u" A.MQ018,A.MQ020,A.MQ021,B.MQ015,MF004 "_s, u" ,MA053 "_s, u" ,MA034,MA035 "_s,
        u"from $$PURTH PURTH "_s, u" left join $$PURTG PURTG on TH001=TG001 and TH002=TG002 "_s,
        u" left join $$CMSMQ A on A.MQ001=TH001 "_s, u" left join $$CMSMQ B on B.MQ001=A.MQ021 "_s,
        u" left join $$CMSMC E on E.MC001=TH009 "_s, u" left join $$PURMA on MA001=TG005 "_s,
        u" left join $$CMSMF on MF001=TG007 "_s,
        u"where TH031='N' and (TH028<>'1' OR (TH028='1' AND TH007=0 AND TH015=0 AND TH017=0)) and "
        u"TH030=:TH030 "
        u"and TH001=:TH001 and TH002=:TH002 and TH003=:TH003  "_s };
    // The FLAG condition and its parameter are added under the same test, because a parameter can
    // be bound only when the text names it.
    if (FFlag != 0)
        lines << u" and PURTH.FLAG=:FLAG "_s;
    setDetailSQL(lines, u"TH030"_s);
    // Bound after setDetailSQL, which brings in the text that holds the parameter.
    QrySourceD.paramByName(u"TH003"_s).setAsString(Other);
    if (FFlag != 0)
        QrySourceD.paramByName(u"FLAG"_s).setAsInteger(FFlag);
}

// ----- the checks

void TxnPURI13::CheckPayStatus()
{
    TbaseTxnDM::CheckPayStatus();
    startReceipt();
    checkLine();
    Query1.close();
    Query2.close();
}

bool TxnPURI13::checkLine()
{
    const QString type = QrySourceM.fieldByName(u"TG001"_s).asString();
    const QString code = QrySourceM.fieldByName(u"TG002"_s).asString();
    const lineUpdaters::Values keys { { u"TH001"_s, type }, { u"TH002"_s, code }, { u"TH003"_s, Other } };
    // A missing line passes.
    if (openOn(Query1,
            { u"select TH014 from $$PURTH WHERE TH001=:TH001 AND TH002=:TH002 AND TH003=:TH003 "_s }, keys)) {
        const QString date = Query1.fieldByName(u"TH014"_s).asString();
        // A refused date ends the check for both actions, before the un-confirm references are
        // looked at.
        if (!checkAcceptanceDate(date)) {
            Query1.close();
            return false;
        }
    }
    Query1.close();
    if (FAction != u"B"_s)
        return true;
    // The journal, hold and inspection tests carry the line number, so another line of the receipt
    // that is held or has inspection returns does not block this one.
    return !refuseOnReference(
        {
            { { u"select TH001 from $$PURTH WHERE TH001=:TH001 AND TH002=:TH002 AND (TH043='Y') AND TH003=:TH003 "_s },
                {}, u"已執行過自動分錄,不可取消確認!"_s, false, Reference::Kept, u"100159"_s },
            { { u"select TH003 from $$PURTH WHERE TH001=:TH001 AND TH002=:TH002 AND (TH026='Y') AND TH003=:TH003 "_s },
                { u"TH003"_s }, u"序號: %S 已指定暫不付款!"_s, false, Reference::Columns, u"100072"_s },
            { { u"select TB001,TB002,TB003 from $$ACPTB,$$ACPTA WHERE TA001=TB001 AND TA002=TB002 "_s,
                  u"   AND TA024<>'V' AND TB004='1' AND TB005=:TB005 AND TB006=:TB006 "_s,
                  u" and (TB007=:TB007 OR TB007='') "_s },
                { u"TB001"_s, u"TB002"_s, u"TB003"_s }, u"%s-%s 單身有已結帳資料[%s-%s-%s]!"_s, true,
                Reference::Columns, u"100045"_s },
            { { u"select TK002,TK003,TK004 from $$PURTK "_s,
                  u"where TK002=:TK002 and TK003=:TK003 AND TK004=:TK004 "_s },
                {}, u"此單據有驗退件退回資料,不可取消確認!"_s, false, Reference::Empty, u"100655"_s },
        },
        keys
            + lineUpdaters::Values { { u"TB005"_s, type }, { u"TB006"_s, code }, { u"TB007"_s, Other },
                { u"TK002"_s, type }, { u"TK003"_s, code }, { u"TK004"_s, Other } });
}

// ----- the receipt

bool TxnPURI13::updateOtherTables2()
{
    // Read before the update starts, because updatePURTH decides by it.
    FMA053 = receiptTotals::taxSetting(*this, line(u"MA053"_s));
    FMasterStepRepeatable = true; // the totals, summed again by every run
    return receiptTotals::update(
        *this, [this] { return updatePURTG(); }, [this] { return updatePURTH(); });
}

bool TxnPURI13::updatePURTG()
{
    // Works on the header query, not the line query, since the row it updates is the receipt's
    // header.
    return callUpdater(*aUpdPURTGObj, QrySourceM,
        UpdateInMode { .date = confirmDate, .database = FDBName, .unitMode = GetSystemValue(u"Sys024"_s) });
}

// Tax is spread over the lines for setting "1" alone. Other settings return true, as having
// nothing to spread is no failure.
bool TxnPURI13::updatePURTH()
{
    // A currency without a CMSMF row splits with 0 decimals, as the purchase receipt always did.
    return FMA053 != u"1"_s
        || receiptTotals::spreadTax(*this, receiptTotals::purchaseReceipt(), line(u"TH001"_s),
            line(u"TH002"_s), receiptTotals::ZeroDecimals);
}

// ----- the line

void TxnPURI13::BeforeStartTransaction()
{
    // The line's acceptance date dates all it posts, and the bill.
    confirmDate = line(u"TH014"_s);
    TPurchaseReceiptTxnDM::BeforeStartTransaction();
    FPACKQTY = lineNumber(u"TH050"_s);
}

bool TxnPURI13::confirmCost(double xQ, plat::db::Query &xItem, int xUnitDigits, int xAmountDigits)
{
    (void)xItem;
    // Without a separate extra cost the line's local amount is both bases.
    double m = lineNumber(u"TH047"_s), base = m;
    // The two bases part here: m keeps the extra cost with its tax and base takes it without. If
    // 105 comes down to 100 and TH024 is 10, MYCOST is 115 and FCOST 110; a quantity of 10 then
    // costs 11 each. When the tax cannot be taken off, the line fails.
    if (const std::optional<double> extra = extraCostAmount()) {
        const std::optional<double> net = untaxed(*extra);
        if (!net)
            return false;
        m = *extra;
        base = *net;
    }
    const double added = lineNumber(u"TH024"_s);
    MYCOST = RoundDec(xAmountDigits, added + m);
    FCOST = RoundDec(xAmountDigits, added + base);
    // The cost is not split: it goes whole into FLA017 and FLA013, and the other parts are cleared
    // of the previous line's values.
    FLA018 = FLA019 = FLA020 = 0;
    FUNIT_COST = xQ == 0 ? 0 : FCOST / xQ;
    FLA013 = FLA017 = FCOST;
    // Tests the sum before rounding, so an amount too small to survive in MYCOST can still set
    // FUpdateMore.
    FUpdateMore = CompareFloat(lineNumber(u"TH015"_s), 0) != 0 && CompareFloat(added + m, 0) != 0;
    finishCost(xQ, xUnitDigits);
    return true;
}

// ----- after the line

bool TxnPURI13::AfterDetailDone(bool xAllDone)
{
    (void)xAllDone;
    try {
        // The base step is told that all is done whatever the caller passed, because this run has
        // just the one line.
        const bool result = TbaseTxnDM::AfterDetailDone(true);
        // An un-confirm leaves with the base result; the status and date below are worked out for
        // a confirm alone.
        if (FAction != u"A"_s)
            return result;
        const lineUpdaters::Values keys { { u"TH001"_s, QrySourceM.fieldByName(u"TG001"_s).asString() },
            { u"TH002"_s, QrySourceM.fieldByName(u"TG002"_s).asString() } };
        const QString posted = QrySourceM.fieldByName(u"TG003"_s).asString();
        // The receipt is confirmed with its last open line, dated by its latest line.
        if (openOn(Query1,
                { u"select * from $$PURTH WHERE TH001=:TH001 AND TH002=:TH002 AND TH030=:TH030 "_s },
                keys + lineUpdaters::Values { { u"TH030"_s, TargetConfirmStatus } })) {
            // Of three lines with two confirmed, the third is still found here and the receipt
            // keeps its status. Once that one is posted the query is empty and the other branch
            // dates the receipt.
            FNewConfirmStatus = TargetConfirmStatus;
            confirmDate = posted;
        } else {
            // The aggregate gives a row even without dates, so null is what leads back to the
            // receipt's own TG003.
            openOn(Query1,
                { u"SELECT MAX(TH014) AS TH014 from $$PURTH WHERE TH001=:TH001 AND TH002=:TH002 "_s }, keys);
            const plat::db::Field &latest = Query1.fieldByName(u"TH014"_s);
            // Read while Query1 is open, since latest refers to its field.
            confirmDate = latest.isNull() ? posted : latest.asString();
        }
        Query1.close();
        return result;
    } catch (const std::exception &) {
        // An exception becomes a false result, and Query1 is closed on this path too.
        Query1.close();
        return false;
    }
}
