// A table model over a dataset.
#pragma once
#include "qn_export.h"
