// The Turnkey summary results (TAXWP) with their failed invoices (TAXWQ).
#pragma once
#include "forms/frmDouble.h"

class TztCheckBox;
class TztDBEdit;

class QN_UI_EXPORT TfrmTAXPI92 : public TfrmDouble {
    Q_OBJECT
public:
    explicit TfrmTAXPI92(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
    ~TfrmTAXPI92() override;

    // Bound to the qryMaster field named after the "ed" prefix; edWP004C takes the joined name
    // from TAXWO and is display only.
    TztDBEdit *edWP001 = nullptr, *edWP002 = nullptr, *edWP003 = nullptr, *edWP004 = nullptr,
              *edWP004C = nullptr, *edWP005 = nullptr, *edWP006 = nullptr, *edWP007 = nullptr,
              *edWP008 = nullptr, *edWP009 = nullptr, *edWP010 = nullptr;

    bool Init() override;
    void qryMasterAfterOpen() override;
    // Runs the base step first, then captions WQ004 to WQ007.
    void DoDetailOpen() override;
};
