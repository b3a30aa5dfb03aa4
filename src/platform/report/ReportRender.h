// Paints prepared pages.
#pragma once
#include "qn_export.h"
