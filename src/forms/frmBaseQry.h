// TfrmBaseQry, the query form base.
#pragma once
#include "qn_export.h"
