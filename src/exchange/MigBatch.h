// The frame of the send and upload jobs that write MIG files for Turnkey.
//
// A run checks its conditions, creates the output folder, forms the batch
// number ("yyyymmddhhmmss_" + user), selects the documents (qryMain) and, per
// document, in one transaction on BatchConnect: replaces its staged TAXWC/TAXWD
// rows, marks its sources, reads the staged rows back and writes the file under
// a temporary name beside the output folder; after the commit the file is
// renamed into the folder. A document that fails leaves neither marks nor a
// file. The page "測試區" writes the files of a staged batch again.
#pragma once
#include "forms/frmBatch.h"

#include "exchange/MigFiles.h"

class QPlainTextEdit;
class QPushButton;
class TZTBtnEdit;
class TZTMultiSelect;
class TZTRange;
class TztCheckBox;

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
    QPushButton *btnGene = nullptr; // "由暫存產生XML"

    TADOQuery InsertTAXWC, InsertTAXWD, DeleteTAXWC, DeleteTAXWD, UpdateTAXWC, qryTAXWC, qryTAXWD;
    QVariantList FInsertTAXWC, FInsertTAXWD;
    QString FBatchNo; // the batch number of the run (WC067)

    // ----- the run
    bool Init() override;
    void FreeBatch() override;
    // Stages, marks and writes every selected document (qryMain).
    void DoOneBatch() override;
    // Writes the files of the staged headers of the batch.
    virtual void DoGeneXML(const QString &xBatchNo);
    // Writes one file per row of qryTAXWC (WC001, WC003).
    virtual void DoXML();

    void edPathXMLAOpenWinClick();
    void btnReloadClick();
    void btnGeneClick();

protected:
    // ----- what a job gives
    virtual QString MessageType() const = 0;
    virtual QString XmlPathKey() const = 0;
    virtual QString XmlPathDescription() const = 0;
    virtual QString XmlPathDefault() const { return QStringLiteral("D:\\"); }
    // The staged key (WC001, WC003) of the current qryMain row.
    virtual void CurrentKey(QString &xWC001, QString &xWC003) = 0;
    // Stages the current qryMain row; false when nothing was staged.
    virtual bool StageDocument() = 0;
    // Marks the sources of the current qryMain row (chkUPDATE checked).
    virtual void MarkSources() = 0;
    // The read-back of one staged message: header left-joined to its lines, with
    // the parameters WC067, WC001 and WC003.
    virtual QString ReadBackSQL() const = 0;
    // The document of the read-back rows (at least one).
    virtual void BuildXml(TDataSet &xRows, MigDocument &xDoc) = 0;
    // The invoice message (Main, Details, Amount) of the staged rows, one line per row;
    // the platform upload also carries BondedAreaConfirm in Amount.
    void BuildInvoiceXml(TDataSet &xRows, MigDocument &xDoc, bool xBondedAreaConfirm);
    // A failure while staging the current document (already rolled back):
    // true goes on with the next document.
    virtual bool DocumentFailed(const std::exception &xError) = 0;

    // The condition controls the frame checks (set by the job).
    TZTRange *FDateRange = nullptr;
    TZTMultiSelect *FNumberList = nullptr;
    TZTRange *FNumberRange = nullptr;
    QString FDateEmptyMessage, FDateOrNumberMessage;

    // ----- services of the jobs
    // The invoice conditions of the sales-slip jobs: sp01 invoice dates, sp02 slip
    // types, sp03 invoice numbers, sp04 invoice number range, placed first.
    void CreateInvoiceConditions(TZTRange *&sp01, TZTMultiSelect *&sp02, TZTMultiSelect *&sp03, TZTRange *&sp04);
    // Prepares the staging statements (from MakeMainSQL).
    void PrepareStaging();
    void DeleteStaged(const QString &xWC001, const QString &xWC002, const QString &xWC003);
    void InsertHeader(const QVariantList &xValues);
    void InsertLine(const QVariantList &xValues);
    void UpdateTotals(const QString &xWC001, const QString &xWC003, double xWC060, double xWC061, double xWC062,
        double xWC063, double xWC034, double xWC064);
    // The duplicate-number check of a sales-slip invoice over the source rows
    // (TG001, TG002, TG014, TG015, TG038): another live slip with the number in
    // the period refuses it, unless it is one of the invoice's own slips.
    bool CheckInvoiceSlips(TDataSet &xSource, QString &xMsg);
    // The trimmed text and the number of a field of a dataset.
    // The staging header of the invoice on the slip row s: every value the send and
    // the upload take alike (each job sets its own WC023 and WC036).
    QVariantList SlipHeaderValues(TDataSet &s) const;
    static QString Str(TDataSet &xData, const QString &xField);
    static double Num(TDataSet &xData, const QString &xField);

private:
    enum class Written { None, Staged, Refused, Failed };
    bool checkConditions();
    bool processDocument();
    Written writeTemp(const QString &xWC001, const QString &xWC003, QString &xTempFile, QString &xFinalFile,
        QString &xShownFile);
    bool placeFile(const QString &xTempFile, const QString &xFinalFile, const QString &xShownFile);
    QString outputFolder() const;
};
