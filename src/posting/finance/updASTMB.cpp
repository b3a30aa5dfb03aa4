/*
 * Posts a document onto the matching rows of $$ASTMB when it is confirmed, and takes the posting
 * back otherwise. The transaction name picks one handler, and the handlers share a pattern: load
 * the row into Query1, work out the new values from it and the source record, and write them
 * through Query2. Action decides the direction, with "A" as the confirm and anything else as the
 * reversal. Handlers that start with openAsset depend on the Sign and NewFlag it leaves behind, so
 * it has to run before movedBy and the update.
 */
#include "core/NumberUtils.h"
#include "platform/NumberText.h"
#include "platform/TrimText.h"
#include "posting/finance/FinanceSupport.h"
#include "posting/finance/FinanceUpdaters.h"

using namespace Qt::StringLiterals;

bool TUpdateASTMB::update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
    const QVariant &xOtherVar, const QVariant &xUserData)
{
    // The handlers read Action, FOtherVar and FConfirmDate from members and not from the
    // parameters, so this has to run before any of them.
    BeginUpdate(xQrySource, xAction, xOtherVar, xUserData);
    bool result = true;
    // A transaction that matches none of these names leaves result true, so it reaches finish as a
    // success with no row touched.
    if (IsTxn(u"TXNASTI06"_s))
        result = doASTI06(xQrySource);
    else if (IsTxn(u"TXNASTI07"_s))
        result = doASTI07(xQrySource);
    else if (IsTxn(u"TXNASTI11"_s))
        result = doASTI11(xQrySource);
    else if (IsTxn(u"TXNASTI10"_s))
        result = doASTI10(xQrySource);
    else if (IsTxn(u"TXNASTI09"_s) || IsTxn(u"TXNASTI08"_s))
        result = doASTI08(xQrySource);
    else if (IsTxn(u"TXNACPI02"_s))
        result = doACPI02(xQrySource);
    else if (IsTxn(u"TXNASTI02"_s))
        result = doASTI02(xQrySource);
    return lineUpdaters::finish(*this, result, xMsg);
}

// Loads the asset named by the record's TC004 into Query1 and fixes the direction for the rest of
// the handler. It returns false when the lookup finds nothing; callers then skip their update yet
// still return true, so a record without a matching asset does not make the handler fail.
bool TUpdateASTMB::openAsset(plat::db::Query &xQrySource, int xSign)
{
    StartMsg(u"ASTMB"_s, finance::keyOf(xQrySource, { u"TC001", u"TC002" }));
    Sign = xSign;
    if (!lineUpdaters::open(*this, Query1, { u"select * from $$ASTMB "_s, u" where MB001=:MB001 "_s },
            { { u"MB001"_s, lineUpdaters::text(xQrySource, u"TC004"_s) } }))
        return false;
    // The new flag is derived from the row just read, so it can be set only after the open has
    // succeeded.
    NewFlag = nextFlag(Query1.fieldByName(u"FLAG"_s).asInteger());
    return true;
}

namespace {

// The asset's column moved by the record's column times the sign.
double movedBy(plat::db::Query &xAsset, const QString &xColumn, plat::db::Query &xRecord,
    const QString &xAmount, int xSign)
{
    // With 100 in the asset, 30 in the record and a sign of 1 the result is 130; the reversal then
    // reads 130 and, with a sign of -1, gets back to 100.
    return lineUpdaters::number(xAsset, xColumn) + lineUpdaters::number(xRecord, xAmount) * xSign;
}

} // namespace

// Moves MB021 and MB022 by the record's amounts, and puts TC009 into exactly one of the two
// counters MB015 and MB041. MB051 moves only when MB023 is "1". MB014 and MB049 are written back
// just as they were read.
bool TUpdateASTMB::doASTI06(plat::db::Query &xQrySource)
{
    try {
        if (openAsset(xQrySource, Action == u"A"_s ? 1 : -1)) {
            // The choice is made once from the stored row, so both counters follow the same test.
            // With MB015 at 10 and TC009 at 6, a confirm gives MB015 16 and leaves MB041 alone;
            // with MB015 at 0 and MB041 at 4, MB041 becomes 10 instead.
            const bool first = lineUpdaters::number(Query1, u"MB015"_s) > 0;
            lineUpdaters::exec(*this, Query2,
                { u"Update $$ASTMB set FLAG=:FLAG,MB021=:MB021,MB015=:MB015,MB022=:MB022,MB014=:MB014,MB049=:MB049,MB051=:MB051 "_s,
                    u" ,MB041=:MB041 "_s, u" where MB001=:MB001 "_s },
                { { u"FLAG"_s, NewFlag },
                    { u"MB021"_s, movedBy(Query1, u"MB021"_s, xQrySource, u"TC007"_s, Sign) },
                    { u"MB015"_s,
                        first ? movedBy(Query1, u"MB015"_s, xQrySource, u"TC009"_s, Sign)
                              : lineUpdaters::number(Query1, u"MB015"_s) },
                    { u"MB022"_s, movedBy(Query1, u"MB022"_s, xQrySource, u"TC010"_s, Sign) },
                    { u"MB014"_s, lineUpdaters::number(Query1, u"MB014"_s) },
                    { u"MB049"_s, lineUpdaters::number(Query1, u"MB049"_s) },
                    { u"MB051"_s,
                        lineUpdaters::text(Query1, u"MB023"_s) == u"1"_s
                            ? movedBy(Query1, u"MB051"_s, xQrySource, u"TC033"_s, Sign)
                            : lineUpdaters::number(Query1, u"MB051"_s) },
                    { u"MB041"_s,
                        first ? lineUpdaters::number(Query1, u"MB041"_s)
                              : movedBy(Query1, u"MB041"_s, xQrySource, u"TC009"_s, Sign) },
                    { u"MB001"_s, lineUpdaters::text(Query1, u"MB001"_s) } });
        }
        // This is reached both after a successful update and when no asset was found, so the two
        // cases look the same to the caller.
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        // A database error ends here as FailLine's result and does not travel up to update, which
        // still has to call finish.
        return FailLine(u"ASTMB"_s, 182, e);
    }
}

// Moves three amounts by the sign. Unlike doASTI06, it moves MB051 whatever MB023 holds, and it
// touches neither counter.
bool TUpdateASTMB::doASTI07(plat::db::Query &xQrySource)
{
    try {
        if (openAsset(xQrySource, Action == u"A"_s ? 1 : -1))
            lineUpdaters::exec(*this, Query2,
                { u"Update $$ASTMB set FLAG=:FLAG,MB020=:MB020,MB022=:MB022,MB051=:MB051 "_s,
                    u" where MB001=:MB001 "_s },
                { { u"FLAG"_s, NewFlag },
                    { u"MB020"_s, movedBy(Query1, u"MB020"_s, xQrySource, u"TC006"_s, Sign) },
                    { u"MB022"_s, movedBy(Query1, u"MB022"_s, xQrySource, u"TC010"_s, Sign) },
                    { u"MB051"_s, movedBy(Query1, u"MB051"_s, xQrySource, u"TC033"_s, Sign) },
                    { u"MB001"_s, lineUpdaters::text(Query1, u"MB001"_s) } });
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return FailLine(u"ASTMB"_s, 239, e);
    }
}

bool TUpdateASTMB::doASTI10(plat::db::Query &xQrySource)
{
    try {
        if (openAsset(xQrySource, Action == u"A"_s ? 1 : -1)) {
            // These four are held in locals because at most one pair of them moves, while the
            // single update below writes all four. The pair that does not move is written back
            // with the value read.
            double mb015 = lineUpdaters::number(Query1, u"MB015"_s),
                   mb041 = lineUpdaters::number(Query1, u"MB041"_s);
            double mb022 = lineUpdaters::number(Query1, u"MB022"_s),
                   mb027 = lineUpdaters::number(Query1, u"MB027"_s);
            // The counter that is still positive decides which pair takes TC009 and TC010, with
            // MB015 tried first. With MB015 at 0, MB041 at 5, MB027 at 200, TC009 at 2 and TC010
            // at 50, a confirm gives MB041 7 and MB027 250. If neither counter is positive, TC009
            // and TC010 are not applied, though the other columns still move.
            if (mb015 > 0) {
                mb015 += lineUpdaters::number(xQrySource, u"TC009"_s) * Sign;
                mb022 += lineUpdaters::number(xQrySource, u"TC010"_s) * Sign;
            } else if (mb041 > 0) {
                mb041 += lineUpdaters::number(xQrySource, u"TC009"_s) * Sign;
                mb027 += lineUpdaters::number(xQrySource, u"TC010"_s) * Sign;
            }
            lineUpdaters::exec(*this, Query2,
                { u"Update $$ASTMB set FLAG=:FLAG,MB012=:MB012,MB015=:MB015,MB020=:MB020,MB021=:MB021,MB029=:MB029,MB022=:MB022,MB051=:MB051,MB041=:MB041,MB027=:MB027 "_s,
                    u" where MB001=:MB001 "_s },
                { { u"FLAG"_s, NewFlag },
                    { u"MB012"_s, movedBy(Query1, u"MB012"_s, xQrySource, u"TC005"_s, Sign) },
                    { u"MB015"_s, mb015 },
                    { u"MB020"_s, movedBy(Query1, u"MB020"_s, xQrySource, u"TC006"_s, Sign) },
                    { u"MB021"_s, movedBy(Query1, u"MB021"_s, xQrySource, u"TC007"_s, Sign) },
                    { u"MB029"_s, movedBy(Query1, u"MB029"_s, xQrySource, u"TC008"_s, Sign) },
                    { u"MB022"_s, mb022 },
                    { u"MB051"_s, movedBy(Query1, u"MB051"_s, xQrySource, u"TC033"_s, Sign) },
                    { u"MB041"_s, mb041 }, { u"MB027"_s, mb027 },
                    { u"MB001"_s, lineUpdaters::text(Query1, u"MB001"_s) } });
        }
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return FailLine(u"ASTMB"_s, 579, e);
    }
}

bool TUpdateASTMB::doASTI08(plat::db::Query &xQrySource)
{
    try {
        // A disposal takes from the asset on confirm.
        if (openAsset(xQrySource, Action == u"A"_s ? -1 : 1)) {
            // Worked out ahead of the update because both the stored MB012 and the choice of MB017
            // below depend on the new value.
            const double mb012 = movedBy(Query1, u"MB012"_s, xQrySource, u"TC005"_s, Sign);
            QString mb017 = lineUpdaters::text(Query1, u"MB017"_s);
            // For a record with TC025 "Y", MB017 follows the new MB012: the first entry of
            // FOtherVar when nothing is left, blank otherwise. With MB012 and TC005 both 3, the
            // confirm reaches 0 and fills MB017; the reversal returns to 3 and blanks it. Other
            // records keep the MB017 that was read.
            if (lineUpdaters::text(xQrySource, u"TC025"_s) == u"Y"_s)
                mb017 = CompareFloat(mb012, 0) == 0 ? FOtherVar.toList().value(0).toString() : QString();
            lineUpdaters::exec(*this, Query2,
                { u"Update $$ASTMB set FLAG=:FLAG,MB012=:MB012,MB020=:MB020,MB021=:MB021,MB029=:MB029,MB022=:MB022,MB017=:MB017 "_s,
                    u",MB051=:MB051 "_s, u" where MB001=:MB001 "_s },
                { { u"FLAG"_s, NewFlag }, { u"MB012"_s, mb012 },
                    { u"MB020"_s, movedBy(Query1, u"MB020"_s, xQrySource, u"TC006"_s, Sign) },
                    { u"MB021"_s, movedBy(Query1, u"MB021"_s, xQrySource, u"TC007"_s, Sign) },
                    { u"MB029"_s, movedBy(Query1, u"MB029"_s, xQrySource, u"TC008"_s, Sign) },
                    { u"MB022"_s, movedBy(Query1, u"MB022"_s, xQrySource, u"TC010"_s, Sign) },
                    { u"MB017"_s, mb017 },
                    { u"MB051"_s,
                        lineUpdaters::text(Query1, u"MB023"_s) == u"1"_s
                            ? movedBy(Query1, u"MB051"_s, xQrySource, u"TC033"_s, Sign)
                            : lineUpdaters::number(Query1, u"MB051"_s) },
                    { u"MB001"_s, lineUpdaters::text(Query1, u"MB001"_s) } });
        }
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return FailLine(u"ASTMB"_s, 649, e);
    }
}

// Posts one period: TC008 goes into MB029 and one unit leaves MB015, or MB041 once MB015 is used
// up. Depending on MB023 it may also recompute MB049 (method 2) or MB051 (method 1), after saving
// the replaced values in $$ASTTC. The reversal gives the unit back and restores those saved
// values. The old values stay in const locals, because later tests compare old and new counters.
bool TUpdateASTMB::doASTI11(plat::db::Query &xQrySource)
{
    try {
        const bool confirm = Action == u"A"_s;
        if (!openAsset(xQrySource, confirm ? 1 : -1)) {
            Msg[0].clear();
            return true;
        }
        // An FOtherVar with fewer than two entries gives 0 here, since QList::value returns an
        // empty QVariant for a missing index.
        const int digits = FOtherVar.toList().value(1).toInt();
        const QString method = lineUpdaters::text(Query1, u"MB023"_s);
        const double mb015 = lineUpdaters::number(Query1, u"MB015"_s),
                     mb041 = lineUpdaters::number(Query1, u"MB041"_s);
        const double mb014 = lineUpdaters::number(Query1, u"MB014"_s),
                     mb026 = lineUpdaters::number(Query1, u"MB026"_s);
        const double mb049 = lineUpdaters::number(Query1, u"MB049"_s),
                     mb051 = lineUpdaters::number(Query1, u"MB051"_s);
        const double tc008 = lineUpdaters::number(xQrySource, u"TC008"_s);
        double newMB029 = lineUpdaters::number(Query1, u"MB029"_s) + tc008 * Sign;
        double newMB015 = mb015, newMB041 = mb041, newMB014 = mb014, newMB026 = mb026;
        double newMB049 = mb049, newMB051 = mb051;
        QString mb017 = lineUpdaters::text(Query1, u"MB017"_s);
        // A confirm uses up MB015 before it touches MB041. The reversal cannot tell from MB015
        // alone which counter was lowered, so it compares MB041 with MB026: if they are equal, the
        // unit goes back to MB015. With MB026 at 12, an MB041 of 12 raises MB015, while an MB041
        // of 11 goes back to 12.
        if (confirm) {
            if (mb015 > 0)
                newMB015 = mb015 - 1;
            else
                newMB041 = mb041 - 1;
        } else if (mb041 == mb026) {
            newMB015 = mb015 + 1;
        } else {
            newMB041 = mb041 + 1;
        }
        // Both new counters must be exactly 0 for MB017 to be filled, so an asset with MB015 at 0
        // but MB041 at 5 gets a blank here.
        if (lineUpdaters::text(xQrySource, u"TC025"_s) == u"Y"_s)
            mb017 = newMB015 == 0 && newMB041 == 0 ? FOtherVar.toList().value(0).toString() : QString();
        QString month = u"01"_s; // the month method 2 recomputes its yearly amount in
        // If $$ASTME has no row, month keeps its default "01". Query2 is closed afterwards because
        // save and the final update use it again.
        if (method == u"2"_s) {
            if (lineUpdaters::open(*this, Query2, { u"select ME005 from $$ASTME "_s }, {}))
                month = lineUpdaters::text(Query2, u"ME005"_s);
            Query2.close();
        }
        // Takes the fifth and sixth characters of the date, so "20240315" gives "03". Only the
        // method 2 branches read this result.
        const bool inMonth = FConfirmDate.mid(4, 2) == month;
        // The values a period replaces are kept in the change record for its un-confirm.
        auto save = [&](const QString &xSecond, double xCounter, double xSecondValue) {
            // xSecond is spliced into the SQL as column name and parameter name alike, so it must
            // be a fixed column name from the code. The counter goes to TC029 for both methods;
            // the second column differs.
            lineUpdaters::exec(*this, Query2,
                { u"Update $$ASTTC set TC029=:TC029,"_s + xSecond + u"=:"_s + xSecond + u' ',
                    u" where TC001=:TC001 and TC002=:TC002 AND TC004=:TC004 "_s },
                { { u"TC029"_s, xCounter }, { xSecond, xSecondValue },
                    { u"TC001"_s, lineUpdaters::text(xQrySource, u"TC001"_s) },
                    { u"TC002"_s, lineUpdaters::text(xQrySource, u"TC002"_s) },
                    { u"TC004"_s, lineUpdaters::text(xQrySource, u"TC004"_s) } });
        };
        // A zero TC029 stands for "nothing saved", so the reversal then leaves MB014, MB026, MB049
        // and MB051 as they were read.
        const bool restore = !confirm && CompareFloat(lineUpdaters::number(xQrySource, u"TC029"_s), 0) != 0;
        // Only what the confirm saved comes back: method 2 saved its yearly amount
        // (TC030), method 1 its period amount (TC033).
        auto restoreSaved = [&] {
            if (method == u"2"_s)
                newMB049 = lineUpdaters::number(xQrySource, u"TC030"_s);
            else if (method == u"1"_s)
                newMB051 = lineUpdaters::number(xQrySource, u"TC033"_s);
        };
        // The test uses the counter after the move. A confirm that takes MB015 from 1 to 0
        // therefore already falls into the MB041 branches below, which prepare the amount for the
        // next period.
        if (newMB015 > 0) {
            if (confirm && method == u"2"_s) {
                if (CompareFloat(mb049, 0) == 0 || inMonth) {
                    // A zero MB014 is not saved, because a zero in TC029 would read as nothing
                    // saved when the record is reversed.
                    if (CompareFloat(mb014, 0) != 0)
                        save(u"TC030"_s, mb014, mb049);
                    newMB049 = tc008 * 12;
                    const QString start = lineUpdaters::text(Query1, u"MB028"_s);
                    // When the start date lies in the confirm month, TC008 covers only part of
                    // that month and is scaled up to 30 days first. For a start on "20240316" and
                    // a TC008 of 500, 500 * 30 / (31 - 16) is 1000, and times 12 gives 12000.
                    if (!plat::trim(start).isEmpty() && start.left(6) == FConfirmDate.left(6))
                        newMB049 = tc008 * 30 / (31 - plat::strToIntDef(start.mid(6, 2), 0)) * 12;
                    newMB049 = RoundDec(digits, newMB049);
                }
            } else if (confirm && method == u"1"_s) {
                if (CompareFloat(mb051, 0) == 0 || newMB015 == mb014) {
                    if (CompareFloat(mb014, 0) != 0)
                        save(u"TC033"_s, mb014, mb051);
                    // Spreads what remains over the periods left, using the MB029 that already
                    // includes this record. With MB020 at 12000, MB021 at 0, new MB029 at 1000,
                    // MB022 at 500 and 10 periods left, the result is 1050. The enclosing test
                    // keeps newMB015 above 0, so the division is defined.
                    newMB051
                        = (lineUpdaters::number(Query1, u"MB020"_s) + lineUpdaters::number(Query1, u"MB021"_s)
                              - newMB029 - lineUpdaters::number(Query1, u"MB022"_s))
                        / newMB015;
                }
            } else if (restore) {
                newMB014 = lineUpdaters::number(xQrySource, u"TC029"_s);
                restoreSaved();
            }
        } else if (confirm && method == u"2"_s) {
            // In this stage MB026 plays the part MB014 has above: it is the counter that gets
            // saved. The yearly amount is plain TC008 times 12, with no scaling for a partial
            // month.
            if ((mb026 == mb041 || inMonth) && CompareFloat(mb026, 0) != 0) {
                save(u"TC030"_s, mb026, mb049);
                newMB049 = tc008 * 12;
            }
        } else if (confirm && method == u"1"_s) {
            // The old MB041 must still equal MB026, so MB051 is recomputed before any unit has
            // left MB041 or as the first one leaves. MB027 replaces MB022 in the formula, and the
            // test on newMB041 rules out a zero divisor.
            if (CompareFloat(newMB041, 0) != 0 && mb041 == mb026) {
                save(u"TC033"_s, mb026, mb051);
                newMB051
                    = (lineUpdaters::number(Query1, u"MB020"_s) + lineUpdaters::number(Query1, u"MB021"_s)
                          - newMB029 - lineUpdaters::number(Query1, u"MB027"_s))
                    / newMB041;
            }
        } else if (restore) {
            newMB026 = lineUpdaters::number(xQrySource, u"TC029"_s);
            restoreSaved();
        }
        // Amounts are rounded only on the way into the row, so the divisions above work with the
        // unrounded MB029. The counters are written as they are.
        lineUpdaters::exec(*this, Query2,
            { u"Update $$ASTMB set FLAG=:FLAG,MB029=:MB029,MB015=:MB015,MB041=:MB041,MB017=:MB017,MB014=:MB014,MB049=:MB049,MB026=:MB026,MB051=:MB051  "_s,
                u" where MB001=:MB001 "_s },
            { { u"FLAG"_s, NewFlag }, { u"MB029"_s, RoundDec(digits, newMB029) }, { u"MB015"_s, newMB015 },
                { u"MB041"_s, newMB041 }, { u"MB017"_s, mb017 }, { u"MB014"_s, newMB014 },
                { u"MB049"_s, RoundDec(digits, newMB049) }, { u"MB026"_s, newMB026 },
                { u"MB051"_s, RoundDec(digits, newMB051) },
                { u"MB001"_s, lineUpdaters::text(Query1, u"MB001"_s) } });
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return FailLine(u"ASTMB"_s, 514, e);
    }
}

// Writes the bill line's key TB001 to TB003 into the assets whose MB042 and MB043 match its TB005
// and TB006, or blanks it on reversal. A voucher can cover several assets, so this handler does
// not go through openAsset.
bool TUpdateASTMB::doACPI02(plat::db::Query &xQrySource)
{
    StartMsg(u"ASTMB"_s, finance::keyOf(xQrySource, { u"TB001", u"TB002", u"TB003" }));
    try {
        const lineUpdaters::Values voucher { { u"MB042"_s, lineUpdaters::text(xQrySource, u"TB005"_s) },
            { u"MB043"_s, lineUpdaters::text(xQrySource, u"TB006"_s) } };
        // An unknown voucher is noted against the bill line and the handler still returns true, so
        // it does not fail the posting.
        if (!lineUpdaters::open(*this, Query1,
                { u"select * from $$ASTMB "_s, u" where MB042=:MB042 and MB043=:MB043  "_s }, voucher)) {
            lineUpdaters::noteBillLine(*this, xQrySource, u"ACPTB"_s, u"無此憑證"_s);
            Msg[0].clear();
            return true;
        }
        const bool confirm = Action == u"A"_s;
        // One asset with an MB039 other than 'Y' is enough to stop the link, and the check comes
        // before the loop so that none is linked in part. A reversal skips it.
        if (confirm
            && lineUpdaters::open(*this, Query2,
                { u"select * from $$ASTMB where MB042=:MB042 and MB043=:MB043 and MB039<>'Y' "_s },
                voucher)) {
            lineUpdaters::noteBillLine(*this, xQrySource, u"ACPTB"_s, u"憑證未確認"_s);
            Msg[0].clear();
            return true;
        }
        // Query1 keeps its place in the result while Query2 does the writing; running the update
        // on Query1 would lose the rows still to come.
        for (Query1.first(); !Query1.eof(); Query1.next()) {
            NewFlag = nextFlag(Query1.fieldByName(u"FLAG"_s).asInteger());
            lineUpdaters::exec(*this, Query2,
                { u"UPDATE $$ASTMB SET MB044=:MB044,MB045=:MB045,MB046=:MB046,FLAG=:FLAG "_s,
                    u"  WHERE MB042=:MB042 AND MB043=:MB043 "_s },
                lineUpdaters::Values {
                    { u"MB044"_s, confirm ? lineUpdaters::text(xQrySource, u"TB001"_s) : QString() },
                    { u"MB045"_s, confirm ? lineUpdaters::text(xQrySource, u"TB002"_s) : QString() },
                    { u"MB046"_s, confirm ? lineUpdaters::text(xQrySource, u"TB003"_s) : QString() },
                    { u"FLAG"_s, NewFlag } }
                    + voucher);
        }
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return FailLine(u"ASTMB"_s, 783, e);
    }
}

// Here the source record is the asset itself, keyed by MB001 and not TC004, so openAsset does not
// fit. It stores or blanks the voucher key that doACPI02 later searches by.
bool TUpdateASTMB::doASTI02(plat::db::Query &xQrySource)
{
    const QString asset = lineUpdaters::text(xQrySource, u"MB001"_s);
    StartMsg(u"ASTMB"_s, asset);
    try {
        if (lineUpdaters::open(*this, Query1, { u"select * from $$ASTMB "_s, u" where MB001=:MB001 "_s },
                { { u"MB001"_s, asset } })) {
            // The second entry of FOtherVar is itself a list, holding MB042 and then MB043. If it
            // is missing or short, value() yields empty strings and the columns are blanked.
            const QVariantList record = FOtherVar.toList().value(1).toList();
            const bool confirm = Action == u"A"_s;
            lineUpdaters::exec(*this, Query2,
                { u"Update $$ASTMB set MB042=:MB042,MB043=:MB043 "_s, u" where MB001=:MB001 "_s },
                { { u"MB042"_s, confirm ? record.value(0).toString() : QString() },
                    { u"MB043"_s, confirm ? record.value(1).toString() : QString() },
                    { u"MB001"_s, asset } });
        }
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return FailLine(u"ASTMB"_s, 843, e);
    }
}
