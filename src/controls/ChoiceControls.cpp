#include "controls/ChoiceControls.h"
