// The e-invoice void work: the e-invoice sales slip over the slips whose issue
// is uploaded and whose void is not, empty until the first query; its header
// pages read-only, no entry, print or copies.
#pragma once
#include "sales/forms/COPPI80.h"

class QN_UI_EXPORT TfrmTAXPI90 : public TfrmCOPPI80 {
    Q_OBJECT
public:
    explicit TfrmTAXPI90(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
    ~TfrmTAXPI90() override;

    bool Init() override;
};
