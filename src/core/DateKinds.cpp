#include "core/DateKinds.h"
