#include "platform/db/Field.h"
