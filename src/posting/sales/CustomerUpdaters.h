// The customer tables that confirmed sales documents keep: TUpdateCOPTL (the
// link of a delivery's invoice number to its closing bill).
// An engine creates the ones it needs with its transaction code and the run
// connection; a code an updater does not serve writes nothing.
#pragma once
#include "qn_export.h"

#include "posting/framework/updBASE.h"

class QN_CORE_EXPORT TUpdateCOPTL : public TBaseUpdateUnit {
public:
    using TBaseUpdateUnit::TBaseUpdateUnit;
    // Delivery (TXNCOPI08): a line with TG001, TG002; xOtherVar [confirm date,
    // bill type, bill number].
    bool update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
        const QVariant &xOtherVar, const QVariant &xUserData);

private:
    bool UpdateFromDelivery(plat::db::Query &xQrySource);
};
