// F0701 platform storage cancellation (註銷) of B2C invoices (MIG 4.1): the
// frame of the uploads from sales slips and from cashier bills (see
// StorageUploadJob).
//
// Conditions: sp01 invoice dates (always required), sp03 invoice numbers, sp04
// an invoice number range, edReason the cancel reason (required), chkTG259
// ("不管開立上傳碼": the jobs also take invoices whose issue was not uploaded).
// A job stages one header per cancelled invoice (WC002 "F0701", WC090 "1", the
// cancel date, time and reason in WC039, WC040, WC044), no lines; a reason blank
// after trimming goes up as "品名或數量或單價有修改".
#pragma once
#include "upload/StorageUploadJob.h"

template<class Source = MigBatchJob> class TAXZB04Job : public StorageUploadJob<Source> {
protected:
    // Touches no voucher.
    VoucherPeriod VoucherMonths() override { return BatchJob::NoVouchers(); }

public:
    static QString Title() { return QStringLiteral("F0701 B2C存證註銷祖先(TAXZB04)"); }
    static QString Notes()
    {
        return QStringLiteral(
            "*. XML 檔名預設為 ：\n訊息類別-發票號碼-申報年月.XML\n*.註銷日期及時間: 以系統時間為主");
    }
    QString MessageType() const override { return QStringLiteral("F0701"); }
    QString RootElement() const override { return QStringLiteral("VoidInvoice"); }

    QString FWC057; // the source table the job stages from (WC057)

protected:
    explicit TAXZB04Job(TdmBase *xDm) : StorageUploadJob<Source>(xDm)
    {
        this->DeclareCondition(
                QStringLiteral("sp01"), QStringLiteral("選擇發票日期"), ConditionKind::Range, vt_Date)
            .required
            = true;
        this->DeclareNumberConditions();
        this->DeclareCondition(QStringLiteral("edReason"), QStringLiteral("註銷原因"), ConditionKind::Text,
                vt_String, QStringLiteral("品名或數量或單價有修改"))
            .required
            = true;
        this->DeclareCondition(QStringLiteral("chkTG259"), QStringLiteral("不管開立上傳碼"),
            ConditionKind::Flag, vt_String, QStringLiteral("N"));
        this->condition(QStringLiteral("btnReload"))->caption = QStringLiteral("已註銷重新產生");
        this->condition(QStringLiteral("chkUPDATE"))->caption = QStringLiteral("產生後回寫發票註銷狀態");
        // No date check of the frame: the invoice dates are required by their condition.
        this->FDateRange.clear();
    }

    // The cancel reason is required before anything is staged.
    void MakeMainSQL() override
    {
        StorageUploadJob<Source>::MakeMainSQL();
        QString reasonOnly; // selects nothing
        this->AddWhere(reasonOnly, QStringLiteral("edReason"), QStringLiteral("TEST"), QStringLiteral("="));
    }
    QString ReadBackSQL() const override { return HeaderReadBackSQL(this->MessageType()); }
    void BuildXml(TDataSet &xRows, MigDocument &xDoc) override { BuildVoidInvoiceXml(xRows, xDoc); }
};
