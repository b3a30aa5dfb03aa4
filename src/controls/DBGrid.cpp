#include "controls/DBGrid.h"
