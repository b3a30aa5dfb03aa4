#include "posting/kit/PostingKit.h"
