// A0301 rejected invoices received by the seller: each file staged as a
// received row; then, for every rejection whose seller is the invoice's own,
// the confirmed and uploaded closing bills and sales slips of the invoice are
// marked returned (void mark, date, time and reason) and un-confirmed through
// the posting factory, bills before slips; every slip un-confirmed becomes a
// line of the staged row. On request the rejection is confirmed at once with
// A0302 (TAXPB87). The run's Turnkey rows go to a workbook in the success
// folder named by the batch number.
#pragma once
#include "exchange/ReceiveJob.h"

class QN_CORE_EXPORT TAXPB86Job : public ReceiveJob {
public:
    explicit TAXPB86Job(TdmBase *xDm);

    static QString Title();
    QString MessageType() const override { return QStringLiteral("A0301"); }
    QString PathDescription() const override;
    QString SuccessPathDescription() const override;
    // The run, then the workbook of its Turnkey rows (also when nothing was staged).
    void FreeBatch() override;
    void DoOneBatch() override;

    // The posting code of the sales slips' engine ("TXN" + code).
    QString TransManagerID = QStringLiteral("COPI08");
    // The workbook of the run: the success folder, the batch number, ".XLS".
    QString WorkbookFile() const;
    // Opens another program with its preset (the A0302 confirmation); without
    // it the program's job runs at once without a screen. False with a message
    // when the program could not run.
    std::function<bool(const QString &xPRID, const QString &xPreset, QString &xMessage)> CallProgram;

protected:
    bool WritesBack() const override { return OptionFlag(QStringLiteral("chkUPDATE")); }
    void ResetValues() override;
    bool ImportMessage() override;

private:
    struct Document {
        QString type, number, date;
    };
    // One rejection (the current row of qryMain); false when nothing was done.
    bool reject();
    // True when the seller of the message issued the invoice (its track's company).
    bool sellerIssued(const QString &xNumber, const QString &xPeriod, const QString &xSeller);
    // Un-confirms one document with the engine; false with the reason.
    bool unconfirm(const QString &xEngine, const Document &xDocument, QString &xReason);
    void sendConfirmation(const QString &xNumber);
    void writeWorkbook();
};
