// The import of the platform's invoice-number allocation message E0501 found
// below the Turnkey folder Unpack\BAK\E0501\<day>\<folder>\*.E0501 for a
// download month: each allocated range becomes a head-office allocation
// (TAXWE) and, when chkTAXPB112 is checked, is handed to the stores at once by
// the store allocation TAXPB112. A range already in TAXWE is left as it is
// (no store allocation for it) and the import goes on with the next one.
//
// Options: edFile the E0501 folder (required), edMonth the download month
// (required by the run: without a valid month there is no day to search),
// chkTAXPB112 the store allocation, edApi the REST address of callApiTAXPB122.
#pragma once
#include "jobs/BatchJob.h"

#include <functional>

class QN_CORE_EXPORT TAXPB122Job : public BatchJob {
protected:
    // Touches no voucher.
    VoucherPeriod VoucherMonths() override { return NoVouchers(); }

public:
    explicit TAXPB122Job(TdmBase *xDm);

    static QString Title();

    QString FYM; // the download month "YYYYMM"
    QString FFileName; // the base folder, then the E0501 file found
    QString FApiUrl;
    QString FDefault; // the conditions handed to TAXPB112
    TADOQuery SelectTAXWE, checkTAXWE;

    // On screen the store allocation is called through the form (the call record);
    // without it the job runs TAXPB112 itself with the call record filled in.
    std::function<bool(
        const QString &xPRID, const QString &xCaption, const QString &xDefault, QString &xMessage)>
        CallProgram;

    void InitDefaults() override;
    bool ExtractOption() override;
    void MakeMainSQL() override;
    void OnBatchEnter() override;

    // The first E0501 file of the month's day folders, or empty.
    QString findE0501();
    bool DoImportXML(const QString &xMonth, const QString &xFile);
    // The form's "匯入XML": the options' month, its first E0501 file imported; errors are result lines.
    void ImportXML();
    // Posts the file as one JSON line {"fileName","data"} to FApiUrl; true on the reply "OK".
    bool callApiTAXPB122(const QString &xMonth, const QString &xFile);
    // Posts the month's file to the REST server's conversion (the form's "XML2Json"); the reply body.
    QString DoXml2Json();
    // Base64 of the UTF-8 bytes, a CR LF after every 76 characters.
    static QString EncodeBase64Text(const QString &xText);
    // "11402" or "114/02" as "202502"; empty when it is no ROC year-month.
    static QString RocToYm(const QString &xText);

private:
    void callTAXPB112(const QString &xCaption);
    // The file's text and its name with "/" for the REST actions.
    bool readForPost(const QString &xFile, QString &xData, QString &xName);
};
