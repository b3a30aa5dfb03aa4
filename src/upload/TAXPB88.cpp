#include "upload/TAXPB88.h"
