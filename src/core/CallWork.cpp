#include "core/CallWork.h"
