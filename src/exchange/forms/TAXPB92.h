// The form of the B0102 allowance confirmations received by either side (TAXPB92Job).
#pragma once
#include "exchange/forms/ReceiveBatch.h"

class QN_UI_EXPORT TfrmTAXPB92 : public TfrmReceiveBatch {
    Q_OBJECT
public:
    explicit TfrmTAXPB92(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
};
