#include "data/dmBase.h"
