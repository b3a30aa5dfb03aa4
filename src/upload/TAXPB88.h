// A0401 platform invoice upload.
#pragma once
#include "qn_export.h"
