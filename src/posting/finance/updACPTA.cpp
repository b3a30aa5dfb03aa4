/*
 * Posts source lines to the ACPTA and ACPTB bill tables, choosing the handler by transaction code.
 * Control runs from beginBill through one handler to a common finish, and a handler reports
 * failure by returning false. The bill and settling handlers mostly describe columns and
 * conditions, then leave the posting to routines shared with other bill units. The remaining
 * methods supply the values for new bills: a follow-up bill drawn from an existing line, and the
 * header and line of an overpayment bill.
 */
#include "posting/finance/FinanceSupport.h"
#include "posting/finance/FinanceUpdaters.h"

using namespace Qt::StringLiterals;

// The first two names are the header and line tables. The last two are ACPTA columns: the
// follow-up insert below puts 'Y' in TA024 and FCREATOR in TA035.
TUpdateACPTA::TUpdateACPTA(const QString &xTxnCode, plat::db::Connection &xConnection, TdmBase *xDataModule)
    : TBillUpdateUnit(xTxnCode, xConnection, { u"ACPTA"_s, u"ACPTB"_s, u"TA024"_s, u"TA035"_s }, xDataModule)
{
}

bool TUpdateACPTA::update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
    const QVariant &xOtherVar, const QVariant &xUserData)
{
    // This has to run before any handler, since the handlers get only the query and not the
    // action, the other value or the user data.
    beginBill(xQrySource, xAction, xOtherVar, xUserData);
    bool result = true;
    // A transaction code that matches no branch leaves result true, so it posts nothing and still
    // goes to finish as a success.
    if (IsTxn(u"TXNACPI02"_s))
        result = doACPI02(xQrySource);
    else if (IsTxn(u"TXNACPI03"_s))
        result = doACPI03(xQrySource);
    else if (IsTxn(u"TXNPURI09"_s) || IsTxn(u"TXNPURI13"_s))
        result = doPurchaseReceipt(xQrySource);
    else if (IsTxn(u"TXNPURI11"_s))
        result = doPURI11(xQrySource);
    else if (IsTxn(u"TXNRMAI15"_s))
        result = doRMAI15(xQrySource);
    else if (IsTxn(u"TXNMOCI06"_s) || IsTxn(u"TXNMOCI11"_s))
        result = doMOCI06(xQrySource);
    else if (IsTxn(u"TXNMOCI07"_s))
        result = doMOCI07(xQrySource);
    else if (IsTxn(u"TXNASTI23"_s))
        result = doASTI23(xQrySource);
    return lineUpdaters::finish(*this, result, xMsg);
}

bool TUpdateACPTA::doACPI02(plat::db::Query &xQrySource)
{
    // The list is positional and all its entries are strings, so a swapped pair would still
    // compile and send amounts to the wrong columns. The TA names belong to the header, the TB
    // names to the line.
    static const OffsetColumns offsets { u"TA030"_s, u"TA043"_s, u"TA048"_s, u"TA026"_s, u"TA028"_s,
        u"TA029"_s, u"TB015"_s, u"TB016"_s, u"TB017"_s, u"TB018"_s };
    const QString kind = lineUpdaters::text(xQrySource, u"TB004"_s);
    // MQ003 is read only for kind "9": "9" with "74" makes the condition true, "9" with another
    // value makes it false. Kind "A" is the only one that passes offsets, and for it the condition
    // is false, so the two cases exclude each other.
    return postBillLine(xQrySource,
        kind == u"B"_s || kind == u"D"_s || kind == u"F"_s
            || (kind == u"9"_s && lineUpdaters::text(xQrySource, u"MQ003"_s) == u"74"_s),
        kind == u"A"_s ? &offsets : nullptr, 2322);
}

bool TUpdateACPTA::writeFollowUpBill(plat::db::Query &xQrySource)
{
    auto text = [&xQrySource](const QString &xColumn) { return lineUpdaters::text(xQrySource, xColumn); };
    auto number = [&xQrySource](const QString &xColumn) { return lineUpdaters::number(xQrySource, xColumn); };
    const QString type = text(u"MQ021"_s);
    QString code;
    // The new number comes back in code. A failed draw leaves here before any insert is attempted.
    if (!drawNumber(type, false, u"ACPTA"_s, 2081, code))
        return false;
    // The document the line names is the new bill's source, but for a line "9".
    const bool named = text(u"TB004"_s) != u"9"_s;
    // The line's TB015 to TB018 become the header's TA028, TA029, TA037 and TA038, so the new bill
    // totals exactly its single line. TA021 points back to the source bill: "71" and "0005" give
    // "71-0005". TA032 keeps the first six characters of the confirm date, so 20240315 would give
    // 202403.
    lineUpdaters::Values header { { u"TA001"_s, type }, { u"TA002"_s, code }, { u"TA003"_s, FConfirmDate },
        { u"TA004"_s, text(u"TA004"_s) }, { u"TA005"_s, text(u"TA005"_s) }, { u"TA006"_s, text(u"TA006"_s) },
        { u"TA008"_s, text(u"TA008"_s) }, { u"TA009"_s, number(u"TA009"_s) },
        { u"TA010"_s, text(u"TA010"_s) }, { u"TA011"_s, text(u"TA011"_s) }, { u"TA012"_s, text(u"TA012"_s) },
        { u"TA019"_s, FConfirmDate }, { u"TA021"_s, QString(text(u"TA001"_s) + u'-' + text(u"TA002"_s)) },
        { u"TA022"_s, named ? text(u"TB005"_s) : QString() },
        { u"TA023"_s, named ? text(u"TB006"_s) : QString() }, { u"TA028"_s, number(u"TB015"_s) },
        { u"TA029"_s, number(u"TB016"_s) }, { u"TA032"_s, FConfirmDate.left(6) },
        { u"TA034"_s, FConfirmDate }, { u"TA035"_s, FCREATOR }, { u"TA036"_s, number(u"TA036"_s) },
        { u"TA037"_s, number(u"TB017"_s) }, { u"TA038"_s, number(u"TB018"_s) } };
    // Column and value lists must stay in step, literals included. TA030 and TA043, both named in
    // the offsets of doACPI02, start at 0, and TA026 starts at 'N'. The header values hold no
    // COMPANY, CREATOR, USR_GROUP or CREATE_DATE, so writeBill has to bind those.
    const QStringList insert {
        u"INSERT INTO $$ACPTA (TA001,TA002,TA003,TA004,TA005,TA006,TA008,TA009,TA010,TA011,TA012,TA013,"_s,
        u" TA014,TA015,TA016,TA017,TA018,TA019,TA020,TA021,TA022,TA023,TA024,TA025,TA026,TA027,TA028,TA029,"_s,
        u" TA030,TA031,TA032,TA033,TA034,TA035,TA036,TA037,TA038,TA039,TA040,TA041,TA042,TA043,TA044,TA046,"_s,
        u" COMPANY,CREATOR,USR_GROUP,CREATE_DATE,FLAG) "_s,
        u" VALUES (:TA001,:TA002,:TA003,:TA004,:TA005,:TA006,:TA008,:TA009,:TA010,:TA011,:TA012,'N',"_s,
        u" '','',0,0,'N',:TA019,'',:TA021,:TA022,:TA023,'Y','N','N',0,:TA028,:TA029,"_s,
        u" 0,'N',:TA032,'N',:TA034,:TA035,:TA036,:TA037,:TA038,'','','',0,0,'N','N',"_s,
        u" :COMPANY,:CREATOR,:USR_GROUP,:CREATE_DATE,1) "_s
    };
    // The bill gets exactly one line, numbered '0001' and of kind '9'. Only TB014 and the four
    // amounts are passed here; the other placeholders, such as TB005 to TB009, are left for
    // writeBill to bind.
    return writeBill(xQrySource, type, insert, header,
        { u"INSERT INTO $$ACPTB (TB001,TB002,TB003,TB004,TB005,TB006,TB007,TB008,TB009,TB010,TB011,TB012,"_s,
            u" TB013,TB014,TB015,TB016,TB017,TB018,COMPANY,CREATOR,USR_GROUP,CREATE_DATE,FLAG) "_s,
            u" VALUES (:TB001,:TB002,'0001','9',:TB005,:TB006,:TB007,:TB008,:TB009,0,:TB011,'Y',"_s,
            u" :TB013,:TB014,:TB015,:TB016,:TB017,:TB018,:COMPANY,:CREATOR,:USR_GROUP,:CREATE_DATE,1) "_s },
        { { u"TB014"_s, text(u"TB014"_s) }, { u"TB015"_s, number(u"TB015"_s) },
            { u"TB016"_s, number(u"TB016"_s) }, { u"TB017"_s, number(u"TB017"_s) },
            { u"TB018"_s, number(u"TB018"_s) } },
        2322);
}

bool TUpdateACPTA::doACPI03(plat::db::Query &xQrySource)
{
    // The five columns are those of the doACPI02 offsets in the same order, without TA043. They
    // are positional too.
    return postSettlingLine(xQrySource,
        { u"TA030"_s, u"TA048"_s, u"TA026"_s, u"TA028"_s, u"TA029"_s, 1, u"ACPTD"_s, false, 468 });
}

// Builds the header from the settling document's columns instead of from a bill. It sets no TA001
// or TA002, so the caller must add the key.
lineUpdaters::Values TUpdateACPTA::overpaymentHeader(plat::db::Query &xQrySource)
{
    auto text = [&xQrySource](const QString &xColumn) { return lineUpdaters::text(xQrySource, xColumn); };
    auto number = [&xQrySource](const QString &xColumn) { return lineUpdaters::number(xQrySource, xColumn); };
    const QString no = u"N"_s;
    // TA036 takes the fifth entry of FOtherVar; a shorter list or text that is not a number gives
    // 0 and raises no error. TA024 starts at 'N' here, unlike the 'Y' of a follow-up bill.
    return { { u"TA003"_s, FConfirmDate }, { u"TA004"_s, text(u"TC004"_s) }, { u"TA005"_s, text(u"TC010"_s) },
        { u"TA006"_s, text(u"MA005"_s) }, { u"TA008"_s, text(u"TD010"_s) },
        { u"TA009"_s, number(u"TD011"_s) }, { u"TA010"_s, u"6"_s }, { u"TA011"_s, u"9"_s },
        { u"TA012"_s, u"1"_s }, { u"TA013"_s, no }, { u"TA018"_s, no }, { u"TA019"_s, FConfirmDate },
        { u"TA021"_s, text(u"TD017"_s) }, { u"TA024"_s, no }, { u"TA025"_s, no }, { u"TA026"_s, no },
        { u"TA027"_s, 0 }, { u"TA028"_s, number(u"TD014"_s) }, { u"TA029"_s, 0 }, { u"TA031"_s, no },
        { u"TA032"_s, FConfirmDate.left(6) }, { u"TA033"_s, no }, { u"TA034"_s, FConfirmDate },
        { u"TA035"_s, FCREATOR }, { u"TA036"_s, FOtherVar.toList().value(4).toString().toDouble() },
        { u"TA037"_s, number(u"TD015"_s) }, { u"TA038"_s, 0 }, { u"TA044"_s, no }, { u"TA046"_s, no } };
}

lineUpdaters::Values TUpdateACPTA::overpaymentLine(plat::db::Query &xQrySource)
{
    auto text = [&xQrySource](const QString &xColumn) { return lineUpdaters::text(xQrySource, xColumn); };
    auto number = [&xQrySource](const QString &xColumn) { return lineUpdaters::number(xQrySource, xColumn); };
    // These amounts must mirror overpaymentHeader. With TD014 at 500 and TD015 at 16000, the line
    // gets TB015 500 and TB017 16000, the header TA028 500 and TA037 16000, and the paired columns
    // are 0 in both.
    return { { u"TB014"_s, text(u"TD022"_s) }, { u"TB015"_s, number(u"TD014"_s) }, { u"TB016"_s, 0 },
        { u"TB017"_s, number(u"TD015"_s) }, { u"TB018"_s, 0 } };
}
