#include "controls/RangeControls.h"
