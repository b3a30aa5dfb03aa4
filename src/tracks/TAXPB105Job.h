// Invoice numbers for confirmed sales slips in bulk (load tests): consecutive
// numbers from a start number, with an invoice kind, date and time, paper-print
// mark, random code and declaration month, one slip per transaction. The
// upload mark of each renumbered slip is cleared (TG259 '', TG272 "N"). The
// tracks and allocations are not consulted; a number past 99999999 stops the
// run. The count ed01 and the line limit edCount must be whole numbers.
#pragma once
#include "jobs/BatchJob.h"

class QN_CORE_EXPORT TAXPB105Job : public BatchJob {
protected:
    // Touches no voucher.
    VoucherPeriod VoucherMonths() override { return NoVouchers(); }

public:
    explicit TAXPB105Job(TdmBase *xDm);

    static QString Title();
    static QStringList TaxKindItems();
    static QStringList InvoiceKindItems();

    QString FStartNo;
    qint64 FCount = 0;
    QVariantList FUpdateCOPTG;
    TADOQuery UpdateCOPTG;

    void InitDefaults() override;
    // The start number first: "E" gives message 100044, "N" 100068.
    bool ExtractOption() override;
    void MakeMainSQL() override;
    void OnBatchEnter() override;
    void OnBatchExit() override;
    void DoOneBatch() override;

private:
    // The whole number of a count option, or -1 with an error line.
    qint64 wholeNumber(const QString &xName);
    qint64 FWanted = 0;
};
