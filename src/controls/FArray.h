// TfrmFArray, the value dialog.
#pragma once
#include "qn_export.h"
