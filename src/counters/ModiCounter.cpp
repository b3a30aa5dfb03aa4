/*
 * Keeps the created counter modules in one list that owns them; callers get plain pointers, which
 * hold until FreeModiCounter clears the list.
 */
#include "counters/ModiCounter.h"

#include "counters/CounterSupport.h"

#include <memory>
#include <vector>

namespace {

// The modules the application owns.
std::vector<std::unique_ptr<TMCounter>> &ownedModules()
{
    static std::vector<std::unique_ptr<TMCounter>> modules;
    return modules;
}

} // namespace

QVariant TMCounter::GetModiCounter(const QString &xCounterKind, QVariant &xPara, QVariant &xData)
{
    Q_UNUSED(xPara);
    // Takes over the user only: on the way through myCounter, takeContext has already dealt with
    // the database.
    FUserID = counters::variantText(counters::element(xData, 2));
    return knownKind(xCounterKind);
}

TMCounter *CreateModiCounter(const QString &xConnectionString, const QString &xSysDBName, bool xIsUnicode)
{
    // Listed before it connects, so a module whose connection raises stays owned.
    ownedModules().push_back(std::make_unique<TMCounter>());
    TMCounter *module = ownedModules().back().get();
    module->Connected(xConnectionString, xSysDBName);
    module->FIsReBuildSQL = true;
    module->isUnicode = xIsUnicode;
    return module;
}

void FreeModiCounter()
{
    ownedModules().clear();
}
