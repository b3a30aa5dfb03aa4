// Output vouchers of format "35" from cashier bills whose e-invoice the store
// issued and uploaded (voided ones too, with tax kind "F"): one TAXMC header per
// bill, tagged MC003 "POSTA". A run first deletes the vouchers it wrote earlier
// for the same companies and months; nothing is carried over.
//
// Options: msTG265 the filing companies, rgMonth the months (required),
// chkETAX only issued and uploaded e-invoices (always on).
#pragma once
#include "jobs/BatchJob.h"
#include "tax/VoucherDeletion.h"

class QN_CORE_EXPORT TAXPB114Job : public BatchJob {
public:
    explicit TAXPB114Job(TdmBase *xDm);

    static QString Title();
    static QString Note();

    TADOQuery MaxMC006, InsertTAXMC;
    // The earlier vouchers of the companies and months go in steps of at most this many.
    int DeleteStepRows = VoucherDeletion::StepRows;
    VoucherDeletion Deletion;
    QString FMC004;
    bool FBatchDone = false;
    int FRec = 0;
    QVariantList FInsertTAXMC; // the 73 columns of InsertTAXMC

    void MakeMainSQL() override;
    // The run deletes and writes again its vouchers of the companies and months.
    std::pair<QString, QString> PeriodMonths() override { return StoredValues(QStringLiteral("rgMonth")); }
    VoucherPeriod VoucherMonths() override
    {
        const auto [first, last] = StoredValues(QStringLiteral("rgMonth"));
        return VoucherPeriod::over(
            VoucherUse::Rewrites, first, last, OptionList(QStringLiteral("msTG265")).join(u','), PRID);
    }
    // Deletes the earlier vouchers, in steps of a transaction each.
    void OnBatchEnter() override;
    bool BeforeOneBatch() override;
    void DoOneBatch() override;
    // Writes FInsertTAXMC, with the next serial on each of up to 50 attempts.
    bool DoInsertTAXMC();
};
