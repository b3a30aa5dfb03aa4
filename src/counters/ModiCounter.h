// The customised counter module TMCounter (unit ModiCounter): the counter
// kinds "MODI_GENE_AMSXF" and "MODI_GENE_All_AMSXF"; every other kind is refused.
#pragma once
#include "counters/ztCounter.h"
#include "qn_export.h"

class QN_CORE_EXPORT TMCounter : public TztCounterClass {
public:
    QVariant GetModiCounter(const QString &xCounterKind, QVariant &xPara, QVariant &xData) override;
};

// Creates the module of the run (owned by the application until FreeModiCounter),
// connects its system connection and sets its flags. Connection errors raise.
QN_CORE_EXPORT TMCounter *CreateModiCounter(
    const QString &xConnectionString, const QString &xSysDBName, bool xIsUnicode);
// The application's release of the modules it owns, at the end of the run.
QN_CORE_EXPORT void FreeModiCounter();
