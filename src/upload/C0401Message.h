// The C0401 document (platform storage of an invoice issued to a consumer),
// written from the read-back rows of one staged invoice (header joined to its
// lines); shared by the uploads from sales slips and from cashier bills.
#pragma once
#include "core/DbTypes.h"
#include "mig/MigFiles.h"

QN_CORE_EXPORT void BuildC0401Xml(TDataSet &xRows, MigDocument &xDoc);
