#include "platform/db/ConnectionString.h"
