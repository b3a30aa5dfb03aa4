#include "platform/workbook/TemplateReport.h"
