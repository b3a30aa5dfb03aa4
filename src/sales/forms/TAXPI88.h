// The e-invoice sales slip maintenance: the e-invoice sales slip without entry,
// deletion, confirming or copies, opened on its page "電子發票".
#pragma once
#include "sales/forms/COPPI80.h"

class QN_UI_EXPORT TfrmTAXPI88 : public TfrmCOPPI80 {
    Q_OBJECT
public:
    explicit TfrmTAXPI88(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
    ~TfrmTAXPI88() override;
};
