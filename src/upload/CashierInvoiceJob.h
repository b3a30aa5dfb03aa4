// The platform storage issue of the e-invoices of cashier bills (C0401,
// F0401): the bills of invoice machine type "4" (POSTA/POSTB), consumer sales
// and sales with a buyer number alike, one message per bill with its lines;
// the totals from the bill (less redeemed vouchers, or a re-issue's
// difference), a buyer number's tax 1/21 of it. A bill without its seller is
// listed and left unmarked; a failing bill is listed and the run goes on. Each
// run first marks the invoices of bills voided at the till as void (the cancel
// correction).
//
// Conditions: sp01 invoice dates (DATE1), msPOSMC stores, sp03 invoice
// numbers, sp04 an invoice number range, chkCancel and chkTG263ABC (either
// takes bills voided at the till too).
#pragma once
#include "mig/MigBatchJob.h"

class QN_CORE_EXPORT CashierInvoiceJob : public MigBatchJob {
protected:
    // Touches no voucher.
    VoucherPeriod VoucherMonths() override { return NoVouchers(); }

public:
    TADOQuery qryCOPTG, UpdateCOPTG, qryCorrect, UpdateCorrect;

    void MakeMainSQL() override;
    // The inherited step, then the cancel correction.
    void OnBatchEnter() override;
    // Bills voided at the till whose invoice is still valid get the invoice's void
    // mark, date, time and reason ("資料錯誤").
    void doCancelCorrect();
    // The options' selection, then the cancel correction alone (the form's "修正作廢碼").
    void CancelCorrect()
    {
        MakeMainSQL();
        doCancelCorrect();
    }
    TADOQuery *FindQuery(const QString &xName) override;

protected:
    explicit CashierInvoiceJob(TdmBase *xDm);

    QString FLinesJoin = QStringLiteral("INNER"); // how the bill's lines join it

    void CurrentKey(QString &xWC001, QString &xWC003) override;
    bool StageDocument() override;
    void MarkSources() override;
    QString ReadBackSQL() const override;
    bool DocumentFailed(const std::exception &xError) override;

private:
    QString selectionWhere();
};
