#include "controls/EditControls.h"
