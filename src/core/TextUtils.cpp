#include "core/TextUtils.h"
