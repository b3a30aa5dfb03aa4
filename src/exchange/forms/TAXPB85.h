// The form of the A0202 void confirmations received by the seller (TAXPB85Job).
#pragma once
#include "exchange/forms/ReceiveBatch.h"

class QN_UI_EXPORT TfrmTAXPB85 : public TfrmReceiveBatch {
    Q_OBJECT
public:
    explicit TfrmTAXPB85(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
};
