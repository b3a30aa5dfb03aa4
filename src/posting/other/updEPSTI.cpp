/*
 * Passes TXNACPI02 slips to lineUpdaters::settleLines with the EPSTI and ACPTB names and the TI
 * columns to work on, while another transaction goes from BeginUpdate straight to finish as a
 * success.
 */
#include "posting/framework/LineUpdaterSupport.h"
#include "posting/other/ExportUpdaters.h"

using namespace Qt::StringLiterals;

bool TUpdateEPSTI::update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
    const QVariant &xOtherVar, const QVariant &xUserData)
{
    BeginUpdate(xQrySource, xAction, xOtherVar, xUserData);
    bool result = true;
    if (IsTxn(u"TXNACPI02"_s))
        result = UpdateForACPI02(xQrySource);
    return lineUpdaters::finish(*this, result, xMsg);
}

bool TUpdateEPSTI::UpdateForACPI02(plat::db::Query &xQrySource)
{
    // A std::exception from settleLines stops here and becomes FailLine's result, so update can
    // still reach finish.
    try {
        return lineUpdaters::settleLines(*this, xQrySource,
            { u"EPSTI"_s, u"TI"_s, u"TI013"_s, u"TI014"_s, { u"TI010"_s, u"TI011"_s, u"TI012"_s },
                u"ACPTB"_s });
    } catch (const std::exception &e) {
        return FailLine(u"EPSTI"_s, 197, e);
    }
}
