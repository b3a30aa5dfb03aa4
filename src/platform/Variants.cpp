/*
 * Sorts variants by their stored type alone, without trying a conversion: a string holding "12" is
 * neither kind.
 */
#include "platform/Variants.h"

namespace plat {

bool isIntegerValue(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        // Bool ends here too, so a truth value is no number.
        return false;
    }
}

bool isFloatValue(const QVariant &value)
{
    return value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
}

} // namespace plat
