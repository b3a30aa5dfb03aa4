// The frame of the allowance uploads of the voucher record (TAXMC): a document is
// one allowance (MC211 in the period MC002), its mark is written on the voucher
// (UpdateTAXMC by MC001, MC002, MC006), and the first failure ends the run. A
// voucher without an allowance number is refused: every such voucher would
// share one staging key and one file.
#pragma once
#include "mig/MigBatchJob.h"

class QN_CORE_EXPORT AllowanceJob : public MigBatchJob {
protected:
    // Reads the vouchers it selects and marks them by their serials: their companies and
    // months (FVoucherRows).
    VoucherPeriod VoucherMonths() override { return VoucherPeriod::ofRows(VoucherUse::Reads, FVoucherRows); }
    // qryMain over the vouchers of xBody (" FROM TAXMC ... WHERE ..."), in number order, and
    // FVoucherRows: their companies and months.
    void AllowanceMainSQL(const QString &xColumns, const QString &xBody);
    QString FVoucherRows;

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
    // false when it is refused or has no line (an error line says which).
    bool StageAllowance();
    // The buyer's number (WC005) on the voucher's first line row: a consumer's by default.
    virtual QString AllowanceBuyer(TDataSet &xLine);
    // The description (WD007) of a line row: its MD007.
    virtual QString LineDescription(TDataSet &xLine);
    // Stages the void of the current voucher: one header, no lines; false when it is refused.
    bool StageAllowanceVoid(const QString &xBuyer, const QString &xAllowanceType);
    // The staged header and each staged line (numbered from 1) of StageAllowance, as the job wants them.
    virtual void AdjustHeader(QVariantList &) { }
    virtual void AdjustLine(QVariantList &, int) { }

    // The conditions of an allowance issue: "格式代號", the allowance dates (caption
    // xDates), the invoice number range and list. The dates are required unless the
    // vouchers are taken again; xDateWord names them in the refusals ("發票日期").
    void DeclareIssueConditions(const QString &xDates, const QString &xDateWord);
    // The run's format code and qryMain over its vouchers not voided: xColumns the
    // select list, xFilter the job's own " AND ..." conditions, then the vouchers not
    // yet uploaded (unless taken again), only the confirmed ones for TORWAND, the
    // options' conditions, in number order; the lines, the mark and the staging prepared.
    void PrepareIssueRun(const QString &xColumns, const QString &xFilter);
    // The conditions of an allowance void: "格式代號", the issue dates, the void dates
    // (required by their condition; the frame checks no dates), the invoice numbers.
    void DeclareVoidConditions();
    // qryMain over the run's uploaded allowances voided with a date, time and reason
    // (xColumns the select list, xFilter the job's own " AND ..."), not yet void
    // uploaded unless taken again; the void mark and the staging prepared.
    void PrepareVoidRun(const QString &xColumns, const QString &xFilter);
    // The void conditions of the exchange and storage sends: "格式代號" (xItems,
    // item xDefault at start), the issue dates, the invoice numbers and the void
    // dates (caption xVoidDates), which the frame requires unless the vouchers are
    // taken again.
    void DeclareVoidDateConditions(const QString &xVoidDates, const QString &xDefault);
    QString FMC004; // the format code of the run
    // The allowance number (MC211) is staged with its blanks, as the voucher holds it.
    bool FKeepNumberBlanks = false;
};
