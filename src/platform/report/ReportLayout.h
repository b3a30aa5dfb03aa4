// The report layout: pages, bands and objects, read from the XML layout files.
#pragma once
#include "qn_export.h"
