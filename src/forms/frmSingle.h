// TfrmSingle, the single-table maintenance form base.
#pragma once
#include "qn_export.h"
