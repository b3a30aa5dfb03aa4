#include "platform/report/ReportOutput.h"
