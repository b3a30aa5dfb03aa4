#include "platform/db/Query.h"
