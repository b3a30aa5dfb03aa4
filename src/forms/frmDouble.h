// TfrmDouble, the header-and-lines maintenance form base.
#pragma once
#include "qn_export.h"
