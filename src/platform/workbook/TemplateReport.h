// A workbook report run from a template workbook.
#pragma once
#include "qn_export.h"
