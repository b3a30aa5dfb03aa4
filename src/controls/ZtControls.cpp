#include "controls/ZtControls.h"
