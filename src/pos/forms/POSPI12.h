// TfrmPOSPI12, the cashier bill maintenance: the whole bill of the cashier form
// as an ordinary maintenance form, with its e-invoice fields, its return data,
// the cashier's own buttons and its lines. The admin mode and the bill history
// derive from it.
#pragma once
#include "pos/forms/POSZI01.h"

#include "pos/PosBillRules.h"

#include <QHash>

class QTabWidget;
class QToolButton;
class TztDBGrid;

class QN_UI_EXPORT TfrmPOSPI12 : public TfrmPOSZI01 {
    Q_OBJECT
public:
    explicit TfrmPOSPI12(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
    ~TfrmPOSPI12() override;

    // ----- the display controls handed to the cashier form
    QLabel *lblTitleUI = nullptr, *pnlStatusUI = nullptr, *edMonthUI = nullptr, *pnlModeUI = nullptr,
           *pnlPriceUI = nullptr, *pnlInputUI = nullptr, *pnlUserUI = nullptr, *Image1UI = nullptr,
           *edTimeUI = nullptr;
    QLineEdit *EditInputUI = nullptr;
    TztDBGrid *wwDBGrid1UI = nullptr;
    QAbstractButton *btnMarkPayUI = nullptr;

    // ----- pages and lines
    QTabWidget *pcBill = nullptr;
    QWidget *tsBase = nullptr, *tsBase2 = nullptr, *tsEInvoice = nullptr, *tsReturn = nullptr,
            *tsCashier = nullptr, *tsLines = nullptr;
    TztDBGrid *grdHand1 = nullptr;
    QWidget *navHand1 = nullptr;
    QToolButton *navInsert = nullptr, *navDelete = nullptr;
    QAbstractButton *btnINVMB001ZZ = nullptr; // "改品號"
    QAction *btnHandMake = nullptr, *btnPOSPI16 = nullptr, *btnPOSLD = nullptr;

    // The control bound to a header column (its object name is the column).
    QWidget *FieldControl(const QString &xField) const { return m_controls.value(xField); }
    // Enabled: window colour, editable, tab stop; else grey, read only, no tab stop.
    void SetFieldEnabled(const QString &xField, bool xOn);
    bool FieldEnabled(const QString &xField) const;

    PosBillRules Rules { &qryMaster };

    // ----- framework overrides
    bool Init() override;
    bool CheckDataSet(TDataSet *xDataSet) override;
    void DefaultMaster() override;
    void SetToolBar() override;
    bool DoMyEdit() override;
    bool DoMyOk() override;
    void OnHandSumTotal() override;
    void qryMasterAfterOpen() override;

    // ----- the forms' own operations, in slot order
    virtual bool Is2COP();
    virtual void SetTG016();

    // ----- handlers
    void BitBtn1Click();
    void btnHandMakeClick();
    void btnINVMB001ZZClick();
    void btnPOSLDClick();
    void btnPOSPI16Click();

protected:
    // The totals below the lines (display only in the bill history).
    QList<QWidget *> m_totals;

private:
    void buildLayout();
    void buildHead(QWidget *xParent);
    void buildCashierPage();
    void buildLinesPage();
    QHash<QString, QWidget *> m_controls;
};
