// The daily e-invoice summary (TAXWK kind "1"): for every filing company and
// day of the range, the issued amount, tax and count of the cashier bills,
// the confirmed sales slips and the declared media-file rows of format 35,
// with the void and skipped counts of the number statuses (TAXWG); where the
// sources and TAXWG disagree an error line says so. A run deletes and
// rebuilds the kind "1" rows of its range only.
//
// Options: rgWK002 the invoice dates (both required), msWK001 the business numbers.
#pragma once
#include "jobs/BatchJob.h"

#include <QDate>
#include <QHash>

class QN_CORE_EXPORT TAXPB116Job : public BatchJob {
protected:
    // Touches no voucher.
    VoucherPeriod VoucherMonths() override { return NoVouchers(); }

public:
    explicit TAXPB116Job(TdmBase *xDm);

    static QString Title();
    static QString Notes();

    TADOQuery DeleteTAXWK, SelectTAXMA, qryFrom, SelectTAXWG, SelectTAXWJ, UpdateTAXWK;
    QDate FBegin, FFinal; // the first and last day

    void MakeMainSQL() override;
    // Deletes the kind "1" rows of the selection and adds an empty row per company and day.
    void OnBatchEnter() override;
    // The cashier, sales-slip and media-file passes.
    void FreeBatch() override;

private:
    struct Group {
        qint64 amount = 0;
        int count = 0;
    };
    enum class Pass { Cashier, Sales, Media };
    // The conditions of the options on the number and date columns.
    QString conditions(const QString &xNumber, const QString &xDate);
    // Groups of a comparison statement by its key columns.
    QHash<QString, Group> groups(TADOQuery &xQuery, const QString &xSql, int xKeyColumns);
    void runPass(Pass xPass);
    QHash<QString, bool> FRows; // the summary rows of the run, by number and day
};
