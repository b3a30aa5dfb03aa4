// Text routines with the original platform's exact meaning.
#pragma once
#include "qn_export.h"

#include <QString>

namespace plat {

// Trim, TrimLeft, TrimRight: remove blanks and control characters (code 32 and below).
QN_CORE_EXPORT QString trim(const QString &text);
QN_CORE_EXPORT QString trimLeft(const QString &text);
QN_CORE_EXPORT QString trimRight(const QString &text);

} // namespace plat
