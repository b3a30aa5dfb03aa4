#include "platform/db/Types.h"

namespace plat::db {

bool isNull(const QVariant &value)
{
    return !value.isValid() || value.metaType().id() == QMetaType::Nullptr;
}

QVariant nullValue()
{
    static const QVariant null = QVariant::fromValue(nullptr);
    return null;
}

} // namespace plat::db
