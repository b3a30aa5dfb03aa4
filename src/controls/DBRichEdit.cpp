#include "controls/DBRichEdit.h"
