#include "core/SystemServices.h"
