#include "platform/report/ReportRender.h"
