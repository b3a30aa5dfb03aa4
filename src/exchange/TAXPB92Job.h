// B0102 allowance confirmations received by either side: each file staged as a
// received row (the allowance type in WC043); then every allowance of the
// number (TAXMC, any format) gets the confirmation's receive date and time
// (MC273, MC274).
#pragma once
#include "exchange/ReceiveJob.h"

class QN_CORE_EXPORT TAXPB92Job : public ReceiveJob {
protected:
    // Marks the vouchers of the answers it stages (EnterStagedVouchers), when it writes back.
    VoucherPeriod VoucherMonths() override
    {
        return WritesBack() ? VoucherPeriod::entered(VoucherUse::Reads) : NoVouchers();
    }
    bool EnterStagedVouchers() override;

public:
    explicit TAXPB92Job(TdmBase *xDm);

    static QString Title();
    QString MessageType() const override { return QStringLiteral("B0102"); }
    QString PathDescription() const override;
    QString SuccessPathDescription() const override;
    void DoOneBatch() override;

protected:
    bool WritesBack() const override { return OptionFlag(QStringLiteral("chkUPDATE")); }
    void ResetValues() override;
    bool ImportMessage() override;
};
