#include "controls/QbeDialog.h"
