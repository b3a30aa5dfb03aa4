// Preview, printer, PDF, workbook and mail output of a report.
#pragma once
#include "qn_export.h"
