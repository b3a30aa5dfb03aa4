/*
 * Writes and removes the PCMTD lines that record what settled a petty cash advance. post turns a
 * return or an expense line into one Settlement, and settle inserts it on confirm or deletes it on
 * cancel. Lines are numbered per advance, so the advance row is held while the next number is
 * worked out.
 */
#include "platform/NumberText.h"
#include "posting/framework/LineUpdaterSupport.h"
#include "posting/other/PettyCashUpdaters.h"

using namespace Qt::StringLiterals;

bool TUpdatePCMTD::post(plat::db::Query &xQrySource)
{
    auto src = [&xQrySource](const char16_t *xColumn) {
        return lineUpdaters::text(xQrySource, QString::fromUtf16(xColumn));
    };
    try {
        if (!settlesAdvance(xQrySource, u"PCMTD"_s))
            return true;
        // A return is kind "1" and carries its own date TE003; an expense is kind "2" and takes
        // the confirm date.
        if (IsTxn(u"TXNPCMI06"_s))
            settle({ src(u"TE010"), src(u"TE011"), u"1"_s, src(u"TE003"), src(u"TE001"), src(u"TE002"),
                lineUpdaters::number(xQrySource, u"TE012"_s), src(u"TE014") });
        else
            settle({ src(u"TG019"), src(u"TG020"), u"2"_s, FConfirmDate, src(u"TG001"), src(u"TG002"),
                lineUpdaters::number(xQrySource, u"TG021"_s), src(u"TG024") });
    } catch (const std::exception &e) {
        return FailLine(u"PCMTD"_s, 76, e);
    }
    Msg[0].clear();
    return true;
}

// The advance and document values are built once and joined with what each statement needs on top.
void TUpdatePCMTD::settle(const Settlement &xSettlement)
{
    const lineUpdaters::Values advance { { u"TD001"_s, xSettlement.advanceType },
        { u"TD002"_s, xSettlement.advanceCode } };
    const lineUpdaters::Values document { { u"TD006"_s, xSettlement.type },
        { u"TD007"_s, xSettlement.code } };
    if (Action == u"A"_s) {
        // The next line number is taken with the advance held.
        holdAdvance(xSettlement.advanceType, xSettlement.advanceCode);
        // MAX over no lines still returns a row, with a null, so the text is empty and the first
        // line stays "0001". After "0007" comes 7 + 1, padded to "0008"; the fixed width lets MAX
        // on text find the highest number.
        QString line = u"0001"_s;
        if (lineUpdaters::open(*this, Query1,
                { u"SELECT MAX(TD003) AS TD003C FROM $$PCMTD WHERE TD001=:TD001 AND TD002=:TD002 "_s },
                advance)) {
            const QString last = lineUpdaters::text(Query1, u"TD003C"_s).trimmed();
            if (!last.isEmpty())
                line = plat::formatZeroPad(plat::strToInt(last) + 1, 4);
        }
        Query1.close();
        lineUpdaters::exec(*this, Query2,
            { u"INSERT INTO $$PCMTD (TD001 ,TD002 ,TD003 ,TD004 ,TD005 ,TD006,TD007,TD008 ,TD009 , "_s,
                u" COMPANY ,CREATOR ,USR_GROUP ,CREATE_DATE ,FLAG ) "_s,
                u"VALUES (:TD001 ,:TD002 ,:TD003 ,:TD004 ,:TD005 ,:TD006,:TD007,:TD008 ,:TD009 , "_s,
                u" :COMPANY ,:CREATOR ,:USR_GROUP ,:CREATE_DATE ,1) "_s },
            advance + document
                + lineUpdaters::Values { { u"TD003"_s, line }, { u"TD004"_s, xSettlement.kind },
                    { u"TD005"_s, xSettlement.date }, { u"TD008"_s, xSettlement.amount },
                    { u"TD009"_s, xSettlement.note } }
                + lineUpdaters::auditValues(*this));
    } else if (Action == u"B"_s && xSettlement.kind == u"2"_s) {
        // One expense document can settle the same advance with several lines of equal amount, so
        // each cancelled line removes just one, the highest numbered. With 300 on "0002" and
        // "0003", the first cancel deletes "0003" and the second "0002". Without a match the
        // subquery is null and nothing goes.
        lineUpdaters::exec(*this, Query2,
            { u"DELETE $$PCMTD"_s,
                u" where TD001=:TD001 and TD002=:TD002 and TD003=(SELECT MAX(TD003) FROM $$PCMTD "_s,
                u" where TD001=:TD001 and TD002=:TD002 and TD006=:TD006 and TD007=:TD007 "_s,
                u" and TD004=:TD004 and TD008=:TD008) "_s },
            advance + document
                + lineUpdaters::Values {
                    { u"TD004"_s, xSettlement.kind }, { u"TD008"_s, xSettlement.amount } });
    } else if (Action == u"B"_s) {
        // For a return, every line of the document under this advance goes at once, whatever its
        // amount.
        lineUpdaters::exec(*this, Query2,
            { u"DELETE $$PCMTD"_s,
                u" where TD001=:TD001 and TD002=:TD002 and TD006=:TD006 and TD007=:TD007 "_s },
            advance + document);
    }
}
