#include "core/IdChecks.h"
