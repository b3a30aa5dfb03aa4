#include "forms/frmTierBase.h"
