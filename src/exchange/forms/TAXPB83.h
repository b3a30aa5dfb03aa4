// The form of the A0102 receive confirmations received by the seller (TAXPB83Job).
#pragma once
#include "exchange/forms/ReceiveBatch.h"

class QN_UI_EXPORT TfrmTAXPB83 : public TfrmReceiveBatch {
    Q_OBJECT
public:
    explicit TfrmTAXPB83(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
};
