/*
 * Keeps the PURMC price breaks in step with price approvals. update picks the description of the
 * approval's tables and columns by transaction, and replaceBreaks does the work for both kinds: it
 * deletes the breaks under the price's five-column key and has insertBreaks copy in the ones that
 * should now apply. Action "A" takes them from the source line, and other actions fall back to the
 * approval that openLatest finds. Query1 looks up, deletes and inserts, while Query2 walks the
 * approval's breaks, so a value needed later must be read before its query is used again.
 */
#include "posting/purchase/PriceApprovals.h"
#include "posting/purchase/PurchaseUpdaters.h"

using namespace Qt::StringLiterals;

bool TUpdatePURMC::update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
    const QVariant &xOtherVar, const QVariant &xUserData)
{
    BeginUpdate(xQrySource, xAction, xOtherVar, xUserData);
    bool result = true;
    // A transaction that is neither of these two changes no breaks and still ends with result
    // true.
    if (IsTxn(u"TXNPURI03"_s))
        result = UpdateForPriceApproval(xQrySource);
    else if (IsTxn(u"TXNPURI14"_s))
        result = UpdateForItemPriceApproval(xQrySource);
    return lineUpdaters::finish(*this, result, xMsg);
}

bool TUpdatePURMC::UpdateForPriceApproval(plat::db::Query &xQrySource)
{
    return replaceBreaks(xQrySource, priceApproval());
}

bool TUpdatePURMC::UpdateForItemPriceApproval(plat::db::Query &xQrySource)
{
    return replaceBreaks(xQrySource, itemPriceApproval());
}

// xLine may be Query1 itself, so all values needed from it are read into price and line before the
// first insert uses Query1 again.
void TUpdatePURMC::insertBreaks(plat::db::Query &xLine, const PriceApproval &xApproval)
{
    lineUpdaters::Values price;
    int i = 0;
    // Column and parameter are paired by position, with i counting along: item goes to MC001 and
    // effective, the fifth, to MC008. A change to one list needs the same change in the other.
    for (const QString &column :
        { xApproval.item, xApproval.supplier, xApproval.currency, xApproval.unit, xApproval.effective })
        price.append({ QStringList { u"MC001"_s, u"MC002"_s, u"MC003"_s, u"MC004"_s, u"MC008"_s }.at(i++),
            xLine.fieldByName(column).value() });
    lineUpdaters::Values line;
    // The WHERE below names the first three entries of breakKey, so it needs at least three, and
    // lineKey one for each of them.
    for (int k = 0; k < xApproval.breakKey.size(); ++k)
        line.append({ xApproval.breakKey.at(k), xLine.fieldByName(xApproval.lineKey.at(k)).value() });
    lineUpdaters::open(*this, Query2,
        { u"SELECT * FROM $$"_s + xApproval.breaks + u' ',
            u" WHERE "_s + xApproval.breakKey.at(0) + u"=:"_s + xApproval.breakKey.at(0) + u" and "_s
                + xApproval.breakKey.at(1) + u"=:"_s + xApproval.breakKey.at(1) + u" and "_s
                + xApproval.breakKey.at(2) + u"=:"_s + xApproval.breakKey.at(2) + u' ' },
        line);
    // Query2 must stay open as the cursor while Query1 inserts. Each round starts from a fresh
    // copy of price, so MC005 to MC007 of one break do not pile up in the next.
    for (; !Query2.eof(); Query2.next())
        // A break that cannot be inserted is reported and skipped.
        lineUpdaters::insertReported(*this, Query1,
            { u"INSERT INTO $$PURMC (MC001 ,MC002 ,MC003 ,MC004 ,MC005,MC006 ,MC007 ,MC008 , "_s,
                u" COMPANY ,CREATOR ,USR_GROUP ,CREATE_DATE ,FLAG ) "_s,
                u"     VALUES (:MC001 ,:MC002 ,:MC003 ,:MC004 ,:MC005 ,:MC006 ,:MC007 ,:MC008 , "_s,
                u" :COMPANY ,:CREATOR ,:USR_GROUP ,:CREATE_DATE ,1) "_s },
            lineUpdaters::Values(price)
                << std::pair { u"MC005"_s,
                       QVariant(lineUpdaters::number(Query2, xApproval.breakValues.at(0))) }
                << std::pair { u"MC006"_s,
                       QVariant(lineUpdaters::number(Query2, xApproval.breakValues.at(1))) }
                << std::pair { u"MC007"_s, Query2.fieldByName(xApproval.breakValues.at(2)).value() },
            u"PURMC"_s, xApproval.breakAlert);
    Query2.close();
}

bool TUpdatePURMC::replaceBreaks(plat::db::Query &xQrySource, const PriceApproval &xApproval)
{
    StartMsg(u"PURMC"_s, xApproval.keyText(xQrySource));
    try {
        const auto column = [&](const QString &xColumn) { return lineUpdaters::text(xQrySource, xColumn); };
        // Without a PURMB row lastPriced is empty, and since no text sorts below an empty one, the
        // approval counts as current. The dates are compared as text: "20240105" is older than
        // "20240210".
        const QString lastPriced
            = lineUpdaters::open(*this, Query1,
                  { u"SELECT MB008 FROM $$PURMB"_s,
                      u" WHERE MB001=:MB001 and MB002=:MB002 and MB003=:MB003"_s,
                      u"   and MB004=:MB004 and MB014=:MB014"_s },
                  { { u"MB001"_s, column(xApproval.item) }, { u"MB002"_s, column(xApproval.supplier) },
                      { u"MB003"_s, column(xApproval.currency) }, { u"MB004"_s, column(xApproval.unit) },
                      { u"MB014"_s, column(xApproval.effective) } })
            ? lineUpdaters::text(Query1, u"MB008"_s)
            : QString();
        // An approval older than the price's last date leaves its breaks.
        const bool current = !(column(xApproval.date) < lastPriced);
        const QStringList where { u" WHERE MC001=:MC001 and MC002=:MC002 and MC003=:MC003 "_s,
            u"   and MC004=:MC004 and MC008=:MC008 "_s };
        const lineUpdaters::Values price { { u"MC001"_s, column(xApproval.item) },
            { u"MC002"_s, column(xApproval.supplier) }, { u"MC003"_s, column(xApproval.currency) },
            { u"MC004"_s, column(xApproval.unit) }, { u"MC008"_s, column(xApproval.effective) } };
        // Action "A" deletes only for a current approval, so an older one leaves the newer breaks
        // alone. Other actions delete whatever is there, because the latest approval is put back
        // below.
        if (lineUpdaters::open(*this, Query1, QStringList { u"SELECT * FROM $$PURMC "_s } + where, price)
            && (Action != u"A"_s || current))
            lineUpdaters::exec(*this, Query1, QStringList { u"DELETE $$PURMC "_s } + where, price);
        Query1.close();
        // The fallback does not test current, since openLatest has already chosen the approval; it
        // only has to be posted with "Y". If none is found, the price is left without breaks.
        if (Action == u"A"_s) {
            if (column(xApproval.posted) == u"Y"_s && current)
                insertBreaks(xQrySource, xApproval);
        } else if (xApproval.openLatest(*this, Query1, xQrySource)
            && lineUpdaters::text(Query1, xApproval.posted) == u"Y"_s) {
            // The line's values are taken before Query1 inserts the breaks.
            insertBreaks(Query1, xApproval);
        }
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        // Answered false, unlike the old true: the old breaks may be gone already.
        return FailLine(u"PURMC"_s, xApproval.breakAlert, e);
    }
}
