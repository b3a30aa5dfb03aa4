// Output vouchers from closing bills and sales slips: one TAXMC header per
// invoice of the chosen filing companies and months. A run first deletes the
// vouchers it wrote earlier (source "1", no MC003) and writes them again; the
// fields kept by hand (goods name, export and proof data) come from the kept
// rows of the generated vouchers taken before the deletion, by source type and
// number, in table TAXPB02KEPT (tagged with the job), so that a month of many
// vouchers is not held in memory. Vouchers of the other generation jobs (MC003
// set) stay: a document that already has one of the same company, month,
// format, date and invoice gets none here.
//
// The kept rows commit with the deletion and a document's rows leave it in the
// transaction that writes the document's vouchers, so a run killed or failed
// at any point leaves the fields of the documents it did not write there: the
// next run over the same companies and months takes those rows up as they are
// (it keeps only the documents the table does not hold). A run that worked
// every document without a failure removes its companies' and months' rows
// left (documents no longer selected, or given no voucher). The deletion
// commits before the rows are written, so the run is not stopped between rows.
//
// Options: sp01 the companies, sp02 the filing months, ed03 the company of the
// documents without a track (invoice kind "6"), ed04 the export method,
// chk05 the daily reports too, chk06 zero rate through customs, chk07 computer
// invoices to consumers as two-part, chk08 a full return voids the invoice.
#pragma once
#include "jobs/BatchJob.h"
#include "tax/VoucherDeletion.h"

#include <array>

class QN_CORE_EXPORT TAXPB02Job : public BatchJob {
public:
    explicit TAXPB02Job(TdmBase *xDm);

    static QString Title();
    static QString Note();

    TADOQuery MaxMC006, qryInsert, SelectACRTB, SelectCOPTH, SelectEPSTA, qryTemp2, UpdateTAXMC, SelectWSCTA,
        qryWSCTB, DeleteKept, SelectKept;
    QString Fed03, Fed04, Fchk05, Fchk06, Fchk07, Fchk08, FMA003;
    bool FBatchDone = false;
    // The most vouchers a step of the deletion of the period's earlier ones takes.
    int DeleteStepRows = VoucherDeletion::StepRows;
    QString FTA001, FTA002, Fformat;
    QVariantList FqryInsert; // the values of qryInsert (or InsertTAXMC), in its column order

    // The default company of ed03: the first value of stored query TAXMA / "V02".
    void InitDefaults() override;
    bool ExtractOption() override;
    void MakeMainSQL() override;
    std::pair<QString, QString> PeriodMonths() override { return StoredValues(QStringLiteral("sp02")); }
    // The run deletes and writes again its vouchers of the companies and months.
    VoucherPeriod VoucherMonths() override;
    void OnBatchEnter() override;
    bool BeforeOneBatch() override;
    void DoOneBatch() override;
    QString CurrentDocument() const override;
    void OnBatchExit() override;
    // Writes FqryInsert, with the next serial on each of up to 50 attempts.
    bool InsertTAXMC();

protected:
    // The e-invoice job writes the 73 columns and tags its vouchers.
    virtual bool EInvoice() const { return false; }
    // The vouchers a run deletes (after " WHERE ").
    virtual QString OwnVouchers() const;
    // The parts of the main query; xSlipsExtra follows the slips' conditions.
    virtual QString SlipCondition() const;
    virtual QString SlipExtra() const { return QString(); }
    // Amount, tax and tax kind of the current row (rules of the job).
    virtual void AmountAndTax(double &xAmount, double &xTax, QString &xKind) const;
    // The amount and tax of the current row as entered (TA017, TA018 of a closing bill,
    // TG045, TG046 of a sales slip), positive: a negative one, a return, makes a return voucher.
    void RowAmounts(double &xAmount, double &xTax) const;
    virtual QString FormatCode() const;
    // Fills the remaining values of the prepared voucher (the e-invoice columns).
    virtual void FillExtra() { }
    // Counts a document that gets or voids a voucher.
    virtual void CountDocument() { }
    int FRec = 0;

    QString field(const QString &xName) const;
    int columnIndex(const QString &xName) const;
    void setValue(const QString &xName, const QVariant &xValue);
    QVariant value(const QString &xName) const;

private:
    // What a document's earlier voucher kept: MC024..MC031 as texts, MC025 also as its amount.
    struct Kept {
        std::array<QString, 8> texts;
        double MC025 = 0;
        QString text(const QString &xName) const { return texts.at(size_t(xName.mid(2).toInt() - 24)); }
    };
    QStringList FColumns; // the columns of qryInsert in order
    bool FFoundTemp = false;
    QString FScope; // the run's companies and months, as conditions on MC001 and MC002
    // The document located last: its rows may have left the table with its first voucher.
    QString FKeptType, FKeptNumber;
    Kept FKept;
    bool FKeptFound = false;
    // A failure not counted as a rollback or an error line; the error lines before the run's rows.
    bool FFaulted = false;
    int FErrorLinesBefore = 0;
    void readLines(const QString &xError);
    QString mainPart(int xPart);
    // The tag of this job's kept rows, as a literal.
    QString keptJob() const;
    // The first kept voucher with the source type and number, in the
    // order they were kept from TAXMC (its key: company, month, serial).
    bool locateKept(const QString &xType, const QString &xNumber, Kept &xKept);
    // The document's kept rows go (in the transaction that wrote its vouchers).
    void keptWritten(const QString &xType, const QString &xNumber);
    // After a run that worked every document without a failure: the rows left go.
    void finishKept();
    // The deletion of the period's earlier vouchers, their kept fields copied first.
    VoucherDeletion m_deletion;
    void dailyReports();
    QString nextSerial(const QString &xCompany, const QString &xMonth);
};
