// TfrmDBRichEdit, the rich-text editor.
#pragma once
#include "qn_export.h"
