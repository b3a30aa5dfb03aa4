// TfrmPOSPI32, the cashier bill history: the bill maintenance without editing.
#pragma once
#include "pos/forms/POSPI12.h"

class QN_UI_EXPORT TfrmPOSPI32 : public TfrmPOSPI12 {
    Q_OBJECT
public:
    explicit TfrmPOSPI32(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
    ~TfrmPOSPI32() override;
};
