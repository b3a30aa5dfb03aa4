/*
 * Carries an order change into the order it changes, and takes it back on an un-confirm. The line
 * unit inserts, rewrites or deletes one order line; the header unit updates the order's header
 * and, unless the whole order is closed, its totals. Table names, statements and special columns
 * come from orderTables and headerTables, so the same steps serve different orders. Both units
 * read the present row on Query1 first, then write.
 */
#include "posting/framework/OrderLineUpdater.h"

#include "platform/TrimText.h"

using namespace Qt::StringLiterals;

// An index past the end of the list, or a value that is no number, gives 0.
double TOrderLineUpdateUnit::other(int xIndex) const
{
    return FOtherVar.toList().value(xIndex).toDouble();
}

// xSelect has to use the parameters TD001, TD002 and TD003. Query1 stays open on the line found;
// without one the flags keep their earlier values.
bool TOrderLineUpdateUnit::openOrderLine(
    const QStringList &xSelect, const QVariant &xType, const QVariant &xCode, const QVariant &xLine)
{
    if (!lineUpdaters::open(
            *this, Query1, xSelect, { { u"TD001"_s, xType }, { u"TD002"_s, xCode }, { u"TD003"_s, xLine } }))
        return false;
    OldFlag = Query1.fieldByName(u"FLAG"_s).asInteger();
    NewFlag = nextFlag(OldFlag);
    return true;
}

bool TOrderLineUpdateUnit::UpdateFromOrderChange(plat::db::Query &xChange)
{
    const OrderTables &t = orderTables();
    try {
        const QString type = lineUpdaters::text(xChange, u"TF001"_s);
        const QString code = lineUpdaters::text(xChange, u"TF002"_s);
        const QString line = lineUpdaters::text(xChange, u"TF104"_s);
        StartMsg(t.lines, type + u' ' + code + u' ' + lineUpdaters::text(xChange, t.messageColumn));
        // A line closed by the change gets a small "y" in TD016, while the change's own flag is a
        // capital "Y".
        const QString closedByChange = lineUpdaters::text(xChange, t.closedFlag) == u"Y"_s ? u"y"_s : u"N"_s;
        const bool found = openOrderLine(t.changeSelect, type, code, line);
        if (Action == u"A"_s) {
            // The change adds a line the order does not have yet. Query1 found no row, so it is
            // free to run the insert.
            if (!found) {
                lineUpdaters::Values values = changedColumns(xChange, false);
                values << std::pair { u"TD001"_s, QVariant(type) } << std::pair { u"TD002"_s, QVariant(code) }
                       << std::pair { u"TD003"_s, QVariant(line) }
                       << std::pair { u"TD016"_s, QVariant(closedByChange) }
                       << std::pair { t.addedFlag, QVariant(u"Y"_s) } << lineUpdaters::auditValues(*this);
                lineUpdaters::exec(*this, Query1, t.insert, values);
            } else {
                QString td016 = closedByChange;
                // A finished line is closed even if the change did not ask for it: td016 becomes
                // "y" whatever closedByChange says. The update runs on Query2, as its keys are
                // read from the row open on Query1.
                if (changeDone(xChange)) {
                    // Every change line of every version that names this order line.
                    lineUpdaters::exec(*this, Query2,
                        { u"Update $$"_s + t.changes + u" SET "_s + t.closedFlag
                            + u"='Y' where TF001=:TD001 and TF002=:TD002 and TF104=:TD003 "_s },
                        { { u"TD001"_s, Query1.fieldByName(u"TD001"_s).value() },
                            { u"TD002"_s, Query1.fieldByName(u"TD002"_s).value() },
                            { u"TD003"_s, Query1.fieldByName(u"TD003"_s).value() } });
                    td016 = u"y"_s;
                }
                writeChange(xChange, false, td016);
            }
        } else if (found) {
            // TF105 tells the two un-confirm cases apart: filled, the old values are written back;
            // blank, the line is deleted. A line no longer in the order needs neither.
            if (!plat::trim(lineUpdaters::text(xChange, u"TF105"_s)).isEmpty()) {
                // The line was there before the change: its old values come back.
                writeChange(xChange, true, restoredDone(xChange) ? u"Y"_s : u"N"_s);
            } else {
                // The change had added the line.
                lineUpdaters::exec(*this, Query1,
                    { u"DELETE $$"_s + t.lines + u" "_s,
                        u" where TD001=:TD001 and TD002=:TD002 and TD003=:TD003 "_s },
                    { { u"TD001"_s, type }, { u"TD002"_s, code }, { u"TD003"_s, line } });
            }
        }
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        // Errors from changedColumns, changeDone and writeChange arrive here too, as they are
        // called inside the try.
        return FailLine(t.lines, t.changeAlertLine, e);
    }
}

// An index past the end of the list gives an empty string.
QString TOrderHeaderUpdateUnit::other(int xIndex) const
{
    return FOtherVar.toList().value(xIndex).toString();
}

bool TOrderHeaderUpdateUnit::UpdateFromOrderChange(plat::db::Query &xChange)
{
    const HeaderTables &t = headerTables();
    const QString type = lineUpdaters::text(xChange, u"TE001"_s);
    const QString code = lineUpdaters::text(xChange, u"TE002"_s);
    StartMsg(t.header, type + u' ' + code);
    try {
        const bool wholeOrder = lineUpdaters::text(xChange, t.wholeOrderColumn) == u"Y"_s;
        const bool found
            = lineUpdaters::open(*this, Query1, t.select, { { u"TC001"_s, type }, { u"TC002"_s, code } });
        // Without missingSkips a missing order goes on, with zero totals and a FLAG that follows
        // 0.
        if (!found && t.missingSkips) {
            Msg[0].clear();
            return true;
        }
        QList<double> totals(t.totals.size(), 0.0);
        if (found && !wholeOrder) {
            const std::optional<QList<double>> computed = orderTotals(xChange);
            // Msg[0] is not cleared on this path, so its text stays for the caller.
            if (!computed)
                return false;
            totals = *computed;
        }
        // Read before the update, which runs on Query1 too and closes the header row.
        OldFlag = found ? Query1.fieldByName(u"FLAG"_s).asInteger() : 0;
        NewFlag = nextFlag(OldFlag);
        // The second argument selects the old values, so every action but "A" writes those.
        lineUpdaters::Values values = changedColumns(xChange, Action != u"A"_s);
        values << std::pair { u"FLAG"_s, QVariant(NewFlag) } << std::pair { u"TC001"_s, QVariant(type) }
               << std::pair { u"TC002"_s, QVariant(code) };
        QStringList statement = t.update;
        // The totals are appended to the statement's SET list: columns X and Y add " ,X=:X,Y=:Y".
        // So t.update must end inside that list, before any WHERE, and t.totals must name at least
        // one column. A whole order leaves its totals untouched.
        if (!wholeOrder) {
            QStringList set;
            for (qsizetype i = 0; i < t.totals.size(); ++i) {
                set << t.totals[i] + u"=:"_s + t.totals[i];
                values << std::pair { t.totals[i], QVariant(totals.value(i)) };
            }
            statement << u" ,"_s + set.join(u',') + u"   "_s;
        }
        statement << u" where TC001=:TC001 and TC002=:TC002 "_s;
        lineUpdaters::exec(*this, Query1, statement, values);
        // Follows the header update and runs for a confirm and an un-confirm alike, so
        // closeWholeOrder has to tell them apart where it matters.
        if (wholeOrder)
            closeWholeOrder(xChange);
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return FailLine(t.header, t.changeAlertLine, e);
    }
}
