/*
 * Keeps MA006 of a petty cash fund in step with the documents that pay into or out of it, and
 * holds helpers the advance updaters share. post picks the fund, the direction and the amount by
 * transaction code, and move applies them in one relative UPDATE, so no balance is read and
 * written back. An Action other than "A" turns the amount's sign, which undoes the movement.
 */
#include "core/DbTypes.h"
#include "posting/framework/LineUpdaterSupport.h"
#include "posting/other/PettyCashUpdaters.h"

using namespace Qt::StringLiterals;

// Starts with a comma, so it must follow an assignment in a SET list. The counter wraps: 41
// becomes 42, 999 becomes 0.
QString TPettyCashUpdateUnit::flagClause()
{
    return u",FLAG=((convert(int,FLAG) + 1)%1000) "_s;
}

// Changes no value: the self-assignment makes the database lock the advance row until the
// surrounding transaction ends.
void TPettyCashUpdateUnit::holdAdvance(const QString &xType, const QString &xCode)
{
    lineUpdaters::exec(*this, Query2,
        { u"UPDATE $$PCMTC SET TC001=TC001 "_s, u" WHERE TC001=:TC001 AND TC002=:TC002 "_s },
        { { u"TC001"_s, xType }, { u"TC002"_s, xCode } });
}

// False means there is nothing to write, not a failure, so the callers then return true.
bool TPettyCashUpdateUnit::settlesAdvance(plat::db::Query &xQrySource, const QString &xTable)
{
    const bool expense = IsTxn(u"TXNPCMI07"_s);
    if (!expense && !IsTxn(u"TXNPCMI06"_s))
        return false;
    StartMsg(xTable,
        lineUpdaters::text(xQrySource, expense ? u"TG019"_s : u"TE010"_s) + u' '
            + lineUpdaters::text(xQrySource, expense ? u"TG020"_s : u"TE011"_s));
    // Only an expense line that offsets an advance settles it.
    return !expense || lineUpdaters::text(xQrySource, u"TG004"_s).trimmed() == u"5"_s;
}

bool TUpdatePCMMA::post(plat::db::Query &xQrySource)
{
    auto src = [&xQrySource](const char16_t *xColumn) {
        return lineUpdaters::text(xQrySource, QString::fromUtf16(xColumn));
    };
    const double sign = Action == u"A"_s ? 1 : -1;
    auto amount = [&xQrySource, sign](const char16_t *xColumn) {
        return sign * lineUpdaters::number(xQrySource, QString::fromUtf16(xColumn));
    };
    try {
        if (IsTxn(u"TXNPCMI04"_s)) {
            StartMsg(u"PCMMA"_s, src(u"TB003"));
            move(src(u"TB003"), u"+"_s, amount(u"TB004"));
        } else if (IsTxn(u"TXNPCMI05"_s) || IsTxn(u"TXNPCMI07"_s)) {
            // An advance (TC) or an expense application (TF): kind, fund, amount.
            const bool advance = IsTxn(u"TXNPCMI05"_s);
            const QString fund = src(advance ? u"TC006" : u"TF006");
            StartMsg(u"PCMMA"_s, fund);
            if (src(advance ? u"TC005" : u"TF005").trimmed() != u"3"_s)
                return true;
            // For 500, a confirm runs MA006-(500) and a cancel MA006-(-500), which puts the money
            // back.
            move(fund, u"-"_s, amount(advance ? u"TC012" : u"TF009"));
        } else if (IsTxn(u"TXNPCMI06"_s)) {
            StartMsg(u"PCMMA"_s, src(u"TE010") + u' ' + src(u"TE011"));
            // The fund the advance was paid out of gets the return back, in
            // one relative update.
            if (lineUpdaters::open(*this, Query1,
                    { u" SELECT TC006,MA006 FROM $$PCMTC PCMTC INNER JOIN $$PCMMA PCMMA ON MA001=TC006  WHERE TC001=:TC001 AND TC002=:TC002 and TC005='3' "_s },
                    { { u"TC001"_s, src(u"TE010") }, { u"TC002"_s, src(u"TE011") } })) {
                // Copied before the close, as the row is gone afterwards. An advance of another
                // kind than 3, or without its fund in PCMMA, gives no row and moves nothing.
                const QString fund = lineUpdaters::text(Query1, u"TC006"_s);
                Query1.close();
                move(fund, u"+"_s, amount(u"TE012"));
            }
        } else {
            return true;
        }
    } catch (const std::exception &e) {
        return FailLine(u"PCMMA"_s, 76, e);
    }
    Msg[0].clear();
    return true;
}

void TUpdatePCMMA::move(const QString &xFund, const QString &xOperator, double xAmount)
{
    lineUpdaters::exec(*this, Query2,
        { u"UPDATE $$PCMMA SET MA006=MA006"_s + xOperator + u"(:MA006) "_s,
            SQLType == dtMSSQL ? flagClause() : QString(), u" where MA001=:MA001 "_s },
        { { u"MA006"_s, xAmount }, { u"MA001"_s, xFund } });
}
