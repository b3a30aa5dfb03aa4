#include "controls/RtfText.h"
