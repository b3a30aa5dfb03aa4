// The frame of the allowance uploads of the voucher record (TAXMC): a document is
// one allowance (MC211 in the period MC002), its mark is written on the voucher
// (UpdateTAXMC by MC001, MC002, MC006), and the first failure ends the run. A
// voucher without an allowance number is refused: every such voucher would
// share one staging key and one file.
#pragma once
#include "mig/MigBatchJob.h"

class QN_CORE_EXPORT AllowanceJob : public MigBatchJob {
public:
    TADOQuery UpdateTAXMC;
    TADOQuery SelectTAXMD; // the lines of the voucher being staged (AllowanceLinesSQL)

protected:
    explicit AllowanceJob(TdmBase *xDm);

    void CurrentKey(QString &xWC001, QString &xWC003) override;
    void MarkSources() override;
    bool DocumentFailed(const std::exception &xError) override;

    // The allowance number of the current voucher; empty, with its error line, when it has none.
    QString AllowanceNumber();
    // The error line of a current voucher without a tax registration number (staged all the same).
    void CheckTaxRegistration();
    // Stages the current voucher with its lines (SelectTAXMD, prepared by the job);
    // false when it is refused or has no line.
    bool StageAllowance();
    // The buyer's number (WC005) on the voucher's first line row: a consumer's by default.
    virtual QString AllowanceBuyer(TDataSet &xLine);
    // The description (WD007) of a line row: its MD007.
    virtual QString LineDescription(TDataSet &xLine);
    // Stages the void of the current voucher: one header, no lines; false when it is refused.
    bool StageAllowanceVoid(const QString &xBuyer, const QString &xAllowanceType);
};
