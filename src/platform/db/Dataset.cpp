#include "platform/db/Dataset.h"
