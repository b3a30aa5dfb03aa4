// The query-by-example dialog.
#pragma once
#include "qn_export.h"
