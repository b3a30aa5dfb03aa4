#include "controls/XlsReport.h"
#include "controls/WidgetServices.h"

bool WidgetUiServices::previewWorkbook(const QString &)
{
    return false;
}
