/*
 * Posts one receipt line by running the whole-receipt engine it derives from on a detail query
 * narrowed to the line number in Other. The check step looks at the line's dates and at later
 * documents that name the line. Posting then runs the inherited updates and the header updater on
 * the same detail row, and the closing step decides from the lines still open whether the
 * receipt's own status may move. confirmDate carries the date through these steps: the line's
 * TI018 while it posts, then the header's TH003 or the latest TI018 for the receipt.
 */
#include "posting/engines/TxnMOCI11.h"

#include "posting/engines/ReceiptTotals.h"
#include "posting/framework/ConfirmM.h"

using namespace Qt::StringLiterals;

namespace {

// The constant is there for its initializer, which registers the engine while the program's static
// objects are set up; its value is not read.
const bool TxnMOCI11Registered = [] {
    RegisterTxnEngine<TxnMOCI11>(u"TXNMOCI11"_s);
    return true;
}();

} // namespace

TxnMOCI11::TxnMOCI11() : TxnMOCI06(u"TXNMOCI11"_s)
{
    // With TI003 as the third key of the detail, Other names one line of the receipt.
    sDOtherField = u"TI003"_s;
    sDFldTransDate = u"TI018"_s;
    aUpdMOCTHObj = std::make_unique<TUpdateMOCTH>(FTxnCode, Database1);
}

TxnMOCI11::~TxnMOCI11() = default;

void TxnMOCI11::prepareDetailSQL()
{
    QStringList lines = linesSelect()
        + QStringList { u"where TI038='N' and TI037=:TI037 and TI001=:TI001 and TI002=:TI002 "_s,
              u" and TI003=:TI003 and TI035<>'1' "_s };
    if (FFlag != 0)
        lines << u" and MOCTI.FLAG=:FLAG "_s;
    lines << u"order by TI003"_s;
    setDetailSQL(lines, u"TI037"_s);
    // Values can be bound only once the SQL text is set. FLAG is bound under the same condition
    // that added it to the text, because without it the statement has no such parameter.
    QrySourceD.paramByName(u"TI003"_s).setAsString(Other);
    if (FFlag != 0)
        QrySourceD.paramByName(u"FLAG"_s).setAsInteger(FFlag);
}

// ----- the checks

void TxnMOCI11::CheckPayStatus()
{
    TbaseTxnDM::CheckPayStatus();
    checkLine();
    // Both queries are closed here, whichever check made checkLine return early.
    Query1.close();
    Query2.close();
}

bool TxnMOCI11::checkLine()
{
    const QString type = QrySourceM.fieldByName(u"TH001"_s).asString();
    const QString code = QrySourceM.fieldByName(u"TH002"_s).asString();
    // A missing line passes.
    if (openOn(Query1,
            { u"select TI018,TA011,TA014 from $$MOCTI MOCTI LEFT JOIN $$MOCTA MOCTA ON TI013=TA001 AND "
              u"TI014=TA002 WHERE TI001=:TI001 AND TI002=:TI002 AND TI003=:TI003"_s },
            { { u"TI001"_s, type }, { u"TI002"_s, code }, { u"TI003"_s, Other } })) {
        // The values are copied out first, so that Query1 can be closed before any check returns.
        const QString accepted = Query1.fieldByName(u"TI018"_s).asString();
        const QString status = Query1.fieldByName(u"TA011"_s).asString();
        const QString completed = Query1.fieldByName(u"TA014"_s).asString();
        Query1.close();
        if (!checkAcceptanceDate(accepted))
            return false;
        // Only the first six characters, year and month, are compared as text. A work order
        // completed on 20240310 accepts a line dated 20240328, since "202403" equals "202403", but
        // refuses one dated 20240402. An order with status "Y" and an empty TA014 is refused too,
        // as an empty text sorts before any month.
        if (FAction == u"A"_s && (status == u"Y"_s || status == u"y"_s)
            && completed.left(6) < accepted.left(6)) {
            refuse(u"進貨月份不可大於此製令之完工月份!"_s, QVariant(), u"100468"_s);
            return false;
        }
    }
    Query1.close();
    // The reference checks below matter only when a posting is taken back.
    if (FAction != u"B"_s)
        return true;
    // The line's own flags are looked at before the bills, and the first refusal ends the search.
    if (refuseOnReference(
            {
                { { u"select * from $$MOCTI WHERE TI001=:TI001 AND TI002=:TI002 AND TI003=:TI003 AND ((TI041='Y') OR (TI042='Y')) "_s },
                    u"TI001"_s, u"TI002"_s, u"已執行過自動分錄,不可取消確認!"_s, {},
                    DocumentReference::NoValues, u"100159"_s, u"TI003"_s },
                { { u"select TI003 from $$MOCTI WHERE TI001=:TI001 AND TI002=:TI002 AND (TI033='Y') AND TI003=:TI003 "_s },
                    u"TI001"_s, u"TI002"_s, u"序號: %S 已指定暫不付款!"_s, { u"TI003"_s },
                    DocumentReference::EachValue, u"100072"_s, u"TI003"_s },
            },
            type, code, Other)
        || refuseBilledReturn(u"ACPTB"_s, u"ACPTA"_s, u"TA024"_s, type, code, u"3"_s))
        return false;
    // Return lines at status "V" do not hold the receipt line, while any MOCTJ row for it does, as
    // that query has no status condition.
    return !refuseOnReference(
        {
            { { u"select TL001,TL002 from $$MOCTL WHERE TL026=:TL026 AND TL027=:TL027 AND TL028=:TL028 AND TL024<>'V' "_s },
                u"TL026"_s, u"TL027"_s, u"已執行託外退貨作業，不可取消確認 !"_s, {},
                DocumentReference::NoValues, u"100497"_s, u"TL028"_s },
            { { u" select TJ001 from $$MOCTJ MOCTJ  WHERE TJ002=:TJ002 AND TJ003=:TJ003 AND TJ004=:TJ004  "_s },
                u"TJ002"_s, u"TJ003"_s, u"此單據有驗退件退回資料,不可取消確認 !"_s, {},
                DocumentReference::NoValues, u"100655"_s, u"TJ004"_s },
        },
        type, code, Other);
}

// ----- the line

bool TxnMOCI11::prepareLine()
{
    // The line's acceptance date dates all it posts. An un-confirm gives the
    // work order's second package quantity back as the whole receipt does.
    confirmDate = line(u"TI018"_s);
    // confirmDate has to be set before this call, so that the inherited steps and stockDate(),
    // which returns it, see the line's date.
    return TxnMOCI06::prepareLine();
}

bool TxnMOCI11::updateOtherTables()
{
    // The header follows only when the inherited updates have succeeded.
    return TxnMOCI06::updateOtherTables() && updateMOCTH();
}

bool TxnMOCI11::updateMOCTH()
{
    return callUpdater(*aUpdMOCTHObj, QrySourceD,
        UpdateInMode { .date = confirmDate, .database = FDBName, .unitMode = GetSystemValue(u"sys024"_s) });
}

// ----- after the line

bool TxnMOCI11::AfterDetailDone(bool xAllDone)
{
    try {
        const bool result = TbaseTxnDM::AfterDetailDone(xAllDone);
        // An un-confirm needs no look at the remaining lines and keeps the inherited result.
        if (FAction != u"A"_s)
            return result;
        const QString type = QrySourceM.fieldByName(u"TH001"_s).asString();
        const QString code = QrySourceM.fieldByName(u"TH002"_s).asString();
        const QString posted = QrySourceM.fieldByName(u"TH003"_s).asString();
        const lineUpdaters::Values keys { { u"TI001"_s, type }, { u"TI002"_s, code } };
        // The receipt is confirmed with its last open line, dated by its latest line.
        if (openOn(Query1,
                { u"select * from $$MOCTI WHERE TI001=:TI001 AND TI002=:TI002 AND TI037=:TI037 "_s },
                keys + lineUpdaters::Values { { u"TI037"_s, TargetConfirmStatus } })) {
            Query1.close();
            // A line is still open, so the header gets the status the open lines have and its own
            // date back. With two of three lines accepted the receipt thus stays unconfirmed.
            FNewConfirmStatus = TargetConfirmStatus;
            confirmDate = posted;
            return result;
        }
        // MAX gives one row even when no line matches, so the null test below, not the result of
        // openOn, picks the fallback to TH003. Lines dated 20240305 and 20240312 give 20240312.
        openOn(Query1, { u"SELECT MAX(TI018) AS TI018 from $$MOCTI WHERE TI001=:TI001 AND TI002=:TI002 "_s },
            keys);
        const plat::db::Field &latest = Query1.fieldByName(u"TI018"_s);
        // latest refers to a field of Query1 and must be read before the query closes.
        confirmDate = latest.isNull() ? posted : latest.asString();
        Query1.close();
        // The tax worked out on the whole receipt, its rounding spread over the lines.
        if (GetSystemValue(u"sys006"_s) == u"1"_s
            && !receiptTotals::spreadTax(*this, receiptTotals::subcontractReceipt(), type, code))
            return false;
        return result;
    } catch (const std::exception &) {
        // An exception from any step above becomes a plain failure, with Query1 closed for its
        // next use.
        Query1.close();
        return false;
    }
}
