#include "controls/MessageForms.h"
