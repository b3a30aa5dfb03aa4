// TfrmSYSAI85, the recurring job definitions (SYSSE of the system database):
// program, company, user, options, frequency, weekdays, period and mail notice.
// Saving a definition drops its waiting queue row and queues the next run.
// New definitions come only from a batch form's "定時執行" (call record
// action "Insert" with "PROGID=...||PARAM1=..."); the insert button is hidden.
#pragma once
#include "forms/frmSingle.h"

class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class TztDBEdit;

class QN_UI_EXPORT TfrmSYSAI85 : public TfrmSingle {
    Q_OBJECT
public:
    explicit TfrmSYSAI85(QWidget *parent = nullptr, TdmBase *xDm = nullptr);

    QComboBox *cboSE100 = nullptr; // "變動欄位": text shown, component name after a TAB
    QPlainTextEdit *meParam1 = nullptr; // "參數(ADMIN專用)"
    QTableWidget *StringGrid1 = nullptr; // the options of PARAM1
    QPushButton *btnTest = nullptr; // "條件值測試"

    void BeforeSetPower() override;
    bool Init() override;
    void DefaultMaster() override;
    void SetToolBar() override;
    bool CheckDataSet(TDataSet *xDataSet) override;
    bool DoMyOk() override;
    void SetTableIndex(TDataSet *xTable, const QString &xWhere, const QString &xOrder) override;
    void qryMasterAfterOpen() override;
    void qryMasterAfterScroll() override;

    // Rebuilds StringGrid1 from PARAM1 and the items of cboSE100.
    void Default_cboSE100();
    void cboSE100CloseUp();
    void btnTestClick();

private:
    void bindFields();
    void showOptions();
    // An edit and its caption, shown or hidden together.
    void showRow(TztDBEdit *xEdit, bool xShown);
    void qryMasterSE101Validate(TField &xField);
    void qryMasterSE108Validate(TField &xField);
    QList<TztDBEdit *> m_edits;
};
