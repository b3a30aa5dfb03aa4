// The consumer-invoice summary notice (TAXPB108): the delimited text a holder of
// a mobile barcode downloads from the e-invoice platform, read in the ANSI code
// page (CP950) into a workbook and saved as a new workbook file. It stages
// nothing; a run has no work of its own ("未指定SQL命令").
#pragma once
#include "jobs/BatchJob.h"
#include "platform/workbook/Workbook.h"

class QN_CORE_EXPORT TAXPB108Job : public BatchJob {
protected:
    // Touches no voucher.
    VoucherPeriod VoucherMonths() override { return NoVouchers(); }

public:
    explicit TAXPB108Job(TdmBase *xDm);

    plat::Workbook FlexCelImport;

    // Loads the file into the workbook, its fields separated by the first character
    // of xDelim ("|" when empty); false with the loader's message when it refused it.
    bool LoadFile(const QString &xFile, const QString &xDelim, QString &xMessage);
    // Saves the workbook under a new name; an existing file is refused.
    bool SaveExcel(const QString &xFile, QString &xMessage);
};
