/*
 * Posts one bank movement of TXNNOTI02 to the NOTMB row picked by account and TF005, keeping MB003
 * and MB004 as running totals. update() sets up the shared state, runs doNOTI02 for that one code
 * and hands the outcome to lineUpdaters::finish; under another code it writes nothing and reports
 * success. FOtherVar tells which side is being posted: element 1 is the account, element 2 is "1"
 * for the own account.
 */
#include "posting/finance/FinanceSupport.h"
#include "posting/finance/FinanceUpdaters.h"

using namespace Qt::StringLiterals;

bool TUpdateNOTMB::update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
    const QVariant &xOtherVar, const QVariant &xUserData)
{
    BeginUpdate(xQrySource, xAction, xOtherVar, xUserData);
    bool result = true;
    if (IsTxn(u"TXNNOTI02"_s))
        result = doNOTI02(xQrySource);
    return lineUpdaters::finish(*this, result, xMsg);
}

bool TUpdateNOTMB::doNOTI02(plat::db::Query &xQrySource)
{
    StartMsg(u"NOTMB"_s, finance::keyOf(xQrySource, { u"TG001", u"TG002" }));
    auto text = [&xQrySource](const QString &xColumn) { return lineUpdaters::text(xQrySource, xColumn); };
    auto number = [&xQrySource](const QString &xColumn) { return lineUpdaters::number(xQrySource, xColumn); };
    const QVariantList other = FOtherVar.toList();
    const QString account = other.value(1).toString();
    const bool own = other.value(2).toString() == u"1"_s;
    // Nature "81" moves the own account up and the named accounts down; any
    // other nature the other way round.
    const bool deposit = text(u"MQ003"_s) == u"81"_s;
    // Three flips decide the sign: an action other than "A", a named account, and a nature other
    // than "81". Confirming "81" gives the own account +1 and a named account -1; reversing swaps
    // both.
    Sign = Action == u"A"_s ? 1 : -1;
    if (!own)
        Sign = -Sign;
    if (!deposit)
        Sign = -Sign;
    const QString feeSide = text(u"TG015"_s);
    double fee = (deposit && feeSide == u"2"_s) || (!deposit && feeSide == u"1"_s) ? number(u"TG014"_s) : 0;
    // The fee lowers the amount on confirm and comes back on reversal, whatever Sign is. A named
    // account with nature "81", TG008 100, TG014 3 and TG015 "2" gets -100 - 3 = -103, and +103
    // when reversed.
    if (Action == u"A"_s)
        fee = -fee;
    const double first
        = lineUpdaters::columnAmount(own ? Sign * number(u"TF013"_s) : Sign * number(u"TG008"_s) + fee);
    // The own account has its second amount ready in TF014. A named account converts the net
    // amount, fee included, so -103 at a TF006 of 30 gives -3090.
    const double second = lineUpdaters::columnAmount(
        own ? Sign * number(u"TF014"_s) : (Sign * number(u"TG008"_s) + fee) * number(u"TF006"_s));
    const lineUpdaters::Values key { { u"MB001"_s, account }, { u"MB002"_s, text(u"TF005"_s) } };
    try {
        if (lineUpdaters::open(*this, Query1,
                { u"select * from $$NOTMB "_s, u" where MB001=:MB001 AND MB002=:MB002 "_s }, key)) {
            NewFlag = nextFlag(Query1.fieldByName(u"FLAG"_s).asInteger());
            lineUpdaters::exec(*this, Query2,
                { u"Update $$NOTMB set FLAG=:FLAG,MB003=:MB003,MB004=:MB004 "_s,
                    u" where MB001=:MB001 AND MB002=:MB002 "_s },
                lineUpdaters::Values { { u"FLAG"_s, NewFlag },
                    { u"MB003"_s, lineUpdaters::number(Query1, u"MB003"_s) + first },
                    { u"MB004"_s, lineUpdaters::number(Query1, u"MB004"_s) + second } }
                    + key);
        } else {
            // With no row yet for this account and TF005, the movement itself becomes the opening
            // total and FLAG starts at 1.
            lineUpdaters::exec(*this, Query2,
                { u"INSERT INTO $$NOTMB (MB001 ,MB002 ,MB003 ,MB004,"_s,
                    u" COMPANY ,CREATOR ,USR_GROUP ,CREATE_DATE ,FLAG ) "_s,
                    u"   VALUES (:MB001 ,:MB002 ,:MB003 ,:MB004, "_s,
                    u" :COMPANY ,:CREATOR ,:USR_GROUP ,:CREATE_DATE ,1) "_s },
                key + lineUpdaters::Values { { u"MB003"_s, first }, { u"MB004"_s, second } }
                    + lineUpdaters::auditValues(*this));
        }
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return FailLine(u"NOTMB"_s, 323, e);
    }
}
