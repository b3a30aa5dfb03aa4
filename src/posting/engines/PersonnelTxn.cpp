/*
 * Posts leave, overtime and employee change slips, each slip being a whole document without detail
 * lines. The constructors map the base engine's roles to the numbered columns of each table.
 * CheckPayStatus runs the base checks and then refuses a slip by period, leave balance or date
 * order, and updateOtherTables2 hands the master row to the updaters. The lookups here share
 * Query1, so values are copied out and the query closed before the next one opens.
 */
#include "posting/engines/PersonnelTxn.h"

#include "core/DateArith.h"
#include "core/NumberUtils.h"
#include "posting/framework/ConfirmM.h"

using namespace Qt::StringLiterals;

namespace {

// The initialiser runs during static initialisation, so the engines are registered without an
// explicit call.
const bool PersonnelEnginesRegistered = [] {
    RegisterTxnEngine<TxnPALI12>(u"TXNPALI12"_s);
    RegisterTxnEngine<TxnPALI15>(u"TXNPALI15"_s);
    RegisterTxnEngine<TxnPALI20>(u"TXNPALI20"_s);
    RegisterTxnEngine<TxnPALI19>(u"TXNPALI19"_s);
    return true;
}();

const QString kBeforePeriod = u"日期須大於或等於請假單之起算日!"_s;

} // namespace

// ----- TPersonnelTxnDM

TPersonnelTxnDM::TPersonnelTxnDM(const QString &xCode, const QString &xTable, const QString &xPrefix,
    const QString &xThirdKey, const QStringList &xStatusColumns)
    : FPrefix(xPrefix), FThirdKey(xThirdKey)
{
    FTxnCode = xCode;
    sMTable = sDTable = xTable;
    sMFldSlipType = sDFldSlipType = xPrefix + u"001"_s;
    sMFldSlipCode = sDFldSlipCode = xPrefix + u"002"_s;
    sMOtherField = sDOtherField = xPrefix + xThirdKey;
    // The position in xStatusColumns decides the role: for TxnPALI12 the list 011, 012, 013, 017
    // gives TF011 as confirm status, TF012 as trans date, TF013 as user and TF017 as easy status.
    sMFldConfirmStatus = xPrefix + xStatusColumns.value(0);
    sMFldTransDate = xPrefix + xStatusColumns.value(1);
    // The second key column is itself the slip's date, so it serves as slip code and slip date
    // alike.
    sMFldSlipDate = xPrefix + u"002"_s;
    sMFldTransUserID = xPrefix + xStatusColumns.value(2);
    sMFldEasyStatus = xPrefix + xStatusColumns.value(3);
    // The detail roles name the master table itself, which has no separate line sequence, line
    // status or line date.
    sDFldSlipSeq.clear();
    sDFldConfirmStatus.clear();
    sDFldTransDate.clear();
}

void TPersonnelTxnDM::prepareDetailSQL()
{
    // No line ever: each slip is posted as a document of its own.
    DefaultDate();
    // The condition is never true, so the query yields no rows, but the statement still carries
    // the three key parameters.
    QString where = u" WHERE '1'='2'"_s;
    for (const QString &column : QStringList { FPrefix + u"001"_s, FPrefix + u"002"_s, FPrefix + FThirdKey })
        where += u" AND "_s + column + u"=:"_s + column;
    QrySourceD.close();
    QrySourceD.setSQL(u"SELECT * \r\nFROM $$"_s + sDTable + u' ' + sDTable + u" \r\n"_s + where);
}

QString TPersonnelTxnDM::periodStart(const QString &xCutOff) const
{
    // With Sys022 "202405", cut-off "01" gives "20240501"; cut-off "26" gives "20240526" moved
    // back one month, "20240426".
    const QString month = GetSystemValue(u"Sys022"_s);
    if (xCutOff == u"01"_s)
        return month + u"01"_s;
    return YmdAdd(QString(month + xCutOff), u"M"_s, -1);
}

QString TPersonnelTxnDM::master(const QString &xColumn)
{
    return personnel::text(QrySourceM, xColumn);
}

// ----- TxnPALI12

TxnPALI12::TxnPALI12()
    : TPersonnelTxnDM(
        u"TXNPALI12"_s, u"PALTF"_s, u"TF"_s, u"003"_s, { u"011"_s, u"012"_s, u"013"_s, u"017"_s })
{
    aUpdPALTKObj = std::make_unique<TUpdatePALTK>(FTxnCode, Database1);
    aUpdPALTLObj = std::make_unique<TUpdatePALTL>(FTxnCode, Database1);
    aUpdPALTBObj = std::make_unique<TUpdatePALTB>(FTxnCode, Database1);
}

TxnPALI12::~TxnPALI12() = default;

void TxnPALI12::CheckPayStatus()
{
    TbaseTxnDM::CheckPayStatus();
    QString counted, cutOff, earned;
    if (openOn(Query1, { u"SELECT MA007,MA012,MA010 FROM $$PALMA "_s }, {})) {
        counted = personnel::text(Query1, u"MA007"_s);
        cutOff = personnel::text(Query1, u"MA012"_s);
        earned = personnel::text(Query1, u"MA010"_s);
    }
    Query1.close();
    const QString date = master(u"TF002"_s);
    // Dates are compared as text, which orders them correctly while year, month and day have fixed
    // widths. This check applies to confirm and un-confirm alike.
    if (date < periodStart(cutOff)) {
        refuse(kBeforePeriod, FSubResultDesc, u"100638"_s);
        return;
    }
    const QString type = master(u"TF004"_s);
    // Only a confirm of the leave types named by MA007 and MA010 draws on a balance that has to be
    // checked.
    if (FAction != u"A"_s || (type != counted && type != earned))
        return;
    const QString name = openOn(Query1, { u" SELECT MC002 FROM $$PALMC AS PALMC WHERE MC001=:MC001 "_s },
                             { { u"MC001"_s, type } })
        ? Query1.fieldByName(u"MC002"_s).asString()
        : QString();
    Query1.close();
    if (type == counted) {
        // The remainder is scaled by the shift's hours when TF009 is "2": 3 left on an 8-hour
        // shift allows a TF008 of 24. A shift without a row counts 0 hours.
        double hours = 0;
        if (openOn(Query1, { u" SELECT MK012 FROM $$PALMK PALMK WHERE MK001=:MK001 "_s },
                { { u"MK001"_s, master(u"TF014"_s) } }))
            hours = personnel::shiftHours(Query1.fieldByName(u"MK012"_s).asString());
        Query1.close();
        if (!checkBalance(personnel::balanceYear(date, cutOff), u"TK00T"_s,
                master(u"TF009"_s) == u"2"_s ? hours : 1, name))
            return;
    }
    // Uses the calendar year of the slip, where the check above derives its year from the cut-off
    // day.
    if (type == earned)
        checkBalance(date.left(4), u"TK001T"_s, 1, name);
}

bool TxnPALI12::checkBalance(
    const QString &xYear, const QString &xRemainder, double xHours, const QString &xName)
{
    // One row serves both leave types: TK00T is what remains of TK003 after TK004, TK001T what
    // remains of TK005 after TK006, and xRemainder picks one.
    const bool found = openOn(Query1,
        { u" SELECT TK003,TK004,TK003-TK004 AS TK00T, TK005-TK006 AS TK001T FROM $$PALTK AS PALTK WHERE TK001=:TK001 AND TK002=:TK002 "_s },
        { { u"TK001"_s, master(u"TF001"_s) }, { u"TK002"_s, xYear } });
    const double remainder = found ? Query1.fieldByName(xRemainder).asFloat() * xHours : 0;
    Query1.close();
    // Leave equal to the remainder passes, as only a larger amount is refused. An employee without
    // a balance row for the year is not refused here.
    if (found && CompareFloat(QrySourceM.fieldByName(u"TF008"_s).asFloat(), remainder) == 1) {
        refuse(u"已超過 "_s + xName + u"年度允許請假數量!"_s, QVariantList { xName }, u"100599"_s);
        return false;
    }
    return true;
}

bool TxnPALI12::updateOtherTables2()
{
    // The first updater that fails stops the chain, and its false becomes the result.
    return updatePALTK() && updatePALTL() && updatePALTB();
}

// ----- TxnPALI15

TxnPALI15::TxnPALI15()
    : TPersonnelTxnDM(
        u"TXNPALI15"_s, u"PALTG"_s, u"TG"_s, u"010"_s, { u"009"_s, u"014"_s, u"015"_s, u"018"_s })
{
    aUpdPALTBObj = std::make_unique<TUpdatePALTB>(FTxnCode, Database1);
    aUpdPALTKObj = std::make_unique<TUpdatePALTK>(FTxnCode, Database1);
}

TxnPALI15::~TxnPALI15() = default;

void TxnPALI15::CheckPayStatus()
{
    TbaseTxnDM::CheckPayStatus();
    // Overtime has its own cut-off day, MA013, where leave uses MA012.
    const QString cutOff = openOn(Query1, { u"SELECT MA013 FROM $$PALMA "_s }, {})
        ? personnel::text(Query1, u"MA013"_s)
        : QString();
    Query1.close();
    if (master(u"TG002"_s) < periodStart(cutOff))
        refuse(kBeforePeriod, FSubResultDesc, u"100639"_s);
}

bool TxnPALI15::updatePALTK()
{
    // A slip with another TG016 returns true, since a false here would make updateOtherTables2
    // report a failure.
    return master(u"TG016"_s) != u"Y"_s || documentUpdate(*aUpdPALTKObj);
}

bool TxnPALI15::updateOtherTables2()
{
    return updatePALTB() && updatePALTK();
}

// ----- TEmployeeChangeTxnDM

TEmployeeChangeTxnDM::TEmployeeChangeTxnDM(
    const QString &xCode, const QString &xTable, const QString &xPrefix, const QStringList &xStatusColumns)
    : TPersonnelTxnDM(xCode, xTable, xPrefix, u"003"_s, xStatusColumns),
      FStatus(xPrefix + xStatusColumns.value(0))
{
    aUpdCMSMVObj = std::make_unique<TUpdateCMSMV>(FTxnCode, Database1);
}

TEmployeeChangeTxnDM::~TEmployeeChangeTxnDM() = default;

void TEmployeeChangeTxnDM::CheckPayStatus()
{
    TbaseTxnDM::CheckPayStatus();
    // The confirm date is tested here, not the date on the slip as for leave and overtime.
    if (confirmDate < GetSystemValue(u"Sys022"_s) + u"01"_s) {
        refuse(u"年月須大於或與計薪年月相同!"_s, FSubResultDesc, u"100199"_s);
        return;
    }
    // Changes of one employee and item are confirmed in date order and taken
    // back from the latest.
    const bool confirm = FAction == u"A"_s;
    // In these tables the slip type column holds the employee, the slip code column the date and
    // the third key the item.
    const QString employee = sMFldSlipType, date = sMFldSlipCode, item = sMOtherField;
    // Confirming a change of 20240510 is blocked by an "N" row of 20240503, un-confirming it by a
    // "Y" row of 20240520. The strict comparison keeps the slip from finding itself.
    const bool blocked = openOn(Query1,
        { u"SELECT * FROM $$"_s + sMTable + u' ' + sMTable + u" WHERE "_s + employee + u"=:"_s + employee
                + u" AND "_s + item + u"=:"_s + item + u" AND "_s + FStatus + u"=:"_s + FStatus + u' ',
            u" and "_s + date + (confirm ? u"<:"_s : u">:"_s) + date + u' ' },
        { { employee, QrySourceM.fieldByName(employee).asString() },
            { item, QrySourceM.fieldByName(item).asString() }, { FStatus, confirm ? u"N"_s : u"Y"_s },
            { date, QrySourceM.fieldByName(date).asString() } });
    Query1.close();
    if (!blocked)
        return;
    if (confirm)
        refuse(u"此日期前尚有未確認之異動資料!"_s, FSubResultDesc, u"100223"_s);
    else
        refuse(u"此日期後已有異動資料,故不可取消確認!"_s, FSubResultDesc, u"100224"_s);
}

TxnPALI20::TxnPALI20()
    : TEmployeeChangeTxnDM(u"TXNPALI20"_s, u"PALTD"_s, u"TD"_s, { u"008"_s, u"009"_s, u"010"_s, u"011"_s })
{
}

// Differs from TxnPALI20 only in table and columns; the confirm status is TE010 here and TD008
// there.
TxnPALI19::TxnPALI19()
    : TEmployeeChangeTxnDM(u"TXNPALI19"_s, u"PALTE"_s, u"TE"_s, { u"010"_s, u"011"_s, u"012"_s, u"013"_s })
{
}
