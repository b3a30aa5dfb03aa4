#include "forms/frmBaseQry.h"
