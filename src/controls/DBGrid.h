// TztDBGrid.
#pragma once
#include "qn_export.h"
