// TfrmTierBase and TfrmTierQuery, the form bases over the application server.
#pragma once
#include "qn_export.h"
