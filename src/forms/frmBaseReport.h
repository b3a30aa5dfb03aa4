// TfrmBaseReport, the report form base.
#pragma once
#include "qn_export.h"
