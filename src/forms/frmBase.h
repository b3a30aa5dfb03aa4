// The job form base.
#pragma once
#include "qn_export.h"
