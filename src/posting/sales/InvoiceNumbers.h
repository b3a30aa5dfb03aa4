// TUpdateTAXMB: the e-invoice number of a confirmed delivery, taken from the
// company's number ranges (TAXMB) and registered in COPTL with the link kind
// "23". The register's key is the guard against a number handed out twice.
#pragma once
#include "qn_export.h"

#include "posting/framework/updBASE.h"

class QN_CORE_EXPORT TUpdateTAXMB : public TBaseUpdateUnit {
public:
    using TBaseUpdateUnit::TBaseUpdateUnit;
    // Delivery (TXNCOPI08): the delivery's first line with TG001, TG002, TG014,
    // TG016, TG042 and its type's MQ007, MQ017, MQ023; xOtherVar [confirm date].
    // No range or no number left: true with Msg[0] "I+100015".
    bool update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
        const QVariant &xOtherVar, const QVariant &xUserData);

private:
    bool UpdateFromDelivery(plat::db::Query &xQrySource);
};
