#include "core/FieldHandlers.h"
