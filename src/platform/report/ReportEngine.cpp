#include "platform/report/ReportEngine.h"
