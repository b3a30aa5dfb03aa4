// TfrmXlsReport, the workbook preview.
#pragma once
#include "qn_export.h"
