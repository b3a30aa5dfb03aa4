#include "platform/db/SqliteSession.h"
