// The status of one invoice number of an allocation after its period (the
// number status work table TAXWG): found on a sales slip or a cashier bill or
// not, at or below the last used number (low) or above it.
#pragma once
#include "qn_export.h"

#include <QString>

namespace NumberStatus {

// The flags of the document that carries a number; all empty when none does.
struct Flags {
    bool found = false;
    QString uploaded; // TG259
    QString voidUploaded; // TG264
    QString voided; // TG263
    QString confirm; // TG023 of a sales slip
    QString cancel; // CANCEL of a cashier bill
};

// The newest sales return of a slip (rule B).
struct SalesReturn {
    bool found = false;
    QString TI001, TI002, TI019;
};

struct Result {
    QString status; // WG012
    QString mustUpload = QStringLiteral("N"); // WG013
    QString message; // WG019
};

// The rules of a sales-slip number; plv: the site's rule for slips voided after upload.
QN_CORE_EXPORT Result OfSlip(const Flags &xSlip, bool xLow, bool xPlv, const SalesReturn &xReturn);
// The rule of a cashier-bill number.
QN_CORE_EXPORT Result OfBill(const Flags &xBill, bool xLow);
// The final adjustment by the document's upload and void flags.
QN_CORE_EXPORT void Adjust(Result &xResult, const Flags &xDoc);
// A slip voided after upload needs its newest return (rule B).
QN_CORE_EXPORT bool NeedsReturn(const Flags &xSlip, bool xPlv);

} // namespace NumberStatus
