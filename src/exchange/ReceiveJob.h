// The frame of the jobs that take trading partners' MIG messages out of a
// Turnkey receive folder.
//
// A run forms a batch number ("yyyymmddhhmmss_" + user) and takes every
// "*.XML" file of the receive folder (any letter case, in name order, no
// sub-folder). A file is read and its rows are staged as received messages
// (TAXWC/TAXWD, WC090 "2") in one transaction, together with any record the
// message updates; the staged rows of the same key are replaced. Only after the
// commit is the file moved to the success folder (a file of that name there is
// replaced). A file that cannot be read or written is rolled back whole,
// reported with " 匯入失敗", counts as a failure (FRollBacks), stays for the next
// run, and the run goes on with the next file. Afterwards a job may work over the rows the run staged
// (DoOneBatch over qryMain). A job that writes the staged rows back moves a
// file only once its row is written back: a file whose row was not (a kill, a
// failed statement, a stop) stays and the next run stages and writes it again.
// Copies a killed run left half-made in the success folder are removed.
//
// Received files are outside input: no document type declaration is accepted,
// elements are found by local name, and values reach SQL only as parameters.
//
// Options: edPathXML (the receive folder), edSucessPath (the success folder).
#pragma once
#include "jobs/BatchJob.h"

#include "mig/MigReader.h"

#include <QHash>
#include <QSet>

#include <functional>
#include <initializer_list>

class QN_CORE_EXPORT ReceiveJob : public BatchJob {
protected:
    // Touches no voucher.
    VoucherPeriod VoucherMonths() override { return NoVouchers(); }

public:
    explicit ReceiveJob(TdmBase *xDm);

    TADOQuery InsertTAXWC, InsertTAXWD, DeleteTAXWC, DeleteTAXWD;
    QVariantList FInsertTAXWC; // the header of the message being read
    QString FWC067; // the batch number of the run
    QString FPath; // the receive folder of the run

    // ----- what a job gives
    // WC002 of the rows the job stages.
    virtual QString MessageType() const = 0;
    // The site parameters of the two folders: PRID + "_XML_PATH" and "_XML_SPATH".
    virtual QString PathDescription() const = 0;
    virtual QString SuccessPathDescription() const = 0;
    virtual QString PathDefault() const { return QStringLiteral("D:\\"); }
    virtual QString SuccessPathDefault() const { return QStringLiteral("D:\\"); }

    // The two folders from the site parameters.
    void InitDefaults() override;
    // qryMain: the rows the run staged (its batch number, message type and direction).
    void MakeMainSQL() override;
    // Creates the success folder when it is missing.
    void OnBatchEnter() override;
    // The batch number, the files, then DoOneBatch over the rows the run staged.
    void FreeBatch() override;
    // Stages every file of the folder and moves it, or keeps it for the move
    // after the write-back; true.
    bool DoImport(const QString &xFolder);
    // Stages one file whole; false when nothing of it was staged.
    bool DoImportXML(const QString &xFile);

protected:
    // Sets FInsertTAXWC before a file is read.
    virtual void ResetValues() = 0;
    // Reads the loaded message (FMessage) and writes its rows, in the file's
    // transaction; false (its lines added) or an exception rolls the file back.
    virtual bool ImportMessage() = 0;

    // True when the run writes the staged rows back (DoOneBatch over qryMain);
    // the files then move after it.
    virtual bool WritesBack() const { return false; }
    // Records the current row of qryMain as written back.
    void WrittenBack();
    // A job that marks vouchers of what it reads (VoucherPeriod::entered) enters them
    // (EnterVouchers) before it touches them: those the loaded message marks, before its
    // file's transaction; those of the staged rows, before their write-back. False: the
    // file is not staged, or the rows not written back, this run (said).
    virtual bool EnterMessageVouchers() { return true; }
    virtual bool EnterStagedVouchers() { return true; }

    // A staged file counts one commit.
    bool FCountFiles = false;
    // The error lines of a failed import and of a failed move begin with a blank.
    bool FBlankBeforeFailure = true;
    bool FBlankBeforeMoveError = true;
    MigMessage FMessage;

    // ----- services of the readers
    // The received row of the jobs with their own values: WC002, WC008 "1", WC047
    // "3", WC055 "N", xWC057, the batch number, WC085 "N", WC090 "2"; WC031 to WC035,
    // WC060 to WC064, WC069, WC081, WC082, WC089 the number 0; the rest empty text.
    void SetReceivedValues(const QString &xWC057);
    struct Field {
        const char16_t *path; // below the parent, "Seller/Name"
        int column; // WCnnn, or WDnnn up to WD020
    };
    // The root element of the loaded message; another root adds " XML Node 讀取失敗!"
    // and refuses the file.
    MigElement Root(const QString &xRoot);
    // The elements' texts into their columns of xValues (FInsertTAXWC: TAXWC,
    // else TAXWD), trimmed when xTrim. A text longer than its column takes
    // refuses the file with the element's name and the text's length.
    void ReadFields(
        const MigElement &xParent, std::initializer_list<Field> xFields, bool xTrim, QVariantList &xValues);
    // WC003: the first six characters of WC004.
    void SetPeriod();
    // Deletes the staged header of the key of FInsertTAXWC, and its lines with
    // xLines; true when a header was deleted.
    bool DeleteStaged(bool xLines);
    void InsertHeader();
    // Inserts a line; a failure adds its lines and answers false.
    bool InsertLine(const QVariantList &xValues);
    // A line array of the header's key (WD001..WD003, WD090), the rest empty or 0.
    QVariantList LineValues() const;
    // Runs a prepared statement; a failure adds its error line and refuses the file.
    void Exec(TADOQuery &xQuery, const QVariantList &xTerms);
    // The A0101 invoice: header, and a line per child of Details. Values are
    // trimmed except the number, the date, the time and a line's sequence number.
    bool ImportInvoice(bool xNumberLine);

    // ----- services of the write-back over the staged rows
    // Runs xWork over every row of qryMain, each in a transaction of its own; a
    // row whose statements fail is rolled back with its error line and the run
    // goes on. A row done counts one commit, a row rolled back one failure.
    void ForEachStagedRow(const std::function<void()> &xWork);
    // The invoice's closing bills and sales slips as selected before the
    // updates, then the updates: the lines are 54 dashes, xInvoiceLine,
    // "結帳單" + TA001-TA002 per bill, "銷貨單" + TG001-TG002 per slip, the dashes.
    struct Statement {
        QString sql;
        QVariantList terms;
    };
    void StampInvoiceDocuments(const QString &xInvoiceLine, const Statement &xSlips, const Statement &xBills,
        const QList<Statement> &xUpdates);
    QString Str(const QString &xField);

public:
    // Called after each commit: of a file (its name) and of a row's write-back (its WC001).
    std::function<void(const QString &xStep)> AfterCommit;

private:
    struct StagedFile {
        QString name, key;
    };
    QList<StagedFile> FStagedFiles; // staged, waiting for the write-back
    QSet<QString> FWrittenBack; // keys of the rows written back
    // The key of a staged row: WC001, WC002, WC003, WC090.
    static QString RowKey(const QVariant &x1, const QVariant &x2, const QVariant &x3, const QVariant &x90);
    void MoveFile(const QString &xFolder, const QString &xName);
    // The characters a text column of TAXWC (xHeader) or TAXWD takes; 0 when not bounded.
    int ColumnChars(bool xHeader, int xColumn);
    QHash<QString, int> FColumnChars; // "WC016": 100, read once per job
};
