/*
 * Confirms or takes back a whole purchase receipt, with FAction "A" for the confirm and "B" for
 * the un-confirm. CheckPayStatus clears what the previous receipt left and runs the checks;
 * prepareDetailSQL then picks the lines to post, and confirmCost works out the cost of one line at
 * a time. prepareBillSettings reads the setting that confirmsBill later tests. AfterDetailDone
 * comes last, because the receipt's status and date depend on which lines are still open by then.
 */
#include "posting/engines/TxnPURI09.h"

#include "core/NumberUtils.h"
#include "posting/engines/ReceiptTotals.h"
#include "posting/framework/ConfirmM.h"

using namespace Qt::StringLiterals;

namespace {

// The factory creates the engine for its code from the start of the program on.
const bool TxnPURI09Registered = [] {
    RegisterTxnEngine<TxnPURI09>(u"TXNPURI09"_s);
    return true;
}();

} // namespace

TxnPURI09::TxnPURI09() : TPurchaseReceiptTxnDM(u"TXNPURI09"_s) { }

void TxnPURI09::prepareDetailSQL()
{
    // A line marked TH028='1' is picked when TH007, TH015 and TH017 are all zero: with TH007=5 it
    // stays out, with three zeros it goes through. Lines with another TH028 value pass that test
    // whatever their quantities. Journalised lines (TH043='Y') are left out as well. The left
    // joins keep a line whose supplier, warehouse or currency row is missing; those columns are
    // then null.
    setDetailSQL(
        { u"select PURTH.*,PURTG.*, "_s, u" MA002,MA036,MA037,MA038,MA039,MA045,E.MC004, "_s,
            u" A.MQ018,A.MQ020,A.MQ021,B.MQ015,MF004 "_s, u" ,MA034,MA035 "_s, u"from $$PURTH PURTH "_s,
            u" left join $$PURTG PURTG on TH001=TG001 and TH002=TG002 "_s,
            u" left join $$CMSMQ A on A.MQ001=TH001 "_s, u" left join $$CMSMQ B on B.MQ001=A.MQ021 "_s,
            u" left join $$CMSMC E on E.MC001=TH009 "_s, u" left join $$PURMA on MA001=TG005 "_s,
            u" left join $$CMSMF on MF001=TG007 "_s,
            u"where TH043<>'Y' AND TH031='N' and (TH028<>'1' OR (TH028='1' AND TH007=0 AND TH015=0 AND "
            u"TH017=0))  and TH030=:TH030 and TH001=:TH001 and TH002=:TH002 "_s,
            u"order by TH003"_s },
        u"TH030"_s);
}

// ----- the checks

void TxnPURI09::CheckPayStatus()
{
    TbaseTxnDM::CheckPayStatus();
    // The bill comes from this receipt's own lines only.
    startReceipt();
    // An empty value is not "N", so confirmsBill answers false until prepareBillSettings has read
    // the setting for this receipt.
    FADMMQ003.clear();
    // The result is dropped, so a failing check has to record its refusal itself before it returns
    // false.
    checkReceipt();
    Query1.close();
    Query2.close();
}

bool TxnPURI09::checkReceipt()
{
    const auto master = [this](const QString &xColumn) { return QrySourceM.fieldByName(xColumn).asString(); };
    const QString type = master(u"TG001"_s), code = master(u"TG002"_s);
    const lineUpdaters::Values keys { { u"TH001"_s, type }, { u"TH002"_s, code } };
    // The second query mirrors the line selection: it finds the lines marked '1' with a non-zero
    // TH007, TH015 or TH017, which prepareDetailSQL leaves out.
    if (!checkAcceptance(u"PURTH"_s, u"TH014"_s, keys,
            { u"select TH001,TH002,TH003 from PURTH WHERE TH001=:TH001 AND TH002=:TH002 "_s,
                u"   AND TH028='1' AND (TH007<>0 OR TH015<>0 OR TH017<>0) "_s },
            u"TH003"_s))
        return false;
    if (FAction == u"A"_s) {
        const auto amount
            = [this](const QString &xColumn) { return QrySourceM.fieldByName(xColumn).asFloat(); };
        // An offset equal to the amount passes: 100 against 100 is accepted, 101 against 100 is
        // refused. The tax offset below follows the same rule.
        if (CompareFloat(amount(u"TG038"_s), amount(u"TG028"_s)) > 0) {
            refuse(u"沖抵金額不可大於原幣貨款金額!"_s, QVariantList { u"沖抵金額"_s, u"原幣貨款金額"_s },
                u"100280"_s);
            return false;
        }
        if (CompareFloat(amount(u"TG039"_s), amount(u"TG019"_s)) > 0) {
            refuse(
                u"沖抵稅額不可大於原幣稅額!"_s, QVariantList { u"沖抵稅額"_s, u"原幣稅額"_s }, u"100280"_s);
            return false;
        }
        // Retotalling comes after both limits, so a receipt they refuse never gets this far and
        // the limits are tested on the header as it was read.
        if (!receiptTotals::retotalHeader(
                *this, receiptTotals::purchaseReceiptTotals(), QrySourceM, type, code)) {
            // Refused without a message.
            FCanDo = false;
            return false;
        }
        return true;
    }
    if (FAction != u"B"_s)
        return true;
    // The five queries share one list of values, so the receipt's type and code are bound again
    // under the column names of the bill, return and inspection tables. Bills and returns with
    // status 'V' do not block the un-confirm.
    return !refuseOnReference(
        {
            { { u"select TH001 from $$PURTH WHERE TH001=:TH001 AND TH002=:TH002 AND (TH043='Y') "_s }, {},
                u"已執行過自動分錄,不可取消確認!"_s, false, Reference::Kept, u"100159"_s },
            { { u"select TH003 from $$PURTH WHERE TH001=:TH001 AND TH002=:TH002 AND (TH026='Y') "_s },
                { u"TH003"_s }, u"序號: %S 已指定暫不付款!"_s, false, Reference::Columns, u"100072"_s },
            { { u"select TB001,TB002,TB003 from $$ACPTB,$$ACPTA WHERE TA001=TB001 AND TA002=TB002 "_s,
                  u"   AND TA024<>'V' AND TB004='1' AND TB005=:TB005 AND TB006=:TB006 "_s },
                { u"TB001"_s, u"TB002"_s, u"TB003"_s }, u"%s-%s 單身有已結帳資料[%s-%s-%s]!"_s, true,
                Reference::Columns, u"100045"_s },
            { { u"select TJ001,TJ002,TJ003 from $$PURTJ "_s,
                  u"where TJ013=:TJ013 and TJ014=:TJ014 AND TJ020<>'V' "_s,
                  u" ORDER BY TJ001,TJ002,TJ003 "_s },
                { u"TJ001"_s, u"TJ002"_s, u"TJ003"_s },
                u"此單據已有退貨單  :[ %S - %S - %S ]! 不可取消確認 !"_s, false, Reference::Joined,
                u"100515"_s },
            { { u"select TK002,TK003,TK004 from $$PURTK "_s, u"where TK002=:TK002 and TK003=:TK003 "_s }, {},
                u"此單據有驗退件退回資料,不可取消確認!"_s, false, Reference::Empty, u"100655"_s },
        },
        keys
            + lineUpdaters::Values { { u"TB005"_s, type }, { u"TB006"_s, code }, { u"TJ013"_s, type },
                { u"TJ014"_s, code }, { u"TK002"_s, type }, { u"TK003"_s, code } });
}

// ----- the line

bool TxnPURI09::confirmCost(double xQ, plat::db::Query &xItem, int xUnitDigits, int xAmountDigits)
{
    double m = lineNumber(u"TH047"_s);
    // A separate extra cost replaces TH047 rather than adding to it, and enters without its tax.
    // When the tax cannot be taken off, the line fails before any cost field is set.
    if (const std::optional<double> extra = extraCostAmount()) {
        const std::optional<double> net = untaxed(*extra);
        if (!net)
            return false;
        m = *net;
    }
    const double added = lineNumber(u"TH024"_s);
    MYCOST = RoundDec(xAmountDigits, added + m);
    if (GetSystemValue(u"Sys014"_s) == u"1"_s) {
        // The item's four cost parts.
        double *parts[] = { &FLA017, &FLA018, &FLA019, &FLA020 };
        FLA013 = 0;
        for (int i = 0; i < 4; ++i) {
            *parts[i] = RoundDec(
                xAmountDigits, xItem.fieldByName(u"MB05"_s + QString::number(7 + i)).asFloat() * xQ);
            FLA013 += *parts[i];
        }
        // A zero quantity gives unit cost 0 instead of a division by zero.
        FUNIT_COST = xQ == 0 ? 0 : FLA013 / xQ;
        FCOST = FLA013;
    } else {
        // The whole cost goes into the first part and the other three are cleared, so nothing
        // stays from the previous line. With TH024=10, m=90 and a quantity of 4, FCOST is 100 and
        // the unit cost 25.
        FLA018 = FLA019 = FLA020 = 0;
        FCOST = RoundDec(xAmountDigits, added + m);
        FUNIT_COST = xQ == 0 ? 0 : FCOST / xQ;
        FLA013 = FLA017 = FCOST;
    }
    // MYCOST is tested after rounding: 0.004 at two decimals has become 0 and leaves FUpdateMore
    // false.
    FUpdateMore = CompareFloat(lineNumber(u"TH015"_s), 0) != 0 && CompareFloat(MYCOST, 0) != 0;
    finishCost(xQ, xUnitDigits);
    return true;
}

void TxnPURI09::prepareBillSettings()
{
    ListPRID = u"ACPR01"_s;
    CreatePRID = u"ACPI02"_s;
    TransManagerID = u"ACPI02"_s;
    // Takes the setting for this bill type or the general '****' row. Without either, FADMMQ003
    // becomes "N", which makes confirmsBill true.
    const bool found = openOn(Query2,
        { u"select MQ001,MQ002,MQ003,MQ004 from $$ADMMQ WHERE MQ001=:MQ001 AND (MQ002=:MQ002 OR MQ002='****' )"_s },
        { { u"MQ001"_s, TransManagerID }, { u"MQ002"_s, FMQ021 } });
    FTA044 = found ? u"0"_s : u"N"_s;
    FADMMQ003 = found ? Query2.fieldByName(u"MQ003"_s).asString() : u"N"_s;
    Query2.close();
}

// ----- after the lines

bool TxnPURI09::AfterDetailDone(bool xAllDone)
{
    try {
        // The base step runs first and its result is what the caller gets; the status and date set
        // below do not change it.
        const bool result = TbaseTxnDM::AfterDetailDone(xAllDone);
        const lineUpdaters::Values keys { { u"TH001"_s, QrySourceM.fieldByName(u"TG001"_s).asString() },
            { u"TH002"_s, QrySourceM.fieldByName(u"TG002"_s).asString() } };
        // A line left in the status the run picks keeps the receipt's status.
        if (openOn(Query1,
                { u"select TH001 from $$PURTH WHERE TH001=:TH001 AND TH002=:TH002 AND TH030=:TH030 "_s },
                keys + lineUpdaters::Values { { u"TH030"_s, TargetConfirmStatus } })) {
            FNewConfirmStatus = TargetConfirmStatus;
        } else if (FAction == u"A"_s && GetSystemValue(u"sys026"_s) == u"1"_s) {
            // MAX returns a row even when no line has a date, so the test is for null, not for a
            // missing row.
            openOn(Query1,
                { u"SELECT MAX(TH014) AS TH014 from PURTH WHERE TH001=:TH001 AND TH002=:TH002 "_s }, keys);
            const plat::db::Field &latest = Query1.fieldByName(u"TH014"_s);
            // latest refers to a field of Query1 and has to be read before the query is closed.
            confirmDate = latest.isNull() ? QrySourceM.fieldByName(u"TG003"_s).asString() : latest.asString();
        }
        Query1.close();
        return result;
    } catch (const std::exception &) {
        // An exception from the base step or a query ends as a false result, with Query1 closed
        // for the next use.
        Query1.close();
        return false;
    }
}
