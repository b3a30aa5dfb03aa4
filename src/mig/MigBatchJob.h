// The frame of the send and upload jobs that write MIG files for Turnkey.
//
// A run checks its conditions, creates the output folder, forms the batch
// number ("yyyymmddhhmmss_" + user), selects the documents (qryMain) and, per
// document, in one transaction on BatchConnect: replaces its staged TAXWC/TAXWD
// rows, marks its sources, reads the staged rows back and writes the file under
// a temporary name in the hidden temporary folder inside the output folder (on
// its file system, so nothing found before the commit keeps the file from its
// place); after the commit the file is renamed into the folder. A file that
// does not validate against the platform's schema (MigSchemas) refuses its
// document: an "XXX" line, no marks, no file, and the run goes on. A document
// that fails leaves neither marks nor a file. DoGeneXML writes the files of a
// staged batch again.
//
// Options: edPathXML (the output folder), btnReload (documents already sent are
// taken again), chkUPDATE (mark the sources, default ticked).
#pragma once
#include "jobs/BatchJob.h"

#include "mig/MigFiles.h"
#include "mig/MigSchemas.h"

#include <memory>
#include <optional>

class QLockFile;

class QN_CORE_EXPORT MigBatchJob : public BatchJob {
public:
    explicit MigBatchJob(TdmBase *xDm);
    ~MigBatchJob() override;

    TADOQuery InsertTAXWC, InsertTAXWD, DeleteTAXWC, DeleteTAXWD, UpdateTAXWC, qryTAXWC, qryTAXWD;
    QVariantList FInsertTAXWC, FInsertTAXWD;
    QString FBatchNo; // the batch number of the run (WC067)

    // ----- what a job gives
    virtual QString MessageType() const = 0;
    // The site parameter (CMSKB) of the job's output folder; a job without one
    // writes into its folder of the Turnkey tree (TurnkeyFolder).
    virtual QString XmlPathKey() const { return QString(); }
    virtual QString XmlPathDescription() const { return QString(); }
    virtual QString XmlPathDefault() const { return QStringLiteral("D:\\"); }
    // The output folder under the Turnkey root ("_TURNKEY_PATH"), e.g. "UpCast\B2SSTORAGE\F0401\SRC".
    virtual QString TurnkeyFolder() const { return QString(); }
    // The Turnkey root folder of the site ("_TURNKEY_PATH").
    static QString TurnkeyRoot(TdmBase &xDm);
    // The Turnkey share of the site: "\\" + the host of "_TURNKEY_HOST" + "\EINVTurnkey";
    // empty while the site has not named its host.
    static QString TurnkeyShare(TdmBase &xDm);
    // A folder's site parameter (CMSKB): created with xDefault when missing, or,
    // without a default (a share whose host is not named yet), only read.
    static QString FolderParameter(
        TdmBase &xDm, const QString &xKey, const QString &xDefault, const QString &xDescription);
    // The option holding the output folder of the message being written.
    virtual QString OutputOption() const { return QStringLiteral("edPathXML"); }
    // False: the documents are staged and marked, no file is written.
    virtual bool WritesFiles() const { return true; }
    // The root element of the message's document.
    virtual QString RootElement() const { return QStringLiteral("Invoice"); }
    // The XML declaration of the message's document: the encoding as written, and standalone="yes".
    struct Declaration {
        QString encoding = QStringLiteral("utf-8");
        bool standalone = true;
        // The root's xmlns:xsi first and xsi:schemaLocation last (MigDocument).
        bool instanceFirst = false;
    };
    virtual Declaration XmlDeclaration() const { return {}; }
    // The form has the page that writes a staged batch again ("由暫存產生XML").
    virtual bool HasRegenerationPage() const { return true; }
    // The file name of a staged message from the first of its read-back rows:
    // "<type>-<number>-<period>.XML" unless the job names its files otherwise.
    virtual QString FileName(TDataSet &xRow, const QString &xWC001, const QString &xWC003) const;
    // The staged key (WC001, WC003) of a file name FileName gives; false for another name.
    virtual bool FileKey(const QString &xFileName, QString &xWC001, QString &xWC003) const;
    // The invoice messages' "InvoiceNumber", "InvoiceDate", "InvoiceTime", "Seller" and
    // "Buyer" of a read-back header row; one "ProductItem" of a read-back line row,
    // closed by "TaxType" when one is given (the 4.1 messages).
    static void AddInvoiceParties(TDataSet &r, MigDocument &d);
    // "DiscountAmount", "OriginalCurrencyAmount", "ExchangeRate", "Currency" of a
    // zero-rate invoice (tax type "2"); nothing for another.
    static void AddForeignAmounts(TDataSet &r, MigDocument &d);
    static void AddProductItem(TDataSet &r, MigDocument &d, const std::optional<QString> &xTaxType = {});

    // The stored output folder of the job (CMSKB).
    void InitDefaults() override;
    void FreeBatch() override;
    // Stages, marks and writes every selected document (qryMain).
    void DoOneBatch() override;
    // Writes the files of the staged headers of the batch again (only the listed
    // invoice numbers when xNumbers is not empty); false when a file could not be written.
    virtual bool DoGeneXML(const QString &xBatchNo, const QStringList &xNumbers = {});
    // Files a run wrote and committed but could not rename (the program ended
    // between the two) are moved into the scanned folder; files of documents
    // that were not committed are removed. A run holds the lock of its batch
    // ("<batch>.lock" in the temporary folder) while it works, so the files of a
    // batch whose run still lives are left alone and said to await placement; a
    // lock whose process is gone is free at once, and one of another workstation
    // after RecoveryAge seconds. Run at the start of every run and regeneration.
    void RecoverFiles();
    int RecoveryAge = 600;
    // Called between a document's commit and the rename of its file.
    std::function<void(const QString &xFile)> AfterCommit;
    // A file of the run (or of the regeneration) could not be written or placed.
    bool FFileFailed = false;
    TADOQuery *FindQuery(const QString &xName) override;

protected:
    // The staged key (WC001, WC003) of the current qryMain row.
    virtual void CurrentKey(QString &xWC001, QString &xWC003) = 0;
    // Stages the current qryMain row; false when nothing was staged (its earlier
    // staging rows, replaced on the way, are then kept: the document's work is rolled back).
    virtual bool StageDocument() = 0;
    // Marks the sources of the current qryMain row (chkUPDATE ticked).
    virtual void MarkSources() = 0;
    // The read-back of one staged message: header left-joined to its lines, with
    // the parameters WC067, WC001 and WC003.
    virtual QString ReadBackSQL() const = 0;
    // The document of the read-back rows (at least one).
    virtual void BuildXml(TDataSet &xRows, MigDocument &xDoc) = 0;
    // A failure while staging the current document (already rolled back):
    // true goes on with the next document.
    virtual bool DocumentFailed(const std::exception &xError) = 0;
    // A staged line (TAXWD values) of the current document from its source row;
    // false refuses the document (the job lists the reason).
    virtual bool LineAccepted(TDataSet &xSource, const QVariantList &xLine)
    {
        (void)xSource;
        (void)xLine;
        return true;
    }
    // A line with an amount or a tax (WD010, WD014) but without an item name (WD007):
    // left out, the header would say less than the buyer was charged.
    static bool PricedLineWithoutName(const QVariantList &xLine);
    // LineAccepted of the storage issues: false, with its "XXX" line
    // " 品名不可空白.單號:<WD017>-<WD018> 發票號碼:<WD001>", for a priced line without a name.
    bool NamedOrUnpricedLine(const QVariantList &xLine);
    // The file of the document last built (BuildXml) is in its folder.
    virtual void FilePlaced() { }
    // The current document was committed but its file could not be placed
    // (the failure is reported; the run stops after this). The file waits in
    // xTempFile for the next run to place it; a job that takes the document
    // back removes it.
    virtual void PlacementFailed(const QString &xTempFile) { (void)xTempFile; }

    // The conditions the frame checks before a run: a date range, and, when
    // documents already sent are taken again, a number list or range instead.
    // Without a date range the frame checks none.
    QString FDateRange, FNumberList, FNumberRange;
    QString FDateEmptyMessage, FDateOrNumberMessage;
    // The two messages for the dates named xDates ("發票日期", "發票作廢日期").
    void SetDateMessages(const QString &xDates);

    // ----- services of the jobs
    // Sets the date range required unless documents already sent are taken again;
    // a job's MakeMainSQL calls it first.
    void MakeMainSQL() override;
    // Prepares the staging statements (from MakeMainSQL).
    void PrepareStaging();
    void DeleteStaged(const QString &xWC001, const QString &xWC002, const QString &xWC003);
    void InsertHeader(const QVariantList &xValues);
    void InsertLine(const QVariantList &xValues);
    void UpdateTotals(const QString &xWC001, const QString &xWC003, double xWC060, double xWC061,
        double xWC062, double xWC063, double xWC034, double xWC064);
    // WC037 to WC046 from the e-invoice columns a sales slip and a cashier bill share:
    // random code, upload mark, void date, time, mark, upload mark, approval number and reason,
    // receipt date and time (TG258 to TG267).
    static void InvoiceStateValues(TDataSet &s, QVariantList &v);
    // The trimmed text and the number of a field of a dataset.
    static QString Str(TDataSet &xData, const QString &xField);
    static double Num(TDataSet &xData, const QString &xField);
    // The output folder as the user gave it (OutputOption(), trimmed).
    QString OutputPath() const;
    // The output folder as a refusal names it: with its site parameter (the Turnkey
    // root "_TURNKEY_PATH" for a folder of the Turnkey tree).
    virtual QString OutputFolderName() const;
    // False, with its "XXX" line and message, for an empty or relative output
    // folder: the run writes and marks nothing.
    bool CheckOutputFolder();
    // Adds "XXX <file> <element> 不可小於0" for every amount of the read-back row
    // below zero (taken as a whole number); the file is written all the same.
    // xAmounts: pairs of column and element name.
    void CheckNotNegative(TDataSet &xRow, const QString &xWC001, const QString &xWC003,
        const QList<std::pair<QString, QString>> &xAmounts);

private:
    enum class Written { None, Staged, Refused, Failed };
    bool checkConditions();
    bool processDocument();
    Written writeTemp(const QString &xWC001, const QString &xWC003, QString &xTempFile, QString &xFinalFile,
        QString &xShownFile);
    // The document of a batch's staged rows and its file name xName; xName empty when
    // nothing is staged, no document when the name is not a plain file name.
    std::unique_ptr<MigDocument> stagedDocument(
        const QString &xBatchNo, const QString &xWC001, const QString &xWC003, QString &xName);
    // "XXX" line of a document whose file does not validate against its schema.
    void refuseInvalidFile(const QString &xNumber, const MigSchemaFault &xFault, const QString &xShownFile);
    bool placeFile(const QString &xTempFile, const QString &xFinalFile, const QString &xShownFile);
    QString outputFolder() const;
    // The file of the output folder as the run's lines show it.
    QString shownFile(const QString &xName) const;
    // Holds the lock of batch xBatchNo until the returned guard ends.
    std::shared_ptr<QLockFile> holdBatch(const QString &xBatchNo);
};
