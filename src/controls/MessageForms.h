// The message form and the memo windows.
#pragma once
#include "qn_export.h"
