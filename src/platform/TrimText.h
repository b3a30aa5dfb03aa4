// Trimming as the stored texts need it: blanks and control characters (code 32
// and below) are cut, not only Unicode white space, since fixed-width columns
// and received files pad with them.
#pragma once
#include "qn_export.h"

#include <QString>

namespace plat {

// Trim, TrimLeft, TrimRight: remove blanks and control characters (code 32 and below).
QN_CORE_EXPORT QString trim(const QString &text);
QN_CORE_EXPORT QString trimLeft(const QString &text);
QN_CORE_EXPORT QString trimRight(const QString &text);

} // namespace plat
