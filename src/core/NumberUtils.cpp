#include "core/NumberUtils.h"
