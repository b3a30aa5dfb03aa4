// The export document updaters: TUpdateEPSTI, the export payable slip lines
// that payable bills bill.
#pragma once
#include "qn_export.h"

#include "posting/framework/updBASE.h"

class QN_CORE_EXPORT TUpdateEPSTI : public TBaseUpdateUnit {
public:
    using TBaseUpdateUnit::TBaseUpdateUnit;
    // Payable bill (TXNACPI02): the bill line (TB001-TB003, TB005-TB007),
    // xOtherVar [confirm date]. Any other code writes nothing.
    bool update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
        const QVariant &xOtherVar, const QVariant &xUserData);

private:
    bool UpdateForACPI02(plat::db::Query &xQrySource);
};
