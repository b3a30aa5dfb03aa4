/*
 * Carries the quantity of a source row onto the stored lines and documents it refers to, added on
 * action "A" and taken off on other actions. The update methods start the unit with BeginUpdate,
 * pick a handler by transaction and pass its result to finish; a transaction they do not know
 * changes nothing and counts as success. A handler builds the key values, gives them to StartMsg
 * and passes a Reference with the signed quantity to addReferenced. Messages, flags and both
 * queries belong to the unit, so a step must take what it needs from Query1 before the next one
 * opens it again.
 */
#include "core/NumberUtils.h"
#include "posting/framework/LineUpdaterSupport.h"
#include "posting/other/BondedUpdaters.h"

using namespace Qt::StringLiterals;

namespace {

// A referenced quantity that moves a line or document.
struct Reference {
    // The texts must agree by name: select has to return quantity, FLAG and, when given, planned,
    // while set needs a placeholder for each value that addReferenced passes. The same where
    // serves the read and the write, so both reach the same row.
    QString select, set, where;
    lineUpdaters::Values key;
    QString quantity; // the column that takes xAdd
    // With planned empty, addReferenced keeps a running quantity only and does not look at closed.
    QString planned, closed; // the planned quantity and its closed flag; none when empty
};

// The row xRef names, when there is one: its quantity plus xAdd, the closed
// flag ("N" while below the planned quantity), xOther and FLAG + 1.
void addReferenced(
    TBaseUpdateUnit &xUnit, const Reference &xRef, double xAdd, const lineUpdaters::Values &xOther = {})
{
    // A key that matches no row ends here without an error, and the calling handler carries on as
    // after a normal post.
    if (!lineUpdaters::open(xUnit, xUnit.Query1, { xRef.select, xRef.where }, xRef.key))
        return;
    // xAdd already carries its sign. The total is worked out here and not in SQL because the
    // closed flag below depends on it.
    const double quantity = lineUpdaters::number(xUnit.Query1, xRef.quantity) + xAdd;
    lineUpdaters::Values values { { xRef.quantity, quantity } };
    // Reaching the plan closes the row: with 10 planned, 6 plus 4 gives 10 and "Y", and taking the
    // 4 off again gives 6 and "N". Going over the plan is "Y" as well.
    if (!xRef.planned.isEmpty())
        values.append({ xRef.closed,
            CompareFloat(quantity, lineUpdaters::number(xUnit.Query1, xRef.planned)) < 0 ? u"N"_s : u"Y"_s });
    // NewFlag is kept in the unit, so when a handler writes two rows it ends up with the flag of
    // the last one.
    xUnit.NewFlag = nextFlag(xUnit.Query1.fieldByName(u"FLAG"_s).asInteger());
    values.append({ u"FLAG"_s, xUnit.NewFlag });
    // The key values come along because where has placeholders of its own. The columns in xOther
    // must be the extra ones that set lists.
    lineUpdaters::exec(xUnit, xUnit.Query2, { xRef.set, xRef.where }, values + xOther + xRef.key);
}

// Anything but "A" counts as a reversal: a quantity of 5 goes on as 5 and comes off as -5.
double factor(const TBaseUpdateUnit &xUnit)
{
    return xUnit.Action == u"A"_s ? 1 : -1;
}

// The referencing line of a reference slip (TF001-TF003) as the columns xColumns
// keep it: emptied on an un-confirm.
lineUpdaters::Values referencingLine(
    const TBaseUpdateUnit &xUnit, plat::db::Query &xSource, const QStringList &xColumns)
{
    // xColumns needs at least three names, in the order of TF001, TF002 and TF003. The empty
    // strings of an un-confirm still have to be in the list, since the update statement has a
    // placeholder for each column.
    lineUpdaters::Values values;
    for (int i = 0; i < 3; ++i)
        values.append({ xColumns[i],
            xUnit.Action == u"A"_s ? lineUpdaters::text(xSource, u"TF00"_s + QString::number(i + 1))
                                   : QString() });
    return values;
}

// The line of table xPrefix ("TH", "TL") that a reference slip line names
// (TF005-TF007) as its key values.
lineUpdaters::Values namedLine(plat::db::Query &xSource, const QString &xPrefix)
{
    // The order matters: callers test the first entry, taken from TF005, to see whether a line is
    // named at all.
    return { { xPrefix + u"002"_s, lineUpdaters::text(xSource, u"TF005"_s) },
        { xPrefix + u"003"_s, lineUpdaters::text(xSource, u"TF006"_s) },
        { xPrefix + u"004"_s, lineUpdaters::text(xSource, u"TF007"_s) } };
}

QString keyText(const lineUpdaters::Values &xKey)
{
    QStringList parts;
    // An empty value keeps its place, so "A", "" and "3" give "A  3" with two spaces.
    for (const auto &part : xKey)
        parts << part.second.toString();
    return parts.join(u' ');
}

} // namespace

// ----- TUpdateBCSTA

bool TUpdateBCSTA::update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
    const QVariant &xOtherVar, const QVariant &xUserData)
{
    BeginUpdate(xQrySource, xAction, xOtherVar, xUserData);
    bool result = true;
    if (IsTxn(u"TXNBCSI12"_s))
        result = UpdateForBCSI12(xQrySource);
    return lineUpdaters::finish(*this, result, xMsg);
}

// Posts to the line first and then to the header above it, each with its own FLAG.
bool TUpdateBCSTA::UpdateForBCSI12(plat::db::Query &xQrySource)
{
    const lineUpdaters::Values line { { u"TB001"_s, lineUpdaters::text(xQrySource, u"TF004"_s) },
        { u"TB002"_s, lineUpdaters::text(xQrySource, u"TF005"_s) },
        { u"TB003"_s, lineUpdaters::text(xQrySource, u"TF006"_s) },
        { u"TB004"_s, lineUpdaters::text(xQrySource, u"TF007"_s) } };
    StartMsg(u"BCSTA"_s, keyText(line));
    // Without a TB002 value the source row names no document, so nothing is read or written and
    // the post succeeds.
    if (line[1].second.toString().isEmpty())
        return true;
    try {
        // The last two names are empty, so TB010 is a running total without a closed flag.
        addReferenced(*this,
            { u"select TB010,FLAG from $$BCSTB  "_s, u"Update $$BCSTB set TB010=:TB010,FLAG=:FLAG "_s,
                u" where TB001=:TB001 AND TB002=:TB002 AND TB003=:TB003 AND TB004=:TB004 "_s, line,
                u"TB010"_s, {}, {} },
            lineUpdaters::number(xQrySource, u"TF009"_s) * factor(*this));
        // The header key is the line key without its last part, under the TA names. Entries are
        // taken by position, so line must keep its order of TB001, TB002, TB003.
        const lineUpdaters::Values master { { u"TA001"_s, line[0].second }, { u"TA002"_s, line[1].second },
            { u"TA003"_s, line[2].second } };
        const QString where = u" where TA001=:TA001 AND TA002=:TA002 AND TA003=:TA003  "_s;
        // addReferenced has finished with Query1 by now, so it can be opened again for the header.
        // TA006 gets the confirm date on a confirm and is emptied otherwise; a missing header is
        // passed over.
        if (lineUpdaters::open(*this, Query1, { u"select TA006,FLAG from $$BCSTA  "_s, where }, master)) {
            NewFlag = nextFlag(Query1.fieldByName(u"FLAG"_s).asInteger());
            lineUpdaters::exec(*this, Query2, { u"Update $$BCSTA set TA006=:TA006,FLAG=:FLAG "_s, where },
                lineUpdaters::Values {
                    { u"TA006"_s, Action == u"A"_s ? FConfirmDate : QString() }, { u"FLAG"_s, NewFlag } }
                    + master);
        }
    } catch (const std::exception &e) {
        return FailLine(u"BCSTA"_s, 73, e);
    }
    // Reached only when the line and header steps have both run without an exception.
    Msg[0].clear();
    return true;
}

// ----- TUpdateBCSTH

bool TUpdateBCSTH::update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
    const QVariant &xOtherVar, const QVariant &xUserData)
{
    BeginUpdate(xQrySource, xAction, xOtherVar, xUserData);
    bool result = true;
    if (IsTxn(u"TXNBCSI12"_s))
        result = UpdateForBCSI12(xQrySource);
    else if (IsTxn(u"TXNBCSI16"_s))
        result = UpdateForBCSI16(xQrySource);
    return lineUpdaters::finish(*this, result, xMsg);
}

bool TUpdateBCSTH::UpdateForBCSI12(plat::db::Query &xQrySource)
{
    const lineUpdaters::Values line = namedLine(xQrySource, u"TH"_s);
    StartMsg(u"BCSTH"_s, keyText(line));
    if (line[0].second.toString().isEmpty())
        return true;
    try {
        // Besides the running total TH017, the line records which slip line refers to it. The
        // names given to referencingLine must match the TH014 to TH016 placeholders in the set
        // text.
        addReferenced(*this,
            { u"select TH017,FLAG from $$BCSTH  "_s,
                u"Update $$BCSTH set TH017=:TH017,TH014=:TH014,TH015=:TH015,TH016=:TH016,FLAG=:FLAG "_s,
                u" where TH002=:TH002 AND TH003=:TH003 AND TH004=:TH004 "_s, line, u"TH017"_s, {}, {} },
            lineUpdaters::number(xQrySource, u"TF009"_s) * factor(*this),
            referencingLine(*this, xQrySource, { u"TH014"_s, u"TH015"_s, u"TH016"_s }));
    } catch (const std::exception &e) {
        return FailLine(u"BCSTH"_s, 112, e);
    }
    Msg[0].clear();
    return true;
}

bool TUpdateBCSTH::UpdateForBCSI16(plat::db::Query &xQrySource)
{
    const lineUpdaters::Values line { { u"TH002"_s, lineUpdaters::text(xQrySource, u"TJ009"_s) },
        { u"TH003"_s, lineUpdaters::text(xQrySource, u"TJ010"_s) },
        { u"TH004"_s, lineUpdaters::text(xQrySource, u"TJ011"_s) } };
    StartMsg(u"BCSTH"_s, keyText(line));
    try {
        // TH008 is the plan and TH011 the closed flag. With TH008 at 20 and TH010 at 15, a TJ008
        // of 5 gives 20 and "Y"; its reversal gives 15 and "N" again.
        addReferenced(*this,
            { u"select TH010,TH008,FLAG from $$BCSTH  "_s,
                u"Update $$BCSTH set TH010=:TH010,TH011=:TH011,FLAG=:FLAG "_s,
                u" where TH002=:TH002 AND TH003=:TH003 AND TH004=:TH004 "_s, line, u"TH010"_s, u"TH008"_s,
                u"TH011"_s },
            lineUpdaters::number(xQrySource, u"TJ008"_s) * factor(*this));
    } catch (const std::exception &e) {
        return FailLine(u"BCSTH"_s, 73, e);
    }
    Msg[0].clear();
    return true;
}

// ----- TUpdateBCSTL

bool TUpdateBCSTL::update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
    const QVariant &xOtherVar, const QVariant &xUserData)
{
    BeginUpdate(xQrySource, xAction, xOtherVar, xUserData);
    bool result = true;
    if (IsTxn(u"TXNBCSI12"_s))
        result = UpdateForBCSI12(xQrySource);
    else if (IsTxn(u"TXNBCSI18"_s))
        result = UpdateForBCSI18(xQrySource);
    return lineUpdaters::finish(*this, result, xMsg);
}

bool TUpdateBCSTL::UpdateForBCSI12(plat::db::Query &xQrySource)
{
    const lineUpdaters::Values line = namedLine(xQrySource, u"TL"_s);
    StartMsg(u"BCSTL"_s, keyText(line));
    if (line[0].second.toString().isEmpty())
        return true;
    try {
        // TL014 is a plain total with no plan to compare with. TL017 to TL019 take the referencing
        // slip line, or empty text on an un-confirm.
        addReferenced(*this,
            { u" select TL014,FLAG from $$BCSTL "_s,
                u" Update $$BCSTL set TL014=:TL014,FLAG=:FLAG  ,TL017=:TL017,TL018=:TL018,TL019=:TL019 "_s,
                u" where TL002=:TL002 AND TL003=:TL003 AND TL004=:TL004 "_s, line, u"TL014"_s, {}, {} },
            lineUpdaters::number(xQrySource, u"TF009"_s) * factor(*this),
            referencingLine(*this, xQrySource, { u"TL017"_s, u"TL018"_s, u"TL019"_s }));
    } catch (const std::exception &e) {
        return FailLine(u"BCSTL"_s, 107, e);
    }
    Msg[0].clear();
    return true;
}

bool TUpdateBCSTL::UpdateForBCSI18(plat::db::Query &xQrySource)
{
    // Two of the three key parts come from the caller's extra values; the source row supplies only
    // TN004. A list that is too short, or no list at all, makes value() return an empty QVariant,
    // so the first key part is empty and the method returns early below.
    const QVariantList other = FOtherVar.toList();
    const lineUpdaters::Values line { { u"TL002"_s, other.value(1).toString() },
        { u"TL003"_s, other.value(2).toString() },
        { u"TL004"_s, lineUpdaters::text(xQrySource, u"TN004"_s) } };
    StartMsg(u"BCSTL"_s, keyText(line));
    if (line[0].second.toString().isEmpty())
        return true;
    try {
        // The select also has to fetch TL009, because TL012 is set by comparing the new TL011 with
        // it.
        addReferenced(*this,
            { u" select TL011,TL012,TL009,FLAG from $$BCSTL "_s,
                u"Update $$BCSTL set TL011=:TL011,TL012=:TL012,FLAG=:FLAG "_s,
                u" where TL002=:TL002 AND TL003=:TL003 AND TL004=:TL004 "_s, line, u"TL011"_s, u"TL009"_s,
                u"TL012"_s },
            lineUpdaters::number(xQrySource, u"TN011"_s) * factor(*this));
    } catch (const std::exception &e) {
        return FailLine(u"BCSTL"_s, 107, e);
    }
    Msg[0].clear();
    return true;
}

// ----- TUpdateBCSTK

bool TUpdateBCSTK::update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
    const QVariant &xOtherVar, const QVariant &xUserData)
{
    BeginUpdate(xQrySource, xAction, xOtherVar, xUserData);
    bool result = true;
    if (IsTxn(u"TXNBCSI18"_s))
        result = UpdateForBCSI18(xQrySource);
    return lineUpdaters::finish(*this, result, xMsg);
}

bool TUpdateBCSTK::UpdateForBCSI18(plat::db::Query &xQrySource)
{
    const lineUpdaters::Values slip { { u"TK002"_s, lineUpdaters::text(xQrySource, u"TM006"_s) },
        { u"TK003"_s, lineUpdaters::text(xQrySource, u"TM007"_s) } };
    StartMsg(u"BCSTK"_s, keyText(slip));
    if (slip[0].second.toString().isEmpty())
        return true;
    try {
        // Here the row is found by two key columns with no line part, so TM009 moves the quantity
        // of the whole document, and TK020 closes once TK019 reaches TK007.
        addReferenced(*this,
            { u" select TK007,TK019,TK020,FLAG from $$BCSTK "_s,
                u"Update $$BCSTK set TK019=:TK019,TK020=:TK020,FLAG=:FLAG "_s,
                u" where TK002=:TK002 AND TK003=:TK003 "_s, slip, u"TK019"_s, u"TK007"_s, u"TK020"_s },
            lineUpdaters::number(xQrySource, u"TM009"_s) * factor(*this));
    } catch (const std::exception &e) {
        return FailLine(u"BCSTK"_s, 107, e);
    }
    Msg[0].clear();
    return true;
}
