#include "forms/frmSingleCopy.h"
