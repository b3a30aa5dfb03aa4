// The voucher media file of a period (進銷項憑證媒體產生作業): the vouchers of
// the chosen companies and months (TAXMC) get new serials, optionally small
// vouchers are summarised through the job's staging table TAXMF, and the file
// <business number>.TXT in the month folder of the data folder receives one
// line per voucher and, on request, the lines of unused invoice numbers.
//
// Options: cbo12 declaration mode (1 independent, 2 head office with the units
// of sp14, 3 each unit), ed13 declaring company, sp02 year-month range, cbo03
// kind (1 input, 2 output, 3 all), cbo14 input order (1 format + date + number,
// 2 format + source + serial), chk04 summarise vouchers of 500 tax or less,
// chk11 summarise format 25 too, chk09 summarise format 36, chk10 take the
// non-deductible vouchers, chk07 unused numbers, chkSortMC006 keep the serials,
// rg10 unused numbers one by one (1) or summarised (2), rg08 their amounts
// blank (1) or zero (2), rg09 skipped numbers void (1) or blank (2).
#pragma once
#include "jobs/BatchJob.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QVariant>
#include <functional>
#include <memory>

class MediaRecord;
namespace plat {
class FileInParts;
namespace db {
class DocumentLock;
}
} // namespace plat

class QN_CORE_EXPORT TAXPB03Job : public BatchJob {
public:
    explicit TAXPB03Job(TdmBase *xDm);
    ~TAXPB03Job() override;

    static QString Title();

    // ----- the conditions of the run
    QString Fcbo03 = QStringLiteral("0"); // "1" input, "2" output, "0" all
    int Fcbo12 = 1, Fcbo14 = 1, Frg10 = 1, Frg08 = 2;
    QString Frg09 = QStringLiteral("2");
    QString Fed13, FFromMonth, FToMonth;
    QStringList Fsp14;
    QString Fchk04, Fchk07, Fchk09, Fchk10, Fchk11, FchkSortMC006;
    QStringList FCompany; // empty: no company condition
    bool FGO = false;
    int FMF005 = 0;
    bool FSUM500 = false;
    // The groups (format, tax kind, deduction) of the company-month that hold two
    // small vouchers or more, read once a month: "21|1|1".
    QSet<QString> FSmallGroups;
    QString Filename;
    // The file as the run writes it, line by line; placed whole at the end.
    std::unique_ptr<plat::FileInParts> FFile;
    int FLines = 0; // lines written
    bool FPlaced = false; // the run placed its file
    QByteArray FLastLine;

    TADOQuery qryVouchers, qryOpenRow, qryOpenRow36, InsertMF, UpdateMFA, UpdateMFB, UpdateMC016, qryMaxMF005,
        qrySum500, qryDelete, qryWrite;

    // The staged route runs when a summary option is checked.
    bool Staged() const;
    // The file of the run's company and to-month (MediaFile): false when the company is unknown.
    bool setPath(QString &xFile);
    // The file a run for xCompany up to xToMonth (stored, "202612") writes: the business
    // number's .TXT in the month's folder of the data folder; false when the company is unknown.
    bool MediaFile(const QString &xCompany, const QString &xToMonth, QString &xFile);

    bool ExtractOption() override;
    void MakeMainSQL() override;
    std::pair<QString, QString> PeriodMonths() override { return StoredValues(QStringLiteral("sp02")); }
    // The file is made of the months' vouchers, whose serials the run writes.
    VoucherPeriod VoucherMonths() override
    {
        const auto [first, last] = StoredValues(QStringLiteral("sp02"));
        return VoucherPeriod::over(VoucherUse::Writes, first, last, FCompany.join(u','));
    }
    void OnBatchEnter() override;
    void OnBatchExit() override;
    void FreeBatch() override;
    bool BeforeOneBatch() override;
    void DoOneBatch() override;
    void OtherBatch() override;

    void UpdateTAXMF(const QString &xType, const QString &xValue1, const QString &xValue2);
    void UpdateTAXMC(const QString &xKey1, const QString &xKey2, const QString &xKey3);
    // A renumbering left unfinished by a run that ended midway is undone first (see
    // Renumber); then the serials left temporary ("AAAAAAB") get the next serial after
    // the highest numeric one, their lines following. Answers the rows read.
    int ReMC006(bool xPrompt);
    // The table of the renumbering in hand (see Renumber): it stands only while one is.
    static constexpr const char *kJournalTable = PeriodTurn::kRenumberingJournal;
    // The rows of one step of the renumbering (its own transaction).
    static constexpr int kStepRows = 1000;
    bool InsertTAXMF(const QString &xMF003, const QString &xMF007, const QString &xMF008,
        const QString &xMF015, const QString &xMF017);

    // "0000001" or its temporary form "AAAAAAB".
    static QString FinalSerial(int xCounter);
    static QString TemporarySerial(int xCounter);

private:
    QString companyWhere(const QString &xColumn) const;
    QString monthWhere(const QString &xColumn) const;
    // The kind condition over TAXMC (or TAXMF); xDeductibleOnly: the form of the main list.
    QString kindWhere(bool xStaged, bool xDeductibleOnly) const;
    QString exportExclusion() const;
    // The staged summary rows (MF018 '1') of the run's companies, months and kind go;
    // xShowMessage: a failure is an error line and aborts, as the run's own statements do.
    bool deleteSummaryRows(bool xShowMessage);
    QString renumberOrder(bool xStaged) const;
    // The renumbering in steps (a few statements each, a transaction each), journaled
    // so that it is undone when given up, or by the next run when its run ended midway;
    // false when it failed (and was undone).
    bool Renumber();
    void renumberVouchers();
    void renumberStaged();
    // A row the renumbering reads: its key, whether its format keeps its summary mark,
    // and the mark it had.
    struct ListedRow {
        QString company, month, old;
        bool keepsMark = true;
        QVariant mark;
    };
    static ListedRow listedRow(TADOQuery &xList, bool xStaged);
    // One pass: every row xList reads takes the next serial in its order (temporary ones,
    // or the final ones), kStepRows rows a step.
    void renumberPass(TADOQuery &xList, bool xFinal, bool xStaged);
    // One step, its rows' journal entries with it: all rows in a few statements; when one
    // of them fails (or a row holds a serial of the kind given), one row at a time, as
    // updateSerial does. Throws when a row takes no serial.
    void renumberStep(const QList<ListedRow> &xRows, int &xCounter, bool xFinal, bool xStaged);
    bool stepAtOnce(const QList<ListedRow> &xRows, int &xCounter, bool xFinal, bool xStaged);
    void stepOneByOne(const QList<ListedRow> &xRows, int &xCounter, bool xFinal, bool xStaged);
    static constexpr int kSerialRows = 50; // the journal's rows of one statement
    // One serial update with at most 50 counters; throws, naming xWhat, when every one failed.
    void updateSerial(
        std::function<bool(const QString &)> xRun, int &xCounter, bool xFinal, const QString &xWhat);
    // The turn of the process that renumbers or repairs serials (one at a time, whatever
    // their months), waited for.
    std::unique_ptr<plat::db::DocumentLock> serialsTurn();
    bool journalStands();
    bool dropJournal();
    // Undoes the journaled renumbering, last step first, a step at a time, and drops the
    // journal; false with the reason when it could not.
    bool undoRenumbering(QString &xError);
    // An unfinished renumbering found (its run ended midway) is undone; said.
    void recoverRenumbering();
    struct Journal; // the renumbering's statements
    std::unique_ptr<Journal> m_journal;
    int m_entries = 0; // the journal's entries so far
    bool saveFile();
    void writeVoucherLines();
    void writeUnusedNumbers();
    int lastSerial() const;
    void addLine(const MediaRecord &xRecord);
    void writeLine(const QByteArray &xLine);
};
