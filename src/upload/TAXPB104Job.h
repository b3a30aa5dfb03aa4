// Blank and skipped invoice numbers to issued-and-voided invoices. The numbers
// of the period's blank ranges (TAXWF, WF014 "Y") become zero-amount vouchers
// of the voucher record (TAXMC: MC003 "TAXWF", MC012 "G", voided with the
// reason "空白跳號作廢"); the vouchers are staged and written as C0401 issues
// and, under a second batch number, as C0501 voids: only those whose issue went
// through in the run.
//
// Options: me03 the period (its month and the month before), sp03 the vouchers
// staged, sp04 a number range, edPathC0401 and edPathXML the folders of the
// two messages, chkTAXWF the vouchers are made first, chkWF034 ranges already
// made are left alone, chkC0401XML and chkC0501XML the files are written.
#pragma once
#include "mig/MigBatchJob.h"

class QN_CORE_EXPORT TAXPB104Job : public MigBatchJob {
public:
    enum class Stage { C0401, C0501 };

    explicit TAXPB104Job(TdmBase *xDm);

    TADOQuery SelectTAXWF, MaxMC006, InsertTAXMC, DeleteTAXMC, QueryOpenDate, UpdateTAXWF034, qryCMSML,
        updateMC259, UpdateMC264, IssueStaged;
    QVariantList FInsertTAXMC; // the 73 columns of InsertTAXMC
    QString FYM1, FYM2; // the first and second month of the period ("YYYYMM")

    static QString Title();
    static QString Notes();
    // The message being staged and written.
    Stage CurrentStage() const { return FStage; }
    void SetStage(Stage xStage) { FStage = xStage; }

    QString MessageType() const override;
    QString RootElement() const override;
    QString OutputOption() const override;
    QString OutputFolderName() const override;
    bool WritesFiles() const override;
    QString XmlPathKey() const override { return QStringLiteral("TAXPB104_XML_PATH"); }
    QString XmlPathDescription() const override;
    QString XmlPathDefault() const override;
    // The page "測試區" writes the C0501 files of a batch (the job's stage when no run goes on).
    bool HasRegenerationPage() const override;

    void InitDefaults() override;
    void MakeMainSQL() override;
    // Its uploads are made of the period's vouchers, beside which it adds those of the blank numbers.
    VoucherPeriod VoucherMonths() override { return VoucherPeriod::over(VoucherUse::Writes, FYM1, FYM2); }
    // The vouchers of the blank numbers (chkTAXWF).
    void OnBatchEnter() override;
    // The C0401 stage, then two seconds later the C0501 stage, over the same
    // vouchers; afterwards the job is in the C0501 stage again.
    void FreeBatch() override;
    // Inserts the voucher of FInsertTAXMC, with the next serial on each of up to
    // 50 attempts; an earlier voucher of this job for the number, not yet void
    // uploaded, is replaced in the same transaction. False when every attempt failed.
    bool DoInsertTAXMC();

protected:
    void CurrentKey(QString &xWC001, QString &xWC003) override;
    bool StageDocument() override;
    void MarkSources() override;
    QString ReadBackSQL() const override;
    void BuildXml(TDataSet &xRows, MigDocument &xDoc) override;
    // C0401: the line of the number, and on with the next; C0501: the line, and the run ends.
    bool DocumentFailed(const std::exception &xError) override;

private:
    Stage FStage = Stage::C0501;
    QString FWhereSp04; // the number range on MC010
    QString FOpenDateSQL; // the text QueryOpenDate holds
    QString FIssueBatch; // the batch number of the run's C0401 stage
    void generateVouchers();
    void runStage(Stage xStage);
    // The staged header of the current voucher: number, message, period, date, the
    // anonymous buyer, the seller.
    QVariantList voucherHeader();
    void geneC0401();
    // False, with its line, when the voucher's issue is not staged in the run's C0401 batch.
    bool stageC0501();
    // Date, time and random code of the number's document (WF013 "Y" sales slips, "N" cashier bills).
    void openDate(
        const QString &xSource, const QString &xNumber, QString &xDate, QString &xTime, QString &xRandom);
};
