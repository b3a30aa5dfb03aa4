// The form of the e-invoice output-voucher generation (TAXPB117Job): the
// controls of TfrmTAXPB02 with the filing months required, the switch that
// leaves out zero-rated and exempt sales slips and a second note. It runs as
// program TAXPB02.
#pragma once
#include "tax/forms/TAXPB02.h"

class QN_UI_EXPORT TfrmTAXPB117 : public TfrmTAXPB02 {
    Q_OBJECT
public:
    explicit TfrmTAXPB117(QWidget *parent = nullptr, TdmBase *xDm = nullptr);

    QLabel *Label2 = nullptr; // the second red note
    TztCheckBox *chkTG017 = nullptr; // "3.零稅率、4.免稅都不要拋"
};
