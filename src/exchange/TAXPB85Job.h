// A0202 void confirmations received by the seller: each file staged as a
// received row; then the voided and void-uploaded sales slips of the invoice,
// and its closing bills of the same void date and time, are marked
// void-confirmed (TG271, TA271).
#pragma once
#include "exchange/ReceiveJob.h"

class QN_CORE_EXPORT TAXPB85Job : public ReceiveJob {
public:
    explicit TAXPB85Job(TdmBase *xDm);

    static QString Title();
    QString MessageType() const override { return QStringLiteral("A0202"); }
    QString PathDescription() const override;
    QString SuccessPathDescription() const override;
    void DoOneBatch() override;

protected:
    bool WritesBack() const override { return OptionFlag(QStringLiteral("chkUPDATE")); }
    void ResetValues() override;
    bool ImportMessage() override;
};
