/*
 * Moves a customer's MA022 date forward when a TXNCOPI08 document is posted; other transaction
 * codes and action "B" write nothing.
 */
#include "posting/framework/LineUpdaterSupport.h"
#include "posting/sales/CustomerUpdaters.h"

using namespace Qt::StringLiterals;

bool TUpdateCOPMA::update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
    const QVariant &xOtherVar, const QVariant &xUserData)
{
    BeginUpdate(xQrySource, xAction, xOtherVar, xUserData);
    bool result = true;
    if (IsTxn(u"TXNCOPI08"_s))
        result = UpdateFromDelivery(xQrySource);
    return EndUpdate(result, xMsg);
}

bool TUpdateCOPMA::UpdateFromDelivery(plat::db::Query &xQrySource)
{
    try {
        const QString customer = lineUpdaters::text(xQrySource, u"TG004"_s);
        StartMsg(u"COPMA"_s, customer);
        if (Action == u"B"_s)
            return true;
        // A customer without a COPMA row is passed over as a success. The row is read first
        // because the new FLAG is worked out from the stored one.
        if (lineUpdaters::open(*this, Query1, { u"select FLAG from $$COPMA where MA001=:MA001"_s },
                { { u"MA001"_s, customer } })) {
            OldFlag = Query1.fieldByName(u"FLAG"_s).asInteger();
            // With MA022 on the 10th, a posting dated the 12th writes that date and the new FLAG
            // together; one dated the 10th or the 8th matches no row, so FLAG stays as well.
            NewFlag = nextFlag(OldFlag);
            // Only a stored date before the posting date moves; a null date stays.
            lineUpdaters::exec(*this, Query1,
                { u"update $$COPMA set MA022=:MA022, FLAG=:NEWFLAG "_s,
                    u" where MA001=:MA001 and MA022<:MA022"_s },
                { { u"MA022"_s, FConfirmDate }, { u"NEWFLAG"_s, NewFlag }, { u"MA001"_s, customer } });
        }
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return FailLine(u"COPMA"_s, 77, e);
    }
}
