// The zero-rate sales media file: one 83-byte line for every zero-rated output
// voucher (formats 31, 32, 35, 36) of one filing company from the start month to
// the end month of its return data, in the code page's bytes, lines ending in
// CR LF. The file is made before the first voucher and written after the last: the
// vouchers are read forward, a chunk at a time, each line written as its voucher is
// read (never the period held whole); a run stopped midway leaves the empty file it
// made.
//
// Options: ed01 filing company, me02 start year-month, ed04 the full file name,
// chk03 a voucher without invoice number gets no year-month of issue.
#pragma once
#include "jobs/BatchJob.h"
#include "platform/DurableFile.h"

#include <memory>

class QN_CORE_EXPORT TAXPB07Job : public BatchJob {
public:
    explicit TAXPB07Job(TdmBase *xDm);

    static QString Title();

    QString FCompany, FStartMonth, FEndMonth, FChk03 = QStringLiteral("N"), FileName;
    bool FOpened = false;

    bool ExtractOption() override;
    void MakeMainSQL() override;
    // The file is made of the return period's vouchers.
    VoucherPeriod VoucherMonths() override
    {
        return VoucherPeriod::over(VoucherUse::Reads, FStartMonth, FEndMonth, FCompany);
    }
    void OnBatchEnter() override;
    void DoOneBatch() override;
    void OnBatchExit() override;

    // The county code of a county or city name ("A" when neither name is known).
    static QString CountyCode(const QString &xMA011, const QString &xMA012);
    // "YYYYMM..." as the ROC year in three digits followed by the rest ("201003" gives "09903").
    static QString RocDate(const QString &xDate);
    // The line of the current row of qryMain.
    QString Line(const QString &xPeriod);

private:
    std::unique_ptr<plat::FileInParts> m_file; // the lines written so far
    QString m_period; // the return's period as the lines give it
};
