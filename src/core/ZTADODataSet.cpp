#include "core/ZTADODataSet.h"
