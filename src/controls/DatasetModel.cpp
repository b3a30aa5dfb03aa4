#include "controls/DatasetModel.h"
