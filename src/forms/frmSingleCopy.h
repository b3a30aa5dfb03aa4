// Copying records of a maintenance form.
#pragma once
#include "qn_export.h"
