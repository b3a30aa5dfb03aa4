// A0102 receive confirmations received by the seller: each file staged as a
// received row; then the confirmed and uploaded sales slips and closing bills
// of the invoice get the buyer's receive date and time (TG265/TG266,
// TA265/TA266) where they have none yet.
#pragma once
#include "exchange/ReceiveJob.h"

class QN_CORE_EXPORT TAXPB83Job : public ReceiveJob {
public:
    explicit TAXPB83Job(TdmBase *xDm);

    static QString Title();
    QString MessageType() const override { return QStringLiteral("A0102"); }
    QString PathDescription() const override;
    QString SuccessPathDescription() const override;
    void DoOneBatch() override;

protected:
    bool WritesBack() const override { return OptionFlag(QStringLiteral("chkUPDATE")); }
    void ResetValues() override;
    bool ImportMessage() override;
};
