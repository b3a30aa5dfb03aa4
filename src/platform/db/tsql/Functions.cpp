#include "platform/db/tsql/Translator.h"
