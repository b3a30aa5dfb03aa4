#include "core/SqlBuilders.h"
