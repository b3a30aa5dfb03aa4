// The import of the declared voucher media files downloaded from the platform
// (媒體申報檔匯入中間檔): every "*.TXT" file of a folder, in name order, goes
// into TAXWJ under the business number its name begins with. Each file is one
// transaction: its delete (with chkDelete) and its lines; a line that cannot
// be inserted rolls the file back and ends the import.
//
// Options: rgWJ002 the year-month range, edPath the folder, chkDelete delete the
// company's imported rows of the months first.
#pragma once
#include "jobs/BatchJob.h"

#include <QHash>
#include <functional>

class QN_CORE_EXPORT TAXPB113Job : public BatchJob {
protected:
    // Touches no voucher.
    VoucherPeriod VoucherMonths() override { return NoVouchers(); }

public:
    explicit TAXPB113Job(TdmBase *xDm);

    static QString Title();
    // The "*.TXT" files of the folder (any letter case), in name order.
    static QStringList MediaFiles(const QString &xFolder);
    // The text of a file: by its byte-order mark, else the ANSI code page.
    static QString FileText(const QByteArray &xBytes);

    TADOQuery InsertTAXWJ, qryDates, DeleteTAXWJ;
    QHash<QString, QString> FDates; // invoice number -> its date in TAXWG

    // The text of the file being read (the form's memo).
    std::function<void(const QString &)> OnFileText;

    void InitDefaults() override;
    void MakeMainSQL() override;
    void OnBatchEnter() override;
    void FreeBatch() override;
    void DoDeleteTAXWJ(const QString &xWJ001);

private:
    QString FMonths; // the month range on WJ002
    // False when a line could not be inserted (the file is rolled back).
    bool importFile(const QString &xFile);
};
