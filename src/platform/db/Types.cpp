#include "platform/db/Types.h"
