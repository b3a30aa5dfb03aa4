#include "core/RestReturn.h"
