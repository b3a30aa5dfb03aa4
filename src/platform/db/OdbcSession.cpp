#include "platform/db/Session.h"

namespace plat::db {
std::unique_ptr<Session> createOdbcSession()
{
    throw DbError(QStringLiteral("ODBC driver not built yet"));
}
} // namespace plat::db
