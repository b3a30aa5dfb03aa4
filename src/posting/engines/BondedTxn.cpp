/*
 * Posts the slips of bonded goods. An engine's constructor names its tables and builds its
 * updaters; CheckPayStatus refuses a document outside the open period, short of stock or still in
 * use; prepareDetailSQL sets the query of its lines; and updateOtherTables hands the current line
 * to the updaters, chained so that the first failure stops the rest. TxnBCSI17 and TxnBCSI18 add a
 * master-level step that goes with one of the lines, or through AfterDetailDone when no live line
 * exists. The checks share Query1, so a result is copied out before the query is closed.
 */
#include "posting/engines/BondedTxn.h"

#include "platform/Errors.h"
#include "platform/TrimText.h"
#include "posting/framework/ConfirmM.h"

using namespace Qt::StringLiterals;

namespace {

// The factory creates the engines for their codes from the start of the program on.
const bool BondedEnginesRegistered = [] {
    // The lambda runs once while static objects are initialized; the bool is there just to hold
    // its result. An engine added to this file needs a line here, with the same text that its
    // constructor puts into FTxnCode.
    RegisterTxnEngine<TxnBCSI05>(u"TXNBCSI05"_s);
    RegisterTxnEngine<TxnBCSI17>(u"TXNBCSI17"_s);
    RegisterTxnEngine<TxnBCSI15>(u"TXNBCSI15"_s);
    RegisterTxnEngine<TxnBCSI16>(u"TXNBCSI16"_s);
    RegisterTxnEngine<TxnBCSI18>(u"TXNBCSI18"_s);
    RegisterTxnEngine<TxnBCSI12>(u"TXNBCSI12"_s);
    return true;
}();

} // namespace

// ===== the shared checks

void TBondedTxnDM::CheckPayStatus()
{
    TbaseTxnDM::CheckPayStatus();
    // The answer can be dropped here, since nothing follows and refuse has already cleared FCanDo.
    // Overrides with further checks call TbaseTxnDM::CheckPayStatus and this check themselves,
    // because they need the answer.
    checkBondedPeriod();
}

QString TBondedTxnDM::master(const QString &xColumn) const
{
    return QrySourceM.fieldByName(xColumn).asString();
}

bool TBondedTxnDM::ownStep(const std::function<bool()> &xStep)
{
    // Opened before xStep runs, so that the several updater calls inside it are kept or undone
    // together.
    plat::db::Transaction transaction(Database1);
    try {
        if (xStep()) {
            transaction.commit();
            writeLog(u"Commit OK."_s);
            return true;
        }
    } catch (const std::exception &e) {
        WriteToAlertFile(u"確認段:"_s + FTxnCode + plat::errorText(e));
    }
    // Reached when xStep answers false as well as when it raises, so a half-done step leaves no
    // writes behind and the caller sees false either way.
    rollbackLogged(transaction);
    FRollbacks += 1;
    return false;
}

// Compares dates as text, which works because they are written year, month, day in fixed widths.
// With MI004 "202405" and MI001 "202404", a confirm date of 20240430 is refused because it lies
// before 20240501, while 20240501 passes both tests. Callers look at the answer before checking
// further, since a second refuse would replace the result of the first.
bool TBondedTxnDM::checkBondedPeriod()
{
    const bool found = openOn(Query1, { u"SELECT MI001,MI004 FROM $$BCSMI BCSMI "_s }, {});
    // Both months are copied before Query1 is closed. They are trimmed because "01" is appended to
    // one of them: a trailing blank would land in the middle of the date.
    const QString closed = found ? plat::trim(lineUpdaters::text(Query1, u"MI001"_s)) : QString();
    const QString current = found ? plat::trim(lineUpdaters::text(Query1, u"MI004"_s)) : QString();
    Query1.close();
    if (!found)
        return true;
    if (confirmDate < current + u"01"_s) {
        refuse(u"輸入日期資料不可小於保稅現行年月 !"_s, QVariant(), u"100577"_s);
        return false;
    }
    // The first six characters are the year and month. An equal month is refused too: with MI001
    // "202405", 20240531 fails and 20240601 passes.
    if (confirmDate.left(6) <= closed) {
        refuse(u"輸入日期的年月須大於關帳年月 !"_s, QVariant(), u"100324"_s);
        return false;
    }
    return true;
}

// Lets the database add up the slip's lines per item and warehouse, so that several lines drawing
// on the same balance are judged by their sum. The column names come in xCheck, which lets slips
// with different detail tables share the query.
bool TBondedTxnDM::refuseShortage(const ShortageCheck &xCheck)
{
    const QString &p = xCheck.prefix;
    const QString sum = u"SUM("_s + xCheck.quantity + u')';
    QString list;
    // With MK004 at 10, lines of 6 and 5 for one item and warehouse give 11 and are listed, though
    // either would fit alone; a sum of exactly 10 passes. MK004 stands in the GROUP BY because
    // HAVING compares it without an aggregate.
    if (openOn(Query1,
            { u" select "_s + xCheck.item + u',' + xCheck.warehouse + u",MK004,"_s + sum + u' ',
                u" FROM $$"_s + xCheck.table + u' ' + xCheck.table + u",$$BCSMJ BCSMJ,$$BCSMK BCSMK "_s,
                u" WHERE "_s + p + u"002=:"_s + p + u"002 AND "_s + p + u"003=:"_s + p + u"003 AND "_s
                    + xCheck.warehouse + u"=MJ001 AND "_s + xCheck.item + u"=MK001 AND "_s + xCheck.warehouse
                    + u"=MK002 AND MJ005<>'Y' "_s,
                u" GROUP BY "_s + xCheck.item + u',' + xCheck.warehouse + u",MK004 "_s,
                u" HAVING  "_s + sum + u">MK004 "_s },
            { { p + u"002"_s, master(sMFldSlipType) }, { p + u"003"_s, master(sMFldSlipCode) } })) {
        for (; !Query1.eof(); Query1.next())
            list += lineUpdaters::text(Query1, xCheck.item) + u'/'
                + lineUpdaters::text(Query1, xCheck.warehouse) + u';';
    }
    Query1.close();
    // The list doubles as the flag: when the query finds no row it stays empty and the document is
    // not refused.
    if (list.isEmpty())
        return false;
    refuse(u"庫存量不足[品號/庫別]:"_s + list, QVariantList { list }, u"100619"_s);
    return true;
}

// ===== stock and issue slips

TBondedArrayTxnDM::TBondedArrayTxnDM() = default;

// Takes the column names from FLine, so one body serves stock and issue slips. MC006, MQ010 and
// MQ012 to MQ014 do not belong to the slip line itself: the engine's prepareDetailSQL has to join
// them into QrySourceD.
bool TBondedArrayTxnDM::updateOtherTables()
{
    const QString db = Database1.defaultDatabase();
    const QString mc006 = line(u"MC006"_s), mq010 = line(u"MQ010"_s);
    const QString item = line(FLine.item), warehouse = line(FLine.warehouse);
    const double quantity = lineNumber(FLine.quantity);
    // The item's quantity goes first, then the warehouse balance, then the ledger row. A false
    // ends the chain and becomes the answer, so no ledger row is written for a line whose balance
    // failed. MQ010 travels as text to the balances and as a number to the ledger.
    return arrayUpdate(*aUpdBCSMCObj,
               TUpdateBCSMC::BalanceRow {
                   .database = db, .skip = mc006, .direction = mq010, .item = item, .quantity = quantity })
        && arrayUpdate(*aUpdBCSMKObj,
            TUpdateBCSMK::BalanceRow { .database = db,
                .skip = mc006,
                .direction = mq010,
                .receiptDateFlag = line(u"MQ012"_s),
                .issueDateFlag = line(u"MQ013"_s),
                .movementDateFlag = line(u"MQ014"_s),
                .item = item,
                .warehouse = warehouse,
                .quantity = quantity })
        && arrayUpdate(*aUpdBCSLDObj,
            TUpdateBCSLD::LedgerRow { .database = db,
                .skip = mc006,
                .ld003 = QrySourceD.fieldByName(u"MQ010"_s).asInteger(),
                .ld005 = line(FLine.type),
                .ld006 = line(FLine.code),
                .ld007 = line(FLine.seq),
                .ld004 = ledgerKind(),
                .ld001 = item,
                .ld008 = warehouse,
                .ld009 = line(FLine.carried),
                .ld010 = quantity });
}

TxnBCSI05::TxnBCSI05()
{
    // Set before the updaters are built, as they receive it in their constructors.
    FTxnCode = u"TXNBCSI05"_s;
    setTableRoles({ .master = u"BCSTA"_s,
        .masterType = u"TA002"_s,
        .masterCode = u"TA001"_s,
        .masterStatus = u"TA014"_s,
        .masterTransDate = u"TA016"_s,
        .masterSlipDate = u"TA004"_s,
        .masterTransUser = u"TA015"_s,
        .masterOther = u"TA003"_s,
        .detail = u"BCSTB"_s,
        .detailType = u"TB002"_s,
        .detailCode = u"TB001"_s,
        .detailSeq = u"TB004"_s,
        .detailStatus = u"TB011"_s,
        .detailOther = u"TB003"_s });
    // Filled by position in the order type, code, seq, item, quantity, warehouse, carried. The
    // code given to the ledger is TB003, while the detailCode role above is TB001, so the two must
    // not be taken for one another.
    FLine = { u"TB002"_s, u"TB003"_s, u"TB004"_s, u"TB005"_s, u"TB006"_s, u"TB007"_s, u"TB008"_s };
    aUpdBCSMCObj = std::make_unique<TUpdateBCSMC>(FTxnCode, Database1);
    aUpdBCSMKObj = std::make_unique<TUpdateBCSMK>(FTxnCode, Database1);
    aUpdBCSLDObj = std::make_unique<TUpdateBCSLD>(FTxnCode, Database1);
}

// Goes past TBondedTxnDM::CheckPayStatus to the base because it needs the period check's answer:
// after a refusal there, the reference query is not run. That query matters just for an
// un-confirm, action "B", where a slip still named by a live reference line has to stay confirmed.
void TxnBCSI05::CheckPayStatus()
{
    TbaseTxnDM::CheckPayStatus();
    if (!checkBondedPeriod() || FAction != u"B"_s)
        return;
    // A reference slip line that is not void names the slip (whatever its kind).
    if (openOn(Query1,
            { u"select TF001,TF002 from $$BCSTF BCSTF WHERE TF005=:TF005 AND TF006=:TF006 AND TF011<>'V' "_s },
            { { u"TF005"_s, master(u"TA002"_s) }, { u"TF006"_s, master(u"TA003"_s) } })) {
        const QString slip = master(u"TA002"_s) + u'-' + master(u"TA003"_s);
        const QString reference
            = lineUpdaters::text(Query1, u"TF001"_s) + u'-' + lineUpdaters::text(Query1, u"TF002"_s);
        refuse(u"該["_s + slip + u"]已有單據:["_s + reference + u"],不可取消確認 !"_s,
            QVariantList { slip, reference }, u"100205"_s);
    }
    Query1.close();
}

// The LEFT JOINs keep a line whose item has no BCSMC row or whose slip type has no CMSMQ row; its
// joined columns are then null. setDetailSQL gives a value to TB011 alone, so the three key
// parameters still need theirs before the query is opened.
void TxnBCSI05::prepareDetailSQL()
{
    setDetailSQL(
        { u" select BCSTB.*,MC005,MC006,MQ010,MQ012,MQ013,MQ014 from $$BCSTB BCSTB "_s,
            u" LEFT JOIN $$BCSMC BCSMC ON MC001=TB005 "_s, u" LEFT JOIN $$CMSMQ CMSMQ ON MQ001=TB002 "_s,
            u" where TB001=:TB001 and TB002=:TB002 and TB003=:TB003 and TB011=:TB011 "_s,
            u" order by TB004"_s },
        u"TB011"_s, false);
}

QString TxnBCSI05::ledgerKind() const
{
    // A line of "21" on a master with TA012 "1" gives "22"; with TA012 "2" it stays "21". Trimming
    // lets a blank-padded "21 " match as well.
    const QString kind = plat::trim(line(u"TB001"_s));
    return kind == u"21"_s && master(u"TA012"_s) == u"1"_s ? u"22"_s : kind;
}

TxnBCSI17::TxnBCSI17()
{
    FTxnCode = u"TXNBCSI17"_s;
    setTableRoles({ .master = u"BCSTK"_s,
        .masterType = u"TK002"_s,
        .masterCode = u"TK003"_s,
        .masterStatus = u"TK011"_s,
        .masterTransDate = u"TK010"_s,
        .masterSlipDate = u"TK004"_s,
        .masterTransUser = u"TK012"_s,
        .detail = u"BCSTL"_s,
        .detailType = u"TL002"_s,
        .detailCode = u"TL003"_s,
        .detailSeq = u"TL004"_s,
        .detailStatus = u"TL015"_s });
    // The quantity TL009 comes before the warehouse TL010 here, but ShortageCheck takes them the
    // other way round. Both are plain texts, so a swap would compile and post wrong values.
    FLine = { u"TL002"_s, u"TL003"_s, u"TL004"_s, u"TL005"_s, u"TL009"_s, u"TL010"_s, u"TL016"_s };
    aUpdBCSMCObj = std::make_unique<TUpdateBCSMC>(FTxnCode, Database1);
    aUpdBCSMKObj = std::make_unique<TUpdateBCSMK>(FTxnCode, Database1);
    aUpdBCSLDObj = std::make_unique<TUpdateBCSLD>(FTxnCode, Database1);
    aUpdBCSMPObj = std::make_unique<TUpdateBCSMP>(FTxnCode, Database1);
}

void TxnBCSI17::CheckPayStatus()
{
    TbaseTxnDM::CheckPayStatus();
    // Runs for an action other than "B", and not after a refused period, whose result it could
    // overwrite.
    if (checkBondedPeriod() && FAction != u"B"_s)
        refuseShortage({ u"BCSTL"_s, u"TL"_s, u"TL005"_s, u"TL010"_s, u"TL009"_s });
}

void TxnBCSI17::prepareDetailSQL()
{
    setDetailSQL(
        { u" select BCSTL.* ,MQ010,MQ013,MQ012,MQ014,MC006 from $$BCSTL BCSTL "_s,
            u" LEFT JOIN $$BCSMC BCSMC ON MC001=TL005 "_s, u" LEFT JOIN $$CMSMQ CMSMQ ON MQ001=TL002 "_s,
            u" where TL002=:TL002 and TL003=:TL003 and TL015=:TL015 "_s, u" order by TL004"_s },
        u"TL015"_s, false);
}

QString TxnBCSI17::ledgerKind() const
{
    return u"13"_s;
}

// The line's own balances and ledger must succeed before the master's quantity follows. When three
// lines are confirmed, the first two find another open line and skip updateBCSMP; the third finds
// none and calls it, so TK007 is posted once for the slip.
bool TxnBCSI17::updateOtherTables()
{
    // MP005 holds the document's quantity while all its lines are posted.
    return TBondedArrayTxnDM::updateOtherTables() && (!soleOpenLine() || updateBCSMP());
}

// Serves a slip whose lines are void or absent, for which updateOtherTables had no line to carry
// the master's step. With a live line the step has gone along with that line, and repeating it
// here would count TK007 twice.
bool TxnBCSI17::AfterDetailDone(bool xAllDone)
{
    TbaseTxnDM::AfterDetailDone(xAllDone);
    if (!xAllDone || hasLiveLines())
        return true;
    return ownStep([this] { return updateBCSMP(); });
}

// Reads QrySourceM alone, so it builds the same row whether it is called with a line or from
// AfterDetailDone. TK007 is passed as text, unlike the line quantities, which go as numbers.
bool TxnBCSI17::updateBCSMP()
{
    return arrayUpdate(*aUpdBCSMPObj,
        TUpdateBCSMP::Row { .database = Database1.defaultDatabase(),
            .mp001 = master(u"TK008"_s),
            .quantity = master(u"TK007"_s) });
}

// ===== transfer and return slips

TBondedTransferTxnDM::TBondedTransferTxnDM() = default;

// Both updaters get the detail query itself and not a prepared struct, so the columns they need
// must be in the SELECT of the engine's prepareDetailSQL. The ledger is left alone when the
// balances fail.
bool TBondedTransferTxnDM::updateOtherTables()
{
    return lineUpdate(*aUpdBCSMKObj, QrySourceD) && lineUpdate(*aUpdBCSLDObj, QrySourceD);
}

TxnBCSI15::TxnBCSI15()
{
    FTxnCode = u"TXNBCSI15"_s;
    setTableRoles({ .master = u"BCSTG"_s,
        .masterType = u"TG002"_s,
        .masterCode = u"TG003"_s,
        .masterStatus = u"TG011"_s,
        .masterTransDate = u"TG009"_s,
        .masterSlipDate = u"TG004"_s,
        .masterTransUser = u"TG012"_s,
        .detail = u"BCSTH"_s,
        .detailType = u"TH002"_s,
        .detailCode = u"TH003"_s,
        .detailSeq = u"TH004"_s,
        .detailStatus = u"TH012"_s });
    aUpdBCSMKObj = std::make_unique<TUpdateBCSMK>(FTxnCode, Database1);
    aUpdBCSLDObj = std::make_unique<TUpdateBCSLD>(FTxnCode, Database1);
}

// Asks for exact actions: "A" gets the stock check, "B" the look at returned or closed lines, and
// another action gets neither.
void TxnBCSI15::CheckPayStatus()
{
    TbaseTxnDM::CheckPayStatus();
    if (!checkBondedPeriod())
        return;
    if (FAction == u"A"_s) {
        refuseShortage({ u"BCSTH"_s, u"TH"_s, u"TH005"_s, u"TH006"_s, u"TH008"_s });
    } else if (FAction == u"B"_s) {
        // A confirmed line blocks as soon as TH011 is "Y" or TH010 differs from 0, so a TH010 of 2
        // on a line of 10 is enough. Return slips update these same transfer lines through
        // TxnBCSI16, and un-confirming the transfer would leave them without a basis.
        if (openOn(Query1,
                { u"select TH002 from $$BCSTH BCSTH WHERE TH002=:TH002 AND TH003=:TH003 AND TH012='Y' AND (TH011='Y' OR TH010<>0) "_s },
                { { u"TH002"_s, master(u"TG002"_s) }, { u"TH003"_s, master(u"TG003"_s) } }))
            refuse(u"此單據已自動結案或已有歸還量，不可取消確認"_s, QVariant(), u"100543"_s);
        Query1.close();
    }
}

void TxnBCSI15::prepareDetailSQL()
{
    setDetailSQL(
        { u" select BCSTH.*,MQ010,MQ013,MQ012,MQ014,MC006 from $$BCSTH BCSTH "_s,
            u" LEFT JOIN $$BCSMC BCSMC ON MC001=TH005 "_s, u" LEFT JOIN $$CMSMQ CMSMQ ON MQ001=TH002 "_s,
            u" where TH002=:TH002 and TH003=:TH003 and TH012=:TH012 "_s, u" order by TH004"_s },
        u"TH012"_s, false);
}

// The class does not override CheckPayStatus, so of the bonded checks a return slip gets the
// period check and no stock check.
TxnBCSI16::TxnBCSI16()
{
    FTxnCode = u"TXNBCSI16"_s;
    setTableRoles({ .master = u"BCSTI"_s,
        .masterType = u"TI002"_s,
        .masterCode = u"TI003"_s,
        .masterStatus = u"TI011"_s,
        .masterTransDate = u"TI009"_s,
        .masterSlipDate = u"TI004"_s,
        .masterTransUser = u"TI012"_s,
        .detail = u"BCSTJ"_s,
        .detailType = u"TJ002"_s,
        .detailCode = u"TJ003"_s,
        .detailSeq = u"TJ004"_s,
        .detailStatus = u"TJ012"_s });
    aUpdBCSMKObj = std::make_unique<TUpdateBCSMK>(FTxnCode, Database1);
    aUpdBCSLDObj = std::make_unique<TUpdateBCSLD>(FTxnCode, Database1);
    aUpdBCSTHObj = std::make_unique<TUpdateBCSTH>(FTxnCode, Database1);
}

// The row carries neither MQ010 nor MQ014, which the query of TxnBCSI15 has. An updater change
// that starts to read them for returns needs them added here.
void TxnBCSI16::prepareDetailSQL()
{
    setDetailSQL(
        { u" select BCSTJ.* ,MQ013,MQ012,MC006 from $$BCSTJ BCSTJ"_s,
            u" LEFT JOIN $$BCSMC BCSMC ON MC001=TJ005 "_s, u" LEFT JOIN $$CMSMQ CMSMQ ON MQ001=TJ002 "_s,
            u" where TJ002=:TJ002 and TJ003=:TJ003 and TJ012=:TJ012 "_s, u" order by TJ004"_s },
        u"TJ012"_s, false);
}

// The transfer line comes last, so it is not touched when a balance or ledger update fails.
bool TxnBCSI16::updateOtherTables()
{
    return TBondedTransferTxnDM::updateOtherTables() && lineUpdate(*aUpdBCSTHObj, QrySourceD);
}

// ===== receipt slips against an issue slip

TxnBCSI18::TxnBCSI18()
{
    FTxnCode = u"TXNBCSI18"_s;
    setTableRoles({ .master = u"BCSTM"_s,
        .masterType = u"TM002"_s,
        .masterCode = u"TM003"_s,
        .masterStatus = u"TM011"_s,
        .masterTransDate = u"TM010"_s,
        .masterSlipDate = u"TM004"_s,
        .masterTransUser = u"TM012"_s,
        .detail = u"BCSTN"_s,
        .detailType = u"TN002"_s,
        .detailCode = u"TN003"_s,
        .detailSeq = u"TN004"_s,
        .detailStatus = u"TN013"_s });
    aUpdBCSMCObj = std::make_unique<TUpdateBCSMC>(FTxnCode, Database1);
    aUpdBCSMKObj = std::make_unique<TUpdateBCSMK>(FTxnCode, Database1);
    aUpdBCSLDObj = std::make_unique<TUpdateBCSLD>(FTxnCode, Database1);
    aUpdBCSTLObj = std::make_unique<TUpdateBCSTL>(FTxnCode, Database1);
    aUpdBCSTKObj = std::make_unique<TUpdateBCSTK>(FTxnCode, Database1);
}

void TxnBCSI18::CheckPayStatus()
{
    TbaseTxnDM::CheckPayStatus();
    if (!checkBondedPeriod())
        return;
    // Cleared first, so that a type without a CMSMQ row leaves 0 and empty flags and not the
    // values of an earlier check.
    FMQ010 = 0;
    FMQ012.clear();
    FMQ013.clear();
    FMQ014.clear();
    if (openOn(Query1, { u" select MQ010,MQ013,MQ012,MQ014 from $$CMSMQ CMSMQ  WHERE MQ001=:MQ001 "_s },
            { { u"MQ001"_s, master(u"TM002"_s) } })) {
        FMQ010 = Query1.fieldByName(u"MQ010"_s).asInteger();
        FMQ013 = lineUpdaters::text(Query1, u"MQ013"_s);
        FMQ012 = lineUpdaters::text(Query1, u"MQ012"_s);
        FMQ014 = lineUpdaters::text(Query1, u"MQ014"_s);
    }
    Query1.close();
}

// MC006 is the one joined column. The MQ values come from the members that CheckPayStatus fills,
// so that method has to run before a line is posted.
void TxnBCSI18::prepareDetailSQL()
{
    setDetailSQL(
        { u" select BCSTN.* ,MC006 from $$BCSTN BCSTN "_s, u" LEFT JOIN $$BCSMC BCSMC ON MC001=TN005 "_s,
            u" where TN002=:TN002 and TN003=:TN003 and TN013=:TN013 "_s, u" order by TN004"_s },
        u"TN013"_s, false);
}

// Fixes the balance direction at "1"; FMQ010 goes to the ledger rows instead.
TUpdateBCSMK::BalanceRow TxnBCSI18::addedBalance(
    const QString &xSkip, const QString &xItem, const QString &xWarehouse, double xQuantity) const
{
    return { .database = Database1.defaultDatabase(),
        .skip = xSkip,
        .direction = u"1"_s,
        .receiptDateFlag = FMQ012,
        .issueDateFlag = FMQ013,
        .movementDateFlag = FMQ014,
        .item = xItem,
        .warehouse = xWarehouse,
        .quantity = xQuantity };
}

bool TxnBCSI18::updateOtherTables()
{
    // Every balance adds; the ledger rows carry the slip type's direction.
    const QString db = Database1.defaultDatabase();
    const QString mc006 = line(u"MC006"_s), item = line(u"TN005"_s);
    // TN011 goes into warehouse TN006 and TN010 into TN012. With TN011 at 8 and TN010 at 2, the
    // item's quantity and TN006 are given 8, TN012 is given 2, and the ledger gets kind "15" with
    // 8 and kind "16" with 2. The 2 does not enter the item's quantity.
    const double first = lineNumber(u"TN011"_s), second = lineNumber(u"TN010"_s);
    // The line's ledger row of kind xKind in xWarehouse.
    const auto ledgerRow = [&](const QString &xKind, const QString &xWarehouse, double xQuantity) {
        return TUpdateBCSLD::LedgerRow { .database = db,
            .skip = mc006,
            .ld003 = FMQ010,
            .ld005 = line(u"TN002"_s),
            .ld006 = line(u"TN003"_s),
            .ld007 = line(u"TN004"_s),
            .ld004 = xKind,
            .ld001 = item,
            .ld008 = xWarehouse,
            .ld009 = line(u"TN015"_s),
            .ld010 = xQuantity };
    };
    // postMaster closes the chain, so the master's item moves together with the line that
    // completes the slip, and just after that line's own updates have succeeded.
    return arrayUpdate(*aUpdBCSMCObj,
               TUpdateBCSMC::BalanceRow {
                   .database = db, .skip = mc006, .direction = u"1"_s, .item = item, .quantity = first })
        && arrayUpdate(*aUpdBCSMKObj, addedBalance(mc006, item, line(u"TN006"_s), first))
        && arrayUpdate(*aUpdBCSMKObj, addedBalance(mc006, item, line(u"TN012"_s), second))
        && callUpdater(*aUpdBCSTLObj, QrySourceD,
            TUpdateBCSTL::ReceiptSlip {
                .date = confirmDate, .issueType = master(u"TM006"_s), .issueCode = master(u"TM007"_s) })
        && arrayUpdate(*aUpdBCSLDObj, ledgerRow(u"15"_s, line(u"TN006"_s), first))
        && arrayUpdate(*aUpdBCSLDObj, ledgerRow(u"16"_s, line(u"TN012"_s), second))
        // The master level is held while all the lines are posted.
        && (!soleOpenLine() || postMaster());
}

// Calls postMaster when the run is finished and the slip has no line other than void ones;
// otherwise the last link in updateOtherTables takes care of it. The two places must stay
// exclusive, or the master's quantity would be posted twice.
bool TxnBCSI18::AfterDetailDone(bool xAllDone)
{
    TbaseTxnDM::AfterDetailDone(xAllDone);
    if (!xAllDone || hasLiveLines())
        return true;
    return ownStep([this] { return postMaster(); });
}

bool TxnBCSI18::postMaster()
{
    // The master has an item of its own in TM008, so its MC006 is read here and not taken from a
    // line. An item without a BCSMC row gives an empty flag.
    FMC006 = openOn(Query1, { u" select MC006 from $$BCSMC BCSMC  WHERE MC001=:MC001 "_s },
                 { { u"MC001"_s, master(u"TM008"_s) } })
        ? lineUpdaters::text(Query1, u"MC006"_s)
        : QString();
    Query1.close();
    const QString db = Database1.defaultDatabase();
    const QString item = master(u"TM008"_s), warehouse = master(u"TM013"_s);
    const double quantity = QrySourceM.fieldByName(u"TM009"_s).asFloat();
    // Follows the order used for a line: item quantity, warehouse balance, ledger, then the issue
    // slip. The master has no line number, so ld007 is "0000". The last call passes QrySourceM
    // where line updates pass QrySourceD.
    return arrayUpdate(*aUpdBCSMCObj,
               TUpdateBCSMC::BalanceRow {
                   .database = db, .skip = FMC006, .direction = u"1"_s, .item = item, .quantity = quantity })
        && arrayUpdate(*aUpdBCSMKObj, addedBalance(FMC006, item, warehouse, quantity))
        && arrayUpdate(*aUpdBCSLDObj,
            TUpdateBCSLD::LedgerRow { .database = db,
                .skip = FMC006,
                .ld003 = FMQ010,
                .ld005 = master(u"TM002"_s),
                .ld006 = master(u"TM003"_s),
                .ld007 = u"0000"_s,
                .ld004 = u"30"_s,
                .ld001 = item,
                .ld008 = warehouse,
                .ld009 = master(u"TM017"_s),
                .ld010 = quantity })
        && lineUpdate(*aUpdBCSTKObj, QrySourceM);
}

// ===== reference slips

TxnBCSI12::TxnBCSI12()
{
    // No balance or ledger updater is built, because a reference slip updates the slips it names
    // and posts no quantity rows itself.
    FTxnCode = u"TXNBCSI12"_s;
    setTableRoles({ .master = u"BCSTE"_s,
        .masterType = u"TE001"_s,
        .masterCode = u"TE002"_s,
        .masterStatus = u"TE014"_s,
        .masterTransDate = u"TE003"_s,
        .masterSlipDate = u"TE015"_s,
        .masterTransUser = u"TE016"_s,
        .detail = u"BCSTF"_s,
        .detailType = u"TF001"_s,
        .detailCode = u"TF002"_s,
        .detailSeq = u"TF003"_s,
        .detailStatus = u"TF011"_s });
    aUpdBCSTAObj = std::make_unique<TUpdateBCSTA>(FTxnCode, Database1);
    aUpdBCSTHObj = std::make_unique<TUpdateBCSTH>(FTxnCode, Database1);
    aUpdBCSTLObj = std::make_unique<TUpdateBCSTL>(FTxnCode, Database1);
}

void TxnBCSI12::prepareDetailSQL()
{
    // Through the company prefix, as the other bonded engines read.
    setDetailSQL({ u"select * from $$BCSTF BCSTF "_s,
                     u" where TF001=:TF001 and TF002=:TF002 and TF011=:TF011 "_s, u" order by TF003"_s },
        u"TF011"_s, false);
}

bool TxnBCSI12::updateOtherTables()
{
    // The kind belongs to the line, so one reference slip may name transfers, issues and stock
    // slips together. The last return has no test: a new kind needs a branch before it, or it
    // would be handled as a stock slip.
    const QString kind = line(u"TF004"_s);
    if (kind == u"01"_s)
        return lineUpdate(*aUpdBCSTHObj, QrySourceD);
    if (kind == u"13"_s)
        return lineUpdate(*aUpdBCSTLObj, QrySourceD);
    return lineUpdate(*aUpdBCSTAObj, QrySourceD);
}
