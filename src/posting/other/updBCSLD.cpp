/*
 * Keeps the BCSLD ledger, where a confirmed movement holds one row per key and any other action
 * removes that row, and defines the line dispatch the bonded updaters share. Slip lines are routed
 * by source transaction into UpdateForTransfer, array calls go to postArray, and both end in
 * writeRow. There Query1 looks the row up and Query2 changes it. An exception on the way is caught
 * by the caller of writeRow and turned into a failed line.
 */
#include "posting/framework/LineUpdaterSupport.h"
#include "posting/other/BondedUpdaters.h"

using namespace Qt::StringLiterals;

namespace {

const QString kLedgerKey
    = u" where LD003=:LD003 AND LD004=:LD004 AND LD005=:LD005 AND LD006=:LD006 AND LD007=:LD007 "_s;

lineUpdaters::Values keyValues(const QVariantList &xKey)
{
    return { { u"LD003"_s, xKey[0] }, { u"LD004"_s, xKey[1] }, { u"LD005"_s, xKey[2] },
        { u"LD006"_s, xKey[3] }, { u"LD007"_s, xKey[4] } };
}

} // namespace

bool TBondedUnit::endCall(bool xResult, QVariant &xMsg)
{
    return lineUpdaters::finish(*this, xResult, xMsg);
}

bool TBondedMoveUnit::postLine(plat::db::Query &xQrySource)
{
    // A source code other than these two falls through to true, so it writes nothing and does not
    // count as a failure.
    if (IsTxn(u"TXNBCSI16"_s))
        return UpdateForBCSI16(xQrySource);
    if (IsTxn(u"TXNBCSI15"_s))
        return UpdateForBCSI15(xQrySource);
    return true;
}

bool TBondedArrayUnit::postLine(plat::db::Query &xQrySource)
{
    (void)xQrySource;
    return true;
}

// xKey must hold LD003 to LD007 in that order and xValues LD001, LD008, LD009 and LD010, since
// both are read by position. A row already there is overwritten, so confirming the same key twice
// leaves one row with the latest values.
void TUpdateBCSLD::writeRow(const QVariantList &xKey, const QVariantList &xValues, const QString &xDelete)
{
    const lineUpdaters::Values key = keyValues(xKey);
    const bool found = lineUpdaters::open(*this, Query1, { u"select * from $$BCSLD  "_s, kLedgerKey }, key);
    if (Action != u"A"_s) {
        lineUpdaters::exec(*this, Query2, { xDelete, kLedgerKey }, key);
        return;
    }
    lineUpdaters::Values values { { u"LD001"_s, xValues[0] }, { u"LD002"_s, FConfirmDate },
        { u"LD008"_s, xValues[1] }, { u"LD009"_s, xValues[2] }, { u"LD010"_s, xValues[3] } };
    // The key values serve both as inserted columns and as the parameters of the update's where
    // clause.
    values += key;
    if (!found) {
        values += lineUpdaters::auditValues(*this);
        lineUpdaters::exec(*this, Query2,
            { u" INSERT INTO $$BCSLD "_s,
                u" (LD001,LD002,LD003,LD004,LD005,LD006,LD007,LD008,LD009,LD010,COMPANY ,CREATOR ,USR_GROUP ,CREATE_DATE,FLAG  )"_s,
                u" VALUES (:LD001,:LD002,:LD003,:LD004,:LD005,:LD006,:LD007,:LD008,:LD009,:LD010,:COMPANY ,:CREATOR ,:USR_GROUP ,:CREATE_DATE ,1  ) "_s },
            values);
        return;
    }
    NewFlag = nextFlag(Query1.fieldByName(u"FLAG"_s).asInteger());
    values.append({ u"FLAG"_s, NewFlag });
    lineUpdaters::exec(*this, Query2,
        { u"Update $$BCSLD set LD001=:LD001,LD002=:LD002,LD008=:LD008,LD009=:LD009,LD010=:LD010,FLAG=:FLAG "_s,
            kLedgerKey },
        values);
}

bool TUpdateBCSLD::UpdateForBCSI15(plat::db::Query &xQrySource)
{
    return UpdateForTransfer(xQrySource, u"TH"_s, u"01"_s);
}

bool TUpdateBCSLD::UpdateForBCSI16(plat::db::Query &xQrySource)
{
    return UpdateForTransfer(xQrySource, u"TJ"_s, u"02"_s);
}

bool TUpdateBCSLD::UpdateForTransfer(
    plat::db::Query &xQrySource, const QString &xPrefix, const QString &xKind)
{
    auto column = [&](const char16_t *xNumber) {
        return lineUpdaters::text(xQrySource, xPrefix + QString::fromUtf16(xNumber));
    };
    StartMsg(u"BCSLD"_s, QString());
    if (lineUpdaters::text(xQrySource, u"MC006"_s) != u"Y"_s)
        return true;
    Msg[2] = column(u"002") + u' ' + column(u"003") + u' ' + column(u"004");
    try {
        // Out of the sending warehouse (-1), into the receiving one (+1).
        for (int pass = 1; pass <= 2; ++pass) {
            // Sign is stored as LD003 and is part of the key, which keeps the two rows of one line
            // apart. It does not turn on an un-confirm, because the delete has to find the same
            // keys. The quantity itself stays unsigned: 5 moved gives a row of -1 with 5 and a row
            // of 1 with 5.
            Sign = pass == 1 ? -1 : 1;
            writeRow({ Sign, xKind, column(u"002"), column(u"003"), column(u"004") },
                { column(u"005"), column(pass == 1 ? u"006" : u"007"), column(u"013"),
                    lineUpdaters::number(xQrySource, xPrefix + u"008"_s) },
                u" DELETE FROM $$BCSLD "_s);
        }
    } catch (const std::exception &e) {
        return FailLine(u"BCSLD"_s, 151, e);
    }
    Msg[0].clear();
    return true;
}

bool TUpdateBCSLD::postArray(const QVariantList &x)
{
    // Reading past the end of the list gives an empty string, not an out-of-range access.
    auto at = [&x](int i) { return x.value(i).toString(); };
    StartMsg(u"BCSLD"_s, at(2) + u' ' + at(6) + u' ' + at(3) + u' ' + at(4) + u' ' + at(5));
    if (at(1) == u"Y"_s)
        return true;
    try {
        // The array carries LD004 after LD007, hence index 6 in second place. Text that is not a
        // number becomes 0.
        writeRow({ at(2).trimmed().toInt(), at(6), at(3), at(4), at(5) },
            { at(7), at(8), at(9), at(10).trimmed().toDouble() }, u"DELETE FROM $$BCSLD"_s);
    } catch (const std::exception &e) {
        return FailLine(u"BCSLD"_s, 151, e);
    }
    Msg[0].clear();
    return true;
}
