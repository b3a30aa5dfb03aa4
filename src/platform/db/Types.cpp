#include "platform/db/Types.h"

namespace plat::db {

bool isNull(const QVariant &value)
{
    return !value.isValid() || value.isNull();
}

QVariant nullValue()
{
    return QVariant::fromValue(nullptr);
}

} // namespace plat::db
