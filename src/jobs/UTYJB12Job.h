// Full backups of the system and the company database with the server's own
// backup statement, into files in a folder of the database server's host.
//
// Options: edPath (the folder as seen from the server's host), chkSYSDB and
// chkDB (which databases), edSYSDB and edDB (the file names), chkCompress,
// edGroup (a file group; blank: all), and the server's version shown in
// edProductversion, edProductlevel and edEdition.
#pragma once
#include "jobs/BatchJob.h"

class QN_CORE_EXPORT UTYJB12Job : public BatchJob {
protected:
    // Touches no voucher.
    VoucherPeriod VoucherMonths() override { return NoVouchers(); }

public:
    explicit UTYJB12Job(TdmBase *xDm);

    static QString Title();
    // The stored folder, the file names of now and the server's version (which
    // also decides the compression: not on an Express edition).
    void InitDefaults() override;
    void MakeMainSQL() override;
    void OnBatchEnter() override;
    // The file names for the current date and time.
    void InitPath();
    // The backup statement of the conditions: database and file as parameters.
    QString BackupSQL() const;

private:
    void backupDatabase(const QString &xDBName, const QString &xFileName);
};
