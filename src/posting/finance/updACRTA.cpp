/*
 * Posts source lines to the ACRTA and ACRTB bill tables, picking one handler by transaction code
 * between a common start and finish. Bill and settling lines are handed to shared posting routines
 * together with the columns they should touch. New bills take their values from writeFollowUpBill
 * or from the overpayment pair, whose header and line amounts have to agree. One handler works on
 * the tables directly: it voids an existing bill on confirming and deletes the replacing one
 * otherwise.
 */
#include "core/NumberUtils.h"
#include "core/TextUtils.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"
#include "platform/TrimText.h"
#include "posting/finance/FinanceSupport.h"
#include "posting/finance/FinanceUpdaters.h"

using namespace Qt::StringLiterals;

// TA025 and TA039 are header columns: the follow-up insert sets the first to 'Y' and the second to
// FCREATOR. Nothing is read or written while constructing.
TUpdateACRTA::TUpdateACRTA(const QString &xTxnCode, plat::db::Connection &xConnection, TdmBase *xDataModule)
    : TBillUpdateUnit(xTxnCode, xConnection, { u"ACRTA"_s, u"ACRTB"_s, u"TA025"_s, u"TA039"_s }, xDataModule)
{
}

bool TUpdateACRTA::update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
    const QVariant &xOtherVar, const QVariant &xUserData)
{
    // Sets up the state for this call from the action and the extra values, which the handlers
    // below do not receive as parameters.
    beginBill(xQrySource, xAction, xOtherVar, xUserData);
    bool result = true;
    if (IsTxn(u"TXNACRI02"_s))
        result = doACRI02(xQrySource);
    else if (IsTxn(u"TXNACRI03"_s))
        result = doACRI03(xQrySource);
    else if (IsTxn(u"TXNACRI06"_s))
        result = doACRI06(xQrySource);
    else if (IsTxn(u"TXNCOPI08"_s))
        result = doCOPI08(xQrySource);
    else if (IsTxn(u"TXNCOPI09"_s))
        result = doCOPI09(xQrySource);
    else if (IsTxn(u"TXNRMAI13"_s))
        result = doRMAI13(xQrySource);
    else if (IsTxn(u"TXNWSCI22"_s))
        result = doWSCI22(xQrySource);
    // Success and failure both pass through here, so xMsg is handed over in either case. A code
    // without a branch arrives with result still true.
    return lineUpdaters::finish(*this, result, xMsg);
}

bool TUpdateACRTA::doACRI02(plat::db::Query &xQrySource)
{
    // Built once and shared by later calls, so it must hold column names only and nothing taken
    // from a particular line. Its order is fixed: six header columns, then the four line amounts.
    static const OffsetColumns offsets { u"TA031"_s, u"TA047"_s, u"TA058"_s, u"TA027"_s, u"TA029"_s,
        u"TA030"_s, u"TB017"_s, u"TB018"_s, u"TB019"_s, u"TB020"_s };
    const QString kind = lineUpdaters::text(xQrySource, u"TB004"_s);
    // Kind "6" meets the condition by itself, while kind "9" does so only with MQ003 "64". Kind
    // "5" never meets it but is the one kind that brings the offset columns. Any other kind passes
    // false and a null pointer.
    return postBillLine(xQrySource,
        kind == u"6"_s || (kind == u"9"_s && lineUpdaters::text(xQrySource, u"MQ003"_s) == u"64"_s),
        kind == u"5"_s ? &offsets : nullptr, 1682);
}

// Creates a one-line bill of type MQ021 from the current source line. It draws the number, looks
// up the order if there is one, then hands both inserts to writeBill, whose result it returns.
bool TUpdateACRTA::writeFollowUpBill(plat::db::Query &xQrySource)
{
    auto text = [&xQrySource](const QString &xColumn) { return lineUpdaters::text(xQrySource, xColumn); };
    auto number = [&xQrySource](const QString &xColumn) { return lineUpdaters::number(xQrySource, xColumn); };
    const QString type = text(u"MQ021"_s);
    QString code;
    if (!drawNumber(type, true, u"ACPTA"_s, 1419, code))
        return false;
    // Only a line of kind "6" has its TB005 and TB006 used as an order key. For other kinds TA022,
    // TA023 and TA024 of the new bill stay empty.
    const bool orderLine = text(u"TB004"_s) == u"6"_s;
    QString customerOrder;
    if (orderLine
        && lineUpdaters::open(*this, Query1,
            { u"select TC004 from $$COPTC WHERE TC001=:TC001 AND TC002=:TC002 "_s },
            { { u"TC001"_s, text(u"TB005"_s) }, { u"TC002"_s, text(u"TB006"_s) } }))
        customerOrder = lineUpdaters::text(Query1, u"TC004"_s);
    // Runs whether or not the lookup took place. TC004 has already been copied into customerOrder,
    // so closing Query1 loses nothing.
    Query1.close();
    // The four line amounts TB017 to TB020 go to TA029, TA030, TA041 and TA042. For amounts 100,
    // 5, 3000 and 150 the header shows the same four figures, since the bill has no second line to
    // add.
    lineUpdaters::Values header { { u"TA001"_s, type }, { u"TA002"_s, code }, { u"TA003"_s, FConfirmDate },
        { u"TA004"_s, text(u"TA004"_s) }, { u"TA005"_s, text(u"TA005"_s) }, { u"TA006"_s, text(u"TA006"_s) },
        { u"TA007"_s, text(u"TA007"_s) }, { u"TA008"_s, text(u"TA008"_s) }, { u"TA009"_s, text(u"TA009"_s) },
        { u"TA010"_s, number(u"TA010"_s) }, { u"TA011"_s, text(u"TA011"_s) },
        { u"TA012"_s, text(u"TA012"_s) }, { u"TA020"_s, FConfirmDate }, { u"TA022"_s, customerOrder },
        { u"TA023"_s, orderLine ? text(u"TB005"_s) : QString() },
        { u"TA024"_s, orderLine ? text(u"TB006"_s) : QString() }, { u"TA029"_s, number(u"TB017"_s) },
        { u"TA030"_s, number(u"TB018"_s) }, { u"TA032"_s, text(u"TA032"_s) }, { u"TA038"_s, FConfirmDate },
        { u"TA039"_s, FCREATOR }, { u"TA040"_s, number(u"TA040"_s) }, { u"TA041"_s, number(u"TB019"_s) },
        { u"TA042"_s, number(u"TB020"_s) } };
    // Each named placeholder needs a value from header or from writeBill. The literals set the
    // starting state: TA025 'Y' and TA019 'N' are the two flags doACRI06 later changes to 'V' and
    // 'Y', while TA031 and TA047 begin at 0 for the offsets used in doACRI02.
    const QStringList insert {
        u"INSERT INTO $$ACRTA (TA001,TA002,TA003,TA004,TA005,TA006,TA007,TA008,TA009,TA010,TA011,TA012,"_s,
        u" TA013,TA014,TA015,TA016,TA017,TA018,TA019,TA020,TA021,TA022,TA023,TA024,TA025,TA026,TA027,TA028,"_s,
        u" TA029,TA030,TA031,TA032,TA034,TA035,TA037,TA038,TA039,TA040,TA041,TA042,TA043,TA044,TA045,TA046,"_s,
        u" TA047,TA048,TA049,TA053,COMPANY,CREATOR,USR_GROUP,CREATE_DATE,FLAG) "_s,
        u" VALUES (:TA001,:TA002,:TA003,:TA004,:TA005,:TA006,:TA007,:TA008,:TA009,:TA010,:TA011,:TA012,"_s,
        u" 'N','N','','',0,0,'N',:TA020,'',:TA022,:TA023,:TA024,'Y','N','N',0,"_s,
        u" :TA029,:TA030,0,:TA032,0,'',0,:TA038,:TA039,:TA040,:TA041,:TA042,'','','',0,"_s,
        u" 0,'N','N','N',:COMPANY,:CREATOR,:USR_GROUP,:CREATE_DATE,1) "_s
    };
    // The line number is the constant '0001', which holds only while a follow-up bill has a single
    // line. TB012 starts at 'Y', the flag that becomes 'V' when doACRI06 voids the bill.
    return writeBill(xQrySource, type, insert, header,
        { u"INSERT INTO $$ACRTB (TB001,TB002,TB003,TB004,TB005,TB006,TB007,TB008,TB009,TB010,TB011,TB012,"_s,
            u" TB013,TB014,TB015,TB016,TB017,TB018,TB019,TB020,TB021,COMPANY,CREATOR,USR_GROUP,CREATE_DATE,FLAG) "_s,
            u" VALUES (:TB001,:TB002,'0001','9',:TB005,:TB006,:TB007,:TB008,:TB009,0,:TB011,'Y',"_s,
            u" :TB013,0,1,'',:TB017,:TB018,:TB019,:TB020,:TB021,:COMPANY,:CREATOR,:USR_GROUP,:CREATE_DATE,1) "_s },
        { { u"TB017"_s, number(u"TB017"_s) }, { u"TB018"_s, number(u"TB018"_s) },
            { u"TB019"_s, number(u"TB019"_s) }, { u"TB020"_s, number(u"TB020"_s) },
            { u"TB021"_s, text(u"TB021"_s) } },
        1682);
}

bool TUpdateACRTA::doACRI03(plat::db::Query &xQrySource)
{
    // The columns match the offsets of doACRI02 without TA047. The positional values after them
    // differ from those of doACPI03 in sign, table and flag, so the two calls cannot be copied
    // from one another.
    return postSettlingLine(
        xQrySource, { u"TA031"_s, u"TA058"_s, u"TA027"_s, u"TA029"_s, u"TA030"_s, -1, u"ACRTD"_s, true, 0 });
}

bool TUpdateACRTA::doACRI06(plat::db::Query &xQrySource)
{
    // The message is opened with the TG001 and TG002 key whichever bill is changed below, so it
    // names the source document.
    StartMsg(u"ACRTA:ACRTB"_s, finance::keyOf(xQrySource, { u"TG001", u"TG002" }));
    // Confirm: the corrected bill and its lines become void, its invoice
    // voided. Un-confirm: the replacing bill goes with its lines.
    const bool confirm = Action == u"A"_s;
    // Any action other than "A" takes the second key and leads to deletion. With TG001/TG002 as
    // 61/0007 and TG010/TG011 as 62/0008, "A" voids 61/0007, and any other action deletes 62/0008.
    const QString type = lineUpdaters::text(xQrySource, confirm ? u"TG001"_s : u"TG010"_s);
    const QString code = lineUpdaters::text(xQrySource, confirm ? u"TG002"_s : u"TG011"_s);
    try {
        // The action changes only the first piece of the statement; the key condition is common to
        // both forms. The space at the join keeps the pieces from running together.
        lineUpdaters::exec(*this, Query2,
            { confirm ? u"Update $$ACRTA set TA025='V',TA019='Y' "_s : u" delete $$ACRTA  "_s,
                u" WHERE TA001=:TA001 AND TA002=:TA002"_s },
            { { u"TA001"_s, type }, { u"TA002"_s, code } });
        lineUpdaters::exec(*this, Query2,
            { confirm ? u"Update $$ACRTB set TB012='V' "_s : u" delete $$ACRTB  "_s,
                u" WHERE TB001=:TB001 AND TB002=:TB002 "_s },
            { { u"TB001"_s, type }, { u"TB002"_s, code } });
        // Reached only when both statements went through; an exception skips it and leaves Msg[0]
        // to FailLine.
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        // Header and line statements share this handler, so a failure on ACRTB is also reported
        // under ACRTA.
        return FailLine(u"ACRTA"_s, 2087, e);
    }
}

lineUpdaters::Values TUpdateACRTA::overpaymentHeader(plat::db::Query &xQrySource)
{
    auto text = [&xQrySource](const QString &xColumn) { return lineUpdaters::text(xQrySource, xColumn); };
    auto number = [&xQrySource](const QString &xColumn) { return lineUpdaters::number(xQrySource, xColumn); };
    const QString no = u"N"_s;
    // TA001 and TA002 are absent, so the caller has to supply the key. TA040 reads the fifth entry
    // of FOtherVar and becomes 0 when the list is shorter. TD014 and TD015 fill TA029 and TA041 in
    // full, with TA030 and TA042 held at 0.
    return { { u"TA003"_s, FConfirmDate }, { u"TA004"_s, text(u"TC004"_s) }, { u"TA005"_s, text(u"TC015"_s) },
        { u"TA006"_s, text(u"TC010"_s) }, { u"TA007"_s, text(u"MA010"_s) }, { u"TA008"_s, text(u"MA003"_s) },
        { u"TA009"_s, text(u"TD010"_s) }, { u"TA010"_s, number(u"TD011"_s) }, { u"TA011"_s, u"6"_s },
        { u"TA012"_s, u"9"_s }, { u"TA013"_s, no }, { u"TA014"_s, no }, { u"TA019"_s, no },
        { u"TA020"_s, FConfirmDate }, { u"TA022"_s, text(u"TD017"_s) }, { u"TA025"_s, no },
        { u"TA026"_s, no }, { u"TA027"_s, no }, { u"TA028"_s, 0 }, { u"TA029"_s, number(u"TD014"_s) },
        { u"TA030"_s, 0 }, { u"TA032"_s, FConfirmDate.left(6) }, { u"TA037"_s, 0 },
        { u"TA038"_s, FConfirmDate }, { u"TA039"_s, FCREATOR },
        { u"TA040"_s, FOtherVar.toList().value(4).toString().toDouble() }, { u"TA041"_s, number(u"TD015"_s) },
        { u"TA042"_s, 0 }, { u"TA048"_s, no }, { u"TA049"_s, no }, { u"TA053"_s, no } };
}

lineUpdaters::Values TUpdateACRTA::overpaymentLine(plat::db::Query &xQrySource)
{
    auto text = [&xQrySource](const QString &xColumn) { return lineUpdaters::text(xQrySource, xColumn); };
    auto number = [&xQrySource](const QString &xColumn) { return lineUpdaters::number(xQrySource, xColumn); };
    // The same split as in overpaymentHeader: TD014 and TD015 go to TB017 and TB019, with 0 in
    // TB018 and TB020. Changing one side alone would make the header differ from its line.
    return { { u"TB010"_s, 0 }, { u"TB011"_s, QString() }, { u"TB017"_s, number(u"TD014"_s) },
        { u"TB018"_s, 0 }, { u"TB019"_s, number(u"TD015"_s) }, { u"TB020"_s, 0 },
        { u"TB021"_s, text(u"TD021"_s) } };
}
