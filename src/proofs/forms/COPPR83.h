// The older sales-slip proof: the frame of TfrmCOPPR82 without the receipt
// printer, the today button, the advanced page and the customer's own formats.
#pragma once
#include "proofs/forms/COPPR82.h"

class QN_UI_EXPORT TfrmCOPPR83 : public TfrmCOPPR82 {
    Q_OBJECT
public:
    explicit TfrmCOPPR83(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
};
