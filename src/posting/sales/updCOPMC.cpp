/*
 * Accepts a posting without writing: TXNCOPI05 goes through a method that just returns true, and
 * other transaction codes keep the initial true, so EndUpdate receives a success either way.
 */
#include "posting/framework/LineUpdaterSupport.h"
#include "posting/sales/CustomerUpdaters.h"

using namespace Qt::StringLiterals;

bool TUpdateCOPMC::update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
    const QVariant &xOtherVar, const QVariant &xUserData)
{
    BeginUpdate(xQrySource, xAction, xOtherVar, xUserData);
    bool result = true;
    if (IsTxn(u"TXNCOPI05"_s))
        result = UpdateFromQuotation(xQrySource);
    return EndUpdate(result, xMsg);
}

bool TUpdateCOPMC::UpdateFromQuotation(plat::db::Query &xQrySource)
{
    // A quotation's breaks are not written.
    (void)xQrySource;
    return true;
}
