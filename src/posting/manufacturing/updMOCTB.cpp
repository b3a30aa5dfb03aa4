/*
 * Keeps the MOCTB material lines of a work order, and that order's MOCTA row, in step with three
 * transactions. TXNMOCI03 and TXNMOCI04 share postLine, which adds or takes off quantities by
 * sign, while TXNMOCI12 rewrites, inserts or deletes a line from a change row that holds its old
 * and new values. Action "A" confirms and other actions undo. A line is found by TB001, TB002,
 * TB003 and TB006 together. The handlers reuse Query1 for reading and writing, so the fields they
 * need are copied out before the next statement runs.
 */
#include "platform/db/Types.h"
#include "posting/manufacturing/ManufacturingSupport.h"
#include "posting/manufacturing/ManufacturingUpdaters.h"

using namespace Qt::StringLiterals;

namespace {

// A change line's item of a line the change added (old side) or removed (new side).
const QString kChangeMarker = u"********************"_s;

// Kept in two pieces so that postLine can drop the select with mid(1) and append the same where
// clause to its updates, which then hit the row that was just read.
const QStringList kMaterialLineSelect { u"select * from $$MOCTB "_s,
    u" where TB001=:TB001 and TB002=:TB002 and TB003=:TB003 and TB006=:TB006 "_s };

// TB column, TP column of the new side (the old side is + 100), and whether it is a number.
struct MaterialChangeColumn {
    const char16_t *target;
    // Padded to three digits after TP: 4 reads TP004 on the new side and TP104 on the old.
    int source;
    bool isNumber;
};

// TB018 is not listed, so a change leaves it alone on an existing line and insertLine supplies it
// on a new one. A row added here reaches the UPDATE in doMOCI12 by itself, but the INSERT there
// names its columns by hand and must be extended too.
constexpr MaterialChangeColumn kMaterialChangeColumns[] = {
    { u"TB003", 4, false },
    { u"TB004", 5, true },
    { u"TB005", 6, true },
    { u"TB006", 7, false },
    { u"TB007", 8, false },
    { u"TB008", 9, false },
    { u"TB009", 10, false },
    { u"TB010", 11, false },
    { u"TB011", 12, false },
    { u"TB012", 13, false },
    { u"TB013", 14, false },
    { u"TB014", 15, false },
    { u"TB015", 16, false },
    { u"TB016", 17, false },
    { u"TB017", 18, false },
    { u"TB019", 20, true },
    { u"TB020", 21, true },
    { u"TB021", 22, false },
};

lineUpdaters::Values materialChangeValues(plat::db::Query &xSource, bool xOld)
{
    lineUpdaters::Values values;
    for (const MaterialChangeColumn &c : kMaterialChangeColumns) {
        const QString column = u"TP"_s + QString::number(c.source + (xOld ? 100 : 0)).rightJustified(3, u'0');
        values.append({ QString::fromUtf16(c.target),
            c.isNumber ? QVariant(lineUpdaters::number(xSource, column))
                       : QVariant(lineUpdaters::text(xSource, column)) });
    }
    return values;
}

} // namespace

// Tells whether a material line of the order still has a non-zero TB005; a negative quantity
// counts as well. The caller's query is borrowed and closed again, so the row it was on is lost.
bool TUpdateMOCTB::HasIssuedMaterial(
    TBaseUpdateUnit &xUnit, plat::db::Query &xQuery, const QString &xType, const QString &xCode)
{
    const bool found = lineUpdaters::open(xUnit, xQuery,
        { u"select * from $$MOCTB "_s, u" where TB001=:TB001 and TB002=:TB002 AND TB005<>0 "_s },
        { { u"TB001"_s, xType }, { u"TB002"_s, xCode } });
    xQuery.close();
    return found;
}

bool TUpdateMOCTB::update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
    const QVariant &xOtherVar, const QVariant &xUserData)
{
    BeginUpdate(xQrySource, xAction, xOtherVar, xUserData);
    bool result = true;
    if (IsTxn(u"TXNMOCI03"_s))
        result = doMOCI03(xQrySource);
    else if (IsTxn(u"TXNMOCI04"_s))
        result = doMOCI04(xQrySource);
    else if (IsTxn(u"TXNMOCI12"_s))
        result = doMOCI12(xQrySource);
    return lineUpdaters::finish(*this, result, xMsg);
}

bool TUpdateMOCTB::doMOCI03(plat::db::Query &xQrySource)
{
    return postLine(xQrySource, false);
}

bool TUpdateMOCTB::doMOCI04(plat::db::Query &xQrySource)
{
    return postLine(xQrySource, true);
}

// Works in two steps: the material line is adjusted, or inserted when absent, and then the order's
// MOCTA row gets its status and, for an issue, its start date. The order row must come second,
// because undoing asks HasIssuedMaterial what quantity is left, and that has to reflect the line
// just written.
bool TUpdateMOCTB::postLine(plat::db::Query &xQrySource, bool xReturn)
{
    try {
        Msg = QStringList { QString(), u"MOCTB"_s,
            manufacturing::keyText(xQrySource, { u"TE001"_s, u"TE002"_s, u"TE003"_s }) };
        // Without both parts of the order key there is no order to post to, so the row is accepted
        // and nothing is written.
        if (manufacturing::isBlank(xQrySource, u"TE011"_s) || manufacturing::isBlank(xQrySource, u"TE012"_s))
            return true;
        const bool confirm = Action == u"A"_s;
        // The quantity comes from the caller's list, not from the row. If entry 1 is missing,
        // QList::value yields an invalid QVariant and the quantity becomes 0.
        const double quantity = FOtherVar.toList().value(1).toDouble();
        // Confirming an issue and undoing a return add; confirming a return and undoing an issue
        // subtract. With 10 issued, a confirmed return of 4 gives 10 - 4 = 6, and undoing it gives
        // 6 + 4 = 10.
        Sign = confirm != xReturn ? 1 : -1;
        const QString type = lineUpdaters::text(xQrySource, u"TE011"_s);
        const QString code = lineUpdaters::text(xQrySource, u"TE012"_s);
        const lineUpdaters::Values key { { u"TB001"_s, type }, { u"TB002"_s, code },
            { u"TB003"_s, lineUpdaters::text(xQrySource, u"TE004"_s) },
            { u"TB006"_s, lineUpdaters::text(xQrySource, u"TE009"_s) } };
        const double packages = lineUpdaters::number(xQrySource, u"TE021"_s);
        bool found = lineUpdaters::open(*this, Query1, kMaterialLineSelect, key);
        if (!found) {
            // Becomes the new line's TB018, with U stored as Y.
            const QString status = lineUpdaters::text(xQrySource, u"TA013"_s);
            lineUpdaters::Values values = key;
            values << std::pair { u"TB005"_s, QVariant(Sign * quantity) }
                   << std::pair { u"TB007"_s, QVariant(lineUpdaters::text(xQrySource, u"MB004"_s)) }
                   << std::pair { u"TB009"_s, QVariant(lineUpdaters::text(xQrySource, u"TE008"_s)) }
                   << std::pair { u"TB012"_s, QVariant(lineUpdaters::text(xQrySource, u"TE017"_s)) }
                   << std::pair { u"TB013"_s, QVariant(lineUpdaters::text(xQrySource, u"TE018"_s)) }
                   << std::pair { u"TB014"_s, QVariant(lineUpdaters::text(xQrySource, u"TA006"_s)) }
                   << std::pair { u"TB015"_s, QVariant(FConfirmDate) }
                   << std::pair { u"TB018"_s, QVariant(status == u"U"_s ? u"Y"_s : status) }
                   << std::pair { u"TB020"_s, QVariant(Sign * packages) }
                   << std::pair { u"TB021"_s, QVariant(lineUpdaters::text(xQrySource, u"MB090"_s)) }
                   << std::pair { u"COMPANY"_s, QVariant(FCOMPANY) }
                   << std::pair { u"CREATOR"_s, QVariant(FCREATOR) }
                   << std::pair { u"USR_GROUP"_s, QVariant(FUSR_GROUP) }
                   << std::pair { u"CREATE_DATE"_s, QVariant(FCREATE_DATE) };
            // Must match the statement chosen below: the INSERT for an issue has a :TB016
            // parameter, the one for a return does not name the column.
            if (!xReturn)
                values.append({ u"TB016"_s, confirm ? FConfirmDate : QString() });
            try {
                lineUpdaters::exec(*this, Query1,
                    xReturn
                        ? QStringList { u"INSERT INTO $$MOCTB "
                                        u"(TB001,TB002,TB003,TB004,TB005,TB006,TB007,TB008,TB009,"
                                        u"TB010,TB011,TB012,TB013,TB014,TB015,TB018,TB019,TB020,TB021,"
                                        u"COMPANY,CREATOR,USR_GROUP,CREATE_DATE,FLAG) "_s,
                            u" VALUES (:TB001,:TB002,:TB003,0,:TB005,:TB006,:TB007,'',:TB009,'','1',:TB012,"
                            u":TB013,:TB014,:TB015,:TB018,0,:TB020,:TB021,:COMPANY,:CREATOR,:USR_GROUP,"
                            u":CREATE_DATE,1) "_s }
                        : QStringList { u"INSERT INTO $$MOCTB "
                                        u"(TB001,TB002,TB003,TB004,TB005,TB006,TB007,TB008,TB009,"
                                        u"TB010,TB011,TB012,TB013,TB014,TB015,TB016,TB018,TB019,TB020,TB021,"
                                        u"COMPANY,CREATOR,USR_GROUP,CREATE_DATE,FLAG) "_s,
                            u" VALUES (:TB001,:TB002,:TB003,0,:TB005,:TB006,:TB007,'',:TB009,'','1',:TB012,"
                            u":TB013,:TB014,:TB015,:TB016,:TB018,0,:TB020,:TB021,:COMPANY,:CREATOR,:USR_"
                            u"GROUP,"
                            u":CREATE_DATE,1) "_s },
                    values);
            } catch (const plat::db::DbError &) {
                // Another writer's row of the same key takes the quantities instead.
                Query1.close();
                // Finding the row now sends control to the update below. If the key still cannot
                // be read, the insert failed for some other reason and its error is thrown on.
                found = lineUpdaters::open(*this, Query1, kMaterialLineSelect, key);
                if (!found)
                    throw;
            }
        }
        // A separate test, not an else, because a failed insert may have turned found to true.
        // After a successful insert it is still false, so the quantities are not counted twice.
        if (found) {
            OldFlag = Query1.fieldByName(u"FLAG"_s).asInteger();
            NewFlag = nextFlag(OldFlag);
            const double issued = lineUpdaters::number(Query1, u"TB005"_s) + Sign * quantity;
            const double issuedPackages = lineUpdaters::number(Query1, u"TB020"_s) + Sign * packages;
            QString firstIssue = lineUpdaters::text(Query1, u"TB016"_s);
            // Keeps the earliest confirm date: a blank or later TB016 is replaced, and undoing
            // leaves it as stored. This compares text, so it follows date order only for dates
            // written year first at a fixed width.
            if (confirm && (manufacturing::isBlank(firstIssue) || firstIssue > FConfirmDate))
                firstIssue = FConfirmDate;
            lineUpdaters::Values values = key;
            values << std::pair { u"TB005"_s, QVariant(issued) }
                   << std::pair { u"TB020"_s, QVariant(issuedPackages) }
                   << std::pair { u"FLAG"_s, QVariant(NewFlag) };
            if (xReturn) {
                lineUpdaters::exec(*this, Query1,
                    QStringList { u"update $$MOCTB set TB005=:TB005,TB020=:TB020,FLAG=:FLAG "_s }
                        + kMaterialLineSelect.mid(1),
                    values);
            } else {
                values.append({ u"TB016"_s, firstIssue });
                lineUpdaters::exec(*this, Query1,
                    QStringList { u"update $$MOCTB set TB005=:TB005,TB016=:TB016,TB020=:TB020,FLAG=:FLAG "_s }
                        + kMaterialLineSelect.mid(1),
                    values);
            }
        }
        // The work order's status and start date.
        if (lineUpdaters::open(*this, Query1,
                { u"select * from $$MOCTA "_s, u" where TA001=:TA001 and TA002=:TA002 "_s },
                { { u"TA001"_s, type }, { u"TA002"_s, code } })) {
            OldFlag = Query1.fieldByName(u"FLAG"_s).asInteger();
            NewFlag = nextFlag(OldFlag);
            QString status = lineUpdaters::text(Query1, u"TA011"_s);
            QString start = lineUpdaters::text(Query1, u"TA012"_s);
            const double issued = lineUpdaters::number(Query1, u"TA016"_s);
            const double done
                = lineUpdaters::number(Query1, u"TA017"_s) + lineUpdaters::number(Query1, u"TA018"_s);
            Query1.close();
            if (confirm) {
                // Only status 1 moves on to 2 here; an order in another status keeps it.
                if (status == u"1"_s)
                    status = u"2"_s;
                if (!xReturn && (manufacturing::isBlank(start) || start > FConfirmDate))
                    start = FConfirmDate;
            } else if (issued == 0 && done == 0 && status != u"y"_s) {
                // Reached when an undo finds TA016 and the sum of TA017 and TA018 at zero. Of two
                // issues of 5 on one line, undoing the first leaves 5, so the order stays at 2;
                // undoing the second leaves 0, so it goes back to 1 and its start date is cleared.
                if (HasIssuedMaterial(*this, Query1, type, code)) {
                    status = u"2"_s;
                } else {
                    status = u"1"_s;
                    start.clear();
                }
            }
            lineUpdaters::Values values { { u"TA011"_s, status }, { u"FLAG"_s, NewFlag },
                { u"TA001"_s, type }, { u"TA002"_s, code } };
            // For a return TA012 is neither bound nor named in the statement, so the stored start
            // date stays.
            if (!xReturn)
                values.append({ u"TA012"_s, start });
            lineUpdaters::exec(*this, Query1,
                { xReturn ? u"UPDATE $$MOCTA SET TA011=:TA011,FLAG=:FLAG "_s
                          : u"UPDATE $$MOCTA SET TA011=:TA011,TA012=:TA012,FLAG=:FLAG "_s,
                    u" where TA001=:TA001 and TA002=:TA002 "_s },
                values);
        }
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return FailLine(u"MOCTB"_s, xReturn ? 513 : 290, e);
    }
}

// A line that is found is deleted when a confirmed change removed it or an undone change had added
// it, and is updated otherwise. A line that is not found is inserted on confirm unless the change
// removed it, and on undo only if the change had removed it. Undoing a plain change whose line is
// missing writes nothing.
bool TUpdateMOCTB::doMOCI12(plat::db::Query &xQrySource)
{
    try {
        StartMsg(u"MOCTB"_s,
            manufacturing::keyText(xQrySource, { u"TP001"_s, u"TP002"_s, u"TP004"_s, u"TP007"_s }));
        const bool confirm = Action == u"A"_s;
        const bool added = lineUpdaters::text(xQrySource, u"TP104"_s) == kChangeMarker;
        const bool removed = lineUpdaters::text(xQrySource, u"TP004"_s) == kChangeMarker;
        const QVariant type = lineUpdaters::text(xQrySource, u"TP001"_s);
        const QVariant code = lineUpdaters::text(xQrySource, u"TP002"_s);
        // Confirm: the line as it was, given the new values; un-confirm the reverse.
        const QString item = lineUpdaters::text(xQrySource, confirm ? u"TP104"_s : u"TP004"_s);
        const QString fourth = lineUpdaters::text(xQrySource, confirm ? u"TP107"_s : u"TP007"_s);
        // Takes the opposite side from the search key: confirming searches by TP104 and TP107 and
        // writes the values from TP004 onwards, undoing searches by TP004 and TP007 and writes
        // those from TP104 onwards.
        const lineUpdaters::Values chosen = materialChangeValues(xQrySource, !confirm);
        // Expects column names, not values. In both calls they are the columns the search key came
        // from, so the row deleted is the one just found.
        auto deleteLine = [&](const QString &xItem, const QString &xFourth) {
            lineUpdaters::exec(*this, Query1,
                { u"DELETE $$MOCTB "_s,
                    u" where TB001=:TB001 and TB002=:TB002 and TB003=:TB003 and TB006=:TB006 "_s },
                { { u"TB001"_s, type }, { u"TB002"_s, code },
                    { u"TB003"_s, lineUpdaters::text(xQrySource, xItem) },
                    { u"TB006"_s, lineUpdaters::text(xQrySource, xFourth) } });
        };
        // The order key, TB018 and the creation fields are not part of the column table, so they
        // are added to the chosen values here.
        auto insertLine = [&](const QString &xStatus) {
            lineUpdaters::Values values = chosen;
            values << std::pair { u"TB001"_s, type } << std::pair { u"TB002"_s, code }
                   << std::pair { u"TB018"_s, QVariant(xStatus) }
                   << std::pair { u"COMPANY"_s, QVariant(FCOMPANY) }
                   << std::pair { u"CREATOR"_s, QVariant(FCREATOR) }
                   << std::pair { u"USR_GROUP"_s, QVariant(FUSR_GROUP) }
                   << std::pair { u"CREATE_DATE"_s, QVariant(FCREATE_DATE) };
            lineUpdaters::exec(*this, Query1,
                { u"INSERT INTO $$MOCTB "
                  u"(TB001,TB002,TB003,TB004,TB005,TB006,TB007,TB008,TB009,TB010,TB011,TB012,"
                  u"TB013,TB014,TB015,TB016,TB017,TB018,TB019,TB020,TB021,COMPANY,CREATOR,USR_GROUP,CREATE_DATE,FLAG) "_s,
                    u" VALUES "
                    u"(:TB001,:TB002,:TB003,:TB004,:TB005,:TB006,:TB007,:TB008,:TB009,:TB010,:TB011,:TB012,"
                    u":TB013,:TB014,:TB015,:TB016,:TB017,:TB018,:TB019,:TB020,:TB021,:COMPANY,:CREATOR,:USR_"
                    u"GROUP,"
                    u":CREATE_DATE,1) "_s },
                values);
        };
        if (lineUpdaters::open(*this, Query1, kMaterialLineSelect,
                { { u"TB001"_s, type }, { u"TB002"_s, code }, { u"TB003"_s, item },
                    { u"TB006"_s, fourth } })) {
            if (!confirm && added) {
                deleteLine(u"TP004"_s, u"TP007"_s);
            } else if (confirm && removed) {
                deleteLine(u"TP104"_s, u"TP107"_s);
            } else {
                OldFlag = Query1.fieldByName(u"FLAG"_s).asInteger();
                NewFlag = nextFlag(OldFlag);
                QStringList assignments;
                for (const MaterialChangeColumn &c : kMaterialChangeColumns) {
                    const QString target = QString::fromUtf16(c.target);
                    assignments << target + u"=:"_s + target;
                }
                lineUpdaters::Values values = chosen;
                // TB003 and TB006 are both set and searched by, so the search values need
                // parameter names of their own. Changing item A to B binds TB003 to B and TB003_O
                // to A; with one shared name the statement could not tell them apart.
                values << std::pair { u"FLAG"_s, QVariant(NewFlag) } << std::pair { u"TB001"_s, type }
                       << std::pair { u"TB002"_s, code } << std::pair { u"TB003_O"_s, QVariant(item) }
                       << std::pair { u"TB006_O"_s, QVariant(fourth) };
                lineUpdaters::exec(*this, Query1,
                    { u"UPDATE $$MOCTB SET "_s + assignments.join(u',') + u",FLAG=:FLAG "_s,
                        u" where TB001=:TB001 and TB002=:TB002 and TB003=:TB003_O and TB006=:TB006_O "_s },
                    values);
            }
        } else if (confirm) {
            // A removed line that is gone already stays gone: the marker is no item.
            if (!removed)
                insertLine(u"Y"_s);
        } else if (removed) {
            // Undoing a removal brings the line back with its old values.
            insertLine(u"N"_s);
        }
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return FailLine(u"MOCTB"_s, 726, e);
    }
}
