// TztCheckBox, TztComboBox, TZTRadioGroup and TDsRadioGroup.
#pragma once
#include "qn_export.h"
