// Runs a layout over datasets and variables into pages.
#pragma once
#include "qn_export.h"
