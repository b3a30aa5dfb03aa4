// What the maintenance forms ask of the posting factory.
#pragma once
#include "qn_export.h"
