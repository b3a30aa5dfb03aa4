#include "forms/frmBaseReport.h"
