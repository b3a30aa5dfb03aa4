#include "platform/report/ReportLayout.h"
