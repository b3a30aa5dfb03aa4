// TZTRange and TZTMultiSelect.
#pragma once
#include "qn_export.h"
