// The address dialog.
#pragma once
#include "qn_export.h"
