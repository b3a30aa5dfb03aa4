#include "controls/FArray.h"
