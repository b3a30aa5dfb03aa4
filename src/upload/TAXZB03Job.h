// F0401 platform storage issue of B2C invoices (MIG 4.1): the frame of the
// uploads from sales slips and from cashier bills (see StorageUploadJob).
//
// Conditions: sp01 invoice dates (required unless "已上傳重新產生", then a number
// list or both ends of the number range do instead), sp03 invoice numbers, sp04
// an invoice number range, chkB2C2B, chkTG272, chkTG263 (the jobs' own choices).
// A job stages every invoice with its lines (WC002 "F0401", WC090 "1"); the
// document repeats the header's tax type in every item, and a sales, exempt,
// zero-rate, total or tax amount below zero is reported, the file written all
// the same.
#pragma once
#include "upload/StorageUploadJob.h"

template<class Source = MigBatchJob> class TAXZB03Job : public StorageUploadJob<Source> {
protected:
    // Touches no voucher.
    VoucherPeriod VoucherMonths() override { return BatchJob::NoVouchers(); }

public:
    static QString Title() { return QStringLiteral("F0401平台存證開立[B2C]祖先"); }
    static QString Notes()
    {
        return QStringLiteral("*. XML 檔名預設為 ：\n訊息類別-發票號碼-申報年月.XML\n"
                              "*.選取條件: 發票日期,或勾選[已上傳重新產生]時以發票號碼選取");
    }
    QString MessageType() const override { return QStringLiteral("F0401"); }
    QString RootElement() const override { return QStringLiteral("Invoice"); }

protected:
    explicit TAXZB03Job(TdmBase *xDm) : StorageUploadJob<Source>(xDm)
    {
        this->DeclareCondition(
            QStringLiteral("sp01"), QStringLiteral("選擇發票日期"), ConditionKind::Range, vt_Date);
        this->DeclareNumberConditions();
        this->DeclareCondition(QStringLiteral("chkB2C2B"),
            QStringLiteral("B2C2B(有統編,客戶全名TG007空白者)  "), ConditionKind::Flag, vt_String,
            QStringLiteral("Y"));
        this->DeclareCondition(QStringLiteral("chkTG272"), QStringLiteral("已註銷重新產生(TG272=y)"),
            ConditionKind::Flag, vt_String, QStringLiteral("N"));
        this->DeclareCondition(QStringLiteral("chkTG263"),
            QStringLiteral("已發票作廢也能產生,且確認碼＝Y(TG263)"), ConditionKind::Flag, vt_String,
            QStringLiteral("N"));
        this->condition(QStringLiteral("chkUPDATE"))->caption = QStringLiteral("產生後回寫發票開立上傳碼 ");
        this->FDateRange = QStringLiteral("sp01");
        this->SetDateMessages(QStringLiteral("發票日期"));
    }

    QString ReadBackSQL() const override { return LinesReadBackSQL(this->MessageType()); }
    // A priced line without an item name refuses the invoice: left out, the header
    // would say less than the buyer was charged.
    bool LineAccepted(TDataSet &xSource, const QVariantList &xLine) override
    {
        (void)xSource;
        return this->NamedOrUnpricedLine(xLine);
    }
    void BuildXml(TDataSet &xRows, MigDocument &xDoc) override
    {
        BuildC0401Xml(xRows, xDoc, InvoiceTree::F0401);
        xRows.first();
        this->CheckNotNegative(xRows, xRows.fieldByName(QStringLiteral("WC001")).asString(),
            xRows.fieldByName(QStringLiteral("WC003")).asString(),
            { { QStringLiteral("WC060"), QStringLiteral("SalesAmount") },
                { QStringLiteral("WC061"), QStringLiteral("FreeTaxSalesAmount") },
                { QStringLiteral("WC062"), QStringLiteral("ZeroTaxSalesAmount") },
                { QStringLiteral("WC064"), QStringLiteral("TotalAmount") },
                { QStringLiteral("WC063"), QStringLiteral("TaxAmount") } });
    }
};
