// Blank and skipped invoice numbers of a period. Every number of every
// selected allocation row (TAXWF, WF014 "N") is classified against the sales
// slips (class "Y") or cashier bills (class "N") of the period into the work
// table TAXWG; the write-back then sets the blank tail of each allocation row
// (WF010, WF011) and adds one skipped-number row (WF014 "Y") per skipped number,
// in one transaction.
//
// The write-back deletes the skipped-number rows of its selection and writes
// them again in its transaction; a row's mark that its void invoice was
// generated (WF034) goes over to the new row of the same number, head office,
// branch, type, period, track and sequence, so the number is not voided and
// uploaded a second time. A failed write-back leaves the rows as they were; a
// run without the write-back leaves them untouched.
//
// Options: me03 the period (required), cbo02 the type (1 "7", 2 "8", 3 all),
// edWF002 a branch, edWE005 a track, chk04 the numbers above the last used one
// too, chk05 the write-back.
#pragma once
#include "jobs/BatchJob.h"
#include "tracks/NumberStatus.h"

#include <QHash>

class QN_CORE_EXPORT TAXPB110Job : public BatchJob {
protected:
    // Touches no voucher.
    VoucherPeriod VoucherMonths() override { return NoVouchers(); }

public:
    explicit TAXPB110Job(TdmBase *xDm);

    static QString Title();
    static QString Notes();

    TADOQuery qryTAXMA, qryTAXMB, qryPOSMD, SelectMAX_TAXNO, qryCOPTG, qryPOSTA, qryCOPTI, InsertTAXWG,
        qryTAXWG, UpdateTAXWF, qryTAXWG2, InsertTAXWF, qryMaxWF006, UpdateMD009, UpdateWF034;

    void InitDefaults() override;
    void MakeMainSQL() override;
    // Clears the status rows of the selection, and its blank tails when there is no write-back.
    void OnBatchEnter() override;
    // The write-back, when chk05 is checked.
    void OnBatchExit() override;
    // Classifies the numbers of the current allocation row.
    bool BeforeOneBatch() override;
    void OtherBatch() override;

private:
    struct Document {
        NumberStatus::Flags flags;
        QString TG001, TG002, POSNO, STORENO, date;
        double amount = 0, tax = 0;
    };
    // The conditions of the form on the branch, type, period and track columns of TAXWF ("WF") or TAXWG
    // ("WG").
    QString conditions(const QString &xPrefix);
    QString typeCode() const;
    // The documents of the period by invoice number; the first carrying a number wins.
    QHash<QString, Document> slips(const QString &xM1, const QString &xM2);
    QHash<QString, Document> bills(const QString &xM1, const QString &xM2);
    QString lastUsed(bool xSlips, const QString &xM1, const QString &xP);
    NumberStatus::SalesReturn newestReturn(const Document &xSlip);
    // The void-generated marks of the skipped numbers cleared, by head office, branch,
    // type, period, track, sequence and number.
    QHash<QString, QVariant> FWF034;
    static QString markKey(const QStringList &xParts);
    // Reads the marks, then deletes the skipped-number rows and clears the blank tails of the selection.
    void clearSkipped();
    // Runs a statement; a failure (its error line added) rolls the write-back back.
    void exec(TADOQuery &xQuery, const QVariantList &xTerms);
    bool FPlv = false;
};
