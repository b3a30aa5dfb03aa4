// RTF reading and writing for the rich-text columns.
#pragma once
#include "qn_export.h"
