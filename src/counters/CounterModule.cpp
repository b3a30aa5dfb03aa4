#include "counters/CounterModule.h"
