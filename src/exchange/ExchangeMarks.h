// The marks users set on received exchange messages (TAXWC rows): a message
// confirmed ("Y") or an invoice returned ("B") in WC083 is answered to the
// partner by the confirm-send jobs. The maintenance forms set them through
// these rules on their master row.
#pragma once
#include "qn_export.h"

#include "core/DbTypes.h"

#include <QString>

class TdmBase;

namespace ExchangeMarks {

// True for a received message (WC090 "2") of the type xWC002.
QN_CORE_EXPORT bool CanConfirm(TDataSet &xRow, const QString &xWC002);
// The row (in edit) confirmed: WC083 "Y".
QN_CORE_EXPORT void SetConfirmed(TDataSet &xRow);
// The invoice of the row (in edit) returned: WC087 today ("YYYYMMDD"), WC088
// the time ("hh:nn:ss"), WC083 "B"; the user gives the reason in WC068.
QN_CORE_EXPORT void SetReturned(TDataSet &xRow);
// A returned A0101 needs its reason: false with xMessage when WC068 is empty.
QN_CORE_EXPORT bool CheckReturn(TDataSet &xRow, QString &xMessage);
// The allowance voided by the partner (a B0201 row): its voucher (TAXMC,
// MC211 = WC001) marked voided with the partner's date, time and reason
// (WC039, WC040, WC044), on xConnection; a failure raises with the database's message.
QN_CORE_EXPORT void WriteAllowanceVoid(TdmBase &xDm, TADOConnection &xConnection, TDataSet &xRow);

} // namespace ExchangeMarks
