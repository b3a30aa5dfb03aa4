#include "forms/frmSingle.h"
