// The cashier's item lookup, run for every code scanned or typed.
#pragma once
#include "qn_export.h"

#include <QString>

// The item of a code: its barcode (MB013), its second code (MB080) or its item
// number (MB001), with the store's stock of it (INVMC); an item whose MB031 is
// set is not sold. Parameters in order: STORENO, MB013, MB080, MB001. Each
// term of the OR has an index of its own (IX_INVMB_MB013, IX_INVMB_MB080, the
// key), so a lookup costs the same however many items there are.
QN_CORE_EXPORT const QString &PosProductSQL();
