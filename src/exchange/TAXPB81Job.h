// The Turnkey status written back into the staging (TAXWC.WC084) from
// Turnkey's message log (TURNKEY_MESSAGE_LOG), with what closes the loop
// around it, in this order: the day's result files imported (TAXWP/TAXWQ,
// WC074), the status of every log row of the period, the digest of Turnkey's
// event errors, the result mailed, the staged messages not finished, the daily
// counts built and listed (TAXWR), and the node service told.
//
// Conditions: rgMessageDate the period (required), rgMessageTime a time of
// day, edType one message type, chkError the event digest, edMail the
// recipients, chkSummaryResult the import first, edTurnkeyPath the Turnkey
// root, chkTAXWR the counts, chkLineBot and edHost the notification.
#pragma once
#include "jobs/BatchJob.h"

class MigElement;

class QN_CORE_EXPORT TAXPB81Job : public BatchJob {
protected:
    // Touches no voucher.
    VoucherPeriod VoucherMonths() override { return NoVouchers(); }

public:
    explicit TAXPB81Job(TdmBase *xDm);

    static QString Title();
    void InitDefaults() override;

    TADOQuery UpdateTAXWC2, UpdateWC084, qryTAXWC, qryDetail, DeleteTAXWP, DeleteTAXWQ, InsertTAXWP,
        InsertTAXWQ;

    // ----- result files (the "匯入SummaryResult" button runs the first alone)
    // Imports the summary files of every day of the period, then stamps WC074.
    void DoImportSummaryResult();
    // One summary file of the day folder xDay (YYYYMMDD).
    void DoImportXML(const QString &xDay, const QString &xFile);
    // Appends the processing result of message xId of day xDay to xDetail.
    void DoImportProcessResult(const QString &xDay, const QString &xId, QString &xDetail);
    void DoSummary2TAXWC();

    // ----- daily counts (the "產生 張數檢核檔" button)
    void DoTAXWR();
    void showTAXWR();

    // ----- the node service (the "呼叫lineBot通知" button); xDate YYYYMMDD
    void doLineBot(const QString &xDate);
    QString FApiUrl;
    QString ReplyBody; // the service's last reply

    // The period of the run, stored form (YYYYMMDD).
    QString StartDate() const;
    QString EndDate() const;

protected:
    void MakeMainSQL() override;
    void OnBatchEnter() override;
    void FreeBatch() override;
    void DoOneBatch() override;
    void OnBatchExit() override;

private:
    // The routes of one log row; the rows written.
    void writeBack();
    void notUpdated(const QString &xFirst, const QString &xStatusC, const QString &xKind,
        const QString &xInvoice, const QString &xInOutC, const QString &xDate);
    void eventDigest();
    void sendMail();
    QString turnkeyRoot() const;
    // Days from xFrom to xTo inclusive (YYYYMMDD).
    // The days of rgMessageDate; a range that is not one is refused before any work.
    QStringList messageDays();
    // The messages of one summary file, each replaced as one.
    void importSummary(const QString &xDay, const MigElement &xRoot);
};
