#include "core/ClientDataSet.h"
