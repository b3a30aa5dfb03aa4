#include "platform/db/Session.h"
