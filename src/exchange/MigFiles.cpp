#include "exchange/MigFiles.h"
