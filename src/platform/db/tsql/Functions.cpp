#include "platform/db/tsql/Translator.h"

namespace plat::db::tsql {
void registerFunctions(sqlite3 *) {}
} // namespace plat::db::tsql
