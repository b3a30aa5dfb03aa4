// TfrmPOSPI30, the cashier bills in admin mode: every e-invoice field editable,
// no check of a transferred day, and the buttons that repair a bill's e-invoice.
#pragma once
#include "pos/forms/POSPI12.h"

class QN_UI_EXPORT TfrmPOSPI30 : public TfrmPOSPI12 {
    Q_OBJECT
public:
    explicit TfrmPOSPI30(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
    ~TfrmPOSPI30() override;

    QAction *btnTG255 = nullptr, *btnA2 = nullptr, *btnA3 = nullptr, *btnA4 = nullptr;

    bool Init() override;
    void SetToolBar() override;
    bool DoMyEdit() override;
    void SetTG016() override;
    virtual void doTG255();

    void btnTG255Click() { doTG255(); }
    void btnA2Click();
    void btnA3Click();
    void btnA4Click();

private:
    void runJob(const PosBillRules::JobCall &xCall);
};
