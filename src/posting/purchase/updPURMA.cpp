/*
 * Moves a supplier's last receipt date, MA023 in PURMA, forward when a receipt is confirmed. The
 * transaction code only decides which column of the source line names the supplier;
 * moveReceiptDate does the rest for all of them. A cancel writes nothing, so the date does not go
 * back.
 */
#include "posting/framework/LineUpdaterSupport.h"
#include "posting/purchase/PurchaseUpdaters.h"

using namespace Qt::StringLiterals;

bool TUpdatePURMA::update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
    const QVariant &xOtherVar, const QVariant &xUserData)
{
    BeginUpdate(xQrySource, xAction, xOtherVar, xUserData);
    bool result = true;
    if (IsTxn(u"TXNPURI09"_s) || IsTxn(u"TXNPURI13"_s))
        result = UpdateFromReceipt(xQrySource);
    else if (IsTxn(u"TXNMOCI06"_s) || IsTxn(u"TXNMOCI11"_s))
        result = UpdateFromSubcontractReceipt(xQrySource);
    else if (IsTxn(u"TXNASTI13"_s))
        result = UpdateForASTI13(xQrySource);
    return lineUpdaters::finish(*this, result, xMsg);
}

bool TUpdatePURMA::UpdateFromReceipt(plat::db::Query &xQrySource)
{
    return moveReceiptDate(xQrySource, u"TG005"_s, 82);
}

bool TUpdatePURMA::UpdateFromSubcontractReceipt(plat::db::Query &xQrySource)
{
    return moveReceiptDate(xQrySource, u"TH005"_s, 125);
}

bool TUpdatePURMA::UpdateForASTI13(plat::db::Query &xQrySource)
{
    return moveReceiptDate(xQrySource, u"TO005"_s, 167);
}

// xLine is only the number handed to FailLine, so that a failure can be told apart by its caller.
bool TUpdatePURMA::moveReceiptDate(plat::db::Query &xQrySource, const QString &xColumn, int xLine)
{
    try {
        const QString supplier = lineUpdaters::text(xQrySource, xColumn);
        StartMsg(u"PURMA"_s, supplier);
        if (Action != u"A"_s)
            return true;
        // An unknown supplier gives flag 0, and the update below then matches no row and still
        // counts as success.
        OldFlag = lineUpdaters::open(*this, Query1, { u"select FLAG from $$PURMA where MA001=:MA001"_s },
                      { { u"MA001"_s, supplier } })
            ? Query1.fieldByName(u"FLAG"_s).asInteger()
            : 0;
        // The new flag is written by the same statement as the date, so it is stored only when the
        // date moves: a second receipt on the same day leaves both as they are.
        NewFlag = nextFlag(OldFlag);
        // Only forward: a later or equal date stays, and so does a null one.
        lineUpdaters::exec(*this, Query1,
            { u"update $$PURMA set MA023=:MA023, FLAG=:NEWFLAG "_s,
                u" where MA001=:MA001 and MA023<:MA023"_s },
            { { u"MA023"_s, FConfirmDate }, { u"NEWFLAG"_s, NewFlag }, { u"MA001"_s, supplier } });
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return FailLine(u"PURMA"_s, xLine, e);
    }
}
