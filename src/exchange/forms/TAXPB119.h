// The form of the A0101 invoices received by the buyer (TAXPB119Job).
#pragma once
#include "exchange/forms/ReceiveBatch.h"

class QN_UI_EXPORT TfrmTAXPB119 : public TfrmReceiveBatch {
    Q_OBJECT
public:
    explicit TfrmTAXPB119(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
};
