// A0101 invoices received by the buyer: each file staged as a received
// invoice (TAXWC) with its item lines (TAXWD), stamped with the local receive
// date and time, not yet confirmed nor answered (WC083, WC085 "N").
#pragma once
#include "exchange/ReceiveJob.h"

class QN_CORE_EXPORT TAXPB119Job : public ReceiveJob {
public:
    explicit TAXPB119Job(TdmBase *xDm);

    static QString Title();
    QString MessageType() const override { return QStringLiteral("A0101"); }
    QString PathDescription() const override;
    QString SuccessPathDescription() const override;

protected:
    void ResetValues() override;
    bool ImportMessage() override;
};
