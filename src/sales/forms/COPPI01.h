// The customer master: customers (COPMA) and their address codes (COPMD). The
// field rules live in CustomerRules; the form binds its controls to them and
// adds the look-ups, the address dialog and the code numbering.
#pragma once
#include "forms/frmDouble.h"

#include <memory>

class CustomerRules;
class TZTBtnEdit;

class QN_UI_EXPORT TfrmCOPPI01 : public TfrmDouble {
    Q_OBJECT
public:
    explicit TfrmCOPPI01(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
    ~TfrmCOPPI01() override;

    bool Init() override;
    void SetLanguageCaption() override;
    void DefaultMaster() override;
    void SetToolBar() override;
    void qryMasterAfterOpen() override;

    // F2 on MA001 and the button "重編": the code numbering from a code rule of CMSMH.
    void MA001AOpenWinClick();
    void btnMA001Click() { MA001AOpenWinClick(); }
    // F2 on an address: the address dialog, its zip code into xZipField.
    void AddressOpenWinClick(const QString &xField, const QString &xZipField);

    CustomerRules &Rules() { return *m_rules; }
    QAction *btnMA001 = nullptr; // "重編"

private:
    void buildControls();
    std::unique_ptr<CustomerRules> m_rules;
};
