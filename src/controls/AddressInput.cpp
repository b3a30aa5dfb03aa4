#include "controls/AddressInput.h"
