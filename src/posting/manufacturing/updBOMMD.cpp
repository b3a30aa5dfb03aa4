/*
 * Carries component changes into BOMMD. For TXNBOMI04 it walks the lines of a change document,
 * BOMTB joined to BOMTC, and updates, inserts or deletes the row of each, then moves the remaining
 * rows if the item itself was renamed. Un-confirming takes the same path with the new and old
 * sides swapped. For TXNBOMI13 it copies the BOMMK rows of a source record to another item. Query2
 * holds the rows being walked while Query1 does the work inside the loop, so the two must not be
 * exchanged there.
 */
#include "posting/manufacturing/ManufacturingSupport.h"
#include "posting/manufacturing/ManufacturingUpdaters.h"

using namespace Qt::StringLiterals;

namespace {

// A component row from the change line's new side (TC0nn) or old side (TC1nn):
// MD003 to MD014 from columns 005 to 016, MD015 blank, MD017 to MD023 from 019 to 025.
lineUpdaters::Values componentValues(plat::db::Query &xSource, bool xOld)
{
    // The old side is numbered 100 higher and padded to three digits: source(5) gives TC005, or
    // TC105 when xOld is set.
    auto source = [&](int xNumber) -> QString {
        return u"TC"_s + QString::number(xNumber + (xOld ? 100 : 0)).rightJustified(3, u'0');
    };
    auto target
        = [](int xNumber) -> QString { return u"MD"_s + QString::number(xNumber).rightJustified(3, u'0'); };
    // Numbers: MD006 to MD008 and MD018.
    auto isNumber = [](int xTarget) { return (xTarget >= 6 && xTarget <= 8) || xTarget == 18; };
    lineUpdaters::Values values;
    // With xOld set, add(6, 8) binds MD006 to the number in TC108, while add(9, 11) binds MD009 to
    // the text in TC111.
    auto add = [&](int xTarget, int xFrom) {
        values.append({ target(xTarget),
            isNumber(xTarget) ? QVariant(lineUpdaters::number(xSource, source(xFrom)))
                              : QVariant(lineUpdaters::text(xSource, source(xFrom))) });
    };
    for (int n = 3; n <= 14; ++n)
        add(n, n + 2);
    // MD016 gets no value here: the insert in doBOMI04 adds its own, and the update leaves the
    // stored one as it is.
    values.append({ u"MD015"_s, QString() });
    for (int n = 17; n <= 23; ++n)
        add(n, n + 2);
    return values;
}

} // namespace

bool TUpdateBOMMD::update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
    const QVariant &xOtherVar, const QVariant &xUserData)
{
    BeginUpdate(xQrySource, xAction, xOtherVar, xUserData);
    bool result = true;
    if (IsTxn(u"TXNBOMI04"_s))
        result = doBOMI04(xQrySource);
    else if (IsTxn(u"TXNBOMI13"_s))
        result = doBOMI13(xQrySource);
    return lineUpdaters::finish(*this, result, xMsg);
}

// Each change line is classed by whether its old component (TC105) and its new one (TC005) are
// filled. Both filled means an update. A line with only TC005 filled inserts a row on confirm and
// deletes it on un-confirm; a line with only TC105 filled does the reverse. A line with neither
// does nothing.
bool TUpdateBOMMD::doBOMI04(plat::db::Query &xQrySource)
{
    try {
        StartMsg(u"BOMMD"_s, manufacturing::keyText(xQrySource, { u"TB001"_s, u"TB002"_s, u"TB003"_s }));
        const bool confirm = Action == u"A"_s;
        // The left join gives one row even for a header without lines, with its TC columns null,
        // so a change that only renames the item still reaches the update after the loop.
        lineUpdaters::open(*this, Query2,
            { u"select * from $$BOMTB "_s,
                u" Left join $$BOMTC on TC001=TB001 and TC002=TB002 and TC003=TB003 "_s,
                u" where TB001=:TB001 and TB002=:TB002 and TB003=:TB003 "_s },
            { { u"TB001"_s, lineUpdaters::text(xQrySource, u"TB001"_s) },
                { u"TB002"_s, lineUpdaters::text(xQrySource, u"TB002"_s) },
                { u"TB003"_s, lineUpdaters::text(xQrySource, u"TB003"_s) } });
        if (Query2.isEmpty()) {
            Msg[0].clear();
            return true;
        }
        const QString newItem = lineUpdaters::text(Query2, u"TB004"_s);
        const QString oldItem = lineUpdaters::text(Query2, u"TB104"_s);
        // Shared by the row update and the final rename. The insert writes CREATOR, USR_GROUP and
        // CREATE_DATE instead.
        const lineUpdaters::Values audit { { u"COMPANY"_s, FCOMPANY }, { u"MODIFIER"_s, FCREATOR },
            { u"MODI_DATE"_s, FCREATE_DATE } };
        for (; !Query2.eof(); Query2.next()) {
            const bool hadComponent = !manufacturing::isBlank(Query2, u"TC105"_s);
            const bool hasComponent = !manufacturing::isBlank(Query2, u"TC005"_s);
            // Confirm writes the new side over the row of the old key; un-confirm the reverse.
            const lineUpdaters::Values key { { u"MD001"_s, confirm ? oldItem : newItem },
                { u"MD002"_s, lineUpdaters::text(Query2, confirm ? u"TC104"_s : u"TC004"_s) } };
            // If item P becomes Q and MD002 goes from 0010 to 0020, then on confirm key is (P,
            // 0010) and side starts with (Q, 0020). Un-confirm exchanges the two pairs.
            lineUpdaters::Values side { { u"MD001"_s, confirm ? newItem : oldItem },
                { u"MD002"_s, lineUpdaters::text(Query2, confirm ? u"TC004"_s : u"TC104"_s) } };
            side += componentValues(Query2, !confirm);
            const bool toUpdate = hadComponent && hasComponent;
            const bool toInsert = confirm ? !hadComponent && hasComponent : hadComponent && !hasComponent;
            const bool toDelete = confirm ? hadComponent && !hasComponent : !hadComponent && hasComponent;
            if (toUpdate) {
                // A row that is no longer there is skipped, not inserted. The read also supplies
                // the FLAG from which the next one is derived.
                if (lineUpdaters::open(*this, Query1,
                        { u"select * from $$BOMMD"_s, u" where MD001=:MD001 and MD002=:MD002"_s }, key)) {
                    OldFlag = Query1.fieldByName(u"FLAG"_s).asInteger();
                    NewFlag = nextFlag(OldFlag);
                    lineUpdaters::Values values;
                    // MD001 and MD002 occur twice in the statement, so the values to write get the
                    // suffix A and the key to search gets B. With one name for both, the old key
                    // could not be told from the new one.
                    for (const auto &[name, value] : side)
                        values.append(
                            { name == u"MD001"_s || name == u"MD002"_s ? name + u'A' : name, value });
                    values << std::pair { u"MD001B"_s, key.at(0).second }
                           << std::pair { u"MD002B"_s, key.at(1).second }
                           << std::pair { u"FLAG"_s, QVariant(NewFlag) };
                    values += audit;
                    lineUpdaters::exec(*this, Query1,
                        { u"UPDATE $$BOMMD SET MD001=:MD001A ,MD002=:MD002A ,MD003=:MD003,MD004=:MD004,MD005=:MD005, "_s,
                            u" MD006=:MD006 ,MD007=:MD007 ,MD008=:MD008,MD009=:MD009,MD010=:MD010, "_s,
                            u" MD011=:MD011,MD012=:MD012,MD013=:MD013,MD014=:MD014,MD015=:MD015,MD017=:MD017,"
                            u"MD018=:MD018,FLAG=:FLAG  "_s,
                            u" ,MD019=:MD019,MD020=:MD020,MD021=:MD021,MD022=:MD022,MD023=:MD023  "_s,
                            u" ,COMPANY=:COMPANY,MODIFIER=:MODIFIER ,MODI_DATE=:MODI_DATE  "_s,
                            u" WHERE MD001=:MD001B AND MD002=:MD002B "_s },
                        values);
                }
            } else if (toDelete) {
                lineUpdaters::exec(
                    *this, Query1, { u"DELETE $$BOMMD"_s, u" where MD001=:MD001 and MD002=:MD002"_s }, key);
            } else if (toInsert) {
                lineUpdaters::Values values = side;
                // componentValues gives no MD016, so the insert has to bind it here. An added
                // component carries a fixed text followed by the confirm date; a row put back by
                // un-confirm gets it empty.
                values << std::pair { u"MD016"_s,
                    QVariant(confirm ? u"新增元件品號"_s + FConfirmDate : QString()) }
                       << std::pair { u"COMPANY"_s, QVariant(FCOMPANY) }
                       << std::pair { u"CREATOR"_s, QVariant(FCREATOR) }
                       << std::pair { u"USR_GROUP"_s, QVariant(FUSR_GROUP) }
                       << std::pair { u"CREATE_DATE"_s, QVariant(FCREATE_DATE) };
                lineUpdaters::exec(*this, Query1,
                    { u"INSERT INTO $$BOMMD (MD001 ,MD002 ,MD003 ,MD004 ,MD005 ,MD006,MD007,MD008 ,MD009 ,MD010 , "_s,
                        u" MD011 ,MD012 ,MD013 ,MD014 ,MD015 ,MD016 "
                        u",MD017,MD018,MD019,MD020,MD021,MD022,MD023, "
                        u"COMPANY ,CREATOR ,USR_GROUP ,CREATE_DATE ,FLAG ) "_s,
                        u"VALUES (:MD001 ,:MD002 ,:MD003 ,:MD004 ,:MD005 ,:MD006,:MD007,:MD008 ,:MD009 ,:MD010 , "_s,
                        u" :MD011 ,:MD012 ,:MD013 ,:MD014 ,:MD015 ,:MD016 "
                        u",:MD017,:MD018,:MD019,:MD020,:MD021,:MD022,"
                        u":MD023, :COMPANY ,:CREATOR ,:USR_GROUP ,:CREATE_DATE ,1) "_s },
                    values);
            }
        }
        // This has to follow the loop, which finds rows under the item they had before. Rows the
        // loop already moved no longer match MD001B, so their FLAG is not stepped twice. FLAG
        // wraps after 999: 998 becomes 999, and 999 becomes 999 % 999 + 1 = 1.
        if (newItem != oldItem) {
            // The components the change left alone follow the item.
            lineUpdaters::exec(*this, Query1,
                { u"UPDATE $$BOMMD SET MD001=:MD001A "_s, u" ,FLAG=(convert(int,FLAG))%999+1 "_s,
                    u" ,COMPANY=:COMPANY,MODIFIER=:MODIFIER ,MODI_DATE=:MODI_DATE  "_s,
                    u" WHERE MD001=:MD001B  "_s },
                lineUpdaters::Values(audit)
                    << std::pair { u"MD001A"_s, QVariant(confirm ? newItem : oldItem) }
                    << std::pair { u"MD001B"_s, QVariant(confirm ? oldItem : newItem) });
        }
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return FailLine(u"BOMMD"_s, 383, e);
    }
}

// Position 1 of the other values is the item that receives the rows. Action is not consulted: the
// method only inserts, and a source without BOMMK rows succeeds with nothing written.
bool TUpdateBOMMD::doBOMI13(plat::db::Query &xQrySource)
{
    try {
        const QString source = lineUpdaters::text(xQrySource, u"MJ001"_s);
        StartMsg(u"BOMMD"_s, source);
        const QString item = FOtherVar.toList().value(1).toString();
        lineUpdaters::open(*this, Query2,
            { u" SELECT BOMMK.*,MI001,MI006 FROM $$BOMMK BOMMK LEFT JOIN $$BOMMI BOMMI ON MK003=MI001 "_s,
                u" WHERE MK001=:MK001 ORDER BY MK002 "_s },
            { { u"MK001"_s, source } });
        for (; !Query2.eof(); Query2.next()) {
            // A 1 in MK019 makes MD003 take the MI006 of the joined BOMMI row; otherwise MK003 is
            // copied. The join leaves MI001 null when MK003 has no BOMMI row, and the line then
            // fails at that component.
            const bool replaced = lineUpdaters::text(Query2, u"MK019"_s) == u"1"_s;
            // A component to replace needs its replacement item.
            if (replaced && manufacturing::isBlank(Query2, u"MI001"_s))
                return false;
            lineUpdaters::Values values { { u"MD001"_s, item },
                { u"MD002"_s, lineUpdaters::text(Query2, u"MK002"_s) },
                { u"MD003"_s, lineUpdaters::text(Query2, replaced ? u"MI006"_s : u"MK003"_s) },
                { u"MD004"_s, QString() }, { u"MD005"_s, QString() }, { u"MD015"_s, QString() },
                { u"COMPANY"_s, FCOMPANY }, { u"CREATOR"_s, FCREATOR }, { u"USR_GROUP"_s, FUSR_GROUP },
                { u"CREATE_DATE"_s, FCREATE_DATE } };
            // These columns have the same number on both sides: 6 is padded to 006 and links MD006
            // with MK006.
            for (int n : { 6, 7, 8, 18 })
                values.append({ u"MD%1"_s.arg(n, 3, 10, QChar(u'0')),
                    lineUpdaters::number(Query2, u"MK%1"_s.arg(n, 3, 10, QChar(u'0'))) });
            for (int n : { 9, 10, 11, 12, 13, 14, 16, 17 })
                values.append({ u"MD%1"_s.arg(n, 3, 10, QChar(u'0')),
                    lineUpdaters::text(Query2, u"MK%1"_s.arg(n, 3, 10, QChar(u'0'))) });
            // The source is one higher from here on, because MK019 holds the replacement mark:
            // MD019 reads MK020 and MD023 reads MK024.
            for (int n = 19; n <= 23; ++n)
                values.append({ u"MD%1"_s.arg(n, 3, 10, QChar(u'0')),
                    lineUpdaters::text(Query2, u"MK%1"_s.arg(n + 1, 3, 10, QChar(u'0'))) });
            lineUpdaters::exec(*this, Query1,
                { u" INSERT INTO $$BOMMD (MD001 ,MD002 ,MD003 ,MD004 ,MD005 ,MD006,MD007,MD008 ,MD009 ,MD010,  "_s,
                    u" MD011 ,MD012 ,MD013 ,MD014 ,MD015 ,MD016,MD017,MD018,MD019,MD020,MD021,MD022,MD023, "_s,
                    u" COMPANY ,CREATOR ,USR_GROUP ,CREATE_DATE ,FLAG ) "_s,
                    u" VALUES (:MD001 ,:MD002 ,:MD003 ,:MD004 ,:MD005 ,:MD006,:MD007,:MD008 ,:MD009 ,:MD010,  "_s,
                    u" :MD011 ,:MD012 ,:MD013 ,:MD014 ,:MD015 ,:MD016,:MD017,:MD018,:MD019,:MD020,:MD021,:MD022,:MD023, "_s,
                    u" :COMPANY ,:CREATOR ,:USR_GROUP ,:CREATE_DATE ,1) "_s },
                values);
        }
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return FailLine(u"BOMMD"_s, 486, e);
    }
}
