// Kinds of variant values.
#pragma once
#include "qn_export.h"

#include <QVariant>

namespace plat {

// A whole number of any width or sign (char kinds included).
QN_CORE_EXPORT bool isIntegerValue(const QVariant &value);
// A floating-point number.
QN_CORE_EXPORT bool isFloatValue(const QVariant &value);
// Either of the two.
inline bool isNumberValue(const QVariant &value)
{
    return isIntegerValue(value) || isFloatValue(value);
}

} // namespace plat
