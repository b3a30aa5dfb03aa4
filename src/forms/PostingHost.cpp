#include "forms/PostingHost.h"
