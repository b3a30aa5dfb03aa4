// The form of the send and upload jobs that write MIG files for Turnkey: the
// output folder, "已上傳重新產生", the marking of the sources, the notes, and the
// page "測試區" that writes the files of a staged batch again. The run itself is
// the job's (MigBatchJob).
#pragma once
#include "forms/frmBatch.h"

class MigBatchJob;
class QPlainTextEdit;
class QPushButton;
class TZTBtnEdit;
class TZTMultiSelect;
class TZTRange;
class TztCheckBox;
class TztComboBox;
class TztDBEdit;

class QN_UI_EXPORT TfrmMigBatch : public TfrmBatch {
    Q_OBJECT
public:
    explicit TfrmMigBatch(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
    ~TfrmMigBatch() override;

    // ----- components
    TZTBtnEdit *edPathXML = nullptr; // "匯出XML路徑"
    TztCheckBox *btnReload = nullptr; // "已上傳重新產生"
    TztCheckBox *chkUPDATE = nullptr; // marks the sources after staging
    QPlainTextEdit *Memo2 = nullptr; // notes
    QWidget *TabSheet1 = nullptr; // "測試區"
    TZTBtnEdit *edWC067 = nullptr; // "批次號"
    TztDBEdit *edWC001 = nullptr; // the batch's invoices to write again; blank: all
    QPushButton *btnGene = nullptr; // "由暫存產生XML"

    bool Init() override;
    MigBatchJob *MigJob() const;

    void edPathXMLAOpenWinClick();
    void btnReloadClick();
    void btnGeneClick();

protected:
    // The invoice conditions of the sales-slip jobs: sp01 invoice dates, sp02 slip
    // types, sp03 invoice numbers, sp04 invoice number range, placed first.
    void CreateInvoiceConditions(
        TZTRange *&sp01, TZTMultiSelect *&sp02, TZTMultiSelect *&sp03, TZTRange *&sp04);
    // The conditions of the cashier-bill uploads: sp01 invoice dates, msPOSMC
    // stores, sp03 invoice numbers and sp04 an invoice number range over the
    // bills (POSTA/W80), placed first.
    void CreateCashierConditions(
        TZTRange *&sp01, TZTMultiSelect *&msPOSMC, TZTMultiSelect *&sp03, TZTRange *&sp04);
    // The conditions of the storage uploads of invoices: a date range named
    // xDateName, sp03 invoice numbers and sp04 an invoice number range, placed first.
    void CreateStorageConditions(
        TZTRange *&xDates, const QString &xDateName, TZTMultiSelect *&sp03, TZTRange *&sp04);
    // The conditions of the allowance jobs: cboMC004 the format code, the date
    // range, the invoice number range and list, whose lookups (TAXMC/xItem) take
    // the chosen format code; placed first. xItems: the format items (the storage
    // uploads' by default), item xIndex (from 0) shown at start.
    void CreateAllowanceConditions(TztComboBox *&cboMC004, TZTRange *&xDates, TZTRange *&rgMC010,
        TZTMultiSelect *&msMC010, const QString &xItem, const QStringList &xItems = {}, int xIndex = 1);
    // The conditions of the allowance void sends: those of the allowance jobs and
    // the void dates rgMC260 after the issue dates, required while
    // "已上傳重新產生" is unticked.
    void CreateVoidSendConditions(TztComboBox *&cboMC004, TZTRange *&rgMC007, TZTRange *&rgMC260,
        TZTRange *&rgMC010, TZTMultiSelect *&msMC010, const QStringList &xItems, int xIndex);
    // The conditions of the allowance voids: those of the allowance jobs and the
    // void dates rgMC260 after the issue dates, which stay optional until
    // "已上傳重新產生" is clicked and are then required while it is unticked.
    void CreateAllowanceVoidConditions(TztComboBox *&cboMC004, TZTRange *&rgMC007, TZTRange *&rgMC260,
        TZTRange *&rgMC010, TZTMultiSelect *&msMC010, const QString &xItem);
    // What the form shows of the frame: the page "測試區", the queue and the
    // schedule buttons (all of them unless a form says otherwise).
    void SetFrameParts(bool xTestPage, bool xQueueButton, bool xScheduleButton);
    // A list condition with its lookup (xTable/xItem, parameters xParams), placed after xAfter.
    TZTMultiSelect *AddListCondition(QWidget *xAfter, const QString &xName, const QString &xTable,
        const QString &xItem, const QString &xParams = QString());
    // A check box condition placed before "chkUPDATE"; clicking it runs btnReloadClick.
    TztCheckBox *AddCheckCondition(const QString &xName);
    // The date range whose required mark follows "已上傳重新產生".
    TZTRange *FDateRange = nullptr;

private:
    // sp03 and sp04 over the invoice numbers of the sales slips.
    void createNumberConditions(TZTMultiSelect *&sp03, TZTRange *&sp04);
    bool FQueueButton = true, FScheduleButton = true;
};
