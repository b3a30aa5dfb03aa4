/*
 * Posts deliveries: it checks the slip, works out stock, cost, price and order quantities for each
 * line, updates the tables that depend on them, and writes the closing bill with the slip's final
 * status. The prepare methods only compute and leave their results in members, and the update
 * methods only pass those members on, so prepareLine must succeed for a line before
 * updateOtherTables runs on it. The bill keeps apart from this: WithMasterStatus resets the bill
 * members, collects them again from the lines and calls makeBill, and AfterMasterDone confirms the
 * bill once the status stands.
 */
#include "posting/engines/TxnCOPI08.h"

#include "core/DateArith.h"
#include "core/Global.h"
#include "core/NumberUtils.h"
#include "platform/Errors.h"
#include "platform/FormatText.h"
#include "platform/NumberText.h"
#include "platform/TrimText.h"
#include "posting/framework/ConfirmM.h"
#include "posting/framework/LineUpdaterSupport.h"
#include "posting/framework/StockChecks.h"

using namespace Qt::StringLiterals;

namespace {

// The line columns its ledger, batch and movement rows name.
const TStockTxnDM::RowColumns kCOPI08RowColumns { .type = u"TH001"_s,
    .code = u"TH002"_s,
    .seq = u"TH003"_s,
    .item = u"TH004"_s,
    .name = u"TH005"_s,
    .spec = u"TH006"_s,
    .warehouse = u"TH007"_s,
    .lot = u"TH017"_s };

// The factory creates the engine for its code from the start of the program on.
const bool TxnCOPI08Registered = [] {
    RegisterTxnEngine<TxnCOPI08>(u"TXNCOPI08"_s);
    return true;
}();

// The columns go by position: table, type, number, item, warehouse, lot, unit, then the two
// quantities that are added up and the two pack counts. They must name the same columns as
// kCOPI08RowColumns, or the shortage check would look at other stock than the lines move.
const stockChecks::Lines kSlipLines { u"COPTH"_s, u"TH001"_s, u"TH002"_s, u"TH004"_s, u"TH007"_s, u"TH017"_s,
    u"TH009"_s, { u"TH008"_s, u"TH024"_s }, { u"TH039"_s, u"TH040"_s } };

// The decimals of a currency column: its text as an integer, 0 when it is none.
int digitsOf(const QString &xText)
{
    return plat::strToIntDef(plat::trim(xText), 0);
}

} // namespace

TxnCOPI08::TxnCOPI08()
{
    FTxnCode = u"TXNCOPI08"_s;
    setTableRoles({ .master = u"COPTG"_s,
        .masterType = u"TG001"_s,
        .masterCode = u"TG002"_s,
        .masterStatus = u"TG023"_s,
        .masterTransDate = u"TG003"_s,
        .masterSlipDate = u"TG042"_s,
        .masterTransUser = u"TG043"_s,
        .detail = u"COPTH"_s,
        .detailType = u"TH001"_s,
        .detailCode = u"TH002"_s,
        .detailSeq = u"TH003"_s,
        .detailStatus = u"TH020"_s });
    // Makes the updaters for INVMB, INVMC, INVLA, INVME and INVMF, which the stock methods below
    // dereference. The lines after it make only those special to deliveries.
    createStockUpdaters();
    aUpdCOPMAObj = std::make_unique<TUpdateCOPMA>(FTxnCode, Database1);
    aUpdCOPMBObj = std::make_unique<TUpdateCOPMB>(FTxnCode, Database1);
    aUpdCOPTDObj = std::make_unique<TUpdateCOPTD>(FTxnCode, Database1);
    aUpdACRTAObj = std::make_unique<TUpdateACRTA>(FTxnCode, Database1);
    aUpdCOPTHObj = std::make_unique<TUpdateCOPTH>(FTxnCode, Database1);
    aUpdINVTGObj = std::make_unique<TUpdateINVTG>(FTxnCode, Database1);
    aUpdCOPMGObj = std::make_unique<TUpdateCOPMG>(FTxnCode, Database1);
    aUpdCOPTLObj = std::make_unique<TUpdateCOPTL>(FTxnCode, Database1);
    aUpdTAXMBObj = std::make_unique<TUpdateTAXMB>(FTxnCode, Database1);
}

// The updaters go before the run's connection.
TxnCOPI08::~TxnCOPI08() = default;

// ----- helpers

// ----- the slip

void TxnCOPI08::prepareDetailSQL()
{
    DefaultDate();
    QrySourceD.close();
    // CMSMQ and COPMA are each joined twice. A is the slip's own type and B the bill type it names
    // in MQ021, so the MQ015 that prepareBillLine reads is the bill type's. C is the customer and
    // D the customer that C names in MA065. The two MA043 columns get aliases to keep them apart.
    // Lines with TH026 'Y' are left out unless the slip has TG034 'Y'.
    QrySourceD.setSQL(QStringList { u"select COPTH.*,COPTG.*, "_s,
        u" C.MA001,C.MA002,C.MA022,C.MA044,C.MA045,C.MA066,C.MA065, "_s,
        u" D.MA003,D.MA010,D.MA044,D.MA045, "_s,
        u" MC004,A.MQ010,A.MQ008,A.MQ007,A.MQ017,A.MQ023,A.MQ018,A.MQ020,A.MQ021,B.MQ015 "_s,
        u" ,C.MA043 MA043A,D.MA043 MA043B "_s, u" from $$COPTH COPTH "_s,
        u" inner join $$COPTG COPTG on TG001=TH001 and TG002=TH002 "_s,
        u" left join $$CMSMQ A on A.MQ001=TH001 "_s, u" left join $$CMSMQ B on B.MQ001=A.MQ021 "_s,
        u" left join $$CMSMC on MC001=TH007 "_s, u" left join $$COPMA C on C.MA001=TG004 "_s,
        u" left join $$COPMA D on D.MA001=C.MA065 "_s,
        u"where TH020=:TH020 and TH001=:TH001 and TH002=:TH002 and (TH026<>'Y' OR TG034='Y') "_s,
        u"order by TH003"_s }
                          .join(u"\r\n"_s));
    QrySourceD.paramByName(u"TH020"_s).setAsString(TargetConfirmStatus);
    // Must name the same parameter as the binding above and the statement's text.
    FDetailStatusParam = u"TH020"_s;
}

void TxnCOPI08::CheckPayStatus()
{
    TbaseTxnDM::CheckPayStatus();
    // The bill comes from this slip's own lines only: a slip without one gets none.
    clearBillSettings();
    FACRTASeqNo.clear();
    FTA020.clear();
    FTA021.clear();
    const QString sys024 = GetSystemValue(u"Sys024"_s);
    // The mode steers more than the shortage check: with "2", prepareLine, prepareStock and
    // costOfDelivery convert quantities through the QtyDToS counter.
    FMode = stockChecks::checkMode(sys024);
    // The result is not needed here, since a refusal has already been recorded by the check that
    // made it.
    checkSlip();
    // The checks return from many places with a result still open. Closing both queries here
    // covers all those ways out.
    Query1.close();
    Query2.close();
}

bool TxnCOPI08::checkSlip()
{
    // Stock moves in both directions, so the date rule holds for a confirm and an un-confirm alike
    // and comes before either.
    if (!checkStockDate(u"銷貨日期需大於等於庫存現行年月及大於帳務凍結日期!"_s, u"銷貨日期"_s))
        return false;
    if (FAction == u"A"_s)
        return checkConfirm();
    if (FAction == u"B"_s)
        return checkUnconfirm();
    return true;
}

bool TxnCOPI08::creditExceeded()
{
    const auto master = [this](const QString &xColumn) { return QrySourceM.fieldByName(xColumn).asString(); };
    // A failing check lets the slip pass.
    try {
        // COPMH has no join condition, so its settings are taken from the first row returned, and
        // the check relies on that table holding one row.
        if (!openOn(Query1,
                { u"select MA032,MH002,MH006,MA089,MA093 from $$COPMA,$$COPMH WHERE MA001=:MA001 "_s },
                { { u"MA001"_s, master(u"TG004"_s) } }))
            return false;
        const QString ma032 = Query1.fieldByName(u"MA032"_s).asString();
        // "Y" follows the common settings in COPMH and "y" the customer's own in COPMA, so the
        // case of the letter matters. Only the value "3" leads to a check of deliveries.
        // Everything else passes.
        if (!((ma032 == u"Y"_s && Query1.fieldByName(u"MH002"_s).asString() == u"3"_s)
                || (ma032 == u"y"_s && Query1.fieldByName(u"MA089"_s).asString() == u"3"_s)))
            return false;
        const double added = ma032 == u"Y"_s ? Query1.fieldByName(u"MH006"_s).asFloat()
                                             : Query1.fieldByName(u"MA093"_s).asFloat();
        Query1.close();
        QVariantList credit;
        try {
            // The counter gets the slip's type and number as well as the customer. Its failure is
            // caught here, apart from the outer handler, and lets the slip pass too.
            credit = GetCounter(
                u"CreditCtrl"_s, QVariantList { master(u"TG004"_s), master(u"TG001"_s), master(u"TG002"_s) })
                         .toList();
        } catch (const std::exception &) {
            writeLog(u" Call Counter error: CreditCtrl ! "_s);
            return false;
        }
        // Places 7 and 8 of the counter's list are the balance and the amount used. A list that is
        // too short yields 0 for a missing place and does not raise an error.
        const double balance = credit.value(7).toDouble();
        const double amount = credit.value(8).toDouble() + added;
        // Only an amount above the balance refuses. With 900 from the counter, 200 added and a
        // balance of 1000, 1100 is refused. With 100 added the two are equal and the slip passes.
        if (CompareFloat(amount, balance) != 1)
            return false;
        const QString amountText = lineUpdaters::amountText(amount),
                      balanceText = lineUpdaters::amountText(balance);
        refuse(plat::format(u"金額 %S 不可大於信用餘額 %S!"_s, { amountText, balanceText }),
            QVariantList { amountText, balanceText }, u"100166"_s);
        return true;
    } catch (const std::exception &e) {
        writeLog(u" CreditCtrl: "_s + plat::errorText(e));
        return false;
    }
}

bool TxnCOPI08::checkConfirm()
{
    const auto master = [this](const QString &xColumn) { return QrySourceM.fieldByName(xColumn).asString(); };
    const QString type = master(u"TG001"_s), code = master(u"TG002"_s);
    // The shortage check is first and covers all lines of the slip together. stockChecks::refuse
    // returns true when it has refused, and weighs the shortages by the mode.
    const stockChecks::Shortages shortages = stockChecks::find(*this, kSlipLines, type, code);
    if (stockChecks::refuse(*this, shortages, FMode))
        return false;
    // A slip with TG034 'Y' is not held against the credit.
    if (master(u"TG034"_s) != u"Y"_s && creditExceeded())
        return false;
    // The order of the conditions matters: Query1 may be read only after openOn has found the
    // type's row. The limit MQ037 belongs to the bill type and applies only where that type has
    // MQ036 'Y'. With a limit of 1000, TG045 950 and TG046 50 pass, while 951 and 50 are refused.
    if (GetSystemValue(u"sys026"_s) == u"2"_s
        && openOn(Query1,
            { u"select A.MQ020,B.MQ036,B.MQ037 from $$CMSMQ A LEFT JOIN $$CMSMQ B ON A.MQ021=B.MQ001 WHERE A.MQ001=:MQ001 "_s },
            { { u"MQ001"_s, type } })
        && Query1.fieldByName(u"MQ020"_s).asString() == u"Y"_s
        && Query1.fieldByName(u"MQ036"_s).asString() == u"Y"_s
        && CompareFloat(
               QrySourceM.fieldByName(u"TG045"_s).asFloat() + QrySourceM.fieldByName(u"TG046"_s).asFloat(),
               Query1.fieldByName(u"MQ037"_s).asFloat())
            == 1) {
        refuse(u"單頭本幣銷貨金額+本幣銷貨稅額不能大於結帳單別的發票限定金額"_s, QVariantList { QString() },
            u"200011"_s);
        return false;
    }
    // A slip without an invoice number has nothing to compare, and one installation, told by its
    // CustomID, is exempt. A voided bill still holds its number when TA019 is 'Y'.
    if (!master(u"TG014"_s).isEmpty() && !(Glb && Glb->CustomID == u"QELSO"_s)
        && openOn(Query1,
            { u" select TA001 from $$ACRTA WHERE TA015=:TA015  "_s,
                u" AND (TA025='Y' OR (TA025='V' AND TA019='Y')) "_s },
            { { u"TA015"_s, master(u"TG014"_s) } })) {
        refuse(u"發票號碼已被使用,請重新修改發票號碼!"_s, QVariant(), u"100566"_s);
        return false;
    }
    // A lot made up of asterisks stands for one that has yet to be entered. One such line holds
    // back the whole slip.
    if (openOn(Query1,
            { u" select TH001 from $$COPTH WHERE TH001=:TH001 AND TH002=:TH002 AND TH017='********************' "_s },
            { { u"TH001"_s, type }, { u"TH002"_s, code } })) {
        refuse(u"單身料號需做批號管理,請先補齊正確批號資料!"_s, QVariant(), u"100161"_s);
        return false;
    }
    return true;
}

bool TxnCOPI08::checkUnconfirm()
{
    const auto master = [this](const QString &xColumn) { return QrySourceM.fieldByName(xColumn).asString(); };
    const QString type = master(u"TG001"_s), code = master(u"TG002"_s);
    // A return that refers to the slip blocks in both styles. The ordering makes the return named
    // in the message the lowest one.
    if (openOn(Query1,
            { u"select TJ001,TJ002,TJ003 from $$COPTJ "_s,
                u"where TJ015=:TJ015 and TJ016=:TJ016 AND TJ021<>'V' "_s, u" ORDER BY TJ001,TJ002,TJ003 "_s },
            { { u"TJ015"_s, type }, { u"TJ016"_s, code } })) {
        const QString tj001 = Query1.fieldByName(u"TJ001"_s).asString();
        const QString tj002 = Query1.fieldByName(u"TJ002"_s).asString();
        const QString tj003 = Query1.fieldByName(u"TJ003"_s).asString();
        refuse(plat::format(u"此單據已有銷退單 :[ %S - %S - %S ]! 不可取消確認 !"_s, { tj001, tj002, tj003 }),
            QVariantList { QString(tj001 + u'-' + tj002 + u'-' + tj003) }, u"100519"_s);
        return false;
    }
    // The single-style forms check the rest themselves.
    if (FStyle == u"B"_s) {
        // TISTA keeps the slip as one key, type and number joined by a hyphen, so the value must
        // be built in the same form.
        if (GetSystemValue(u"sys026"_s) == u"2"_s && master(u"TG034"_s) == u"Y"_s
            && openOn(Query1, { u"select TA001 from $$TISTA "_s, u"where TA001=:TA001 "_s },
                { { u"TA001"_s, QString(type + u'-' + code) } })) {
            refuse(u"已拋轉發票底稿! 不可取消確認 !"_s, QVariantList { QString() }, u"200007"_s);
            return false;
        }
        if (master(u"TG036"_s) == u"Y"_s || master(u"TG037"_s) == u"Y"_s) {
            refuse(u"已執行過自動分錄,不可取消確認!"_s, QVariant(), u"100159"_s);
            return false;
        }
        // Only a bill line with TB004 '1' counts as a bill of this slip, and rows of voided bills
        // are passed over.
        if (master(u"TG034"_s) == u"N"_s
            && openOn(Query1,
                { u"select TB001,TB002,TB003 from $$ACRTB,$$ACRTA WHERE TA001=TB001 AND TA002=TB002 "_s,
                    u"   AND TA025<>'V' AND TB004='1' AND TB005=:TB005 AND TB006=:TB006 "_s },
                { { u"TB005"_s, type }, { u"TB006"_s, code } })) {
            const QString tb001 = Query1.fieldByName(u"TB001"_s).asString();
            const QString tb002 = Query1.fieldByName(u"TB002"_s).asString();
            const QString tb003 = Query1.fieldByName(u"TB003"_s).asString();
            refuse(plat::format(u"%s-%s 單身有已結帳資料[%s-%s-%s]!"_s, { type, code, tb001, tb002, tb003 }),
                QVariantList { tb001, tb002, tb003 }, u"100045"_s);
            return false;
        }
        // From here on the refusals do not return, so the later checks still run. Their outcome is
        // carried by FCanDo, which is returned at the end.
        if (!plat::trim(master(u"TG067"_s)).isEmpty())
            refuse(u"代送商不為空白不可取消確認或取消作廢!"_s, QVariant(), u"100600"_s);
        // Anything but "N" refuses, also an empty value, where the checks around it look for "Y".
        if (master(u"TG059"_s) != u"N"_s)
            refuse(u"此單據已有拋轉資料不可取消確認!"_s, QVariant(), u"100402"_s);
        if (master(u"TG056"_s) == u"Y"_s)
            refuse(u"此單據為發票更換作業所產生,不可取消確認!"_s, QVariant(), u"100414"_s);
    }
    if (openOn(Query2,
            { u" SELECT TO001,TO002 FROM $$COPTO WHERE TO005=:TO005 AND TO006=:TO006 AND TO017<>'V' "_s },
            { { u"TO005"_s, type }, { u"TO006"_s, code } }))
        refuse(u"此單據已有派車單:不可取消確認!"_s,
            QVariantList { QString(Query2.fieldByName(u"TO001"_s).asString() + u'-'
                + Query2.fieldByName(u"TO002"_s).asString()) },
            u"100609"_s);
    return FCanDo;
}

// An un-confirm does nothing here. For a confirm the tax updater's own result counts only if it
// did not report a missing invoice number, which shows in vMsg and not in the result.
bool TxnCOPI08::updateOtherTables2()
{
    if (FAction != u"A"_s)
        return true;
    const bool result = updateTAXMB();
    if (vMsg.toList().value(0).toString() == u"I+100015"_s) {
        // A slip that needs an e-invoice number and finds none is not confirmed.
        writeLog(u"發票號碼的截止編號=已用編號或不存在 !"_s);
        const auto master
            = [this](const QString &xColumn) { return QrySourceM.fieldByName(xColumn).asString(); };
        // The message names the slip and the first six characters of the confirm date, its year
        // and month. FSubResultDesc is filled first because FResultDesc takes it in as its third
        // part.
        FSubResultDesc = QVariantList { QString(
            master(u"TG001"_s) + u'-' + master(u"TG002"_s) + u' ' + confirmDate.left(6)) };
        FResultDesc = QVariantList { u"E"_s, u"100015"_s, FSubResultDesc };
        return false;
    }
    return result;
}

// ----- the lines

bool TxnCOPI08::prepareLine()
{
    // Cleared for each line: if it stayed set from the line before, updateOtherTables would write
    // stock rows for an item that keeps none.
    FMB001NotNull = false;
    const QString item = line(u"TH004"_s);
    // The goods leaving the stock are both quantities of the line together, TH008 and TH024. No
    // value means that the counter failed, and the line then ends with false, as it does for every
    // failed counter below.
    const std::optional<double> total = addQuantity(item, lineNumber(u"TH024"_s), lineNumber(u"TH008"_s));
    if (!total)
        return false;
    // The cost members are shared with the ledger and stock rows, so they start at 0 for a line
    // that is not costed.
    FQUANTY = FLA017 = FLA018 = FLA019 = FLA020 = FLA013 = FUNIT_COST = FCOST = 0;
    try {
        FQUANTY = stockChecks::toStockUnit(*this, Query2, item, *total, line(u"TH009"_s));
    } catch (const std::exception &) {
        writeLog(u" Call Counter error: UnitConvert ! "_s);
        return false;
    }
    QString mf005 = u"2"_s, mf006 = u"2"_s;
    try {
        // MF005 and MF006 give the decimals of unit cost and cost, and MF004, kept in FBit, those
        // of amounts. If the read raises an error all three become "2".
        openOn(Query2, { u"select MF003,MF004,MF005,MF006 from $$CMSMF WHERE MF001=:MF001"_s },
            { { u"MF001"_s, GetSystemValue(u"Sys003"_s) } });
        mf005 = Query2.fieldByName(u"MF005"_s).asString();
        mf006 = Query2.fieldByName(u"MF006"_s).asString();
        FBit = Query2.fieldByName(u"MF004"_s).asString();
        Query2.close();
    } catch (const std::exception &) {
        Query2.close();
        mf005 = mf006 = FBit = u"2"_s;
    }
    if (!prepareStock(mf005, mf006) || !prepareOrderLine())
        return false;

    const QString currency = line(u"TG011"_s);
    // Finds the newest price row of the customer for this item, unit and currency that is not
    // later than the confirm date. The descending order puts it first.
    if (openOn(Query2,
            { u"select MB013 from $$COPMB WHERE MB001=:TG004 and MB002=:TH004 and MB003=:TH009 and MB004=:TG011 and MB017<=:MB017 ORDER BY MB017 DESC"_s },
            { { u"TG004"_s, line(u"TG004"_s) }, { u"TH004"_s, item }, { u"TH009"_s, line(u"TH009"_s) },
                { u"TG011"_s, currency }, { u"MB017"_s, confirmDate } })) {
        // The slip's price is converted by the price row's MB013 against the slip's TG017, so that
        // it is comparable with the price already listed. Without a price row the line's price is
        // taken as it stands.
        const std::optional<double> price = counterNumber(u"ChangeTax"_s,
            { lineNumber(u"TH012"_s), Query2.fieldByName(u"MB013"_s).asString(), line(u"TG017"_s), currency,
                lineNumber(u"TG044"_s) },
            u"Call Counter error: ChangeTax ! "_s);
        if (!price)
            return false;
        FPRICE = *price;
    } else {
        FPRICE = lineNumber(u"TH012"_s);
    }

    // The price list gets TH008 alone, not the sum with TH024 that moves the stock.
    FSQUANTY_COP = lineNumber(u"TH008"_s);
    if (FMode == u"2"_s) {
        const std::optional<double> delivered = counterNumber(u"QtyDToS"_s,
            { item, lineNumber(u"TH008"_s), 0, line(u"TH009"_s), line(u"TH009"_s) },
            u" Call Counter error: QtyDToS ! "_s);
        if (!delivered)
            return false;
        FSQUANTY_COP = *delivered;
    }

    prepareBillLine();
    FTA048 = u"N"_s;
    return prepareLending();
}

void TxnCOPI08::prepareBillLine()
{
    // One bill line for any line of the slip is enough to treat it as billed. The bill's type
    // settings are then not taken, and makeBill asks for no new number.
    if (openOn(Query2, { u"select * from $$ACRTB WHERE TB005=:TH001 and TB006=:TH002 AND TB012<>'V' "_s },
            { { u"TH001"_s, line(u"TH001"_s) }, { u"TH002"_s, line(u"TH002"_s) } })) {
        FIsNotNull = true;
    } else {
        FIsNotNull = false;
        FMQ020 = line(u"MQ020"_s);
        FMQ021 = line(u"MQ021"_s);
        FMQ015 = line(u"MQ015"_s);
        FTA020 = FTA021 = confirmDate;
    }
    Query2.close();
}

bool TxnCOPI08::prepareStock(const QString &xMF005, const QString &xMF006)
{
    FMB064 = 0;
    const QString item = line(u"TH004"_s);
    // An item without a row, or with MB019 other than 'Y', keeps no stock. That is not an error:
    // true lets the line go on to the order, the customer and the other updaters, and
    // FMB001NotNull stays false so that the stock ones are left out.
    if (!openOn(Query1, { u"select * from $$INVMB WHERE MB001=:MB001"_s }, { { u"MB001"_s, item } })
        || Query1.fieldByName(u"MB019"_s).asString() != u"Y"_s)
        return true;
    FMB001NotNull = true;
    FMB064 = Query1.fieldByName(u"MB064"_s).asFloat();
    const int unitDigits = digitsOf(xMF005), costDigits = digitsOf(xMF006);
    // A confirm takes goods out and an un-confirm brings them back. With 100 in stock and a line
    // of 12, a confirm gives 88 and the un-confirm 100 again. prepareOrderLine uses the opposite
    // sign.
    const double s = FAction == u"A"_s ? -1 : 1;
    double quantity = FQUANTY;
    if (FMode == u"2"_s) {
        const std::optional<double> q = counterNumber(u"QtyDToS"_s,
            { item, FQUANTY, 0, line(u"TH009"_s), line(u"TH009"_s) }, u" Call Counter error: QtyDToS ! "_s);
        if (!q)
            return false;
        // The converted quantity serves the costing only. The stock balances below go on using
        // FQUANTY.
        quantity = *q;
    }
    const QString mb022 = Query1.fieldByName(u"MB022"_s).asString();
    const int mb023 = Query1.fieldByName(u"MB023"_s).asInteger();
    const int mb024 = Query1.fieldByName(u"MB024"_s).asInteger();
    if (FAction == u"B"_s) {
        // Back by the cost the confirm recorded.
        costFromLedger(line(u"TH001"_s), line(u"TH002"_s), line(u"TH003"_s), unitDigits);
        // costOfDelivery sets FCOST itself. On this path it has to be set here, as updateINVMB and
        // updateINVMC take their amount from it.
        FCOST = FLA013;
    } else {
        if (!costOfDelivery(Query1, quantity, unitDigits, costDigits))
            return false;
    }
    const std::optional<double> total = addQuantity(item, FMB064, s * FQUANTY);
    if (!total)
        return false;
    // The item's whole stock after the move, while FMB064 keeps the value that was read.
    // updateINVMB passes both.
    FAQUANTY = *total;
    if (openOn(Query2, { u"select MC007 from $$INVMC WHERE MC001=:TH004 and MC002=:TH007 "_s },
            { { u"TH004"_s, item }, { u"TH007"_s, line(u"TH007"_s) } })) {
        // The balance as read is kept beside the new one, since the warehouse updater is given
        // both.
        FMC007_Old = Query2.fieldByName(u"MC007"_s).asFloat();
        const std::optional<double> balance = addQuantity(item, FMC007_Old, s * FQUANTY);
        if (!balance)
            return false;
        FMC007 = *balance;
    } else {
        FMC007_Old = 0;
        // A warehouse that has never held the item starts from 0, so confirming 12 gives a balance
        // of -12.
        FMC007 = s * FQUANTY;
    }
    FMB022_Y = false;
    if (mb022 != u"N"_s) {
        FMB022_Y = true;
        // The two batch dates are counted in days from the confirm date, by the item's MB023 and
        // MB024. Only items whose MB022 is not "N" get them, and FMB022_Y lets the batch updaters
        // run.
        FMF011 = YmdAdd(confirmDate, u"D"_s, mb023);
        FMF012 = YmdAdd(confirmDate, u"D"_s, mb024);
    }
    return true;
}

// The cost of the goods a confirm takes out; xItem on the item's row. False
// when a counter failed (the line is skipped).
bool TxnCOPI08::costOfDelivery(plat::db::Query &xItem, double xQuantity, int xUnitDigits, int xCostDigits)
{
    const auto item = [&xItem](const char16_t *xColumn) {
        return xItem.fieldByName(QString::fromUtf16(xColumn)).asFloat();
    };
    const double parts[] = { item(u"MB057"), item(u"MB058"), item(u"MB059"), item(u"MB060") };
    // The two arrays run in step: the i-th item cost belongs to the i-th ledger member. Reordering
    // one alone would book costs under the wrong part.
    double *costs[] = { &FLA017, &FLA018, &FLA019, &FLA020 };
    if (GetSystemValue(u"Sys014"_s) == u"1"_s) {
        FLA013 = 0;
        for (int i = 0; i < 4; ++i) {
            *costs[i] = RoundDec(xCostDigits, xQuantity * parts[i]);
            FLA013 += *costs[i];
        }
        FUNIT_COST = xQuantity != 0 ? RoundDec(xUnitDigits, FLA013 / xQuantity) : 0;
    } else {
        FLA018 = FLA019 = FLA020 = 0;
        // The stock that divides the value must be in the same terms as the quantity. In mode "2"
        // it is therefore converted as well, by the item's own unit MB004.
        double stock = FMB064;
        if (FMode == u"2"_s) {
            const QString unit = xItem.fieldByName(u"MB004"_s).asString();
            const std::optional<double> converted = counterNumber(u"QtyDToS"_s,
                { line(u"TH004"_s), FMB064, 0, unit, unit }, u" Call Counter error: QtyDToS ! "_s);
            if (!converted)
                return false;
            stock = *converted;
        }
        // The average cost is the stock value over the stock: 500 over 100 gives 5. An empty stock
        // gives 0, which leads on to the sum of the item's four costs and then to MB050.
        FUNIT_COST = stock != 0 ? item(u"MB065") / stock : 0;
        if (FUNIT_COST == 0) {
            FUNIT_COST = parts[0] + parts[1] + parts[2] + parts[3];
            if (FUNIT_COST == 0)
                FUNIT_COST = item(u"MB050");
        }
        // The latest month with a cost; a failing read leaves the cost as it is.
        try {
            // A month with a cost takes the place of whatever was found above, and it alone
            // supplies the split into four parts. Months with LB010 at 0 are passed over.
            if (openOn(Query2,
                    { u" SELECT LB001,LB002,LB010,LB011,LB012,LB013,LB014 "_s,
                        u" FROM $$INVLB where LB001=:LB001 AND LB010<>0 ORDER BY LB002 DESC "_s },
                    { { u"LB001"_s, line(u"TH004"_s) } })) {
                FLA017 = Query2.fieldByName(u"LB011"_s).asFloat();
                FLA018 = Query2.fieldByName(u"LB012"_s).asFloat();
                FLA019 = Query2.fieldByName(u"LB013"_s).asFloat();
                FLA020 = Query2.fieldByName(u"LB014"_s).asFloat();
                FUNIT_COST = Query2.fieldByName(u"LB010"_s).asFloat();
            }
        } catch (const std::exception &) {
        }
        Query2.close();
        if (CompareFloat(FUNIT_COST, 0) == 0)
            for (int i = 0; i < 4; ++i)
                *costs[i] = parts[i];
        // Up to here the four members hold costs per unit, and this loop turns them into amounts.
        // For 10 pieces with month costs 3, 1, 0.5 and 0 they become 30, 10, 5 and 0, so FLA013 is
        // 45.
        FLA013 = 0;
        for (double *cost : costs) {
            *cost = RoundDec(xCostDigits, *cost * xQuantity);
            FLA013 += *cost;
        }
        // A total built from the parts sets the unit cost, 45 over 10 being 4.5. With no split the
        // parts add up to 0 and the total comes from the unit cost: 5 for 10 pieces gives 50.
        if (CompareFloat(FLA013, 0) != 0)
            FUNIT_COST = CompareFloat(xQuantity, 0) != 0 ? FLA013 / xQuantity : 0;
        else
            FLA013 = RoundDec(xUnitDigits, FUNIT_COST * xQuantity);
        FUNIT_COST = RoundDec(xUnitDigits, FUNIT_COST);
    }
    FCOST = FLA013;
    // A warehouse with MC004 "2" carries no value. The costs are cleared last, so that neither way
    // of costing leaves any behind, while the quantity still moves.
    if (line(u"MC004"_s) == u"2"_s)
        FLA017 = FLA018 = FLA019 = FLA020 = FLA013 = FUNIT_COST = FCOST = 0;
    return true;
}

bool TxnCOPI08::prepareOrderLine()
{
    // Emptied first, so that a line without an order line does not carry the flag of the line
    // before. Such a line is valid, hence the true below.
    FTDFlag = QVariant();
    if (!openOn(Query2,
            { u"select TD009,TD010,TD025,FLAG from $$COPTD WHERE TD001=:TH014 and TD002=:TH015 and TD003=:TH016 "_s },
            { { u"TH014"_s, line(u"TH014"_s) }, { u"TH015"_s, line(u"TH015"_s) },
                { u"TH016"_s, line(u"TH016"_s) } }))
        return true;
    const double o = FAction == u"A"_s ? 1 : -1;
    const QString item = line(u"TH004"_s), unit = line(u"TH009"_s);
    const QString orderUnit = Query2.fieldByName(u"TD010"_s).asString();
    const double td009 = Query2.fieldByName(u"TD009"_s).asFloat();
    const double td025 = Query2.fieldByName(u"TD025"_s).asFloat();
    FTDFlag = Query2.fieldByName(u"FLAG"_s).asInteger();
    // The order counts in its own unit. If 2 of the slip's unit are 24 of the order's, a confirm
    // takes TD009 from 100 to 124 and an un-confirm takes it back to 100.
    const std::optional<double> delivered = counterNumber(u"UnitConvert"_s,
        { item, lineNumber(u"TH008"_s), unit, orderUnit }, u"Call Counter error: UnitConvert ! "_s);
    if (!delivered)
        return false;
    double free = 0;
    // TH024 counts towards the order only when TH031 is "1". Otherwise TD025 is written back with
    // the value that was read.
    if (line(u"TH031"_s) == u"1"_s) {
        const std::optional<double> converted = counterNumber(u"UnitConvert"_s,
            { item, lineNumber(u"TH024"_s), unit, orderUnit }, u"Call Counter error: UnitConvert ! "_s);
        if (!converted)
            return false;
        free = *converted;
    }
    const std::optional<double> newDelivered = addQuantity(item, td009, o * *delivered);
    if (!newDelivered)
        return false;
    const std::optional<double> newFree = addQuantity(item, td025, o * free);
    if (!newFree)
        return false;
    // Both members are set only after both sums have succeeded, so a failed counter never leaves
    // one new and one old value.
    FTD009 = *newDelivered;
    FTD025 = *newFree;
    return true;
}

bool TxnCOPI08::prepareLending()
{
    // The line's lending is found by the keys TH032 to TH034 and settled with both quantities
    // together, as they leave the stock. The sign is that of the order line: a confirm adds,
    // anything else takes back.
    const std::optional<Lending> lending
        = settleLending({ line(u"TH032"_s), line(u"TH033"_s), line(u"TH034"_s) }, line(u"TH004"_s),
            lineNumber(u"TH008"_s) + lineNumber(u"TH024"_s), line(u"TH009"_s), FAction == u"A"_s ? 1 : -1, 0);
    if (!lending)
        return false;
    FTG020 = lending->settled;
    FTG009 = lending->total;
    FTGFlag = lending->flag;
    return true;
}

bool TxnCOPI08::updateOtherTables()
{
    if (FMB001NotNull) {
        // Stock rows come first and only for items that keep stock, and batch rows only where
        // prepareStock has set their dates. The first failure ends the line.
        if (!updateINVMB() || !updateINVMC() || !updateINVLA())
            return false;
        if (FMB022_Y && (!updateINVME() || !updateINVMF()))
            return false;
    }
    // The closing bill goes with the slip's final status (WithMasterStatus).
    return updateCOPMA() && updateCOPMB() && updateCOPTD() && updateCOPTH() && updateINVTG() && updateCOPMG();
}

// ----- the updater calls

bool TxnCOPI08::updateINVMB()
{
    return callUpdater(*aUpdINVMBObj, QrySourceD,
        TUpdateINVMB::Move { .date = confirmDate, .quantity = FAQUANTY, .cost = FCOST, .mb064 = FMB064 });
}

bool TxnCOPI08::updateINVMC()
{
    // The quantity is the finished balance from prepareStock, not the movement, and the pack count
    // is the sum of TH039 and TH040.
    return arrayUpdate(*aUpdINVMCObj,
        TUpdateINVMC::StockRow { .database = Database1.defaultDatabase(),
            .item = line(u"TH004"_s),
            .warehouse = line(u"TH007"_s),
            .quantity = FMC007,
            .amount = FCOST,
            .mc007Read = FMC007_Old,
            .direction = -1,
            .packs = lineNumber(u"TH039"_s) + lineNumber(u"TH040"_s),
            .engine = QString() });
}

bool TxnCOPI08::updateINVLA()
{
    // ledgerRow fills what all stock engines share from the column names. What is special to a
    // delivery is set afterwards and would be lost if the order were turned round.
    TUpdateINVLA::LedgerRow row = ledgerRow(kCOPI08RowColumns);
    row.direction = -1;
    row.la010 = line(u"MA002"_s);
    row.amount = FCOST;
    row.kind = u"2"_s;
    row.la015 = u"N"_s;
    row.packs = lineNumber(u"TH039"_s) + lineNumber(u"TH040"_s);
    const bool result = arrayUpdate(*aUpdINVLAObj, row);
    // Reported whatever the update returned, so the result is kept aside first.
    reportLedger(line(u"TH001"_s), line(u"TH002"_s), line(u"TH003"_s));
    return result;
}

bool TxnCOPI08::updateINVME()
{
    TUpdateINVME::Batch row = batchRow(kCOPI08RowColumns);
    row.me009 = FMF011;
    row.me010 = FMF012;
    return sourceUpdate(*aUpdINVMEObj, row);
}

bool TxnCOPI08::updateINVMF()
{
    TUpdateINVMF::MovementRow row = movementRow(kCOPI08RowColumns);
    row.direction = -1;
    row.kind = u"2"_s;
    row.packs = lineNumber(u"TH039"_s) + lineNumber(u"TH040"_s);
    return arrayUpdate(*aUpdINVMFObj, row);
}

bool TxnCOPI08::updateCOPMA()
{
    return callUpdater(*aUpdCOPMAObj, QrySourceD, UpdateOn { .date = confirmDate });
}

bool TxnCOPI08::updateCOPMB()
{
    return callUpdater(*aUpdCOPMBObj, QrySourceD,
        PricedLine { .date = confirmDate, .price = FPRICE, .quantity = FSQUANTY_COP });
}

bool TxnCOPI08::updateCOPTD()
{
    // These are the order line's new totals, not the quantities of this delivery. The flag read
    // with them goes along, so they belong to the row as prepareOrderLine saw it.
    return callUpdater(*aUpdCOPTDObj, QrySourceD,
        TUpdateCOPTD::Quantities {
            .date = confirmDate, .quantity = FTD009, .second = FTD025, .readFlag = FTDFlag });
}

bool TxnCOPI08::updateCOPTH()
{
    return callUpdater(*aUpdCOPTHObj, QrySourceD, UpdateOn { .date = confirmDate });
}

bool TxnCOPI08::updateINVTG()
{
    // The names cross over: the updater's settled takes FTG009, the lending's total, and its moved
    // takes FTG020, which settleLending calls settled.
    return callUpdater(*aUpdINVTGObj, QrySourceD,
        TUpdateINVTG::Settled {
            .date = confirmDate, .settled = FTG009, .moved = FTG020, .readFlag = FTGFlag });
}

bool TxnCOPI08::updateCOPMG()
{
    return callUpdater(*aUpdCOPMGObj, QrySourceD, UpdateOn { .date = confirmDate });
}

bool TxnCOPI08::updateTAXMB()
{
    return callUpdater(*aUpdTAXMBObj, QrySourceD, UpdateOn { .date = confirmDate });
}

bool TxnCOPI08::updateACRTA()
{
    // Depends on members that prepareBillLine, the reset in WithMasterStatus and makeBill have
    // filled. It is not part of the line updates and has to follow all three.
    return callUpdater(*aUpdACRTAObj, QrySourceD,
        TUpdateACRTA::DeliveryBill { .date = confirmDate,
            .number = FACRTASeqNo,
            .ta020 = FTA020,
            .ta021 = FTA021,
            .billType = FMQ021,
            .digits = FBit,
            .currency = GetSystemValue(u"Sys003"_s),
            .database = FDBName,
            .signOff = FTA048 });
}

bool TxnCOPI08::updateCOPTL(const QString &xBillNo)
{
    return callUpdater(*aUpdCOPTLObj, QrySourceD,
        TUpdateCOPTL::Bill { .date = confirmDate, .billType = FMQ021, .billNumber = xBillNo });
}

// ----- the closing bill

void TxnCOPI08::WithMasterStatus()
{
    // The bill is written with the status, from the slip's lines as they
    // stand: whichever run confirms the slip bills it, once.
    if (QrySourceM.fieldByName(u"TG034"_s).asString() == u"Y"_s)
        return;
    // Three steps are handed over: reset, collect from a line, and write. The reset is needed
    // because prepareLine has filled the same members during posting, and FBit is taken anew
    // because this path does not go through prepareLine.
    billWithStatus(
        [this] {
            clearBillSettings();
            FTA020.clear();
            FTA021.clear();
            FTA048 = u"N"_s;
            FBit = localAmountDigits();
        },
        [this] { prepareBillLine(); }, [this] { makeBill(); });
}

void TxnCOPI08::AfterMasterDone()
{
    // The base step comes first, since masterConfirmed asks for the outcome of the status. An
    // un-confirm never confirms a bill.
    TbaseTxnDM::AfterMasterDone();
    // Only a slip whose confirmed status was written has its bill confirmed.
    if (FAction == u"A"_s && masterConfirmed())
        confirmPendingBill();
}

void TxnCOPI08::makeBill()
{
    // A new number is wanted only if the slip has no bill line yet and its type's MQ020 is not
    // "N".
    FACRTASeqNo = billNumber(!FIsNotNull && FMQ020 != u"N"_s, FMQ021, u"ACRTA"_s, confirmDate);
    // Written under a later number when its own was taken, and linked to the invoice under it.
    postBill({ FMQ021, FACRTASeqNo, u"TXNACRI02"_s, confirmDate, QString(), FMQ015 == u"Y"_s }, [this] {
        // The bill is written before COPTL, which needs the number it really got. An empty result
        // tells postBill that one of the two steps failed.
        const QString written = updateACRTA() ? aUpdACRTAObj->WrittenBillNo() : QString();
        return !written.isEmpty() && updateCOPTL(written) ? written : QString();
    });
}
