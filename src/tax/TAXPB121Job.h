// Input vouchers imported from the platform's accounting-voucher download (a
// comma-separated file, one title row, 18 columns, one row per invoice line):
// one TAXMC header of format "25" (MC003 "平台", source "5") per invoice and a
// TAXMD line per item. An invoice already imported (same number, date and
// format) is skipped. Each invoice, header and lines, is one transaction: a
// failing statement rolls that invoice back with an error line and the
// import goes on with the next.
//
// The chosen file is never changed: its text is decoded (a byte-order mark
// decides, else cboKind: "(1).BIG5" CP950, "(2).UTF8" UTF-8) and the loader
// reads a UTF-8 copy. XLS files are refused.
//
// Options: cboKind the encoding, MC001 the filing company, edFile the file.
#pragma once
#include "jobs/BatchJob.h"

namespace plat {
class Workbook;
}

class QN_CORE_EXPORT TAXPB121Job : public BatchJob {
protected:
    // Adds the company's vouchers, numbered after the highest serial of their month: any
    // month its file holds, read within the run.
    VoucherPeriod VoucherMonths() override { return VoucherPeriod::everyMonth(VoucherUse::Writes, FMC001); }

public:
    explicit TAXPB121Job(TdmBase *xDm);

    static QString Title();
    static QString Help();

    TADOQuery qryTAXMA, SelectTAXMC, qryMaxMC006, InsertTAXMC, InsertTAXMD;
    QString FFileName;
    QString FFileText; // the file's text as read, for the form to show
    QVariantList FInsertTAXMC; // the 73 columns of InsertTAXMC
    QVariantList FInsertTAXMD; // the 19 columns of InsertTAXMD

    bool ExtractOption() override;
    void MakeMainSQL() override;
    // The import.
    void OnBatchEnter() override;
    // The main query only checks the company: the rows of the file are the work, and the
    // summary counts them, not the company row.
    bool BeforeOneBatch() override { return false; }

private:
    QString FMC001, FMA003, FMA004;
    // The file's text as UTF-8 in a copy; false (its line added) when it cannot be read.
    bool readFile(QString &xText);
    void importRows(plat::Workbook &xBook);
};
