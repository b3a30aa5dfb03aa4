#include "core/DataSetHelpers.h"
