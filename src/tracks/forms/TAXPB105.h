// The form of the bulk invoice numbers for confirmed sales slips (TAXPB105Job).
#pragma once
#include "forms/frmBatch.h"

class QLabel;
class TZTRange;
class TztCheckBox;
class TztComboBox;
class TztDBEdit;
class TAXPB105DateChoice;

class QN_UI_EXPORT TfrmTAXPB105 : public TfrmBatch {
    Q_OBJECT
public:
    explicit TfrmTAXPB105(QWidget *parent = nullptr, TdmBase *xDm = nullptr);

    TztDBEdit *ed01 = nullptr, *ed02 = nullptr, *ed10 = nullptr, *ed11 = nullptr, *edCount = nullptr;
    TZTRange *sp03 = nullptr, *sp04 = nullptr, *sp05 = nullptr;
    TztComboBox *cbo06 = nullptr, *cbo07 = nullptr, *cbo08 = nullptr, *cbo12 = nullptr, *isB2C = nullptr;
    TztCheckBox *chk07 = nullptr, *chk08 = nullptr, *chk09 = nullptr, *chk12 = nullptr;
    TAXPB105DateChoice *rg09 = nullptr;

    // The start number is checked first (messages 100044, 100068).
    bool DoExecuteBatch(bool xClearResult = true, bool xIsJsBatch = false) override;
    void chk08Click();
    void chk09Click();
    void chk12Click();
    void rg09Click();
};
