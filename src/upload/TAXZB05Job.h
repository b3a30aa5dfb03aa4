// F0501 platform storage void of B2C invoices (MIG 4.1): the frame of the
// uploads from sales slips and from cashier bills (see StorageUploadJob).
//
// Conditions: rgTG260 void dates (required unless "已上傳重新產生", then a number
// list or both ends of the number range do instead), sp01 invoice dates, sp03
// invoice numbers, sp04 an invoice number range. A job stages one header per
// voided invoice (WC002 "F0501", WC090 "1"), no lines.
#pragma once
#include "upload/StorageUploadJob.h"

template<class Source = MigBatchJob> class TAXZB05Job : public StorageUploadJob<Source> {
protected:
    // Touches no voucher.
    VoucherPeriod VoucherMonths() override { return BatchJob::NoVouchers(); }

public:
    static QString Title() { return QStringLiteral("F0501存證作廢上傳祖先(TAXZB05)"); }
    static QString Notes() { return QStringLiteral("*. XML 檔名預設為 ：\n訊息類別-發票號碼-申報年月.XML"); }
    QString MessageType() const override { return QStringLiteral("F0501"); }
    QString RootElement() const override { return QStringLiteral("CancelInvoice"); }

protected:
    explicit TAXZB05Job(TdmBase *xDm) : StorageUploadJob<Source>(xDm)
    {
        this->DeclareCondition(
            QStringLiteral("rgTG260"), QStringLiteral("選擇發票作廢日期"), ConditionKind::Range, vt_Date);
        this->DeclareCondition(
            QStringLiteral("sp01"), QStringLiteral("選擇發票日期"), ConditionKind::Range, vt_Date);
        this->DeclareNumberConditions();
        this->condition(QStringLiteral("chkUPDATE"))->caption = QStringLiteral("產生後回寫發票作廢上傳碼");
        this->FDateRange = QStringLiteral("rgTG260");
        this->SetDateMessages(QStringLiteral("發票作廢日期"));
    }

    QString ReadBackSQL() const override { return HeaderReadBackSQL(this->MessageType()); }
    void BuildXml(TDataSet &xRows, MigDocument &xDoc) override { BuildCancelInvoiceXml(xRows, xDoc); }
};
