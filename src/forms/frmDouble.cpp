#include "forms/frmDouble.h"
