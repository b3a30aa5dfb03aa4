#include "platform/db/Types.h"

namespace plat::db {

bool isNull(const QVariant &value)
{
    return !value.isValid() || value.metaType().id() == QMetaType::Nullptr;
}

QVariant nullValue()
{
    return QVariant::fromValue(nullptr);
}

} // namespace plat::db
