#include "platform/FormatText.h"
