#include "core/DateArith.h"
