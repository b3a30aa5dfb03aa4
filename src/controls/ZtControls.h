// The shared parts of the condition and data-aware controls.
#pragma once
#include "qn_export.h"
