// The invoices of sales slips (COPTG/COPTH) staged and written as MIG invoice
// messages: the frame of the B2B send (A0101) and the platform upload (A0401).
//
// Conditions: sp01 invoice dates, sp02 slip types, sp03 invoice numbers, sp04
// an invoice number range. One document is one invoice (TG014, TG038): its
// slips' lines are staged as one message, numbered over all its slips; what
// the two messages take differently (the buyer's address, the currency, the
// line amounts, the totals, the line checks) are the hooks below.
#pragma once
#include "mig/MigBatchJob.h"

#include <QSet>

class QN_CORE_EXPORT SlipInvoiceJob : public MigBatchJob {
protected:
    // Touches no voucher.
    VoucherPeriod VoucherMonths() override { return NoVouchers(); }

public:
    explicit SlipInvoiceJob(TdmBase *xDm);
    ~SlipInvoiceJob() override;

    TADOQuery qryCOPTG, UpdateCOPTG, UpdateACRTA;
    TADOQuery *FindQuery(const QString &xName) override;

protected:
    // The line of a slip's document that could not be written ("XXX-發票號碼<TG014>:轉出有誤!!(why)");
    // answers xGoOn, whether the run goes on with the next document.
    bool NumberFailed(const std::exception &xError, bool xGoOn);

    // ----- what an invoice message (A0101, A0401) takes differently; the jobs of
    // other messages over the same slips leave them as they are.
    // The buyer's address (WC023) and the currency (WC036) of the slip row.
    virtual QString BuyerAddress(TDataSet &s)
    {
        (void)s;
        return QString();
    }
    virtual QString Currency(TDataSet &s)
    {
        (void)s;
        return QString();
    }
    // WD009 unit price, WD010 amount and WD016 of the line of the slip row, its
    // quantity taken by rule 1 (TH039), 2 (TH008), 3 (TH040), 4 (TH024) or 0 (none).
    virtual void LineAmounts(TDataSet &s, int xRule, double xQuantity, QVariantList &xLine)
    {
        (void)s, (void)xRule, (void)xQuantity, (void)xLine;
    }
    // A line about to be staged; a job may add a result line about it.
    virtual void CheckLine(TDataSet &s, const QVariantList &xLine)
    {
        (void)s;
        (void)xLine;
    }
    // The sums of an invoice's lines: taxable, exempt, zero-rate and tax amounts,
    // the foreign amounts of zero-rate lines and the slips' own totals (TG045 +
    // TG046, once per slip); the job takes WC034 and WC064 from them.
    struct Totals {
        double taxable = 0, exempt = 0, zeroRate = 0, tax = 0, foreign = 0, slipTotals = 0;
        QSet<QString> slips;
    };
    virtual double ForeignTotal(const Totals &xTotals) // WC034
    {
        (void)xTotals;
        return 0;
    }
    virtual double InvoiceTotal(const Totals &xTotals) // WC064
    {
        (void)xTotals;
        return 0;
    }
    // BondedAreaConfirm goes into Amount (the platform upload).
    virtual bool CarriesBondedAreaConfirm() const { return false; }

    // ----- the frame
    void CurrentKey(QString &xWC001, QString &xWC003) override;
    bool StageDocument() override;
    void MarkSources() override;
    void BuildXml(TDataSet &xRows, MigDocument &xDoc) override;
    // Replaces the current invoice's earlier staging of this message (kept when nothing
    // is staged: the frame rolls the document back) and opens its source rows
    // (qryCOPTG, at the first); false without rows.
    bool OpenInvoiceSource();
    // The invoice conditions of the slips: sp01..sp04 on TG021 and TG014, into xWhere.
    void AddInvoiceConditions(QString &xWhere);
    // The duplicate-number check of an invoice on its first source row (TG001,
    // TG002, TG014, TG038): any other live slip with the number in the period
    // refuses it, a sale and its return under one number as well.
    bool CheckInvoiceSlips(TDataSet &xSource, QString &xMsg);
    // The staging header of the invoice on the slip row s: every value the send and
    // the upload take alike.
    QVariantList SlipHeaderValues(TDataSet &s) const;
    // The staging line of the current source row, numbered xCounter in xDigits digits.
    QVariantList LineValues(const QString &xWC001, const QString &xWC003, int xCounter, int xDigits = 3);
    // Adds the slip of the row s to xTotals.slipTotals, once per slip of the invoice.
    static void AddSlipTotal(TDataSet &s, Totals &xTotals);

private:
    void addLine(TDataSet &s, Totals &xTotals);
    void buildInvoiceXml(TDataSet &xRows, MigDocument &xDoc);
};
