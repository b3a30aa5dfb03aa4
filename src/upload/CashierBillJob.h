// The platform storage messages of one cashier bill's e-invoice without lines:
// the void (C0501) and the cancel (C0701). One header per invoice (TAXNO,
// DATE1): the period the first six characters of DATE1, the seller the bill's
// TG265 or its store's MC029, the buyer "0000000000" for a consumer.
//
// Conditions: sp01 invoice dates (DATE1), msPOSMC stores, sp03 invoice numbers,
// sp04 an invoice number range. The first failure ends the run.
#pragma once
#include "mig/MigBatchJob.h"

class QN_CORE_EXPORT CashierBillJob : public MigBatchJob {
protected:
    // Touches no voucher.
    VoucherPeriod VoucherMonths() override { return NoVouchers(); }

public:
    TADOQuery qryPOSTA, UpdatePOSTA;
    TADOQuery *FindQuery(const QString &xName) override;

protected:
    // xVoidRange: a second date range after the invoice dates, captioned xVoidCaption.
    explicit CashierBillJob(
        TdmBase *xDm, const QString &xVoidRange = QString(), const QString &xVoidCaption = QString());

    // The conditions of the controls in their order: sp01 on DATE1, the second
    // date range on xVoidField, msPOSMC, sp03, sp04.
    void AddBillConditions(QString &xWhere, const QString &xVoidField = QString());
    // Prepares the bill's row (its columns and POSTG265, parameters TAXNO and
    // DATE1) under xWhere, the mark xMark (parameters TAXNO, DATE1) and the staging.
    void PrepareBillQueries(const QString &xWhere, const QString &xMark);
    // The columns of the message the job takes from the bill row (and the clock).
    virtual void BillValues(TDataSet &xBill, QVariantList &xValues) = 0;
    // Marks the staged bill (UpdatePOSTA).
    void MarkBill();
    // The void of the bill: date, time, code, approval number and reason (WC039 to WC044).
    static void VoidValues(TDataSet &xBill, QVariantList &xValues);
    // Marks the staged bill and lists its number between two rules.
    void MarkBillBetweenRules();

    // ----- the voids (C0501, F0501)
    // Selects the voided bills of machine type "4" whose issue is uploaded (and
    // whose void is not, unless btnReload); prepares the bill's row and the mark TG264.
    void PrepareVoids();

    // ----- the cancels (C0701, F0701)
    // Selects the bills to cancel: machine type "4", the typed condition
    // (edWhere), uploaded unless chkTG259, and, as written, bills already
    // cancelled left out only when btnReload is ticked; prepares the bill's row
    // and the lower-case mark "y" in TG272.
    void PrepareCancels();
    // The cancel date and time of the clock, the reason as typed (edReason).
    void CancelValues(QVariantList &xValues);
    // Lists the staged bill and marks it.
    void MarkCancelledBill();
    QString FNumber, FStoreNo, FPosNo; // the staged bill
    QString FVoidRange; // the second date range, or empty

    void CurrentKey(QString &xWC001, QString &xWC003) override;
    bool StageDocument() override;
    QString ReadBackSQL() const override;
    bool DocumentFailed(const std::exception &xError) override;

private:
    QVariantList FMarkKey;
};
