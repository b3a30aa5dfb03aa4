// TfrmPOSPI24, the store master POSMC: identity, hours, seller, the cashier's
// and the manager's settings, the transfer document types and the payment ids.
#pragma once
#include "forms/frmSingle.h"

#include <QHash>

class QTabWidget;
class TZTBtnEdit;

class QN_UI_EXPORT TfrmPOSPI24 : public TfrmSingle {
    Q_OBJECT
public:
    explicit TfrmPOSPI24(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
    ~TfrmPOSPI24() override;

    QTabWidget *pcStore = nullptr;
    QWidget *pnlOxar = nullptr;
    TZTBtnEdit *ADDRESS1 = nullptr;
    QAction *btnPOSPI09 = nullptr;

    // The control bound to a column (its object name is the column).
    QWidget *FieldControl(const QString &xField) const { return m_controls.value(xField); }

    bool Init() override;
    bool CheckDataSet(TDataSet *xDataSet) override;
    void DefaultMaster() override;
    void SetToolBar() override;
    void qryMasterAfterOpen() override;

    void btnPOSPI09Click();
    void ADDRESS1AOpenWinClick();

private:
    void buildLayout();
    QHash<QString, QWidget *> m_controls;
};
