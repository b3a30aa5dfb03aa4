// What the counter modules need of the central data module. The data module
// (TdmBase) implements this interface and registers itself with SetCounterHost
// when it is created (and unregisters with SetCounterHost(nullptr) when it is
// destroyed); the customised counter module (TztCounterClass) reaches it
// through CounterHost(), so that no counter names the program's global data
// module.
#pragma once
#include "core/DbTypes.h"
#include "qn_export.h"

#include <QString>
#include <QVariant>

class QN_CORE_EXPORT TCounterHost {
public:
    virtual ~TCounterHost() = default;
    // TdmBase.SetSysmsg: writes one SYSMSG row; true when written. Never raises.
    virtual bool SetSysmsg(const QString &xProgID, const QString &xCompanyID, const QString &xUserID,
        const QString &xComputer, const QString &xMessage)
        = 0;
    // TdmBase.JustDoSQL on a query of the caller: prepares xSQL into the query
    // (macros "$$"/"##", the audit columns when xIsReBuildSQL) and runs it with
    // the values xTerms from xStart (a SELECT is opened, anything else executed);
    // false on failure, shown when xShowMessage.
    virtual bool JustDoSQL(TADOQuery *xWhichQuery, const QString &xSQL, const QVariant &xTerms, int xStart,
        bool xShowMessage, bool xIsReBuildSQL)
        = 0;
};

// The registered data module, or nullptr.
QN_CORE_EXPORT TCounterHost *CounterHost();
QN_CORE_EXPORT void SetCounterHost(TCounterHost *host);
