/*
 * Moves the bonded quantities held in BCSMK, BCSMC and BCSMP. A BCSMK movement, from a slip line
 * or an array, goes through moveBalance, which reads the row, works out the new balance and dates,
 * and then updates or inserts. BCSMC and BCSMP are instead moved by a single update statement that
 * adds a signed quantity. In all three, action "B" reverses the sign, so an un-confirm takes back
 * what the confirm posted.
 */
#include "platform/Errors.h"
#include "posting/framework/LineUpdaterSupport.h"
#include "posting/other/BondedUpdaters.h"

using namespace Qt::StringLiterals;

namespace {

const QString kBalanceKey = u" where MK001=:MK001 AND MK002=:MK002 "_s;

// xMovement into the balance of xItem in xWarehouse: the dates of xRaised moved
// forward to the confirm date; xWritten the date columns an existing row is
// written back with.
void moveBalance(TBaseUpdateUnit &xUnit, const QString &xItem, const QString &xWarehouse, double xMovement,
    const QStringList &xRaised, const QStringList &xWritten)
{
    const lineUpdaters::Values key { { u"MK001"_s, xItem }, { u"MK002"_s, xWarehouse } };
    const bool found
        = lineUpdaters::open(xUnit, xUnit.Query1, { u"select * from $$BCSMK  "_s, kBalanceKey }, key);
    const bool confirm = xUnit.Action == u"A"_s;
    lineUpdaters::Values values;
    for (const QString &column : { u"MK005"_s, u"MK006"_s, u"MK007"_s }) {
        // An existing row keeps the date columns not listed in xWritten, as they are left out of
        // its update. A new row needs all three, because the insert names each of them as a
        // parameter.
        if (found && !xWritten.contains(column))
            continue;
        QString date = found ? lineUpdaters::text(xUnit.Query1, column).trimmed() : QString();
        // The dates are compared as text, and an empty one sorts before any confirm date, so it is
        // filled. A stored date later than the confirm date stays. An un-confirm does not move the
        // dates back; it writes the stored ones again.
        if (confirm && xRaised.contains(column) && date < xUnit.FConfirmDate)
            date = xUnit.FConfirmDate;
        values.append({ column, date });
    }
    if (!found) {
        // A new row opens with the movement itself as its balance, so an issue of 5 from a
        // warehouse without a row starts it at -5.
        values += lineUpdaters::Values { { u"MK003"_s, QString() }, { u"MK004"_s, xMovement } }
            + lineUpdaters::auditValues(xUnit);
        lineUpdaters::exec(xUnit, xUnit.Query2,
            { u" INSERT INTO $$BCSMK "_s,
                u" (MK001,MK002,MK003,MK004,MK005,MK006,MK007,COMPANY ,CREATOR ,USR_GROUP ,CREATE_DATE,FLAG  )"_s,
                u" VALUES (:MK001,:MK002,:MK003,:MK004,:MK005,:MK006,:MK007,:COMPANY ,:CREATOR ,:USR_GROUP ,:CREATE_DATE ,1  ) "_s },
            values + key);
        return;
    }
    xUnit.NewFlag = nextFlag(xUnit.Query1.fieldByName(u"FLAG"_s).asInteger());
    QString set = u"Update $$BCSMK set MK004=:MK004"_s;
    // Each column name doubles as its parameter name, so the list must hold only columns for which
    // the loop above has added a value.
    for (const QString &column : xWritten)
        set += u',' + column + u"=:"_s + column;
    set += u",FLAG=:FLAG "_s;
    // The sum is made here from the row Query1 has just read: 12 in stock with a movement of -5
    // writes 7.
    values
        += lineUpdaters::Values { { u"MK004"_s, lineUpdaters::number(xUnit.Query1, u"MK004"_s) + xMovement },
               { u"FLAG"_s, xUnit.NewFlag } };
    lineUpdaters::exec(xUnit, xUnit.Query2, { set, kBalanceKey }, values + key);
}

// " ,FLAG=..." of an increment statement: on SQL Server only.
QString raisedFlagOn(const TBaseUpdateUnit &xUnit)
{
    // The flag runs from 1 to 999 and then starts again: 998 gives 999, and 999 gives 1. On other
    // databases the text is empty and the statement changes the quantity only.
    return xUnit.SQLType == dtMSSQL ? u" ,FLAG=(convert(int,FLAG))%999+1 "_s : QString();
}

} // namespace

// ----- TUpdateBCSMK

bool TUpdateBCSMK::UpdateForBCSI15(plat::db::Query &xQrySource)
{
    return UpdateForTransfer(xQrySource, u"TH"_s, 592);
}

bool TUpdateBCSMK::UpdateForBCSI16(plat::db::Query &xQrySource)
{
    return UpdateForTransfer(xQrySource, u"TJ"_s, 312);
}

// Both slips share this path and differ only in the column prefix and in xAlertLine, which is
// passed on to FailLine when a movement fails.
bool TUpdateBCSMK::UpdateForTransfer(plat::db::Query &xQrySource, const QString &xPrefix, int xAlertLine)
{
    StartMsg(u"BCSMK"_s, QString());
    if (lineUpdaters::text(xQrySource, u"MC006"_s) != u"Y"_s)
        return true;
    const QString item = lineUpdaters::text(xQrySource, xPrefix + u"005"_s);
    Msg[2] = item;
    try {
        for (int pass = 1; pass <= 2; ++pass) {
            // A confirmed 5 gives -5 on the first pass and +5 on the second; an un-confirm gives
            // +5 and then -5 on the same two warehouses.
            Sign = pass == 1 ? -1 : 1;
            if (Action == u"B"_s)
                Sign = -Sign;
            // Out of the sending warehouse (last issue), into the receiving one (last receipt).
            const QString warehouse
                = lineUpdaters::text(xQrySource, xPrefix + (pass == 1 ? u"006"_s : u"007"_s));
            const QString flag = lineUpdaters::text(xQrySource, pass == 1 ? u"MQ013"_s : u"MQ012"_s);
            const QString raised = pass == 1 ? u"MK007"_s : u"MK006"_s;
            // Both date columns are written back on each pass, but only the one belonging to the
            // pass can be raised, and only if its flag is "Y". MK005 is left as it is on an
            // existing row and starts empty on a new one.
            moveBalance(*this, item, warehouse, lineUpdaters::number(xQrySource, xPrefix + u"008"_s) * Sign,
                flag == u"Y"_s ? QStringList { raised } : QStringList(), { u"MK006"_s, u"MK007"_s });
        }
    } catch (const std::exception &e) {
        return FailLine(u"BCSMK"_s, xAlertLine, e);
    }
    Msg[0].clear();
    return true;
}

bool TUpdateBCSMK::postArray(const QVariantList &x)
{
    auto at = [&x](int i) { return x.value(i).toString(); };
    StartMsg(u"BCSMK"_s, at(6) + u' ' + at(7));
    if (at(1) == u"Y"_s)
        return true;
    // The direction also picks the date flag and column below. They follow the direction and not
    // Sign, which an un-confirm has already reversed.
    const bool receipt = at(2) == u"1"_s;
    Sign = receipt ? 1 : -1;
    if (Action == u"B"_s)
        Sign = -Sign;
    QStringList raised;
    if (at(receipt ? 3 : 4) == u"Y"_s)
        raised << (receipt ? u"MK006"_s : u"MK007"_s);
    // The movement date has its own flag and is raised for either direction, alone or together
    // with the receipt or issue date.
    if (at(5) == u"Y"_s)
        raised << u"MK005"_s;
    try {
        moveBalance(*this, at(6), at(7), at(8).trimmed().toDouble() * Sign, raised,
            { u"MK005"_s, u"MK006"_s, u"MK007"_s });
    } catch (const std::exception &e) {
        return FailLine(u"BCSMK"_s, 453, e);
    }
    Msg[0].clear();
    return true;
}

// ----- TUpdateBCSMC

bool TUpdateBCSMC::postArray(const QVariantList &x)
{
    auto at = [&x](int i) { return x.value(i).toString(); };
    StartMsg(u"BCSMC"_s, at(3));
    if (at(1) == u"Y"_s)
        return true;
    // Any direction other than "1" counts as an issue. A quantity of 5 with direction "1" adds 5
    // on a confirm and takes 5 off on an un-confirm.
    Sign = at(2) == u"1"_s ? 1 : -1;
    if (Action == u"B"_s)
        Sign = -Sign;
    try {
        // The database does the addition, so no row is read first. An item without a BCSMC row
        // matches nothing, and none is inserted for it.
        lineUpdaters::exec(*this, Query1,
            { u" Update $$BCSMC set MC015=MC015+(:MC015) "_s + raisedFlagOn(*this)
                + u" where MC001=:MC001  "_s },
            { { u"MC015"_s, at(4).trimmed().toDouble() * Sign }, { u"MC001"_s, at(3) } });
    } catch (const std::exception &e) {
        return FailLine(u"BCSMC"_s, 99, e);
    }
    Msg[0].clear();
    return true;
}

// ----- TUpdateBCSMP

bool TUpdateBCSMP::postArray(const QVariantList &x)
{
    const QString key = x.value(1).toString();
    StartMsg(u"BCSMP"_s, key);
    // There is neither a direction nor a skip flag here: the action alone sets the sign, and a
    // negative quantity in the array lowers MP005 on a confirm.
    Sign = Action == u"B"_s ? -1 : 1;
    try {
        lineUpdaters::exec(*this, Query1,
            { u" Update $$BCSMP set MP005=MP005+(:MP005) "_s + raisedFlagOn(*this)
                + u" where MP001=:MP001  "_s },
            { { u"MP005"_s, x.value(2).toString().trimmed().toDouble() * Sign }, { u"MP001"_s, key } });
    } catch (const std::exception &e) {
        Msg[0] = plat::errorText(e);
        // This alert's title has a leading blank.
        WriteToAlertFile(u" TRANSMANAGERS-"_s + SourceTxnCode, u"BCSMP LINE[92] "_s + Msg[0]);
        return false;
    }
    Msg[0].clear();
    return true;
}
