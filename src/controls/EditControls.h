// TztDBEdit and TZTBtnEdit.
#pragma once
#include "qn_export.h"
