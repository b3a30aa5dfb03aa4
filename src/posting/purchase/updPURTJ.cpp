#include "platform/TrimText.h"
#include "posting/framework/LineUpdaterSupport.h"
#include "posting/purchase/PurchaseUpdaters.h"

using namespace Qt::StringLiterals;

bool TUpdatePURTJ::update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
    const QVariant &xOtherVar, const QVariant &xUserData)
{
    BeginUpdate(xQrySource, xAction, xOtherVar, xUserData);
    bool result = true;
    if (IsTxn(u"TXNACPI02"_s))
        result = UpdateForPayableBill(xQrySource);
    return lineUpdaters::finish(*this, result, xMsg);
}

bool TUpdatePURTJ::UpdateForPayableBill(plat::db::Query &xQrySource)
{
    try {
        return lineUpdaters::settleLines(*this, xQrySource,
            { u"PURTJ"_s, u"TJ"_s, u"TJ021"_s, u"TJ020"_s, { u"TJ025"_s, u"TJ026"_s, u"TJ027"_s },
                u"ACPTB"_s });
    } catch (const std::exception &e) {
        // A failed write fails the bill line, so no bill is confirmed with part of its return marked.
        return FailLine(u"PURTJ"_s, 197, e);
    }
}
