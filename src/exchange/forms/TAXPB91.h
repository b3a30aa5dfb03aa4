// The forms of the B0101 B2B allowance notice send (TAXPB91Job): the seller's
// side (TAXPB91) and the buyer's side (TAXPB132), which differ by their code.
#pragma once
#include "mig/forms/MigBatch.h"

class QN_UI_EXPORT TfrmTAXPB91 : public TfrmMigBatch {
    Q_OBJECT
public:
    explicit TfrmTAXPB91(QWidget *parent = nullptr, TdmBase *xDm = nullptr);

    TztComboBox *cboMC004 = nullptr; // "格式代號"
    TZTRange *rgMC007 = nullptr; // "折讓單開立日期"
    TZTRange *rgMC010 = nullptr; // "發票號碼"
    TZTMultiSelect *msMC010 = nullptr; // "發票號碼"

protected:
    TfrmTAXPB91(QWidget *parent, TdmBase *xDm, const QString &xCode);
};

class QN_UI_EXPORT TfrmTAXPB132 : public TfrmTAXPB91 {
    Q_OBJECT
public:
    explicit TfrmTAXPB132(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
};
