#include "forms/frmBase.h"
